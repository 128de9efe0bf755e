#pragma once
// The real wyxserial serving simulated modem networks for a test: a temporary config folder whose
// settings map port names to the networks' pseudo-terminals (each optionally also on a raw TCP
// port), the command port picked free by the server, and a clean stop.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wyx::sim {

struct TSimServedPort {
    std::string name;      // "COM1"
    std::string device;    // the pseudo-terminal (a network's SlavePath)
    bool rawPort = false;  // also offered on a raw TCP port of its own
};

class TSimProcess;

class TSimServer {
public:
    // program: path of wyxserial. settings: further lines of the [Settings] section, each ending
    // in CR LF (such as "Timeout=1500\r\n"); ports are not kept open unless they name KeepOpen.
    // Throws when the server does not start.
    TSimServer(const std::string& program, const std::vector<TSimServedPort>& ports, const std::string& settings = {});
    // Stops the server if it still runs and removes the config folder.
    ~TSimServer();
    TSimServer(const TSimServer&) = delete;
    TSimServer& operator=(const TSimServer&) = delete;

    uint16_t CommandPort() const { return commandPort_; }
    // The raw TCP port of a served port that asked for one; 0 otherwise.
    uint16_t RawPort(const std::string& name) const;
    // SIGTERM and wait: the exit status, or -1 when it had to be killed.
    int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    std::string configHome_;
    std::vector<std::pair<std::string, uint16_t>> rawPorts_;
    std::unique_ptr<TSimProcess> process_;
    uint16_t commandPort_ = 0;
};

}  // namespace wyx::sim
