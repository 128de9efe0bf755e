/*
 * Plays the client on a serial line: BuildRequest makes the bytes of a request, and TSimLine sends
 * them and collects what comes back. The descriptor does not block, so each wait is a poll, and
 * the reading methods work against a deadline fixed at their start. ReadPacket feeds raw bytes to
 * the reassembler until a packet is ready, while ReadBytes goes past it and does not see bytes it
 * already holds.
 */
#include "SimClient.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "protocol/WYXPacket.h"
#include "protocol/WYXProtocol.h"

namespace wyx::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Rounding up turns 0.4 ms into 1, so the callers do not spin on zero waits just before the
// deadline. A passed deadline gives 0, as poll would take a negative time as endless.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string BuildRequest(const TSimRequestSpec& spec)
{
    TWYXPacket packet;
    packet.SetCommand(spec.command);
    packet.SetID(spec.id);
    packet.SetReqID(spec.reqId);
    packet.SetDAddr(spec.dAddr);
    packet.SetSAddr(spec.sAddr);
    packet.FType = spec.ftype;
    // For other commands spec.value is ignored.
    if (spec.command == kWyxCmdSetVal || spec.command == kWyxCmdValue)
        packet.GetParameter()->SetValueBytes(spec.value);
    return packet.GetData();
}

TSimLine::TSimLine(const std::string& path) : reassembler_(std::make_unique<TWYXProtocol>())
{
    reassembler_->SetTimeout(0);
    // O_NOCTTY keeps the line from becoming the controlling terminal, and O_CLOEXEC keeps programs
    // started later from holding it open.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path);
    termios t{};
    // Raw mode stops echo, line editing and CR LF translation, which would alter binary packets. A
    // path that is no terminal is used as it is.
    if (::tcgetattr(fd_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
}

TSimLine::~TSimLine()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TSimLine::Write(std::string_view bytes)
{
    // A write may take just part of the bytes, so the rest is sent in further rounds. There is no
    // overall time limit: while the other side does not read, this keeps waiting.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        throw std::system_error(errno, std::generic_category(), "write");
    }
}

std::unique_ptr<TWYXPacket> TSimLine::ReadPacket(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        // One read can complete several packets, so those already waiting are handed out before
        // the line is read again, even with a zero time-out.
        if (reassembler_->GetPacketCount() > 0)
            return reassembler_->GetPacket(timedOut);
        const std::string bytes = ReadSome(4096, std::chrono::milliseconds(MillisecondsLeft(deadline)));
        if (bytes.empty() && Clock::now() >= deadline)
            return nullptr;
        if (bytes.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // hung-up line: do not spin
        else
            reassembler_->AddData(bytes.data(), bytes.size());
    }
}

// An empty result can mean a time-out, an error or a hang-up; callers tell them apart only by
// their deadline. One call gives at most 4096 bytes.
std::string TSimLine::ReadSome(size_t count, std::chrono::milliseconds timeout)
{
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return {};
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count));
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string TSimLine::ReadBytes(size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::string got;
    while (got.size() < count) {
        const int left = MillisecondsLeft(deadline);
        // Asking only for what is missing leaves later bytes in the line: with 5 wanted and 3
        // received, the next read takes at most 2.
        const std::string piece = ReadSome(count - got.size(), std::chrono::milliseconds(left));
        if (piece.empty() && (left == 0 || Clock::now() >= deadline))
            break;
        if (piece.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // hung-up line: do not spin
        got += piece;
    }
    return got;
}

bool TSimLine::WaitForHangUp(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready <= 0)
            return false;
        // poll reports these two although only POLLIN was asked for.
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        char buffer[256];
        // Pending data is read and thrown away, since otherwise poll would return at once each
        // time. Do not call this while an answer is still wanted.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return true;
    }
}

}  // namespace wyx::sim
