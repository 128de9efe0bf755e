// Entering a terminal address: conversion by entry mode and format, the length's range, the
// value that means "no address", addresses already in use, and the byte texts.

#include <gtest/gtest.h>

#include <string>

#include "NetworkFixture.h"
#include "model/MTerminalAddressCheck.h"

using namespace wyx;

// The entry mode decides how the typed text is read and the format how the value is laid out in
// bytes. For decimal "26" with wffAsciiHex, 26 is hexadecimal 1A, and the characters '1' and 'A'
// give 0x3141. "255" in four bytes is padded to "00FF", hence 0x30304646, while "300" is 12C,
// three digits that do not fit two bytes.
TEST(TerminalAddressText, ConvertsByEntryModeFormatAndLength)
{
    struct Case {
        // With wfeText the characters are the bytes, the first one highest, and they must fill the
        // length: "ABCD" passes for 4 and "ABC" does not. With wfeHexadecimal, backslashes between
        // digits are skipped, so \1\2 reads as 0x12.
        TWYXFilterEntry entry;
        TWYXFilterFormat format;
        // In bytes; it bounds the value, not the number of digits typed: nine hexadecimal digits
        // pass for length 4 when the leading ones are zeros.
        uint32_t length;
        const char* text;
        bool legal;
        // Compared for legal rows only; the 0 in the other rows is a filler.
        uint32_t address;
    } cases[] = {
        {wfeDecimal, wffByte, 1, "255", true, 255},
        {wfeDecimal, wffByte, 1, "256", false, 0},
        {wfeDecimal, wffByte, 4, "4294967294", true, 4294967294u},
        {wfeDecimal, wffByte, 4, "4294967295", false, 0},  // all bits set means "no address"
        {wfeDecimal, wffByte, 4, "4294967296", false, 0},
        {wfeDecimal, wffByte, 4, "-1", false, 0},
        {wfeDecimal, wffByte, 4, "12a", false, 0},
        {wfeDecimal, wffAsciiHex, 2, "26", true, 0x3141},
        {wfeDecimal, wffAsciiHex, 2, "300", false, 0},
        {wfeDecimal, wffAsciiHex, 4, "255", true, 0x30304646},
        {wfeHexadecimal, wffByte, 4, "ff", true, 255},
        {wfeHexadecimal, wffByte, 4, "1g", false, 0},
        {wfeHexadecimal, wffByte, 2, "\\1\\2", true, 0x12},
        {wfeHexadecimal, wffByte, 2, "10000", false, 0},
        {wfeHexadecimal, wffByte, 4, "100000001", false, 0},  // would wrap to 1
        {wfeHexadecimal, wffByte, 4, "000000012", true, 0x12},
        {wfeText, wffByte, 4, "ABCD", true, 0x41424344},
        {wfeText, wffByte, 4, "ABC", false, 0},
        {wfeText, wffAsciiHex, 1, "Z", true, 'Z'},
    };
    for (const Case& c : cases) {
        TTerminalAddressRules rules;
        rules.Entry = c.entry;
        rules.Format = c.format;
        rules.Length = c.length;
        uint32_t address = 0;
        EXPECT_EQ(TerminalAddressFromText(c.text, rules, address), c.legal) << c.text;
        if (c.legal) {
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
}

TEST(TerminalAddressText, ByteTextsFollowTheLength)
{
    // Bytes are counted from 1 at the low end: in 0x3141, byte 1 is 0x41 and byte 2 is 0x31. A
    // number beyond the length gives an empty text.
    EXPECT_EQ(TerminalAddressByteText(0x3141, 2, 2), "0x31 ('1')");
    EXPECT_EQ(TerminalAddressByteText(0x3141, 1, 2), "0x41 ('A')");
    EXPECT_EQ(TerminalAddressByteText(0x3141, 3, 2), "");
    // The character is added only when it is printable: 0xFF and 0x7F show the number alone, while
    // a space still appears in quotes.
    EXPECT_EQ(TerminalAddressByteText(0xFF, 1, 1), "0xFF");
    EXPECT_EQ(TerminalAddressByteText(0x7F, 1, 4), "0x7F");
    EXPECT_EQ(TerminalAddressByteText(0x20, 1, 4), "0x20 (' ')");
    // Three bytes with all bits set: 2 to the power of 24, less 1.
    EXPECT_EQ(LargestTerminalAddress(3), 16777215u);
}

class TerminalAddressCheck : public test::NetworkTest {};

TEST_F(TerminalAddressCheck, AnAddressInUseIsFreeOnlyWhileItIsEdited)
{
    TMModem* a = AddModem("A", 1);
    TMModem* b = AddModem("B", 2);
    // TakeTerminalAddressRules needs a master in the network; without one it returns false, as the
    // end of this test shows.
    network->SetMaster(a);
    b->AddTerminal(7);
    TTerminalAddressRules rules;
    ASSERT_TRUE(TakeTerminalAddressRules(network.get(), rules));

    // A marker value: the four refusals below must leave it alone, so a caller keeps its old
    // address when the text is not accepted.
    uint32_t address = 99;
    EXPECT_EQ(CheckTerminalAddress("", rules, network.get(), -1, address), TTerminalAddressCheck::Empty);
    EXPECT_EQ(CheckTerminalAddress("x", rules, network.get(), -1, address), TTerminalAddressCheck::Illegal);
    EXPECT_EQ(CheckTerminalAddress("4294967295", rules, network.get(), -1, address), TTerminalAddressCheck::Reserved);
    EXPECT_EQ(CheckTerminalAddress("7", rules, network.get(), -1, address), TTerminalAddressCheck::InUse);
    EXPECT_EQ(address, 99u);
    // The fourth argument is the address being edited, or -1 for a new one. Terminal 7 belongs to
    // B, and it counts as free here only because 7 itself is being edited.
    EXPECT_EQ(CheckTerminalAddress("7", rules, network.get(), 7, address), TTerminalAddressCheck::Legal);
    EXPECT_EQ(address, 7u);
    EXPECT_EQ(CheckTerminalAddress("8", rules, network.get(), -1, address), TTerminalAddressCheck::Legal);
    EXPECT_EQ(address, 8u);

    // Without a master the rules stay as they were.
    TMNetwork bare;
    // Set just before the call, so that any overwriting of the rules by the failing call would
    // show.
    rules.Length = 2;
    EXPECT_FALSE(TakeTerminalAddressRules(&bare, rules));
    EXPECT_EQ(rules.Length, 2u);
}
