// The escape form of byte strings: every mode, the round trip and lenient unescaping.

#include <gtest/gtest.h>

#include <string>

#include "foundation/HexEscape.h"

using namespace wyx;

namespace {

// Builds the 256 byte values 00 to FF in order, so a mode that mishandles one of them cannot pass
// the round trip. The counter is an int because a byte-sized one could not reach 256 and the loop
// would not end.
std::string AllBytes()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

}  // namespace

TEST(HexEscape, StoredFormOfNulAndHighBytes)
{
    // The length is given because the literal holds a NUL, at which the plain constructor would
    // stop after "A".
    const std::string bytes("A\0\xFF\\", 4);
    const std::string escaped = EscapeBytes(bytes, emAllBytes);
    EXPECT_EQ(escaped, "\\41\\00\\FF\\5C");
    EXPECT_EQ(UnescapeHexString(escaped), bytes);
    EXPECT_EQ(EscapeBytes(bytes), escaped);  // mode 4 is the default
    EXPECT_EQ(EscapeBytes("", emAllBytes), "");
}

TEST(HexEscape, ModesChooseTheBytesToEscape)
{
    struct Case {
        int mode;
        std::string bytes;
        std::string escaped;
    };
    // Control bytes 00, 1F and 7F pass through emHighBytes unchanged, while emHighAndControl
    // escapes 00 and 1F but keeps the blank. Mode numbers outside the known ones, here 5 and -1,
    // give an empty string and not the input.
    const Case cases[] = {
        {emHighBytes, "Ab9\xE4", "Ab9\\E4"},
        {emHighBytes, std::string("\0\x1F\x7F", 3), std::string("\0\x1F\x7F", 3)},
        {emHighAndControl, std::string("a\0\x1F \x80", 5), "a\\00\\1F \\80"},
        {emAllButAlphanumeric, "aZ9 \t\r\n-_.\xE9", "aZ9 \t\r\n\\2D\\5F\\2E\\E9"},
        {emAllBytes, "ab", "\\61\\62"},
        {5, "ab", ""},
        {-1, "ab", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeBytes(c.bytes, c.mode), c.escaped) << "mode " << c.mode;
    // The third argument lists the bytes to keep: "," (2C) and "d" (64) are outside "abc" and get
    // escaped.
    EXPECT_EQ(EscapeBytes("abc,d", emAllButSet, "abc"), "abc\\2C\\64");
    // NUL can be a member of the set too: "a" becomes \61 and the NUL stays raw, four bytes in
    // all.
    EXPECT_EQ(EscapeBytes(std::string("a\0", 2), emAllButSet, std::string(1, '\0')),
              std::string("\\61\0", 4));
}

TEST(HexEscape, EveryModeRoundTripsAllBytes)
{
    const std::string all = AllBytes();
    EXPECT_EQ(EscapeBytes(all, emAllBytes).size(), 3u * 256u);
    // Only a kept "\" before two hex digits could be misread; these modes escape "\".
    for (int mode : {emHighBytes, emHighAndControl, emAllButAlphanumeric, emAllBytes})
        EXPECT_EQ(UnescapeHexString(EscapeBytes(all, mode)), all) << "mode " << mode;
    // The set must not contain a backslash here, or the raw one would stay ambiguous when read
    // back.
    EXPECT_EQ(UnescapeHexString(EscapeBytes(all, emAllButSet, "xyz")), all);
}

TEST(HexEscape, UnescapeKeepsWhatIsNoEscape)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Hex digits count in both cases, and an incomplete or non-hex escape stays as text. In \\41
    // the first backslash is followed by another backslash and so is kept, then \41 becomes "A".
    const Case cases[] = {
        {"\\41\\42", "AB"},
        {"\\4a\\4A", "JJ"},
        {"\\", "\\"},
        {"x\\4", "x\\4"},
        {"\\4G", "\\4G"},
        {"\\\\41", "\\A"},
        {"plain", "plain"},
        {std::string("\0\\00", 4), std::string(2, '\0')},
        {"\\FF\\", "\xFF\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnescapeHexString(c.text), c.bytes) << c.text;
}
