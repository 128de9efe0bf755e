#pragma once
// Runs the real wyxserial for a test: a temporary config folder with its settings, a free
// loopback command port, and a small line client of the command port.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {

// A temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class TServerProcess {
public:
    // Writes iniText as the settings under configHome and starts wyxserial offscreen on a free port.
    TServerProcess(const std::string& configHome, const std::string& iniText);
    // Stops it with SIGTERM if it still runs.
    ~TServerProcess();
    uint16_t Port() const { return port_; }
    pid_t Pid() const { return process_->Pid(); }
    // SIGTERM and wait: the exit status (-1 when it had to be killed).
    int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    std::unique_ptr<sim::TSimProcess> process_;
    uint16_t port_ = 0;
};

// A TCP client of the server.
class TClient {
public:
    explicit TClient(uint16_t port);
    ~TClient();
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;
    bool Connected() const { return fd_ >= 0; }
    void Send(const std::string& bytes);
    void SendLine(const std::string& line) { Send(line + "\r\n"); }
    // A half-close, as a piped script does: nothing more is sent, answers still come.
    void ShutdownSending();
    // Everything received up to and including the first occurrence of the marker; what came
    // within the time-out when it did not come.
    std::string ReadUntil(const std::string& marker, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // One command: sends the line and returns the reply up to the next prompt (without it).
    std::string Command(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Exactly count bytes, or fewer at the time-out.
    std::string ReadBytes(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server closed the connection within the time-out.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Close();

private:
    bool Receive(int timeoutMs);
    int fd_ = -1;
    bool closed_ = false;
    std::string buffer_;
};

// Reads packets from a raw connection until count came (or, with untilListEnd, the VALUE of the
// list end came) or the time-out passed.
std::vector<std::unique_ptr<TWYXPacket>> ReadPackets(TClient& client, size_t count, std::chrono::milliseconds timeout,
                                                     bool untilListEnd = false);

}  // namespace wyx::test
