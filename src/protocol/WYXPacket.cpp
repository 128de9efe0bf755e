// WYX packet: wire bytes, parsing and the log line.
#include "protocol/WYXPacket.h"

#include <cstdio>

#include "foundation/Crc16.h"
#include "foundation/WYXIds.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

uint16_t PacketCrc(const uint8_t* data, size_t count)
{
    return CalcCRC16(data, static_cast<uint32_t>(count), kWyxCrcInitial, kWyxCrcPolynomial, 1, 1, 0);
}

uint16_t Be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void AppendBe16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v & 0xFF));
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

}  // namespace

TWYXPacket::TWYXPacket() : parameter_(std::make_unique<TWYXParameter>())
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
        parameter_->SetID(id_);
}

void TWYXPacket::SetID(uint16_t id)
{
    id_ = id;
    if (Command == kWyxCmdSetVal || Command == kWyxCmdValue)
        parameter_->SetID(id);
}

std::string TWYXPacket::GetIDText() const
{
    return WyxIdToString(id_);
}

TdWyxParameterError TWYXPacket::GetValueError() const
{
    if (Command != kWyxCmdSetVal)
        return WYX_PARAM_NO_ERROR;
    return parameter_->GetErrorCode();
}

std::string TWYXPacket::GetData() const
{
    std::string s;
    s.reserve(16 + parameter_->GetValueBytes().size());
    s.push_back(static_cast<char>(startChar_));
    AppendBe16(s, length_);  // placeholder
    s.push_back(static_cast<char>(FType));
    AppendBe16(s, reqId_);
    AppendBe16(s, dAddr_);
    AppendBe16(s, sAddr_);
    s.push_back(static_cast<char>(DTTL));
    s.push_back(static_cast<char>(Command));
    switch (Command) {
    case kWyxCmdAck:
        s.push_back(static_cast<char>(ackByte_));
        s.push_back(static_cast<char>(ackKind_));
        break;
    case kWyxCmdError:
        s.push_back(static_cast<char>(ErrorByte));
        AppendBe16(s, errorCode_);
        break;
    case kWyxCmdGetVal:
        AppendBe16(s, id_);
        break;
    case kWyxCmdSetVal:
    case kWyxCmdValue:
        s += parameter_->GetRawData();
        break;
    default:
        break;
    }
    const size_t l = s.size() - 3;
    s[1] = static_cast<char>((l >> 8) & 0xFF);
    s[2] = static_cast<char>(l & 0xFF);
    AppendBe16(s, PacketCrc(reinterpret_cast<const uint8_t*>(s.data()) + 3, l));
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
    length_ = Be16(p + 1);
    if (length_ > lengthLimit_)
        return WYX_SETDATA_TOO_LONG;
    const size_t packetSize = size_t{length_} + 5;
    if (size < packetSize)
        return WYX_SETDATA_INCOMPLETE;
    crc_ = Be16(p + length_ + 3);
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
    reqId_ = Be16(p + 4);
    dAddr_ = Be16(p + 6);
    sAddr_ = Be16(p + 8);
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
        errorCode_ = Be16(payload + 1);
        break;
    case kWyxCmdGetVal:
        SetID(Be16(payload));
        break;
    case kWyxCmdSetVal:
    case kWyxCmdValue:
        parameter_->SetRawData(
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
    else if (Command == kWyxCmdSetVal || Command == kWyxCmdValue)
        s += " " + parameter_->ToString();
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
