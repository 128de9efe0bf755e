// WYX packet: wire bytes, parsing and the log line.
#include "protocol/WYXPacket.h"

#include <cstdio>

#include "foundation/ByteHelpers.h"
#include "foundation/Crc16.h"
#include "foundation/WYXIds.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

uint16_t PacketCrc(const uint8_t* data, size_t count)
{
    return WyxPacketCrc(data, count);
}

// Payload bytes a command needs after the command byte; -1 for SETVAL/VALUE (from the length byte).
int FixedPayload(uint8_t command)
{
    switch (command) {
    case kWyxCmdAck:
    case kWyxCmdGetVal:
        return 2;
    case kWyxCmdError:
        return 3;
    case kWyxCmdSetVal:
    case kWyxCmdValue:
        return -1;
    default:
        return 0;
    }
}

bool IsKnownCommand(uint8_t c)
{
    return c == kWyxCmdAck || c == kWyxCmdError || c == kWyxCmdMulti || c == kWyxCmdGetVal ||
           c == kWyxCmdSetVal || c == kWyxCmdValue;
}

// Freed packet blocks kept by this thread. Under AddressSanitizer every block goes back to the
// heap, so that a packet used after its deletion is still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kKeptBlocks = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kKeptBlocks = 0;
#else
constexpr size_t kKeptBlocks = 256;
#endif
#else
constexpr size_t kKeptBlocks = 256;
#endif

// Plain data, so that it stays usable while the thread ends: a packet deleted by a destructor that
// runs after the list was emptied goes straight back to the heap.
struct KeptBlocks {
    void* blocks[kKeptBlocks > 0 ? kKeptBlocks : 1];
    size_t count;
    bool closed;
};
thread_local KeptBlocks t_kept{};

// Empties the thread's list when the thread ends; made on the first block kept.
struct KeptBlocksCloser {
    ~KeptBlocksCloser()
    {
        t_kept.closed = true;
        while (t_kept.count > 0)
            ::operator delete(t_kept.blocks[--t_kept.count]);
    }
};

void KeepBlock(void* block)
{
    if (t_kept.count == 0) {
        thread_local KeptBlocksCloser closer;
        (void)closer;
    }
    t_kept.blocks[t_kept.count++] = block;
}

}  // namespace

void* TWYXPacket::operator new(size_t size)
{
    if (kKeptBlocks > 0 && size == sizeof(TWYXPacket) && t_kept.count > 0)
        return t_kept.blocks[--t_kept.count];
    return ::operator new(size);
}

void TWYXPacket::operator delete(void* block, size_t size) noexcept
{
    if (kKeptBlocks > 0 && size == sizeof(TWYXPacket) && !t_kept.closed && t_kept.count < kKeptBlocks) {
        KeepBlock(block);
        return;
    }
    ::operator delete(block);
}

TWYXPacket::TWYXPacket()
{
    Clear();
}

void TWYXPacket::Clear()
{
    crc_ = 0;
    startChar_ = kWyxStartChar;
    length_ = 0;
    FType = 0;
    reqId_ = 0;
    dAddr_ = 0;
    sAddr_ = 0;
    DTTL = 250;
    Command = 0;
    ackByte_ = 0;
    ackKind_ = 0;
    ErrorByte = 0;
    errorCode_ = 0;
    id_ = 0;
    lengthLimit_ = 0xFFFF;
}

void TWYXPacket::Assign(const TWYXPacket& other)
{
    std::string bytes = other.GetData();
    SetData(bytes);
}

void TWYXPacket::SetCommand(uint8_t command)
{
    Command = command;
    if (command == kWyxCmdSetVal || command == kWyxCmdValue)
        parameter_.SetID(id_);
}

void TWYXPacket::SetID(uint16_t id)
{
    id_ = id;
    if (Command == kWyxCmdSetVal || Command == kWyxCmdValue)
        parameter_.SetID(id);
}

std::string TWYXPacket::GetIDText() const
{
    return WyxIdToString(id_);
}

TdWyxParameterError TWYXPacket::GetValueError() const
{
    if (Command != kWyxCmdSetVal)
        return WYX_PARAM_NO_ERROR;
    return parameter_.GetErrorCode();
}

size_t TWYXPacket::WireSize() const
{
    switch (Command) {
    case kWyxCmdAck:
    case kWyxCmdGetVal:
        return 12 + 2 + 2;
    case kWyxCmdError:
        return 12 + 3 + 2;
    case kWyxCmdSetVal:
    case kWyxCmdValue:
        return 12 + parameter_.GetRawSize() + 2;
    default:
        return 12 + 2;
    }
}

size_t TWYXPacket::Serialise(char* out, size_t capacity) const
{
    const size_t size = WireSize();
    if (size > capacity)
        return size;
    WriteWire(out, size);
    return size;
}

void TWYXPacket::WriteWire(char* out, size_t size) const
{
    out[0] = static_cast<char>(startChar_);
    out[3] = static_cast<char>(FType);
    PutBE16(out + 4, reqId_);
    PutBE16(out + 6, dAddr_);
    PutBE16(out + 8, sAddr_);
    out[10] = static_cast<char>(DTTL);
    out[11] = static_cast<char>(Command);
    char* p = out + 12;
    switch (Command) {
    case kWyxCmdAck:
        p[0] = static_cast<char>(ackByte_);
        p[1] = static_cast<char>(ackKind_);
        break;
    case kWyxCmdError:
        p[0] = static_cast<char>(ErrorByte);
        PutBE16(p + 1, errorCode_);
        break;
    case kWyxCmdGetVal:
        PutBE16(p, id_);
        break;
    case kWyxCmdSetVal:
    case kWyxCmdValue:
        parameter_.CopyRawData(p);
        break;
    default:
        break;
    }
    // L counts from the frame type to the end of the payload (cut to 16 bits like the field).
    const size_t l = size - 5;
    PutBE16(out + 1, static_cast<uint16_t>(l & 0xFFFF));
    PutBE16(out + 3 + l, PacketCrc(reinterpret_cast<const uint8_t*>(out) + 3, l));
}

// Both write in place: bytes written one by one and then copied as words would stall the copy.
void TWYXPacket::AppendData(std::string& out) const
{
    const size_t at = out.size();
    const size_t size = WireSize();
    out.resize(at + size);
    WriteWire(out.data() + at, size);
}

std::string TWYXPacket::GetData() const
{
    std::string s(WireSize(), '\0');
    WriteWire(s.data(), s.size());
    return s;
}

int TWYXPacket::SetData(std::string& s)
{
    size_t consumed = 0;
    const int result = Parse(s.data(), s.size(), consumed);
    if (consumed > 0)
        s.erase(0, consumed);
    return result;
}

int TWYXPacket::Parse(const char* data, size_t size, size_t& consumed)
{
    consumed = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    if (size < 3)
        return WYX_SETDATA_INCOMPLETE;
    if (p[0] != kWyxStartChar)
        return WYX_SETDATA_NO_START;
    length_ = GetBE16(p + 1);
    if (length_ > lengthLimit_)
        return WYX_SETDATA_TOO_LONG;
    const size_t packetSize = size_t{length_} + 5;
    if (size < packetSize)
        return WYX_SETDATA_INCOMPLETE;
    crc_ = GetBE16(p + length_ + 3);
    consumed = packetSize;
    if (PacketCrc(p + 3, length_) != crc_)
        return WYX_SETDATA_CRC;
    return ParseFields(p, packetSize);
}

int TWYXPacket::ParseFields(const uint8_t* p, size_t packetSize)
{
    // Only the L bytes from offset 3 are packet content; the CRC follows them.
    const size_t l = packetSize - 5;
    if (l < kWyxHeaderLength)
        return WYX_SETDATA_MALFORMED;
    startChar_ = p[0];
    FType = p[3];
    reqId_ = GetBE16(p + 4);
    dAddr_ = GetBE16(p + 6);
    sAddr_ = GetBE16(p + 8);
    DTTL = p[10];
    const uint8_t command = p[11];
    if (!IsKnownCommand(command)) {
        Command = command;
        return WYX_SETDATA_UNKNOWN_COMMAND;
    }
    const size_t available = l - kWyxHeaderLength;  // payload bytes inside the packet
    const uint8_t* payload = p + 12;
    const int fixed = FixedPayload(command);
    if (fixed >= 0 && available < static_cast<size_t>(fixed)) {
        Command = command;
        return WYX_SETDATA_MALFORMED;
    }
    if (fixed < 0) {
        // n, ID high, ID low, n - 2 value bytes.
        if (available < 1 || payload[0] < 2 || available < size_t{payload[0]} + 1u) {
            Command = command;
            return WYX_SETDATA_MALFORMED;
        }
    }
    // SetRawData below replaces the parameter's whole header, so the parameter need not first get
    // the GETVAL ID as SetCommand would give it.
    Command = command;
    switch (command) {
    case kWyxCmdAck:
        ackByte_ = payload[0];
        ackKind_ = payload[1];
        break;
    case kWyxCmdError:
        ErrorByte = payload[0];
        errorCode_ = GetBE16(payload + 1);
        break;
    case kWyxCmdGetVal:
        SetID(GetBE16(payload));
        break;
    case kWyxCmdSetVal:
    case kWyxCmdValue:
        parameter_.SetRawData(
            std::string_view(reinterpret_cast<const char*>(payload), size_t{payload[0]} + 1));
        break;
    default:  // MULTI: whatever follows is skipped
        break;
    }
    return WYX_SETDATA_OK;
}

std::string TWYXPacket::ToString() const
{
    std::string s;
    char buf[96];
    switch (Command) {
    case kWyxCmdAck:
        switch (ackKind_) {
        case kWyxAckOk: s = " ACK/OK"; break;
        case kWyxAckSent: s = " ACK/SENT"; break;
        case kWyxAckAck: s = " ACK/ACK"; break;
        default: s = " ACK/*Unknown*"; break;
        }
        break;
    case kWyxCmdError:
        std::snprintf(buf, sizeof buf, " (%hu)", errorCode_);
        s = " ERROR" + GetWyxErrorText(errorCode_) + buf;
        break;
    case kWyxCmdMulti: s = " MULTI"; break;
    case kWyxCmdGetVal: s = " GETVAL"; break;
    case kWyxCmdSetVal: s = " SETVAL"; break;
    case kWyxCmdValue: s = " VALUE"; break;
    default: s = " UNKNOWN"; break;
    }
    std::snprintf(buf, sizeof buf, " SAddr:%04XH DAddr:%04XH ReqID:%04XH D-TTL:%u FType:%s",
                  unsigned{sAddr_}, unsigned{dAddr_}, unsigned{reqId_}, unsigned{DTTL},
                  FType != 0 ? "WAIT" : "IMMEDIATE");
    s += buf;
    if (Command == kWyxCmdGetVal)
        s += " ID: " + GetIDText() + " Name: " + TWYXIdentifiers::GetName(id_);
    else if (Command == kWyxCmdSetVal || Command == kWyxCmdValue) {
        s += ' ';
        s += parameter_.ToString();
    }
    return s;
}

std::string TWYXPacket::GetWyxErrorText(uint16_t code)
{
    switch (code) {
    case 1: return "Command was deleted";
    case 2: return "Access denied";
    case 3: return "No route to destination";
    case 4: return "Unsupported WYX ID";
    case 5: return "Protocol Error";
    case 0xFFFF: return "No error";
    default: return "Unknown WYX Error";
    }
}

std::string TWYXPacket::GetSetDataErrorText(int result)
{
    switch (result) {
    case WYX_SETDATA_CRC: return "CRC Check Failed";
    case WYX_SETDATA_NO_START: return "No start character";
    case WYX_SETDATA_INCOMPLETE: return "Not enough data yet";
    case WYX_SETDATA_UNKNOWN_COMMAND: return "Unknown command in packet";
    case WYX_SETDATA_MALFORMED: return "Packet too short for its command";
    default: return "Unknown Reason";
    }
}

}  // namespace wyx
