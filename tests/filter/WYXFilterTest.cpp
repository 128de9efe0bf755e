// The 64-byte filter record: defaults, big-endian fields, line order and bounds, flag names.

#include <gtest/gtest.h>


#include "filter/WYXFilter.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

// The tag goes into the first value, so two lines at the same position can still be told apart.
// The field code stays 0, which reads as "start" 1.
TWYXFilterLine LineAt(uint8_t position, uint8_t tag)
{
    TWYXFilterLine line;
    line.SetPosition(position);
    line.SetValue1(tag);
    line.SetValueFlags(1);
    return line;
}

}  // namespace

TEST(WYXFilterRecord, NewFilterHoldsOnlyTheThreeDefaultFlags)
{
    TWYXFilter f;
    std::array<uint8_t, 64> expected{};
    // Bytes 0 and 1 hold the flag word, high byte first. The default flags 0x0001, 0x0004 and
    // 0x0020 add up to 0x0025, so byte 0 stays zero.
    expected[1] = 0x25;
    EXPECT_EQ(f.Record, expected);
    EXPECT_EQ(f.GetName(), "Empty filter 1");
    EXPECT_EQ(f.GetId(), 1);
    EXPECT_EQ(f.FrameLength, 11);
    EXPECT_TRUE(f.SavedText.empty());
}

TEST(WYXFilterRecord, MultiByteFieldsAreBigEndianAndSignedFieldsKeepTheirSign)
{
    TWYXFilter f;
    f.SetMaxLen(0x1234);
    f.SetSendTo(0xFEDC);
    f.SetOffset(-5);
    f.SetDiscard(200);
    f.SetDiscardFromStart(7);
    f.SetAttribute(TWYXFilterAttribute::extension_on, 1);
    f.SetAttribute(TWYXFilterAttribute::filter_on, 0);
    EXPECT_EQ(f.Record[0], 0x80);
    // Clearing filter_on (0x0001) takes the default 0x25 down to 0x24, while extension_on (0x8000)
    // lands in byte 0 above.
    EXPECT_EQ(f.Record[1], 0x24);
    EXPECT_EQ(f.Record[2], 0x12);
    EXPECT_EQ(f.Record[3], 0x34);
    EXPECT_EQ(f.Record[4], 0xFE);
    EXPECT_EQ(f.Record[5], 0xDC);
    // The offset is a signed byte: -5 is stored as 256 - 5 = 251 = 0xFB, and the getter has to
    // extend the sign again.
    EXPECT_EQ(f.Record[6], 0xFB);
    EXPECT_EQ(f.Record[7], 200);
    EXPECT_EQ(f.Record[54], 7);
    EXPECT_EQ(f.GetMaxLen(), 0x1234);
    EXPECT_EQ(f.GetSendTo(), 0xFEDC);
    EXPECT_EQ(f.GetOffset(), -5);
    EXPECT_TRUE(f.GetAttribute(TWYXFilterAttribute::extension_on));
    EXPECT_FALSE(f.GetAttribute(TWYXFilterAttribute::filter_on));
    // Any "on" other than 1 clears.
    f.SetAttribute(TWYXFilterAttribute::tx, 2);
    EXPECT_FALSE(f.GetAttribute(TWYXFilterAttribute::tx));
    f.ClearAttributes();
    EXPECT_EQ(f.GetAttributes(), 0);
}

TEST(WYXFilterRecord, LinesStaySortedByPositionStablyAndStopAtTen)
{
    TWYXFilter f;
    f.AddLine(LineAt(5, 1));
    f.AddLine(LineAt(2, 2));
    f.AddLine(LineAt(5, 3));
    f.AddLine(LineAt(0, 4));
    ASSERT_EQ(f.GetLineCount(), 4);
    // Two lines share position 5. Tag 1 was added before tag 3 and must stay ahead of it, which an
    // unstable sort would not guarantee.
    const uint8_t positions[] = {0, 2, 5, 5};
    const uint8_t tags[] = {4, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.GetLine(i).GetPosition(), positions[i]) << i;
        EXPECT_EQ(f.GetLine(i).GetValue1(), tags[i]) << i;
    }
    // Byte 8 is the line count. The check after it reads byte 14 + 12 + 2 = 28, the first value of
    // the fourth line.
    EXPECT_EQ(f.Record[8], 4);
    // Lines sit at byte 14 + 4i.
    EXPECT_EQ(f.Record[14 + 4 * 3 + 2], 3);

    for (uint8_t p = 10; p < 16; ++p)
        f.AddLine(LineAt(p, p));
    // Ten lines are in now. A line at position 1 would sort near the front and shift the others,
    // so the whole record is compared to show that the eleventh is dropped without any change.
    const auto before = f.Record;
    f.AddLine(LineAt(1, 99));
    EXPECT_EQ(f.Record, before);
    EXPECT_EQ(f.GetLineCount(), 10);
}

TEST(WYXFilterRecord, GetLineIsBoundedByCapacityNotCount)
{
    TWYXFilter f;
    f.AddLine(LineAt(3, 1));
    f.AddLine(LineAt(4, 2));
    // Slot 9 lies beyond the two lines in use but inside the capacity of ten, so it is returned as
    // zero bytes instead of raising an error.
    const TWYXFilterLine spare = f.GetLine(9);
    EXPECT_EQ(spare.Bytes(), (std::array<uint8_t, 4>{}));
    for (int bad : {10, -1}) {
        try {
            f.GetLine(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid filter index in TWYXFilter::GetLine( index )");
        }
    }
}

TEST(WYXFilterRecord, RawLineCountAboveTenIsReadAsTen)
{
    // Record bytes can come from a modem unchecked: nothing may walk past the line area.
    TWYXFilter f;
    f.Record[8] = 200;
    EXPECT_EQ(f.GetLineCount(), 10);
    f.AddLine(LineAt(1, 1));
    f.SortLines();
    // The count is limited when it is read. Neither adding nor sorting writes the limited value
    // back, so the raw byte stays 200.
    EXPECT_EQ(f.Record[8], 200);
    EXPECT_EQ(f.GetAddressLength(), 0);
    EXPECT_NO_THROW(f.ToXMLText());
}

TEST(WYXFilterRecord, ClearKeepsAnIdOfAtLeastOneAndNamesTheFilterByIt)
{
    const struct {
        int32_t id;
        int32_t expectedId;
    } cases[] = {{0, 1}, {-3, 1}, {7, 7}};
    for (const auto& c : cases) {
        TWYXFilter f;
        f.SetId(c.id);
        f.FrameLength = 20;
        f.SavedText = "kept";
        f.SetMaxLen(9);
        f.Clear();
        EXPECT_EQ(f.GetId(), c.expectedId);
        EXPECT_EQ(f.GetName(), "Empty filter " + std::to_string(c.expectedId));
        // Clear also drops the flags 0x25 that a new filter starts with, so a cleared filter is
        // not equal to a new one. The frame length and the saved text survive it.
        EXPECT_EQ(f.Record, (std::array<uint8_t, 64>{}));
        EXPECT_EQ(f.FrameLength, 20);
        EXPECT_EQ(f.SavedText, "kept");
    }
}

TEST(WYXFilterRecord, AssignRecordCopiesAllBytesButNotTheIdentity)
{
    TWYXFilter source;
    source.SetId(42);
    source.SetName("Modbus");
    source.FrameLength = 30;
    // The values i * 7 + 1 wrap at 256 but are different for all 64 bytes, so a byte copied to the
    // wrong place would show.
    for (size_t i = 0; i < source.Record.size(); ++i)
        source.Record[i] = static_cast<uint8_t>(i * 7 + 1);
    source.Record[8] = 1;  // bytes of the unused line slots are copied too

    TWYXFilter target;
    target.SetId(5);
    target.AssignRecord(source);
    EXPECT_EQ(target.Record, source.Record);
    EXPECT_EQ(target.GetId(), 5);
    EXPECT_EQ(target.GetName(), "Empty filter 5");
    EXPECT_EQ(target.FrameLength, 11);
}

TEST(WYXFilterRecord, EndCharactersAreBoundedToFour)
{
    TWYXFilter f;
    f.SetEndChars(0, 0x0D);
    f.SetEndChars(3, 0x0A);
    // The end characters fill bytes 10 to 13. Index 4 would hit byte 14, the first byte of the
    // line area, which is why that byte is checked below.
    f.SetEndChars(4, 0x55);  // ignored
    f.SetEndChars(-1, 0x55);
    EXPECT_EQ(f.Record[10], 0x0D);
    EXPECT_EQ(f.Record[13], 0x0A);
    EXPECT_EQ(f.Record[14], 0);
    // The getter throws on a bad index while the setter above ignores it.
    EXPECT_THROW(f.GetEndChars(4), Exception);
    // A count above four is stored as four, so the filter can always be written.
    f.SetEndCharCount(9);
    EXPECT_EQ(f.GetEndCharCount(), 4);
    EXPECT_NO_THROW(f.ToXMLText());
    // This goes round the limit in SetEndCharCount, as record bytes from outside would, so the
    // writer has to cope with a raw count above four.
    f.Record[9] = 9;  // raw bytes
    EXPECT_NO_THROW(f.ToXMLText());
}

TEST(WYXFilterLine, TypeCodesNamesAndNumbers)
{
    // Codes run on by type: start 1 to 4 are 0 to 3, addr 1 to 4 are 4 to 7, length 1 and 2 are 8
    // and 9. Upper and lower case count as equal.
    const struct {
        const char* name;
        int num;
        uint8_t fieldCode;  // 0xFF: line stays unchanged
    } setCases[] = {
        {"start", 1, 0}, {"start", 4, 3}, {"ADDR", 2, 5}, {"addr", 4, 7}, {"length", 1, 8},
        {"Length", 2, 9}, {"length", 3, 0xFF}, {"start", 0, 0xFF}, {"addr", 5, 0xFF}, {"data", 1, 0xFF},
    };
    for (const auto& c : setCases) {
        TWYXFilterLine line;
        line.SetType(c.name, c.num);
        // An unchanged line also has code 0, the same as "start" 1, so the refused cases need the
        // comparison of all four bytes below as well.
        EXPECT_EQ(line.GetFieldCode(), c.fieldCode == 0xFF ? 0 : c.fieldCode) << c.name << c.num;
        if (c.fieldCode == 0xFF) {
            EXPECT_EQ(line.Bytes(), (std::array<uint8_t, 4>{})) << c.name << c.num;
        }
    }

    // The number is the code modulo 4, plus 1, even where no name exists: 10 gives 3 and 63 gives
    // 4.
    const struct {
        uint8_t fieldCode;
        const char* typeName;
        int typeNum;
    } getCases[] = {{0, "start", 1}, {3, "start", 4}, {4, "addr", 1}, {7, "addr", 4},
                    {8, "length", 1}, {9, "length", 2}, {10, "", 3}, {63, "", 4}};
    for (const auto& c : getCases) {
        TWYXFilterLine line;
        line.SetFieldCode(c.fieldCode);
        EXPECT_EQ(line.GetTypeName(), c.typeName) << int(c.fieldCode);
        EXPECT_EQ(line.GetTypeNum(), c.typeNum) << int(c.fieldCode);
    }

    TWYXFilterLine line;
    line.SetValueFlags(2);
    line.SetFieldCode(0x45);  // only bits 5-0 are taken
    // The value flags sit in bits 7 and 6: 2 gives 0x80, and 0x45 cut to six bits gives 0x05.
    // Uncut, bit 6 would turn the flags into 3.
    EXPECT_EQ(line.Bytes()[1], 0x85);
    EXPECT_EQ(line.GetValueFlags(), 2);
    EXPECT_EQ(line.GetFieldCode(), 5);
}

TEST(WYXFilterRecord, AttributeNamesFollowTheFlagTable)
{
    // Kind 0 is the bare name, kind 1 the empty XML element and kind 2 the label for display.
    // Several bits share the "default" text, so a name does not lead back to one bit.
    const struct {
        uint16_t bit;
        int kind;
        const char* text;
    } cases[] = {
        {0x0001, 0, "filter_on"},     {0x0080, 0, "maxlen_on"},  {0x2000, 0, "default_on"},
        {0x0008, 0, "default_on"},    {0x0100, 1, "<sendto_on />"}, {0x8000, 2, "Extension"},
        {0x0400, 2, "Default"},       {0x0020, 2, "FastTX"},     {0x0200, 1, "<continue_on />"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWYXFilter::AttributeName(c.bit, c.kind), c.text) << c.bit << " " << c.kind;
}
