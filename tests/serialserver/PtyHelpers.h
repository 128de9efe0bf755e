#pragma once
// Pseudo-terminals and a receiving callback for the serial device tests.

#include "serialserver/SerialDevice.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace wyx::test {

// A pseudo-terminal pair: the driver opens the slave by path, the test plays the modem on the master.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& Path() const { return path_; }
    int Master() const { return master_; }
    int Slave() const { return slave_; }
    std::string Options(const std::string& settings = "") const;

    void WriteMaster(const std::string& bytes) const;
    // Reads from the master until count bytes arrived or the deadline passed.
    std::string ReadMaster(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// The server's flag text for a port: read and write, callbacks, block reads that do not wait.
inline const char* kServerFlags =
    "access=rw;callback=enabled;read unit=block;read func=non-blocking;write func=blocking;rx buffer=65000;";

// Collects what the driver announces. In block mode it drains the device in 512-byte reads.
struct Receiver {
    std::mutex lock;
    std::condition_variable changed;
    std::string data;
    std::vector<uint32_t> masks;
    std::vector<uint32_t> written;  // data of kDevEventWritten
    int32_t lastReadCode = 0;
    bool lineLost = false;

    static void Callback(uint8_t handle, uint32_t kind, uint32_t data, void* user);

    // Waits (with a generous deadline so a fault fails instead of hanging) for a condition.
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds deadline = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, deadline, pred);
    }
};

std::string RandomBytes(size_t count, unsigned seed);

}  // namespace wyx::test
