// Byte-string values and colours.

#include <gtest/gtest.h>

#include <string>

#include "foundation/RGBColor.h"
#include "foundation/ValueString.h"

using namespace wyx;

// A std::string carries its length, so NUL bytes count as content. A char pointer has no length
// and ends at the first NUL, which leaves only "A" of the same bytes; a null pointer gives an
// empty value.
TEST(ValueString, KeepsEveryByteOfATextButStopsACharArrayAtZero)
{
    const std::string bytes("A\0B\xFF\x00", 5);
    TValueString fromText(bytes);
    EXPECT_EQ(fromText.Length(), 5u);
    EXPECT_EQ(fromText.GetBytes(), bytes);
    EXPECT_EQ(fromText.ToString(), bytes);

    TValueString fromChars(bytes.c_str());
    EXPECT_EQ(fromChars.Length(), 1u);
    EXPECT_EQ(fromChars.GetBytes(), "A");
    EXPECT_EQ(TValueString(static_cast<const char*>(nullptr)).Length(), 0u);

    TValueString empty;
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(empty.GetBytes(), "");
    EXPECT_EQ(empty.At(1), nullptr);

    // The list is named after the constructor that made it, and the name differs for a copy, so
    // the exact text matters here.
    EXPECT_EQ(fromText.Bytes->ListName, "TValueString::TValueString( AnsiString str_data )");
    EXPECT_EQ(fromText.Bytes->UniqueKeys, 0);
    EXPECT_EQ(fromText.Bytes->GetItem(0)->Key, "") << "bytes carry no generated keys";
}

// Valid positions run from 1 to Length(), and anything outside gives a null pointer. At points
// into the stored bytes, so writing through it changes the value itself.
TEST(ValueString, PositionsAreOneBasedAndWritable)
{
    TValueString value(std::string("xyz"));
    EXPECT_EQ(value.At(0), nullptr);
    EXPECT_EQ(value.At(4), nullptr);
    ASSERT_NE(value.At(1), nullptr);
    EXPECT_EQ(*value.At(1), 'x');
    EXPECT_EQ(*value.At(3), 'z');
    *value.At(1) = 0;
    *value.At(3) = 0xFE;
    EXPECT_EQ(value.GetBytes(), std::string("\0y\xFE", 3));
}

TEST(ValueString, EditsReplaceOrExtendTheBytes)
{
    TValueString value(std::string("abc"));
    value.AppendText(std::string("\0d", 2));
    EXPECT_EQ(value.GetBytes(), std::string("abc\0d", 5));
    value.AppendText("");
    EXPECT_EQ(value.Length(), 5u);
    value.SetText("new");
    EXPECT_EQ(value.GetBytes(), "new");
    // Like the constructor from a char pointer, this ends at the first NUL and drops the rest.
    value.SetChars("chars\0ignored");
    EXPECT_EQ(value.GetBytes(), "chars");
    value.SetText("");
    EXPECT_EQ(value.Length(), 0u);
    EXPECT_EQ(value.GetBytes(), "");

    // One change notification for a whole append.
    int changes = 0;
    // The handler is set only now so that the edits above are not counted. Five bytes are added,
    // but the handler may run just once.
    value.Bytes->OnChange = [&] { ++changes; };
    value.AppendText("12345");
    EXPECT_EQ(changes, 1);
}

TEST(ValueString, CopiesAreIndependent)
{
    TValueString original(std::string("\x01\x02\x00\x03", 4));
    TValueString copy(original);
    TValueString assigned;
    assigned.Assign(original);
    TValueString operatorAssigned(std::string("old"));
    operatorAssigned = original;
    // The copy constructor, Assign and operator= must all keep the NUL byte in the middle.
    for (const TValueString* v : {&copy, &assigned, &operatorAssigned})
        EXPECT_EQ(v->GetBytes(), original.GetBytes());

    *copy.At(1) = 'c';
    // Each copy is changed in a different way. If one shared its bytes with the original, the
    // check below would see it.
    assigned.AppendText("a");
    operatorAssigned.SetText("o");
    EXPECT_EQ(original.GetBytes(), std::string("\x01\x02\x00\x03", 4));
    EXPECT_EQ(copy.Bytes->ListName, "TValueString::TValueString( const TValueString &vstr_data )");

    // Assigning to itself must not clear the bytes before they are read.
    original.Assign(original);
    EXPECT_EQ(original.GetBytes(), std::string("\x01\x02\x00\x03", 4)) << "assigning a value to itself keeps it";
    const TValueString& alias = original;
    // The alias names the same object, so this is the self-assignment case for operator=.
    original = alias;
    EXPECT_EQ(original.Length(), 4u);
}

// Red is the lowest byte: 0x12, 0x34, 0x56 gives 0x563412. The leading byte is stored but never
// becomes part of the colour value.
TEST(RGBColor, ColourValueIsRedGreenBlueLowToHigh)
{
    TRGBColor colour;
    EXPECT_EQ(colour.ToColor(), 0u);
    struct Case {
        uint8_t r, g, b, leading;
        uint32_t color;
    };
    const Case cases[] = {
        {0xFF, 0, 0, 0, 0x0000FF},
        {0, 0xFF, 0, 0, 0x00FF00},
        {0, 0, 0xFF, 0, 0xFF0000},
        {0x12, 0x34, 0x56, 0xAB, 0x563412},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        colour.SetRGB(c.r, c.g, c.b, c.leading);
        EXPECT_EQ(colour.ToColor(), c.color);
        EXPECT_EQ(colour.Leading, c.leading);
    }
}
