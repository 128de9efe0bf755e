// Filter sets: their element, the text form the system files keep, copying and address notation.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "filter/WYXFilterSet.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/TextEncoding.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Builds filter sets in memory, writes them as elements with ToXMLText and reads them back in two
// ways that treat errors differently. LoadFromXML takes text, replaces the filters and leaves the
// set alone when it fails; LoadFromNode takes a parsed element, adds to the filters present and
// keeps what it read before an error. The number of addr lines in a filter gives the address
// length, which AddressToText uses for padding. FillSample supplies special characters and unusual
// record values for the round trip and the copy.
TWYXFilterLine AddrLine(uint8_t position, int typeNum)
{
    TWYXFilterLine line;
    line.SetType("addr", typeNum);
    line.SetPosition(position);
    return line;
}

TWYXFilter* AddFilterWithAddressLines(TWYXFilterSet& set, int addressLines)
{
    // The set owns the filter; the returned pointer serves to change it further. Three lines
    // become addr 1 to 3 at positions 1 to 3.
    TWYXFilter* f = set.AddFilter(std::make_unique<TWYXFilter>());
    for (int i = 0; i < addressLines; ++i)
        f->AddLine(AddrLine(static_cast<uint8_t>(i + 1), i + 1));
    return f;
}

// A set with two filters that differ in every part of the record.
void FillSample(TWYXFilterSet& set)
{
    set.Name = "Mod\"bus & <RTU> \xE9";
    set.Format = wffAsciiHex;
    set.Entry = wfeText;
    TWYXFilter* a = set.AddFilter(std::make_unique<TWYXFilter>());
    a->SetId(10);
    a->SetName("Query");
    a->FrameLength = 20;
    a->SetMaxLen(256);
    a->SetEndCharCount(2);
    a->SetEndChars(0, 0x0D);
    a->SetEndChars(1, 0x0A);
    TWYXFilterLine start;
    start.SetPosition(0);
    // Field code and position are both 0, so the flag and the value are what sets this line apart
    // from an empty one.
    start.SetValueFlags(1);
    start.SetValue1(':');
    a->AddLine(start);
    a->AddLine(AddrLine(1, 1));
    a->AddLine(AddrLine(2, 2));
    TWYXFilter* b = set.AddFilter(std::make_unique<TWYXFilter>());
    b->SetId(11);
    b->SetName("Broadcast");
    b->FrameLength = 20;
    b->ClearAttributes();
    b->SetAttribute(TWYXFilterAttribute::sendto_on, 1);
    b->SetSendTo(0xFFFF);
    b->SetOffset(-2);
    b->Record[60] = 0x99;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text does not loop. An empty from would match without end and must not be passed.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(WYXFilterSet, NewSetAndItsElement)
{
    TWYXFilterSet set;
    EXPECT_EQ(set.Name, "Protocol");
    EXPECT_EQ(set.Format, wffByte);
    EXPECT_EQ(set.Entry, wfeDecimal);
    EXPECT_EQ(set.ToXMLText(),
              "\r\n<PacketFilterSet name=\"Protocol\" format=\"byte\" entry=\"decimal\">\r\n\r\n</PacketFilterSet>\r\n");

    TWYXFilter* first = set.AddFilter(std::make_unique<TWYXFilter>());
    TWYXFilter* second = set.AddFilter(std::make_unique<TWYXFilter>());
    second->SetId(2);
    set.Format = wffAsciiHex;
    set.Entry = wfeHexadecimal;
    EXPECT_EQ(set.ToXMLText(),
              "\r\n<PacketFilterSet name=\"Protocol\" format=\"asciihex\" entry=\"hexadecimal\">\r\n" +
                  first->ToXMLText() + "\r\n" + second->ToXMLText() + "\r\n\r\n</PacketFilterSet>\r\n");
    EXPECT_EQ(set.GetFilter(1), second);
    EXPECT_EQ(set.GetFilter(2), nullptr);
    EXPECT_EQ(set.GetFilter(-1), nullptr);
}

TEST(WYXFilterSet, TextFormRoundTripKeepsEverythingButTheFrameLength)
{
    TWYXFilterSet original;
    FillSample(original);
    const std::string text = original.ToXMLText();
    // The double quote is escaped as well because the name stands in an attribute. \xE9 stays one
    // byte, as this text is not UTF-8.
    EXPECT_NE(text.find("name=\"Mod&quot;bus &amp; &lt;RTU&gt; \xE9\""), std::string::npos);

    TWYXFilterSet back;
    AddFilterWithAddressLines(back, 1);  // replaced, not kept
    back.LoadFromXML(text);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.Name, original.Name);
    EXPECT_EQ(back.Format, wffAsciiHex);
    EXPECT_EQ(back.Entry, wfeText);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.GetFilter(i)->Record, original.GetFilter(i)->Record) << i;
        EXPECT_EQ(back.GetFilter(i)->GetName(), original.GetFilter(i)->GetName()) << i;
        EXPECT_EQ(back.GetFilter(i)->GetId(), original.GetFilter(i)->GetId()) << i;
        EXPECT_EQ(back.GetFilter(i)->FrameLength, 11) << i;
        EXPECT_TRUE(back.GetFilter(i)->SavedText.empty()) << i;
    }
    // The text does contain frame_length, yet reading skips it and the filters come out with 11,
    // so the expected text is the original with each 20 replaced.
    EXPECT_EQ(back.ToXMLText(), ReplaceAll(text, "<frame_length>20<", "<frame_length>11<"));
}

TEST(WYXFilterSet, TextFormThatHoldsNoSetOrFailsLeavesTheSetAsItWas)
{
    TWYXFilterSet two;
    FillSample(two);
    std::string twoSets = two.ToXMLText();
    TWYXFilterSet other;
    other.Name = "Second";
    twoSets += other.ToXMLText();

    // Text without a set is accepted and does nothing, while a set that cannot be read throws. The
    // last text is not well-formed by itself but still belongs to the first group.
    const struct {
        const char* what;
        std::string text;
        bool throws;
    } cases[] = {
        {"empty text", "", false},
        {"only text", "no set here", false},
        {"not well-formed", "<PacketFilterSet name=\"x\" format=\"byte\" entry=\"text\">", true},
        {"bad value", "<PacketFilterSet name=\"x\" format=\"byte\" entry=\"text\"><PacketFilter><Id>x</Id>"
                      "</PacketFilter></PacketFilterSet>", true},
        {"missing attribute", "<PacketFilterSet name=\"x\" format=\"byte\"></PacketFilterSet>", true},
        {"closes the file early", "</PacketFilterFile><PacketFilterFile>", false},
    };
    for (const auto& c : cases) {
        TWYXFilterSet set;
        set.Name = "Kept";
        AddFilterWithAddressLines(set, 2);
        if (c.throws)
            EXPECT_THROW(set.LoadFromXML(c.text), Exception) << c.what;
        else
            EXPECT_NO_THROW(set.LoadFromXML(c.text)) << c.what;
        EXPECT_EQ(set.Name, "Kept") << c.what;
        EXPECT_EQ(set.GetCount(), 1) << c.what;
        EXPECT_EQ(set.GetAddressLength(), 2) << c.what;
    }

    TWYXFilterSet first;
    first.LoadFromXML(twoSets);
    EXPECT_EQ(first.Name, two.Name);
    EXPECT_EQ(first.GetCount(), 2);
}

TEST(WYXFilterSet, FormatAndEntryKeywordsAreCaseSensitive)
{
    const struct {
        const char* format;
        const char* entry;
        TWYXFilterFormat expectedFormat;
        TWYXFilterEntry expectedEntry;
    } cases[] = {
        {"asciihex", "hexadecimal", wffAsciiHex, wfeHexadecimal},
        {"byte", "text", wffByte, wfeText},
        {"ASCIIHEX", "Text", wffByte, wfeDecimal},
        {"", "decimal", wffByte, wfeDecimal},
        {"other", "HEXADECIMAL", wffByte, wfeDecimal},
    };
    for (const auto& c : cases) {
        TWYXFilterSet set;
        // Both start away from the fallback values, so an unknown keyword is seen to set byte and
        // decimal rather than leave the old value.
        set.Format = wffAsciiHex;
        set.Entry = wfeText;
        // The parsed node is a handle into this document, which has to live until the set has been
        // read.
        pugi::xml_document doc;
        set.LoadFromNode(ParseElement(doc, std::string("<PacketFilterSet name=\"n\" format=\"") + c.format +
                                               "\" entry=\"" + c.entry + "\"><PacketFilter/><Other/></PacketFilterSet>"));
        EXPECT_EQ(set.Format, c.expectedFormat) << c.format;
        EXPECT_EQ(set.Entry, c.expectedEntry) << c.entry;
        // An empty PacketFilter still gives a filter, and the element of another name is passed
        // over.
        EXPECT_EQ(set.GetCount(), 1);
    }
}

TEST(WYXFilterSet, FormatAndEntryTexts)
{
    const struct {
        int32_t value;
        const char* format;
        const char* entry;
    } cases[] = {{0, "Byte format", "Decimal"}, {1, "ASCII hexadecimal", "Hexadecimal"}, {2, "", "Text"}, {3, "", ""}, {-1, "", ""}};
    for (const auto& c : cases) {
        TWYXFilterSet set;
        // Numbers without a name give an empty text. 2 is such a number for the format but means
        // Text for the entry.
        set.Format = static_cast<TWYXFilterFormat>(c.value);
        set.Entry = static_cast<TWYXFilterEntry>(c.value);
        EXPECT_EQ(set.GetFormatText(), c.format) << c.value;
        EXPECT_EQ(set.GetEntryText(), c.entry) << c.value;
    }
}

TEST(WYXFilterSet, AddressLengthIsThatOfTheFirstFilterWithAddressLines)
{
    const struct {
        std::vector<int> counts;
        int expected;
    } cases[] = {{{}, 0}, {{0, 2, 3}, 2}, {{1, 2}, 1}, {{0, 0}, 0}, {{4}, 4}};
    for (const auto& c : cases) {
        // Filters without addr lines are skipped and the first with some decides: 0, 2, 3 gives 2,
        // neither the largest nor the sum.
        TWYXFilterSet set;
        for (int n : c.counts)
            AddFilterWithAddressLines(set, n);
        EXPECT_EQ(set.GetAddressLength(), c.expected) << c.counts.size();
    }
}

TEST(WYXFilterSet, AddressesInTheSetsNotation)
{
    // Modes 0, 1 and 2 ask for decimal, hexadecimal and text, and 3 follows the set's entry: 513
    // is 0x0201, so it reads 513, 201 or the bytes 02 01. Hexadecimal is padded, so 0x0F with two
    // addr lines gives 0F, while zero with none is a single 0. Mode 7 comes out in hexadecimal as
    // well.
    const struct {
        TWYXFilterFormat format;
        TWYXFilterEntry entry;
        int addressLines;
        uint32_t value;
        int mode;
        std::string expected;
    } cases[] = {
        {wffByte, wfeDecimal, 2, 513, 3, "513"},
        {wffByte, wfeHexadecimal, 2, 513, 3, "201"},
        {wffByte, wfeText, 2, 513, 3, std::string("\x02\x01")},
        {wffByte, wfeDecimal, 2, 0x0F, 1, "0F"},
        {wffByte, wfeDecimal, 0, 0, 1, "0"},
        {wffByte, wfeDecimal, 0, 0xABCDEF, 7, "ABCDEF"},
        {wffByte, wfeDecimal, 0, 0, 2, ""},
        {wffByte, wfeDecimal, 0, 0xFFFFFFFF, 0, "4294967295"},
        {wffAsciiHex, wfeDecimal, 4, 0x30303046, 1, "000F"},
        {wffAsciiHex, wfeDecimal, 2, 0x30303046, 1, "0F"},
        {wffAsciiHex, wfeDecimal, 4, 0x00003141, 0, "26"},
        {wffAsciiHex, wfeDecimal, 4, 0x20314120, 1, "001A"},
        {wffAsciiHex, wfeDecimal, 4, 0x00005A5A, 0, "23130"},
        {wffAsciiHex, wfeDecimal, 4, 0x61626364, 1, "ABCD"},
    };
    // In the asciihex format the value's bytes are themselves characters. 0x3141 is "1A", so 0x1A
    // = 26; 0x20314120 is the same between two spaces, which are dropped, and is padded to 001A.
    // 0x5A5A is "ZZ", no hex number, and falls back to the plain value 23130.
    for (const auto& c : cases) {
        TWYXFilterSet set;
        set.Format = c.format;
        set.Entry = c.entry;
        AddFilterWithAddressLines(set, c.addressLines);
        EXPECT_EQ(set.AddressToText(c.value, c.mode), c.expected) << c.value << " mode " << c.mode;
    }
}

TEST(WYXFilterSet, AssignCopiesRecordsNamesAndIds)
{
    TWYXFilterSet source;
    FillSample(source);
    AddFilterWithAddressLines(source, 3)->SetId(-4);

    TWYXFilterSet target;
    AddFilterWithAddressLines(target, 1);
    target.Assign(nullptr);
    EXPECT_EQ(target.Name, "Protocol");
    EXPECT_EQ(target.GetCount(), 1);

    target.Assign(&source);
    ASSERT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.Name, source.Name);
    EXPECT_EQ(target.Format, source.Format);
    EXPECT_EQ(target.Entry, source.Entry);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(target.GetFilter(i), source.GetFilter(i));
        EXPECT_EQ(target.GetFilter(i)->Record, source.GetFilter(i)->Record);
        EXPECT_EQ(target.GetFilter(i)->GetName(), source.GetFilter(i)->GetName());
        EXPECT_EQ(target.GetFilter(i)->GetId(), source.GetFilter(i)->GetId());
        // The frame length is not copied: two of the source filters have 20, but their copies have
        // 11.
        EXPECT_EQ(target.GetFilter(i)->FrameLength, 11);
    }
    // Clearing the target before copying would empty the source too when both are the same set;
    // the three filters must remain.
    target.Assign(&target);
    EXPECT_EQ(target.GetCount(), 3);
}

TEST(WYXFilterSet, ReadingErrorKeepsWhatWasReadIncludingTheFailedFilter)
{
    TWYXFilterSet set;
    AddFilterWithAddressLines(set, 0);
    pugi::xml_document doc;
    const pugi::xml_node element = ParseElement(
        doc, "<PacketFilterSet name=\"n\" format=\"byte\" entry=\"text\"><PacketFilter><Id>2</Id></PacketFilter>"
             "<PacketFilter><Id>3</Id><Header><max_len>-1</max_len></Header></PacketFilter>"
             "<PacketFilter><Id>4</Id></PacketFilter></PacketFilterSet>");
    EXPECT_THROW(set.LoadFromNode(element), EConvertError);
    // One filter was there before, Id 2 was read, and Id 3 was added before its max_len of -1
    // failed, which makes three. The element with Id 4 is not reached.
    ASSERT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetFilter(1)->GetId(), 2);
    EXPECT_EQ(set.GetFilter(2)->GetId(), 3);
    EXPECT_EQ(set.Entry, wfeText);
}
