// The Filter page's field texts read back into a filter, and the frame layout of field blocks.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "filter/FilterPage.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

// Turns filters into the Filter page's texts and back, and moves field blocks about on a frame
// layout. FilterToPageFields gives the texts and ticks, while the lines and the frame length
// travel through a TFrameLayout, so ApplyPageFields needs both to fill a filter. The layout tests
// use that object alone: ShowLine, ShowFilter and DragTo place blocks, and BlockToLine or Lines()
// read them back as lines. Blocks are numbered by field code, so start 1 is block 0, addr 1 block
// 4 and length 1 block 8.
TWYXFilterLine Line(const char* type, int num, int position, int flags = 0, int v1 = 0, int v2 = 0)
{
    TWYXFilterLine line;
    line.SetType(type, num);
    line.SetPosition(static_cast<uint8_t>(position));
    line.SetValueFlags(static_cast<uint8_t>(flags));
    line.SetValue1(static_cast<uint8_t>(v1));
    line.SetValue2(static_cast<uint8_t>(v2));
    return line;
}

// Shows the filter and applies the unchanged fields to a fresh filter.
TWYXFilter RoundTrip(const TWYXFilter& filter)
{
    TFrameLayout frame;
    // The page fields hold no lines and no frame length; ShowFilter puts them into the layout,
    // from where Lines() and GetVisibleSize() hand them on.
    frame.ShowFilter(filter);
    TWYXFilter out;
    ApplyPageFields(FilterToPageFields(filter), frame.Lines(), frame.GetVisibleSize(), out);
    return out;
}

}  // namespace

TEST(FilterPageFields, ShownTextForms)
{
    TWYXFilter f;
    f.SetId(-7);
    f.SetOffset(-16);
    f.SetMaxLen(300);
    f.SetSendTo(65535);
    f.SetDiscard(200);
    f.SetEndCharCount(2);
    f.SetEndChars(0, 0x0D);
    f.SetEndChars(1, 0xFF);
    // Bytes 55 to 63 make up the extension text. With values in the first and the last of them,
    // the seven zeros between must appear as \00 cells.
    f.Record[55] = 0x80;
    f.Record[63] = 0x0a;
    const TFilterPageFields s = FilterToPageFields(f);
    EXPECT_EQ(s.Id, "-7");
    EXPECT_EQ(s.LengthOffset, "-16");
    EXPECT_EQ(s.MaxLen, "300");
    EXPECT_EQ(s.SendTo, "65535");
    EXPECT_EQ(s.Discard, "200");
    EXPECT_EQ(s.Endchars, "\\0D\\FF");
    EXPECT_EQ(s.Extension, "\\80\\00\\00\\00\\00\\00\\00\\00\\0A");
    // filter_on, tx and fast_tx of a new filter: only the page's ticks show.
    EXPECT_EQ(s.Flags, (std::array<bool, 6>{false, true, false, true, false, false}));
}

// A new filter has filter_on, tx and fast_tx; maxlen_on and continue_on are added here. On the way
// back filter_on and maxlen_on are lost because no tick carries them, while extension_on appears
// because byte 55 is not zero.
TEST(FilterPageFields, UnchangedFieldsKeepTheValuesButDropHiddenFlags)
{
    TWYXFilter f;
    f.SetName("Modbus");
    f.SetId(12);
    f.SetOffset(-16);
    f.SetMaxLen(300);
    f.SetSendTo(65535);
    f.SetDiscard(3);
    f.SetDiscardFromStart(2);
    f.Record[55] = 0x80;
    f.SetEndCharCount(1);
    f.SetEndChars(0, 0xFF);
    f.SetAttribute(TWYXFilterAttribute::maxlen_on, 1);
    f.SetAttribute(TWYXFilterAttribute::continue_on, 1);
    f.AddLine(Line("addr", 1, 15));
    f.AddLine(Line("start", 1, 0, 1, 0x3A));
    f.FrameLength = 20;

    const TWYXFilter out = RoundTrip(f);
    EXPECT_EQ(out.GetName(), "Modbus");
    EXPECT_EQ(out.GetId(), 12);
    EXPECT_EQ(out.GetOffset(), -16);
    // Offset -16 is stored as one two's complement byte: 256 - 16 = 240, which is 0xF0.
    EXPECT_EQ(out.Record[6], 0xF0);
    EXPECT_EQ(out.GetMaxLen(), 300);
    EXPECT_EQ(out.GetSendTo(), 65535);
    EXPECT_EQ(out.GetDiscard(), 3);
    EXPECT_EQ(out.GetDiscardFromStart(), 2);
    EXPECT_EQ(out.Record[55], 0x80);
    EXPECT_EQ(out.GetEndCharCount(), 1);
    EXPECT_EQ(out.GetEndChars(0), 0xFF);
    EXPECT_EQ(out.GetAttributes(), TWYXFilterAttribute::tx | TWYXFilterAttribute::fast_tx |
                                       TWYXFilterAttribute::continue_on |
                                       TWYXFilterAttribute::extension_on);
    ASSERT_EQ(out.GetLineCount(), 2);
    EXPECT_EQ(out.GetLine(0).Bytes(), f.GetLine(0).Bytes());
    EXPECT_EQ(out.GetLine(1).Bytes(), f.GetLine(1).Bytes());
    EXPECT_EQ(out.FrameLength, 20);
}

TEST(FilterPageFields, AppliedTexts)
{
    struct Case {
        const char* what;
        void (*edit)(TFilterPageFields&);
        void (*check)(const TWYXFilter&);
    };
    // Discard is kept in one byte, so the text 300 is not refused but stored as 300 - 256 = 44.
    const Case cases[] = {
        {"discard keeps its low byte", [](TFilterPageFields& s) { s.Discard = "300"; },
         [](const TWYXFilter& f) { EXPECT_EQ(f.GetDiscard(), 44); }},
        {"one extension cell", [](TFilterPageFields& s) { s.Extension = "\\01"; },
         [](const TWYXFilter& f) {
             EXPECT_EQ(f.Record[55], 1);
             for (int i = 56; i < 64; ++i)
                 EXPECT_EQ(f.Record[static_cast<size_t>(i)], 0);
             // The attribute follows from the bytes: this case changes no tick, and the next one
             // shows that an empty text leaves it off.
             EXPECT_TRUE(f.GetAttribute(TWYXFilterAttribute::extension_on));
         }},
        {"no extension byte set", [](TFilterPageFields& s) { s.Extension = ""; },
         [](const TWYXFilter& f) { EXPECT_FALSE(f.GetAttribute(TWYXFilterAttribute::extension_on)); }},
        {"two end characters", [](TFilterPageFields& s) { s.Endchars = "\\0D\\0A"; s.EndCharCount = "2"; },
         [](const TWYXFilter& f) {
             EXPECT_EQ(f.GetEndCharCount(), 2);
             EXPECT_EQ(f.GetEndChars(0), 0x0D);
             EXPECT_EQ(f.GetEndChars(1), 0x0A);
         }},
        {"count below the characters", [](TFilterPageFields& s) { s.Endchars = "\\0D\\0A"; s.EndCharCount = "1"; },
         [](const TWYXFilter& f) {
             // The count wins over the text: with a count of 1 the second character, \0A, is
             // dropped and its slot is zero.
             EXPECT_EQ(f.GetEndChars(0), 0x0D);
             EXPECT_EQ(f.GetEndChars(1), 0);
         }},
        {"count above the characters", [](TFilterPageFields& s) { s.Endchars = "x"; s.EndCharCount = "9"; },
         [](const TWYXFilter& f) {
             // A count of 9 is cut to 4. The x has no backslash and is taken as a plain character;
             // the last slot has no text and is zero.
             EXPECT_EQ(f.GetEndCharCount(), 4);
             EXPECT_EQ(f.GetEndChars(0), 'x');
             EXPECT_EQ(f.GetEndChars(3), 0);
         }},
        {"flags from ticks", [](TFilterPageFields& s) { s.Flags = {true, false, true, false, true, true}; },
         [](const TWYXFilter& f) { EXPECT_EQ(f.GetAttributes(), 0x2 | 0x10 | 0x100 | 0x200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWYXFilter source;
        TFilterPageFields s = FilterToPageFields(source);
        c.edit(s);
        TWYXFilter out;
        // No lines and 11 cells, the smallest frame a layout takes, keep the layout out of these
        // cases.
        ApplyPageFields(s, {}, 11, out);
        c.check(out);
    }
}

TEST(FilterPageFields, BadTextsThrowAndTheNextApplyRebuildsTheFilter)
{
    TWYXFilter f;
    f.SetName("kept");
    f.SetMaxLen(40);
    const std::string before = f.ToXMLText();
    TFilterPageFields s = FilterToPageFields(f);
    s.MaxLen = "12a";
    EXPECT_THROW(ApplyPageFields(s, {}, 11, f), EConvertError);
    EXPECT_EQ(f.ToXMLText(), before);
    s.MaxLen = "12";
    // MaxLen is valid by now, so the failure comes from G, which is no hex digit; the 12 must not
    // be stored either.
    s.Extension = "\\0G";
    EXPECT_THROW(ApplyPageFields(s, {}, 11, f), Exception);
    EXPECT_EQ(f.ToXMLText(), before);
    // A name or Id that no modem's filter slot takes.
    for (const auto& [name, id] : std::vector<std::pair<std::string, std::string>>{
             {std::string(32, 'x'), "1"}, {std::string("a\0b", 3), "1"}, {"kept", "65536"}, {"kept", "-1"}}) {
        TFilterPageFields refused = s;
        // The copied texts still hold the bad extension. Replacing it makes sure that the name or
        // the Id alone causes the refusal: 32 characters, a zero byte inside the name, an Id above
        // 65535 or a negative one.
        refused.Extension = "\\05";
        refused.Name = name;
        refused.Id = id;
        EXPECT_THROW(ApplyPageFields(refused, {}, 11, f), Exception) << name.size() << " " << id;
        EXPECT_EQ(f.ToXMLText(), before);
    }
    s.Extension = "\\05";
    ApplyPageFields(s, {}, 11, f);
    EXPECT_EQ(f.GetMaxLen(), 12);
    EXPECT_EQ(f.Record[55], 5);
    EXPECT_EQ(f.GetName(), "kept");
}

TEST(FrameLayout, VisibleSizeFollowsThePlacedBlocks)
{
    TFrameLayout frame;
    frame.SetVisibleSize(11);
    frame.SetVisibleSize(6);
    EXPECT_EQ(frame.GetVisibleSize(), 11);

    frame.SetVisibleSize(20);
    frame.ShowLine(Line("addr", 1, 15));
    // 15 cells would cut off the block at position 15, which needs cells 0 to 15, so the request
    // is raised to 16.
    frame.SetVisibleSize(frame.GetVisibleSize() - 5);
    EXPECT_EQ(frame.GetVisibleSize(), 16);

    // A line beyond the shown cells widens the frame to one free cell after it.
    TWYXFilter f;
    f.AddLine(Line("length", 2, 30));
    f.FrameLength = 20;
    frame.ShowFilter(f);
    // The line takes cell 30 and one free cell follows, giving 32; the filter's own frame length
    // of 20 is too small for it.
    EXPECT_EQ(frame.GetVisibleSize(), 32);
    EXPECT_TRUE(frame.IsBlockPlaced(9));
    EXPECT_FALSE(frame.IsBlockPlaced(4));  // cleared by the show
    EXPECT_EQ(frame.Left(9), 30 * TFrameLayout::kCellWidth);
}

// A line keeps its position in one byte, so the area ends at 256 cells with positions 0 to 255.
TEST(FrameLayout, PositionsStayWithinOneByte)
{
    TFrameLayout frame;
    frame.SetVisibleSize(1000);
    EXPECT_EQ(frame.GetVisibleSize(), 256);
    // Dragging far beyond the last cell stops at cell 255.
    frame.DragTo(0, 400 * TFrameLayout::kCellWidth, 50);
    EXPECT_EQ(frame.Left(0), 255 * TFrameLayout::kCellWidth);
    EXPECT_EQ(frame.BlockToLine(0).GetPosition(), 255);
    frame.DragTo(1, 400 * TFrameLayout::kCellWidth, 50);  // that cell is taken now
    EXPECT_FALSE(frame.IsBlockPlaced(1));
    // ShowLine takes the position from the line even though Start1 stands on that cell, which
    // DragTo has just refused to block 1. A free cell after it would make 257, so the size stays
    // at 256.
    frame.ShowLine(Line("addr", 2, 255));
    EXPECT_EQ(frame.GetVisibleSize(), 256);
    EXPECT_EQ(frame.BlockToLine(5).GetPosition(), 255);
}

// DragTo takes a block number, x and y. The x is rounded down to a whole cell, and the y chooses
// between the upper row of unused blocks and the row in use; the border lies between 36 and 40.
TEST(FrameLayout, DraggingSnapsToFreeCellsAndWidensTheArea)
{
    TFrameLayout frame;
    frame.SetVisibleSize(20);
    const int cell = TFrameLayout::kCellWidth;
    frame.DragTo(4, 5 * cell + 10, 40);  // Addr1 into the "In use" row at 5
    EXPECT_TRUE(frame.IsBlockPlaced(4));
    EXPECT_EQ(frame.Left(4), 5 * cell);
    frame.DragTo(1, 5 * cell + 30, 50);  // Start2 onto Addr1's cell: stays
    EXPECT_FALSE(frame.IsBlockPlaced(1));
    EXPECT_EQ(frame.Left(1), cell);
    frame.DragTo(1, 3 * cell, 50);  // Start4 stands in the upper row there, not in this one
    EXPECT_EQ(frame.Left(1), 3 * cell);
    frame.DragTo(1, 12 * cell, 36);  // y 36 is still the upper row
    EXPECT_FALSE(frame.IsBlockPlaced(1));
    EXPECT_EQ(frame.Left(1), 12 * cell);

    frame.DragTo(8, 25 * cell + 7, 60);  // beyond the right end
    // Dragging widens the area just far enough for cell 25, to 26 cells, without the extra free
    // cell that ShowFilter adds.
    EXPECT_EQ(frame.GetVisibleSize(), 26);
    EXPECT_EQ(frame.Left(8), 25 * cell);
    EXPECT_EQ(frame.GetMinVisibleSize(), 26);

    frame.ClearBlocks();
    for (int k = 0; k < TFrameLayout::kBlockCount; ++k) {
        EXPECT_FALSE(frame.IsBlockPlaced(k));
        EXPECT_EQ(frame.Left(k), k * cell);
    }
    EXPECT_TRUE(frame.Lines().empty());
}

TEST(FrameLayout, BlocksAndLines)
{
    TFrameLayout frame;
    frame.SetVisibleSize(20);
    // A start line with value code 3 (older files) shows in the range form.
    frame.ShowLine(Line("start", 2, 1, 3, 0x10, 0x20));
    EXPECT_EQ(frame.Caption(1), "Start2:10-20");
    frame.ShowLine(Line("start", 1, 0, 1, 0xAB));
    EXPECT_EQ(frame.Caption(0), "Start1:AB");
    frame.ShowLine(Line("length", 1, 7));
    EXPECT_EQ(frame.Caption(8), "Len1");

    const TWYXFilterLine range = frame.BlockToLine(1);
    EXPECT_EQ(range.GetTypeName(), "start");
    EXPECT_EQ(range.GetTypeNum(), 2);
    // Code 3 went in and 2 comes out: a block with two values is written back as a range.
    EXPECT_EQ(range.GetValueFlags(), 2);
    EXPECT_EQ(range.GetValue1(), 0x10);
    EXPECT_EQ(range.GetValue2(), 0x20);
    const TWYXFilterLine len = frame.BlockToLine(8);
    EXPECT_EQ(len.GetFieldCode(), 8);
    EXPECT_EQ(len.GetPosition(), 7);
    EXPECT_EQ(len.GetValueFlags(), 0);
    EXPECT_EQ(frame.BlockToLine(4).Bytes(), (std::array<uint8_t, 4>{}));  // not placed

    // An all-zero line only sends its block back to the upper row.
    frame.ShowLine(TWYXFilterLine());
    EXPECT_FALSE(frame.IsBlockPlaced(0));
    // Field codes without a block are ignored.
    TWYXFilterLine odd;
    odd.SetFieldCode(40);
    odd.SetPosition(3);
    frame.ShowLine(odd);
    EXPECT_EQ(frame.Lines().size(), 2u);
}

// A start block takes either two hex digits or two pairs joined by a hyphen. A wrong form returns
// InvalidFormat, a right form with wrong digits throws, and in both cases the old value stays.
TEST(FrameLayout, ValueEntryOfStartBlocks)
{
    TFrameLayout frame;
    frame.DragTo(0, 2, 40);
    EXPECT_EQ(frame.EnterValue(0, "3a"), TFrameLayout::TValueEntry::Changed);
    EXPECT_EQ(frame.Caption(0), "Start1:3a");
    TWYXFilterLine line = frame.BlockToLine(0);
    EXPECT_EQ(line.GetValueFlags(), 1);
    EXPECT_EQ(line.GetValue1(), 0x3A);
    frame.ShowLine(line);
    EXPECT_EQ(frame.Caption(0), "Start1:3A");

    EXPECT_EQ(frame.EnterValue(0, "00-FF"), TFrameLayout::TValueEntry::Changed);
    line = frame.BlockToLine(0);
    EXPECT_EQ(line.GetValueFlags(), 2);
    EXPECT_EQ(line.GetValue1(), 0x00);
    EXPECT_EQ(line.GetValue2(), 0xFF);

    for (const char* bad : {"00FF", "0-FF", "", "1", "00+FF"}) {
        EXPECT_EQ(frame.EnterValue(0, bad), TFrameLayout::TValueEntry::InvalidFormat) << bad;
        EXPECT_EQ(frame.Caption(0), "Start1:00-FF");
    }
    EXPECT_THROW(frame.EnterValue(0, "zz"), Exception);
    EXPECT_THROW(frame.EnterValue(0, "00-FG"), Exception);
    EXPECT_EQ(frame.Caption(0), "Start1:00-FF");
    // Addr blocks take no value; the entry is turned away without an error and the caption is
    // unchanged.
    EXPECT_EQ(frame.EnterValue(4, "12"), TFrameLayout::TValueEntry::Ignored);
    EXPECT_EQ(frame.Caption(4), "Addr1");

    // The value survives clearing the blocks.
    frame.ClearBlocks();
    EXPECT_EQ(frame.ValueText(0), "00-FF");
}
