// CRC-16 check values, flag handling and bit reversal.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Crc16.h"

using namespace wyx;

namespace {

// Checks the CRC-16 functions in two ways: against a table of fixed results, and against a slow
// bitwise-shift version run over many lengths, start values and flag combinations. Both reflection
// flags count as set only when they equal 1, so 2 behaves like 0. The slow version relies on
// ReverseBits32, which is why that function has its own test with fixed values.
struct CrcCase {
    const char* name;
    std::string data;
    uint16_t initial;
    uint16_t polynomial;
    uint8_t reflectOut;
    uint8_t reflectIn;
    uint16_t finalXor;
    uint16_t expected;
};

}  // namespace

TEST(Crc16, PublishedCheckValuesAndFlags)
{
    // The final XOR comes last, so rows can be derived from each other: 0x6F91 ^ 0xFFFF = 0x906E.
    // Empty data still goes through the output steps: 0x1234 reversed over 16 bits is 0x2C48, and
    // XOR 0x00FF gives 0x2CB7.
    const CrcCase cases[] = {
        {"MCRF4XX check", "123456789", 0xFFFF, 0x1021, 1, 1, 0, 0x6F91},
        {"MCRF4XX abc", "abc", 0xFFFF, 0x1021, 1, 1, 0, 0x61DA},
        {"polynomial is ignored", "123456789", 0xFFFF, 0x8005, 1, 1, 0, 0x6F91},
        {"X-25 via final XOR", "123456789", 0xFFFF, 0x1021, 1, 1, 0xFFFF, 0x906E},
        {"KERMIT, zero start", "123456789", 0x0000, 0x1021, 1, 1, 0, 0x2189},
        {"CCITT-FALSE, unreflected", "123456789", 0xFFFF, 0x1021, 0, 0, 0, 0x29B1},
        {"XMODEM", "123456789", 0x0000, 0x1021, 0, 0, 0, 0x31C3},
        {"flag 2 means unreflected", "123456789", 0xFFFF, 0x1021, 2, 2, 0, 0x29B1},
        {"GENIBUS", "123456789", 0xFFFF, 0x1021, 0, 0, 0xFFFF, 0xD64E},
        {"NUL bytes are data", std::string("\0\0", 2), 0xFFFF, 0x1021, 1, 1, 0, 0xF0B8},
        {"empty: initial", "", 0xFFFF, 0x1021, 1, 1, 0, 0xFFFF},
        {"empty: initial reflected and XORed", "", 0x1234, 0x1021, 1, 1, 0x00FF, 0x2CB7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalcCRC16(c.data.data(), static_cast<uint32_t>(c.data.size()), c.initial,
                            c.polynomial, c.reflectOut, c.reflectIn, c.finalXor),
                  c.expected)
            << c.name;
    }
}

TEST(Crc16, ReverseBits32)
{
    // A reversed byte lands in the top eight bits, hence the shift by 24: 00010010 becomes
    // 01001000. A 16-bit value needs a shift by 16.
    EXPECT_EQ(ReverseBits32(0x12) >> 24, 0x48u);
    EXPECT_EQ(ReverseBits32(0x00000001u), 0x80000000u);
    EXPECT_EQ(ReverseBits32(0x12345678u), 0x1E6A2C48u);
    EXPECT_EQ(ReverseBits32(0x8408) >> 16, 0x1021u);
}

namespace {

// The byte-at-a-time register steps without tables, as the checksum is defined.
uint16_t ReferenceCrc(const std::string& data, uint16_t initial, uint8_t reflectOut, uint8_t reflectIn,
                      uint16_t finalXor)
{
    // The start value is used as given, never reflected on the way in.
    uint16_t crc = initial;
    for (const char c : data) {
        uint8_t b = static_cast<uint8_t>(c);
        if (reflectIn == 1)
            b = static_cast<uint8_t>(ReverseBits32(b) >> 24);
        // Swapping brings the old high byte down to meet the data byte. The casts drop bits that
        // integer promotion would keep above bit 15.
        crc = static_cast<uint16_t>((crc >> 8) | (crc << 8));
        crc ^= b;
        // This fold must come first, as the next two steps use the updated low byte. From register
        // 0 and byte 0x01 the value goes 0x0001, 0x1001, 0x1021, which is the polynomial itself.
        crc ^= static_cast<uint16_t>((crc & 0xFF) >> 4);
        crc ^= static_cast<uint16_t>(crc << 12);
        crc ^= static_cast<uint16_t>((crc & 0xFF) << 5);
    }
    if (reflectOut == 1)
        crc = static_cast<uint16_t>(ReverseBits32(crc) >> 16);
    return static_cast<uint16_t>(crc ^ finalXor);
}

}  // namespace

// Every length around the eight-byte steps, every flag combination (mixed ones included) and
// several start values give what the register steps give; so does the packet CRC.
TEST(Crc16, TablesMatchTheRegisterSteps)
{
    std::string data;
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        // Unsigned wraparound is well defined, so the data is the same everywhere. Bits 16 to 23
        // are taken because the lowest bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        data.push_back(static_cast<char>(seed >> 16));
    }
    const uint16_t initials[] = {0xFFFF, 0x0000, 0x1234, 0xB2AA};
    const uint8_t flags[] = {0, 1, 2};
    // No length may exceed the 300 bytes generated, or substr would silently return less.
    for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 13u, 14u, 15u, 16u, 17u, 64u, 255u, 300u}) {
        const std::string piece = data.substr(0, length);
        // The packet CRC equals the general one with both reflections on and no final XOR.
        ASSERT_EQ(WyxPacketCrc(piece.data(), piece.size()), ReferenceCrc(piece, kWyxCrcInitial, 1, 1, 0))
            << "packet CRC, length " << length;
        // Four start values and nine flag pairs give 36 comparisons per length. The nonzero final
        // XOR shows that it is applied in each.
        for (const uint16_t initial : initials)
            for (const uint8_t out : flags)
                for (const uint8_t in : flags)
                    ASSERT_EQ(CalcCRC16(piece.data(), static_cast<uint32_t>(piece.size()), initial, 0x1021, out, in, 0x5A5A),
                              ReferenceCrc(piece, initial, out, in, 0x5A5A))
                        << "length " << length << " initial " << initial << " out " << int{out} << " in " << int{in};
    }
}
