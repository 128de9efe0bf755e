#pragma once
// Byte-string helpers of the protocol tests: hex text in and out, and framing a packet body.

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "foundation/Crc16.h"

namespace wyx::test {

// "02 00 0B" -> three bytes; blanks are ignored.
inline std::string Bytes(const std::string& hex)
{
    std::string out;
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits.push_back(c);
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
        out += buf;
    }
    return out;
}

// Start byte, L, the body (frame type to end of payload) and its CRC, as a sender frames them.
inline std::string Frame(const std::string& body)
{
    std::string s;
    s.push_back('\x02');
    s.push_back(static_cast<char>(body.size() >> 8));
    s.push_back(static_cast<char>(body.size() & 0xFF));
    s += body;
    const uint16_t crc = CalcCRC16(body.data(), static_cast<uint32_t>(body.size()), 0xFFFF, 0x1021, 1, 1, 0);
    s.push_back(static_cast<char>(crc >> 8));
    s.push_back(static_cast<char>(crc & 0xFF));
    return s;
}

// Header from the frame type to the command byte: FType 0, ReqID 2, DAddr 5, SAddr 1, D-TTL 250.
inline std::string Header(uint8_t command)
{
    return Bytes("00 0002 0005 0001 FA") + std::string(1, static_cast<char>(command));
}

}  // namespace wyx::test
