#pragma once
// Shared pieces of the port holder and port list tests: a recording server log, a temporary
// folder per test, packets read from a port, and a process that holds a device exclusively.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "serialserver/ServerLog.h"

namespace wyx {
class TSerialPort;
class TWYXPacket;
}

namespace wyx::test {

class RecordingLog : public IServerLog {
public:
    RecordingLog() { SetServerLog(this); }
    ~RecordingLog() override { SetServerLog(nullptr); }
    void Log(const std::string& text) override;
    void LogDetail(const std::string& text) override;
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& text) const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// A folder of its own for the running test, removed with the object. Its own inline namespace
// keeps it apart from the other test folders' TempFolder classes when one test program holds both.
inline namespace port_fixtures {
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
}  // namespace port_fixtures

// The next packet the port delivers within the time-out (null when none), waiting on the port's
// receive buffer as a session does. code gets the last WaitForData result.
std::unique_ptr<TWYXPacket> ReadPacketFrom(TSerialPort& port, std::chrono::milliseconds timeout,
                                           int32_t* code = nullptr);

// A child process that opens the device and holds it with the exclusive lock until destroyed.
class ExclusiveHolderProcess {
public:
    explicit ExclusiveHolderProcess(const std::string& device);
    ~ExclusiveHolderProcess();
    bool Holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;  // closing it lets the child end
    bool holding_ = false;
};

}  // namespace wyx::test
