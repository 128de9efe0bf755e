// Stream reassembler: framing, resynchronisation and the packet queue.
#include "protocol/WYXProtocol.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "foundation/DebugLog.h"

namespace wyx {

namespace {

void LogParseError(uint16_t packetCount, int result)
{
    char count[16];
    std::snprintf(count, sizeof count, "%hu", packetCount);
    DebugLog(std::string("p_new_packet->SetData Error: ") + count + " Error msg: " +
             TWYXPacket::GetSetDataErrorText(result));
}

std::unique_ptr<TWYXPacket> NewPacket()
{
    auto p = std::make_unique<TWYXPacket>();
    p->SetLengthLimit(TWYXProtocol::kLengthLimit);
    return p;
}

}  // namespace

int TWYXProtocol::AddData(const void* data, size_t count)
{
    if (count > 0)
        pending_.append(static_cast<const char*>(data), count);

    const char* base = pending_.data();
    const size_t size = pending_.size();
    size_t pos = 0;
    int firstError = WYX_SETDATA_OK;
    int state = WYX_SETDATA_NO_START;
    uint16_t packets = 0;
    auto packet = NewPacket();

    while (pos < size) {
        const void* start = std::memchr(base + pos, kWyxStartChar, size - pos);
        if (start == nullptr) {
            // Nothing here can become a packet: every packet begins with the start character.
            pos = size;
            state = WYX_SETDATA_NO_START;
            break;
        }
        pos = static_cast<size_t>(static_cast<const char*>(start) - base);
        size_t consumed = 0;
        const int result = packet->Parse(base + pos, size - pos, consumed);
        if (result == WYX_SETDATA_OK) {
            Queue(std::move(packet));
            packet = NewPacket();
            ++packets;
            pos += consumed;
            state = WYX_SETDATA_OK;
            continue;
        }
        if (result == WYX_SETDATA_INCOMPLETE) {
            state = WYX_SETDATA_INCOMPLETE;
            break;
        }
        LogParseError(packets, result);
        if (firstError == WYX_SETDATA_OK)
            firstError = result;
        // A good CRC frames the packet exactly: skip it whole. A bad CRC or an impossible length
        // may come from a start character inside garbage: skip that byte only and look again, so
        // a packet that begins within the false one is still found.
        if (result == WYX_SETDATA_UNKNOWN_COMMAND || result == WYX_SETDATA_MALFORMED)
            pos += consumed;
        else
            pos += 1;
        packet->Clear();
        packet->SetLengthLimit(kLengthLimit);
        state = WYX_SETDATA_NO_START;
    }
    pending_.erase(0, pos);
    if (firstError != WYX_SETDATA_OK)
        return firstError;
    return state;
}

void TWYXProtocol::Queue(std::unique_ptr<TWYXPacket> packet)
{
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(std::move(packet));
    }
    queued_.notify_all();
}

size_t TWYXProtocol::GetPacketCount() const
{
    std::lock_guard<std::mutex> lock(queueLock_);
    return queue_.size();
}

std::unique_ptr<TWYXPacket> TWYXProtocol::GetPacket(bool& timedOut)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(queueLock_);
    std::unique_ptr<TWYXPacket> packet;
    if (!queue_.empty()) {
        // Taken at once: no time has passed, so only a time-out of 0 or less has run out.
        packet = std::move(queue_.front());
        queue_.pop_front();
        timedOut = timeout_ <= 0;
        return packet;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ > 0 ? timeout_ : 0);
    if (timeout_ > 0)
        queued_.wait_until(lock, deadline, [this] { return !queue_.empty(); });
    if (!queue_.empty()) {
        packet = std::move(queue_.front());
        queue_.pop_front();
    }
    timedOut = Clock::now() >= deadline;
    return packet;
}

std::unique_ptr<TWYXPacket> TWYXProtocol::GetNonAckPacket(bool& timedOut)
{
    for (;;) {
        auto packet = GetPacket(timedOut);
        if (!packet || packet->Command != kWyxCmdAck)
            return packet;
    }
}

void TWYXProtocol::DeletePackets()
{
    std::deque<std::unique_ptr<TWYXPacket>> old;
    std::lock_guard<std::mutex> lock(queueLock_);
    old.swap(queue_);
}

void TWYXProtocol::Flush()
{
    pending_.clear();
    DeletePackets();
}

void TWYXProtocol::SetTimeout(int32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(queueLock_);
    timeout_ = milliseconds;
}

int32_t TWYXProtocol::GetTimeout() const
{
    std::lock_guard<std::mutex> lock(queueLock_);
    return timeout_;
}

}  // namespace wyx
