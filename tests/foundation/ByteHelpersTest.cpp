// Big-endian byte strings and words.

#include <gtest/gtest.h>

#include <string>

#include "foundation/ByteHelpers.h"

using namespace wyx;

// Checks conversions between integers and big-endian bytes, both as separate strings and in place
// inside a buffer. Expected strings that hold a zero byte are built with an explicit length,
// because a plain literal would end at its first NUL and compare as a shorter string. The last
// test chains its calls on one buffer, so its append, read and overwrite steps depend on their
// order.
TEST(ByteHelpers, BytesAndWordsKeepZeroBytes)
{
    EXPECT_EQ(ByteToString(0), std::string(1, '\0'));
    EXPECT_EQ(ByteToString(0xFF), "\xFF");
    EXPECT_EQ(WordToString(0x41), std::string("\0A", 2));
    EXPECT_EQ(WordToString(0x1200), std::string("\x12\0", 2));
    EXPECT_EQ(WordToString(0xFFFE), "\xFF\xFE");
}

TEST(ByteHelpers, SwapAndCombine)
{
    // These four need the helpers to stay constexpr; otherwise the build breaks, not just a test.
    static_assert(SwapBytes16(0x1234) == 0x3412);
    static_assert(SwapBytes32(0x12345678) == 0x78563412);
    static_assert(MakeWord(0x12, 0x34) == 0x1234);
    static_assert(MakeDWord(0xDE, 0xAD, 0xBE, 0xEF) == 0xDEADBEEF);
    EXPECT_EQ(SwapBytes16(0xFF00), 0x00FF);
    EXPECT_EQ(SwapBytes32(0x000000FF), 0xFF000000u);
    EXPECT_EQ(MakeWord(0xFF, 0xFF), 0xFFFF);
}

TEST(ByteHelpers, BigEndianNumbersBothWays)
{
    struct Case {
        uint32_t value;
        std::string bytes;
    };
    const Case cases[] = {
        {0, ""},
        {0x7F, "\x7F"},
        {0xFF, "\xFF"},
        {0x100, std::string("\x01\0", 2)},
        {0x12345, "\x01\x23\x45"},
        {0x01000000, std::string("\x01\0\0\0", 4)},
        {0xFFFFFFFF, "\xFF\xFF\xFF\xFF"},
    };
    for (const Case& c : cases) {
        // Zero packs to no bytes and no bytes read back as 0, so it round-trips too; 0x100 takes
        // two bytes, 01 00.
        EXPECT_EQ(UInt32ToStringBE(c.value), c.bytes) << c.value;
        EXPECT_EQ(StringToUInt32BE(c.bytes), c.value) << c.value;
    }
    // Leading zero bytes are read; lengths outside 1 to 4 give 0.
    EXPECT_EQ(StringToUInt32BE(std::string("\0\0\x12", 3)), 0x12u);
    EXPECT_EQ(StringToUInt32BE(std::string(1, '\0')), 0u);
    EXPECT_EQ(StringToUInt32BE("\x01\x02\x03\x04\x05"), 0u);
}

TEST(ByteHelpers, WordsInPlaceAreHighByteFirst)
{
    std::string bytes;
    AppendBE16(bytes, 0x0102);
    AppendBE32(bytes, 0xFF00FE80);
    EXPECT_EQ(bytes, std::string("\x01\x02\xFF\x00\xFE\x80", 6));
    EXPECT_EQ(GetBE16(bytes.data()), 0x0102);
    EXPECT_EQ(GetBE32(bytes.data() + 2), 0xFF00FE80u);
    // Overwrites FE 80 at offsets 4 and 5; the length stays six.
    PutBE16(bytes.data() + 4, 0x8001);
    EXPECT_EQ(GetBE16(bytes.data() + 4), 0x8001);
    EXPECT_EQ(bytes, std::string("\x01\x02\xFF\x00\x80\x01", 6));
}
