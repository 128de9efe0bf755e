// Stream reassembler: framing, resynchronisation and the packet queue.
#include "protocol/WYXProtocol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/ByteHelpers.h"
#include "foundation/DebugLog.h"

namespace wyx {

namespace {

// A stream with many bad packets must not flood standard error: a few lines a second get through.
TDebugLogLimit& ParseErrorLimit()
{
    static TDebugLogLimit limit(5, std::chrono::seconds(1));
    return limit;
}

void LogParseError(uint16_t packetCount, int result)
{
    uint64_t heldBack = 0;
    if (!ParseErrorLimit().Allow(heldBack))
        return;
    if (heldBack > 0)
        DebugLog("p_new_packet->SetData: " + std::to_string(heldBack) + " more errors not shown");
    char count[16];
    std::snprintf(count, sizeof count, "%hu", packetCount);
    DebugLog(std::string("p_new_packet->SetData Error: ") + count + " Error msg: " +
             TWYXPacket::GetSetDataErrorText(result));
}

}  // namespace

TWYXProtocol::TWYXProtocol() = default;
TWYXProtocol::~TWYXProtocol() = default;

TWYXPacket& TWYXProtocol::Spare()
{
    if (!spare_) {
        spare_ = std::make_unique<TWYXPacket>();
        spare_->SetLengthLimit(kLengthLimit);
    }
    return *spare_;
}

void TWYXProtocol::ResetSpare()
{
    spare_->Clear();
    spare_->SetLengthLimit(kLengthLimit);
}

size_t TWYXProtocol::Scan(const char* base, size_t size, ScanState& scan)
{
    size_t pos = 0;
    while (pos < size) {
        const void* start = std::memchr(base + pos, kWyxStartChar, size - pos);
        if (start == nullptr) {
            // Nothing here can become a packet: every packet begins with the start character.
            pos = size;
            scan.state = WYX_SETDATA_NO_START;
            break;
        }
        pos = static_cast<size_t>(static_cast<const char*>(start) - base);
        size_t consumed = 0;
        const int result = Spare().Parse(base + pos, size - pos, consumed);
        if (result == WYX_SETDATA_OK) {
            batch_.push_back(std::move(spare_));
            ++scan.packets;
            pos += consumed;
            scan.state = WYX_SETDATA_OK;
            continue;
        }
        ResetSpare();
        if (result == WYX_SETDATA_INCOMPLETE) {
            scan.state = WYX_SETDATA_INCOMPLETE;
            break;
        }
        LogParseError(scan.packets, result);
        if (scan.firstError == WYX_SETDATA_OK)
            scan.firstError = result;
        // A good CRC frames the packet exactly: skip it whole. A bad CRC or an impossible length
        // may come from a start character inside garbage: skip that byte only and look again, so
        // a packet that begins within the false one is still found.
        if (result == WYX_SETDATA_UNKNOWN_COMMAND || result == WYX_SETDATA_MALFORMED)
            pos += consumed;
        else
            pos += 1;
        scan.state = WYX_SETDATA_NO_START;
    }
    return pos;
}

bool TWYXProtocol::CompletePending(const char* data, size_t count, size_t& used, ScanState& scan)
{
    used = 0;
    if (static_cast<uint8_t>(pending_[0]) != kWyxStartChar)
        return false;
    if (pending_.size() < 3) {
        used = std::min(3 - pending_.size(), count);
        pending_.append(data, used);
        if (pending_.size() < 3) {
            scan.state = WYX_SETDATA_INCOMPLETE;
            return true;
        }
    }
    const size_t length = GetBE16(pending_.data() + 1);
    if (length > kLengthLimit)
        return false;
    const size_t whole = length + 5;
    if (pending_.size() < whole) {
        const size_t take = std::min(whole - pending_.size(), count - used);
        pending_.append(data + used, take);
        used += take;
        if (pending_.size() < whole) {
            scan.state = WYX_SETDATA_INCOMPLETE;
            return true;
        }
    }
    size_t consumed = 0;
    if (pending_.size() != whole || Spare().Parse(pending_.data(), whole, consumed) != WYX_SETDATA_OK) {
        ResetSpare();
        return false;
    }
    batch_.push_back(std::move(spare_));
    ++scan.packets;
    scan.state = WYX_SETDATA_OK;
    pending_.clear();
    return true;
}

int TWYXProtocol::AddData(const void* data, size_t count)
{
    const int result = Frame(data, count);
    if (!batch_.empty())
        QueueBatch();
    return result;
}

int TWYXProtocol::Frame(const void* data, size_t count)
{
    const char* in = static_cast<const char*>(data);
    ScanState scan;
    if (!pending_.empty()) {
        // The front of a packet waits: complete it with just the bytes it still needs, so that
        // the rest is framed where it lies instead of being copied behind it first.
        size_t used = 0;
        if (!CompletePending(in, count, used, scan)) {
            // Something is wrong with the waiting packet: frame everything as one stream.
            pending_.append(in + used, count - used);
            scan = ScanState{};
            const size_t pos = Scan(pending_.data(), pending_.size(), scan);
            pending_.erase(0, pos);
            return scan.firstError != WYX_SETDATA_OK ? scan.firstError : scan.state;
        }
        if (!pending_.empty())
            return scan.state;  // still incomplete; every byte was taken
        in += used;
        count -= used;
    }
    const size_t pos = Scan(in, count, scan);
    if (pos == count)
        pending_.clear();
    else
        pending_.assign(in + pos, count - pos);
    return scan.firstError != WYX_SETDATA_OK ? scan.firstError : scan.state;
}

// The packets of one AddData join the queue together: one lock and one wake-up for all of them.
void TWYXProtocol::QueueBatch()
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        for (auto& packet : batch_)
            queue_.push_back(std::move(packet));
        queueSize_.store(queue_.size(), std::memory_order_release);
        wake = waiting_ > 0;
    }
    batch_.clear();
    // Mostly nobody waits: the consumer takes what the feeder queued on the same thread.
    if (wake)
        queued_.notify_all();
}

size_t TWYXProtocol::GetPacketCount() const
{
    return queueSize_.load(std::memory_order_acquire);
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
        queueSize_.store(queue_.size(), std::memory_order_release);
        timedOut = timeout_ <= 0;
        return packet;
    }
    if (timeout_ <= 0) {
        // Nothing is waited for: the time-out has passed at once.
        timedOut = true;
        return packet;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_);
    ++waiting_;
    queued_.wait_until(lock, deadline, [this] { return !queue_.empty(); });
    --waiting_;
    if (!queue_.empty()) {
        packet = std::move(queue_.front());
        queue_.pop_front();
        queueSize_.store(queue_.size(), std::memory_order_release);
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
    queueSize_.store(0, std::memory_order_release);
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
