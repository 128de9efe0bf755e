#pragma once
// Stream reassembler: cuts whole WYX packets out of a byte stream and queues them for a consumer
// that waits for them with a time-out.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/WYXPacket.h"

namespace wyx {

class TWYXProtocol {
public:
    // The largest L accepted from the stream.
    static constexpr uint16_t kLengthLimit = 512;

    TWYXProtocol();
    ~TWYXProtocol();
    TWYXProtocol(const TWYXProtocol&) = delete;
    TWYXProtocol& operator=(const TWYXProtocol&) = delete;

    // Appends bytes and queues every whole packet they complete. Returns a TdSetDataResult:
    // 0 when every pending byte became a packet, 3 when an incomplete packet waits for more,
    // 2 when no start character was found; otherwise the first failure met in this call (1 CRC,
    // 4 unknown command, 5 length above the limit, 6 malformed). After a failure the reassembler
    // goes on with the next start character, so good packets behind a bad one are not held back.
    int AddData(const void* data, size_t count);

    size_t GetPacketCount() const;
    // Removes and returns the oldest packet, waiting up to the time-out; null when none came.
    // timedOut tells whether the time-out had passed when the call returned. With a time-out of
    // 0 or less a queued packet is still returned, but an empty queue is not waited for.
    std::unique_ptr<TWYXPacket> GetPacket(bool& timedOut);
    // As GetPacket, deleting ACK packets; every ACK starts a fresh time-out.
    std::unique_ptr<TWYXPacket> GetNonAckPacket(bool& timedOut);
    void DeletePackets();
    // Forgets the pending bytes (feeder thread only) and the queued packets.
    void Flush();
    void SetTimeout(int32_t milliseconds);
    int32_t GetTimeout() const;

private:
    struct ScanState {
        int state = WYX_SETDATA_NO_START;  // how the bytes seen so far ended
        int firstError = WYX_SETDATA_OK;
        uint16_t packets = 0;
    };

    int Frame(const void* data, size_t count);
    void QueueBatch();
    // Frames the packets of base[0, size) in place; returns where the bytes that must wait begin.
    size_t Scan(const char* base, size_t size, ScanState& scan);
    // Completes the packet whose front waits in pending_ with bytes from data. False when the
    // waiting bytes make no good packet (used bytes were moved to pending_ all the same).
    bool CompletePending(const char* data, size_t count, size_t& used, ScanState& scan);
    TWYXPacket& Spare();
    void ResetSpare();

    // Feeder thread only: bytes of a packet not yet complete (empty, or from a start character),
    // and the packet that the next parse fills, kept so that a packet is made only per packet.
    std::string pending_;
    std::unique_ptr<TWYXPacket> spare_;
    std::vector<std::unique_ptr<TWYXPacket>> batch_;  // framed by this AddData, not yet queued
    mutable std::mutex queueLock_;  // guards queue_ and timeout_
    std::condition_variable queued_;
    std::deque<std::unique_ptr<TWYXPacket>> queue_;
    int waiting_ = 0;  // under queueLock_: consumers waiting for a packet
    // The queue's length, also readable without the lock (a count that polling loops ask often).
    std::atomic<size_t> queueSize_{0};
    int32_t timeout_ = 5000;
};

}  // namespace wyx
