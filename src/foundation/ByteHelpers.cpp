// Big-endian byte strings.

#include "foundation/ByteHelpers.h"

namespace wyx {

// Turns bytes and words into high-byte-first strings and back without shared state;
// UInt32ToStringBE drops leading zeros, so a round trip keeps the number but not the string's
// length.
std::string ByteToString(uint8_t b)
{
    return std::string(1, static_cast<char>(b));
}

std::string WordToString(uint16_t w)
{
    std::string out(2, '\0');
    PutBE16(out.data(), w);
    return out;
}

uint32_t StringToUInt32BE(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > 4)
        return 0;
    uint32_t value = 0;
    for (char c : bytes)
        value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

std::string UInt32ToStringBE(uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto b = static_cast<char>((value >> shift) & 0xFF);
        // Only leading zeros are skipped: 0x00010002 yields the bytes 01 00 02.
        if (out.empty() && b == 0)
            continue;
        out += b;
    }
    return out;
}

}  // namespace wyx
