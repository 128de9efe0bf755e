#pragma once
// One WYX management packet: header fields, command and payload, with its wire bytes
// (start byte, length, header, command, payload, CRC-16) and its one-line log text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "protocol/WYXParameter.h"

namespace wyx {

// Command bytes.
constexpr uint8_t kWyxCmdAck = 0x22;     // '"'
constexpr uint8_t kWyxCmdError = 0x2B;   // '+'
constexpr uint8_t kWyxCmdMulti = 0x35;   // '5'
constexpr uint8_t kWyxCmdGetVal = 0x3A;  // ':'
constexpr uint8_t kWyxCmdSetVal = 0x45;  // 'E'
constexpr uint8_t kWyxCmdValue = 0x4D;   // 'M'
// Not sent as such: a poll item's anycast request, which travels as a GETVAL to the anycast address.
constexpr uint8_t kWyxCmdAnycast = 0x4E;  // 'N'

// The destination address answered by whichever modem of the network takes the request; the
// answer carries that modem's own address as its source.
constexpr uint16_t kWyxAnycastAddress = 0xFFFE;
// The destination address every modem on the air takes; nobody answers a SETVAL sent to it.
constexpr uint16_t kWyxBroadcastAddress = 0xFFFF;

constexpr uint8_t kWyxStartChar = 0x02;
// Bytes from the frame type to the command byte: the smallest L.
constexpr size_t kWyxHeaderLength = 9;

// ACK kinds (ACK byte 2).
constexpr uint8_t kWyxAckOk = 1;
constexpr uint8_t kWyxAckSent = 2;
constexpr uint8_t kWyxAckAck = 3;

// Results of TWYXPacket::SetData.
enum TdSetDataResult : int {
    WYX_SETDATA_OK = 0,               // a packet was read
    WYX_SETDATA_CRC = 1,              // CRC mismatch; the packet's bytes are removed
    WYX_SETDATA_NO_START = 2,         // the first byte is not the start character
    WYX_SETDATA_INCOMPLETE = 3,       // fewer bytes than a whole packet
    WYX_SETDATA_UNKNOWN_COMMAND = 4,  // good CRC, unknown command; the bytes are removed
    WYX_SETDATA_TOO_LONG = 5,         // L above the length limit
    // Good CRC, but L is too small for the command's payload (or for the header itself), or a
    // parameter's length byte is below 2. Nothing beyond the packet's L + 5 bytes is read; the
    // bytes are removed like those of a packet with an unknown command.
    WYX_SETDATA_MALFORMED = 6,
};

class TWYXPacket {
public:
    TWYXPacket();
    TWYXPacket(const TWYXPacket&) = delete;
    TWYXPacket& operator=(const TWYXPacket&) = delete;

    // Packets come and go at the stream's rate (one per packet read): freed ones are kept per
    // thread for the next ones instead of going back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    // Resets the header fields to those of a new packet; the parameter is left alone.
    void Clear();
    // Makes this packet a copy of the other by serialising it and parsing the bytes.
    void Assign(const TWYXPacket& other);

    uint16_t GetCRC() const { return crc_; }
    void SetCRC(uint16_t v) { crc_ = v; }
    uint16_t GetLength() const { return length_; }
    void SetLength(uint16_t v) { length_ = v; }
    uint16_t GetReqID() const { return reqId_; }
    void SetReqID(uint16_t v) { reqId_ = v; }
    uint16_t GetDAddr() const { return dAddr_; }
    void SetDAddr(uint16_t v) { dAddr_ = v; }
    uint16_t GetSAddr() const { return sAddr_; }
    void SetSAddr(uint16_t v) { sAddr_ = v; }
    uint8_t GetAckByte() const { return ackByte_; }
    void SetAckByte(uint8_t v) { ackByte_ = v; }
    uint8_t GetAckKind() const { return ackKind_; }
    void SetAckKind(uint8_t v) { ackKind_ = v; }
    uint16_t GetErrorCode() const { return errorCode_; }
    void SetErrorCode(uint16_t v) { errorCode_ = v; }
    uint16_t GetLengthLimit() const { return lengthLimit_; }
    void SetLengthLimit(uint16_t v) { lengthLimit_ = v; }

    // Stores the command; SETVAL and VALUE also give the parameter the packet's ID.
    void SetCommand(uint8_t command);
    uint8_t GetCommand() const { return Command; }
    // The GETVAL ID; for SETVAL and VALUE also the parameter's ID.
    void SetID(uint16_t id);
    uint16_t GetID() const { return id_; }
    std::string GetIDText() const;

    TWYXParameter* GetParameter() { return &parameter_; }
    const TWYXParameter* GetParameter() const { return &parameter_; }

    // For SETVAL: the parameter's error code, so that a sender can refuse a value that did not
    // convert (0 for every other command).
    TdWyxParameterError GetValueError() const;

    std::string GetData() const;
    // Appends the wire bytes to out (no string of its own: out's room is reused).
    void AppendData(std::string& out) const;
    // Writes the wire bytes to out when they fit in capacity; returns their size either way (so
    // Serialise(nullptr, 0) tells the size).
    size_t Serialise(char* out, size_t capacity) const;
    // Parses one packet from the front of s and removes what it consumed; returns a
    // TdSetDataResult.
    int SetData(std::string& s);
    // The same on a byte range; consumed tells how many bytes the result removes from the front.
    int Parse(const char* data, size_t size, size_t& consumed);

    std::string ToString() const;

    static std::string GetWyxErrorText(uint16_t code);
    static std::string GetSetDataErrorText(int result);

    // Fields read and written directly.
    uint8_t FType = 0;       // 0 IMMEDIATE, anything else WAIT
    uint8_t DTTL = 250;      // D-TTL
    uint8_t ErrorByte = 0;   // ERROR payload byte, carried and shown nowhere
    uint8_t Command = 0;

    // The size of the wire bytes.
    size_t WireSize() const;

private:
    int ParseFields(const uint8_t* p, size_t packetSize);
    // Writes the wire bytes; size is WireSize().
    void WriteWire(char* out, size_t size) const;

    // Mutable as the owned object it was: logging a const packet evaluates its value.
    mutable TWYXParameter parameter_;
    uint16_t crc_ = 0;
    uint8_t startChar_ = kWyxStartChar;
    uint16_t length_ = 0;
    uint16_t reqId_ = 0;
    uint16_t dAddr_ = 0;
    uint16_t sAddr_ = 0;
    uint8_t ackByte_ = 0;
    uint8_t ackKind_ = 0;
    uint16_t errorCode_ = 0;
    uint16_t id_ = 0;
    uint16_t lengthLimit_ = 0xFFFF;
};

}  // namespace wyx
