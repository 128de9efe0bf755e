// CRC-16 check values, flag handling and bit reversal.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Crc16.h"

using namespace wyx;

namespace {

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
    EXPECT_EQ(ReverseBits32(0x12) >> 24, 0x48u);
    EXPECT_EQ(ReverseBits32(0x00000001u), 0x80000000u);
    EXPECT_EQ(ReverseBits32(0x12345678u), 0x1E6A2C48u);
    EXPECT_EQ(ReverseBits32(0x8408) >> 16, 0x1021u);
}
