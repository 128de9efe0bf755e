// Windows-1252 text to UTF-8 and back, with the characters that have no place in either.

#include <gtest/gtest.h>

#include "platform/TextEncoding.h"

using namespace wyx;

TEST(TextEncoding, AnsiAndUtf8RoundTripEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);

    const struct {
        std::string ansi;
        std::string utf8;
    } cases[] = {
        {"abc", "abc"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xE4", "\xC3\xA4"},
        {"\x80", "\xE2\x82\xAC"},
        {"\x9F", "\xC5\xB8"},
        {"\x81", "\xC2\x81"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    }
}

TEST(TextEncoding, Utf8ThatAnsiCannotHoldBecomesQuestionMarks)
{
    const struct {
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {"\xE4\xB8\xAD", "?"},                // CJK
        {"\xF0\x9F\x98\x80x", "?x"},          // outside the BMP
        {"\xC3", "?"},                        // cut short
        {"\xC3(", "?("},                      // bad continuation
        {"\xC0\x80", "?"},                    // overlong NUL
        {"\xFF\xFE", "??"},
        {"\xE2\x82", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.ansi;
}
