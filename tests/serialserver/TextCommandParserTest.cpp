// Words of command-port lines: the session's split, the wyx command's words and switches, and the
// address switches.

#include <gtest/gtest.h>

#include "serialserver/TextCommandParser.h"

using namespace wyx;
using Words = std::vector<std::string>;

// Unlike TTextCommandParser below, this split leaves the quotes on a phrase. Two blanks in a row
// give an empty word between them, and a phrase without its closing quote is dropped whole.
TEST(TextCommandParser, SplitCommandPortLineKeepsPhrasesAndEmptyWords)
{
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"wyx set \"Modem Name\" \"New modem 5\"", {"wyx", "set", "\"Modem Name\"", "\"New modem 5\""}},
        {"open  COM1", {"open", "", "COM1"}},
        {"wyx get \"x\"", {"wyx", "get", "\"x\""}},
        {"wyx set \"Modem Name", {"wyx", "set"}},
        {"help", {"help"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandPortLine(c.line), c.words) << c.line;
    // Empty words at the front add no separator, so the result has no leading blanks.
    EXPECT_EQ(JoinWords({"", "", "a", "b"}, " "), "a b");
}

TEST(TextCommandParser, WordsAndSwitches)
{
    // "-d5" is a switch, but "-5" is a word, so negative values can be given. A doubled quote
    // inside a phrase stands for one quote. Switches keep their spelling; HasSwitch() ignores
    // case.
    TTextCommandParser p("wyx\r\nset\r\n-d5\r\n\"Modem Name\"\r\n-5\r\n\"say \"\"hi\"\"\"\r\n-W");
    EXPECT_EQ(p.Words, (Words{"wyx", "set", "Modem Name", "-5", "say \"hi\""}));
    EXPECT_EQ(p.Switches, (Words{"-d5", "-W"}));
    EXPECT_TRUE(p.HasSwitch("-w"));
    EXPECT_FALSE(p.HasSwitch("-a"));

    // A closing quote ends its word; a quote inside a word is kept; an unclosed one runs to the end.
    const struct {
        const char* text;
        Words words;
    } splits[] = {
        {"\"a\"b", {"a", "b"}},
        {"\"a b\"c d", {"a b", "c", "d"}},
        {"x\"y\" z", {"x\"y\"", "z"}},
        {"\"\"", {""}},
        {"\"open end", {"open end"}},
    };
    for (const auto& c : splits)
        EXPECT_EQ(TTextCommandParser(c.text).Words, c.words) << c.text;
}

// 0 is the answer both for a missing switch and for one with no usable number. Of several, the
// first counts: 7, not 9.
TEST(TextCommandParser, AddressSwitches)
{
    const struct {
        Words switches;
        int d;
    } cases[] = {
        {{"-d12"}, 12}, {{"-d"}, 0}, {{"-d123456"}, 0}, {{"-d70000"}, 0}, {{"-dx"}, 0},
        {{"-s3", "-d7", "-d9"}, 7}, {{}, 0}, {{"-d65535"}, 65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAddressSwitch("-d", c.switches), c.d);
}

// This tells a bad address from a missing one, which ParseAddressSwitch() cannot. The result is
// the offending switch as typed, or empty text. Five digits up to 65535 pass, leading zeros
// included. Capital letters are refused here, although HasSwitch() would accept them.
TEST(TextCommandParser, AddressSwitchesThatNameNoAddressAreFound)
{
    const struct {
        Words switches;
        std::string bad;
    } cases[] = {
        {{"-d12", "-s0", "-w", "-a", "-q", "-p"}, ""},
        {{"-d65535", "-s00001"}, ""},
        {{"-d3x"}, "-d3x"},
        {{"-d70003"}, "-d70003"},
        {{"-d65536"}, "-d65536"},
        {{"-dabc"}, "-dabc"},
        {{"-d"}, "-d"},
        {{"-d123456"}, "-d123456"},
        {{"-d+5"}, "-d+5"},
        {{"-w", "-s1", "-s9x"}, "-s9x"},
        {{"-D5"}, "-D5"},
        {{"-S0"}, "-S0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindBadAddressSwitch(c.switches), c.bad) << ::testing::PrintToString(c.switches);
}
