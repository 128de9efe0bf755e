#pragma once
// Building and taking apart big-endian byte strings and words, as packets and parameter values
// carry them (high byte first). Byte strings hold one byte per character, NUL included.

#include <cstdint>
#include <string>
#include <string_view>

namespace wyx {

// One character holding the byte (0 included).
std::string ByteToString(uint8_t b);
// Two bytes: high, then low.
std::string WordToString(uint16_t w);

constexpr uint16_t SwapBytes16(uint16_t w)
{
    return static_cast<uint16_t>((w >> 8) | (w << 8));
}

constexpr uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

constexpr uint16_t MakeWord(uint8_t high, uint8_t low)
{
    return static_cast<uint16_t>(high * 256 + low);
}

// b1 is the most significant byte.
constexpr uint32_t MakeDWord(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4)
{
    return (uint32_t(b1) << 24) | (uint32_t(b2) << 16) | (uint32_t(b3) << 8) | uint32_t(b4);
}

// Big-endian words read from and written to byte buffers in place.
constexpr uint16_t GetBE16(const uint8_t* p)
{
    return MakeWord(p[0], p[1]);
}

inline uint16_t GetBE16(const char* p)
{
    return GetBE16(reinterpret_cast<const uint8_t*>(p));
}

constexpr uint32_t GetBE32(const uint8_t* p)
{
    return MakeDWord(p[0], p[1], p[2], p[3]);
}

inline uint32_t GetBE32(const char* p)
{
    return GetBE32(reinterpret_cast<const uint8_t*>(p));
}

inline void PutBE16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v & 0xFF);
}

inline void AppendBE16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v & 0xFF));
}

inline void AppendBE32(std::string& s, uint32_t v)
{
    AppendBE16(s, static_cast<uint16_t>(v >> 16));
    AppendBE16(s, static_cast<uint16_t>(v & 0xFFFF));
}

// 1 to 4 bytes read as a big-endian unsigned number; any other length gives 0.
uint32_t StringToUInt32BE(std::string_view bytes);
// The four big-endian bytes without leading zero bytes; 0 gives the empty text.
std::string UInt32ToStringBE(uint32_t value);

}  // namespace wyx
