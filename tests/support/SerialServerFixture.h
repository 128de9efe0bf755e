#pragma once
// The real wyxserial for a test: its settings file in a temporary config folder (the command port
// picked free outside the ephemeral range, the served ports mapped to pseudo-terminals, the
// test's own [Settings] lines), the start and the wait until the command port answers, and a
// clean stop. The folder goes with the object.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wyx::sim {

class TSimProcess;

struct TServerPortSection {
    TServerPortSection(std::string name_, std::string device_, std::string more_ = {})
        : name(std::move(name_)), device(std::move(device_)), more(std::move(more_))
    {
    }
    std::string name;    // "COM1"
    std::string device;  // the pseudo-terminal (a simulated network's SlavePath)
    std::string more;    // further lines of the port's section, each ending in CR LF
};

class TSerialServerFixture {
public:
    // settings: further lines of the [Settings] section, each ending in CR LF, such as
    // "Timeout=800\r\nKeepOpen=0\r\n". Nothing runs yet; the command port is known at once.
    TSerialServerFixture(const std::vector<TServerPortSection>& ports, const std::string& settings);
    // Stops the server if it runs and removes the config folder.
    ~TSerialServerFixture();
    TSerialServerFixture(const TSerialServerFixture&) = delete;
    TSerialServerFixture& operator=(const TSerialServerFixture&) = delete;

    // Starts wyxserial and waits until its command port answers; false when it did not come up
    // (another start while it runs does nothing).
    bool Start();
    // SIGTERM and wait for the end (SIGKILL when it does not end in time). Start may follow: the
    // server comes back on the same port with the same settings.
    void Stop();
    bool Running() const;

    uint16_t Port() const { return port_; }
    // The folder to give as XDG_CONFIG_HOME to anything else that should read these settings.
    const std::string& ConfigHome() const { return configHome_; }
    pid_t Pid() const;

private:
    std::string configHome_;
    uint16_t port_ = 0;
    std::unique_ptr<TSimProcess> process_;
};

}  // namespace wyx::sim
