#pragma once
// The other end of the simulated network for tests: opens the pseudo-terminal as a serial port
// would, builds requests and reads answers as packets.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/WYXPacket.h"

namespace wyx {
class TWYXPacket;
class TWYXProtocol;
}

namespace wyx::sim {

// A request as a client sends it: GETVAL carries the ID in its own field, SETVAL in its
// parameter with the value bytes.
struct TSimRequestSpec {
    TSimRequestSpec(uint8_t command_ = kWyxCmdGetVal, uint16_t id_ = 0, uint16_t reqId_ = 2, uint16_t dAddr_ = 0,
                    uint16_t sAddr_ = 0, uint8_t ftype_ = 0, std::string value_ = {})
        : command(command_), id(id_), reqId(reqId_), dAddr(dAddr_), sAddr(sAddr_), ftype(ftype_),
          value(std::move(value_))
    {
    }
    uint8_t command = kWyxCmdGetVal;
    uint16_t id = 0;
    uint16_t reqId = 2;
    uint16_t dAddr = 0;
    uint16_t sAddr = 0;
    uint8_t ftype = 0;
    std::string value;  // SETVAL value bytes
};
std::string BuildRequest(const TSimRequestSpec& spec);

class TSimLine {
public:
    // Opens the path (the slave side or a link to it) in raw mode. Throws when it cannot.
    explicit TSimLine(const std::string& path);
    ~TSimLine();
    TSimLine(const TSimLine&) = delete;
    TSimLine& operator=(const TSimLine&) = delete;

    void Write(std::string_view bytes);
    // The next packet within the time-out, or null. Bytes that make no packet are skipped.
    std::unique_ptr<TWYXPacket> ReadPacket(std::chrono::milliseconds timeout);
    // Whatever arrives within the time-out, up to count bytes.
    std::string ReadBytes(size_t count, std::chrono::milliseconds timeout);
    // True when the other side has gone (a read fails or reports a hang-up) within the time-out.
    bool WaitForHangUp(std::chrono::milliseconds timeout);
    int Fd() const { return fd_; }

private:
    // One read of what is there, waiting up to the time-out for the first byte.
    std::string ReadSome(size_t count, std::chrono::milliseconds timeout);

    int fd_ = -1;
    std::unique_ptr<TWYXProtocol> reassembler_;
};

}  // namespace wyx::sim
