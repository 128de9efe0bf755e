// Splitting texts, hex texts and numbers, random hex keys and the conversion error message.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/TextHelpers.h"

using namespace wyx;
using Pieces = std::vector<std::string>;

// The splitters differ only in how many empty pieces at the end they drop. CutAtEverySeparator
// keeps them all, so "a,," gives "a", "" and "". SplitTextByChar and SplitTextToVector drop one
// and give "a" and "". SplitTextByString drops both and gives just "a". Empty pieces at the front
// or in the middle stay in all four.
TEST(Split, PiecesAtTheEdges)
{
    struct Case {
        std::string text;
        Pieces byChar;    // SplitTextByChar and SplitTextToVector
        Pieces byString;  // SplitTextByString
        Pieces cut;       // CutAtEverySeparator
    };
    // The last row gives explicit lengths because a plain literal would end at its first NUL. Its
    // final piece is one NUL byte, which is not empty and so is kept by every splitter.
    const Case cases[] = {
        {"", {}, {}, {""}},
        {"a", {"a"}, {"a"}, {"a"}},
        {"a,b", {"a", "b"}, {"a", "b"}, {"a", "b"}},
        {"a,,b", {"a", "", "b"}, {"a", "", "b"}, {"a", "", "b"}},
        {",a", {"", "a"}, {"", "a"}, {"", "a"}},
        {"a,", {"a"}, {"a"}, {"a", ""}},
        {",", {""}, {}, {"", ""}},
        {",,", {"", ""}, {""}, {"", "", ""}},
        {"a,,", {"a", ""}, {"a"}, {"a", "", ""}},
        {std::string("a\0b,\0", 5), {std::string("a\0b", 3), std::string(1, '\0')},
         {std::string("a\0b", 3), std::string(1, '\0')}, {std::string("a\0b", 3), std::string(1, '\0')}},
    };
    for (const Case& c : cases) {
        TStringList list;
        // A leftover item proves that the split replaces the content of the list instead of adding
        // to it.
        list.Add("stale");
        SplitTextByChar(',', c.text, list);
        EXPECT_EQ(list.Items(), c.byChar) << "by char: '" << c.text << "'";
        EXPECT_EQ(SplitTextToVector(c.text, ","), c.byChar) << "to vector: '" << c.text << "'";
        EXPECT_EQ(CutAtEverySeparator(c.text, ','), c.cut) << "cut: '" << c.text << "'";
        list.Add("stale");
        SplitTextByString(",", c.text, list);
        EXPECT_EQ(list.Items(), c.byString) << "by string: '" << c.text << "'";
    }
}

// A separator may be several bytes long, and an empty one never matches, so the whole text comes
// back as one piece.
TEST(Split, SeparatorTexts)
{
    TStringList list;
    SplitTextByString(".", "192.168.1.20", list);
    // The parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(list.Items(), (Pieces{"192", "168", "1", "20"}));
    SplitTextByString("\r\n", "one\r\ntwo\r\n\r\nthree\r\n", list);
    EXPECT_EQ(list.Items(), (Pieces{"one", "two", "", "three"}));
    SplitTextByString("", "a,b", list);
    EXPECT_EQ(list.Items(), (Pieces{"a,b"}));
    EXPECT_EQ(SplitTextToVector("k=>v=>", "=>"), (Pieces{"k", "v"}));
    EXPECT_EQ(SplitTextToVector("=>", "=>"), (Pieces{""}));
    EXPECT_EQ(SplitTextToVector("a,b", ""), (Pieces{"a,b"}));
}

// Short values are padded with zeros on the left. Values that are too long keep their leading
// digits, not their low ones: 0x12345 in 4 digits is "1234", and -2, which is FFFFFFFE, becomes
// "FFFF".
TEST(HexText, IntToHexWidthAndWordToHex)
{
    struct Case {
        int32_t value;
        int digits;
        const char* hex;
    };
    const Case cases[] = {
        {255, 1, "F"},      {0x12345, 4, "1234"}, {10, 4, "000A"},     {0, 2, "00"},
        {-1, 8, "FFFFFFFF"}, {-2, 4, "FFFF"},     {0xABC, 6, "000ABC"}, {5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntToHexWidth(c.value, c.digits), c.hex) << c.value << "/" << c.digits;
    EXPECT_EQ(WordToHex(0), "0000");
    EXPECT_EQ(WordToHex(0xBEEF), "BEEF");
    EXPECT_EQ(WordToHex(0x1A), "001A");
}

TEST(HexText, IsHexStringAndUpperCase)
{
    EXPECT_TRUE(IsHexString(""));
    EXPECT_TRUE(IsHexString("09afAF"));
    EXPECT_FALSE(IsHexString("0g"));
    EXPECT_FALSE(IsHexString(std::string("A\0", 2)));
    // A backslash is refused here although StringHexToInt accepts and skips it.
    EXPECT_FALSE(IsHexString("\\41"));
    EXPECT_EQ(UpperCaseText("abc xyz 09"), "ABC XYZ 09");
    // Windows-1252: ä -> Ä, ÿ -> Ÿ, ÷ stays; NUL bytes are kept.
    EXPECT_EQ(UpperCaseText(std::string("\xE4\xFF\xF7\0q", 5)), std::string("\xC4\x9F\xF7\0Q", 5));
}

// Backslashes are skipped, so "\4\1" reads as 41 hex. With more than eight digits only the low 32
// bits remain: "123456789" gives 0x23456789. A text without digits is 0.
TEST(HexText, StringHexToInt)
{
    struct Case {
        const char* text;
        uint32_t value;
    };
    const Case cases[] = {
        {"", 0},         {"0", 0},           {"ff", 255},           {"\\4\\1", 0x41},
        {"FFFFFFFF", 4294967295u}, {"aBcD", 0xABCD}, {"123456789", 0x23456789}, {"\\", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZorvaBase::StringHexToInt(c.text), c.value) << c.text;
}

// The message quotes the text after upper-casing and after removal of the backslashes, so "\x41"
// is reported as 'X41'. Spaces and a 0x prefix are errors too.
TEST(HexText, StringHexToIntRejectsOtherCharacters)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"12g4", "Exception Error => Invalid HexString '12G4' => [ZorvaBase::StringHexToInt]"},
        {"\\x41", "Exception Error => Invalid HexString 'X41' => [ZorvaBase::StringHexToInt]"},
        {" 1", "Exception Error => Invalid HexString ' 1' => [ZorvaBase::StringHexToInt]"},
        {"0x10", "Exception Error => Invalid HexString '0X10' => [ZorvaBase::StringHexToInt]"},
    };
    for (const Case& c : cases) {
        try {
            ZorvaBase::StringHexToInt(c.text);
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(HexText, ConversionErrorForm)
{
    EXPECT_EQ(ConversionErrorText("Invalid value 'x'", "Routine"),
              "Exception Error => Invalid value 'x' => [Routine]");
    EXPECT_THROW(ThrowConversionError("d", "r"), Exception);
}

TEST(HexText, RandomHexStringDigitsAndVariety)
{
    for (int n : {0, 1, 3, 4, 7, 8, 16, 128}) {
        std::string s = RandomHexString(n);
        EXPECT_EQ(s.size(), static_cast<size_t>(n));
        EXPECT_EQ(s.find_first_not_of("0123456789ABCDEF"), std::string::npos) << s;
    }
    EXPECT_EQ(RandomHexString(-4), "");
    std::set<std::string> keys;
    std::set<char> digits;
    // 200 keys out of 16^8 possible ones practically never collide, and 1600 digits practically
    // never miss one of the 16, so the limits below fail only for a poor generator.
    for (int i = 0; i < 200; ++i) {
        std::string s = RandomHexString(8);
        keys.insert(s);
        digits.insert(s.begin(), s.end());
    }
    EXPECT_GT(keys.size(), 190u);
    EXPECT_EQ(digits.size(), 16u);
}
