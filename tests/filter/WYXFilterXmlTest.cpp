// The "PacketFilter" element: byte-exact writing, reading back, and the reader's errors.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "filter/WYXFilter.h"
#include "platform/Convert.h"
#include "platform/TextEncoding.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Reads a filter the way a set does: a new filter, then the element.
void LoadText(TWYXFilter& f, const std::string& ansiText)
{
    // The filter's text is ANSI while pugixml works on UTF-8, hence the conversion. The document
    // owns the parsed nodes, so it has to live until the filter has been read.
    pugi::xml_document doc;
    f.LoadFromNode(ParseElement(doc, AnsiToUtf8(ansiText)));
}

std::string Element(const std::string& body)
{
    return "<PacketFilter>" + body + "</PacketFilter>";
}

// A header with its four number elements and no attributes. Leaving out a number such as send_to
// makes the reader throw, so a case that needs a valid header starts from this text.
const std::string kHeader =
    "<Header><max_len>0</max_len><send_to>0</send_to><offset>0</offset><discard>0</discard></Header>";
const std::string kExtension = "<Extension><discard_from_start>0</discard_from_start></Extension>";

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search goes on one character after each hit, so overlapping hits would count too. The
    // tags searched for here cannot overlap themselves.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(WYXFilterXml, NewFilterWritesTheFixtureByteForByte)
{
    TWYXFilter f;
    EXPECT_EQ(f.ToXMLText(), Fixture("new_filter.xml"));
}

TEST(WYXFilterXml, FullFilterReadsBackUnchanged)
{
    TWYXFilter f;
    // The model and the XML keep a negative Id as it is. The limit of 0 to 65535 is applied by the
    // editor, not here.
    f.SetId(-17);
    f.SetName("A&B <Modbus> \xE4\x80");  // ANSI text: a-umlaut and the euro sign
    f.FrameLength = 40;
    f.ClearAttributes();
    f.SetAttribute(TWYXFilterAttribute::sendto_on, 1);
    f.SetAttribute(TWYXFilterAttribute::maxlen_on, 1);
    f.SetAttribute(TWYXFilterAttribute::extension_on, 1);
    f.SetMaxLen(65535);
    // The two bytes differ, so swapping them on either way would show in the record comparison.
    f.SetSendTo(0x0102);
    f.SetOffset(-128);
    f.SetDiscard(255);
    f.SetEndCharCount(2);
    // End characters are written as signed bytes: 0xFF appears as -1 in the text, and reading must
    // turn it back into 0xFF.
    f.SetEndChars(0, 0xFF);
    f.SetEndChars(1, 0x0A);
    f.SetDiscardFromStart(3);
    // Bytes 55 and 63 are the first and the last after discard_from_start in byte 54, so both ends
    // of the reserved area are tested. These bytes are written unsigned, 0xF0 as 240.
    f.Record[55] = 0xF0;
    f.Record[63] = 1;
    TWYXFilterLine range;
    range.SetPosition(0);
    // The value flags give the number of values written: 2 writes both, 1 only the first, and 0,
    // as in the "bare" line below, writes no value element.
    range.SetValueFlags(2);
    range.SetValue1(0x30);
    range.SetValue2(0x39);
    TWYXFilterLine single;
    single.SetType("addr", 2);
    single.SetPosition(4);
    single.SetValueFlags(1);
    single.SetValue1(0xAA);
    TWYXFilterLine bare;
    bare.SetType("length", 1);
    bare.SetPosition(2);
    f.AddLine(range);
    f.AddLine(single);
    f.AddLine(bare);

    const std::string text = f.ToXMLText();
    EXPECT_NE(text.find("\t<Name>A&amp;B &lt;Modbus&gt; \xE4\x80</Name>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t<end_char>-1</end_char>\r\n\t\t<end_char>10</end_char>\r\n\t</Header>"),
              std::string::npos);
    EXPECT_NE(text.find("\t\t<reserved>240</reserved>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t<Line type=\"start\" type_num=\"1\">\r\n\t\t<position>0</position>\r\n"
                        "\t\t<value>48</value>\r\n\t\t<value>57</value>\r\n\t</Line>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t<Line type=\"length\" type_num=\"1\">\r\n\t\t<position>2</position>\r\n\t</Line>"),
              std::string::npos);
    EXPECT_NE(text.find("\t\t\t<sendto_on />\r\n\t\t\t<maxlen_on />\r\n\t\t\t<extension_on />\r\n"),
              std::string::npos);

    TWYXFilter back;
    LoadText(back, text);
    EXPECT_EQ(back.Record, f.Record);
    EXPECT_EQ(back.GetName(), f.GetName());
    EXPECT_EQ(back.GetId(), -17);
    EXPECT_EQ(back.FrameLength, 40);
    EXPECT_EQ(back.SavedText, text);
    EXPECT_EQ(back.GetLine(0).GetValueFlags(), 2);
    EXPECT_EQ(back.GetLine(1).GetValueFlags(), 0);
    EXPECT_EQ(back.GetLine(2).GetValueFlags(), 1);
}

TEST(WYXFilterXml, DefaultFlagsShareOneElementName)
{
    TWYXFilter f;
    f.ClearAttributes();
    f.SetAttribute(TWYXFilterAttribute::default_2, 1);
    const std::string once = f.ToXMLText();
    EXPECT_EQ(CountOf(once, "<default_on />"), 1);
    TWYXFilter back;
    LoadText(back, once);
    // Writing loses which default flag was set, since they share one element. Reading <default_on
    // /> sets the three bits of 0x7000, and writing those gives the element three times, so these
    // flags do not survive a round trip unchanged.
    EXPECT_EQ(back.GetAttributes(), 0x7000);
    EXPECT_EQ(CountOf(back.ToXMLText(), "\t\t\t<default_on />\r\n"), 3);
}

TEST(WYXFilterXml, ReaderFillsWhatIsThereAndKeepsDefaultsForTheRest)
{
    const struct {
        const char* what;
        std::string body;
        void (*check)(const TWYXFilter&);
    } cases[] = {
        {"no Name: name from the Id before reading", "<Id>9</Id>" + kHeader,
         [](const TWYXFilter& f) {
             // The name is made while the Id is still 1, and reading the Id 9 afterwards does not
             // touch it.
             EXPECT_EQ(f.GetName(), "Empty filter 1");
             EXPECT_EQ(f.GetId(), 9);
         }},
        {"empty Name", "<Name/><Id>3</Id>", [](const TWYXFilter& f) { EXPECT_EQ(f.GetName(), ""); }},
        {"no Header: flags gone", "<Name>x</Name>",
         [](const TWYXFilter& f) {
             // Reading starts from an empty record, so even the flags of a new filter are gone
             // when no Header sets them. The frame length is not part of the record and stays 11.
             EXPECT_EQ(f.GetAttributes(), 0);
             EXPECT_EQ(f.FrameLength, 11);
         }},
        {"position 300 keeps the low byte, -1 is 255",
         "<Line type=\"addr\" type_num=\"1\"><position>300</position><value>-1</value></Line>",
         [](const TWYXFilter& f) {
             // 300 - 256 = 44. Line positions and values are cut to their low byte, unlike the
             // header numbers, which are refused when out of range.
             EXPECT_EQ(f.GetLine(0).GetPosition(), 44);
             EXPECT_EQ(f.GetLine(0).GetValue1(), 0xFF);
             EXPECT_EQ(f.GetLine(0).GetFieldCode(), 4);
             EXPECT_EQ(f.GetLine(0).GetValueFlags(), 1);
         }},
        {"unknown line type is start 1, a third value replaces the second",
         "<Line type=\"data\" type_num=\"7\"><value>1</value><value>2</value><value>3</value>"
         "<position> 6 </position></Line>",
         [](const TWYXFilter& f) {
             const TWYXFilterLine l = f.GetLine(0);
             EXPECT_EQ(l.GetFieldCode(), 0);
             EXPECT_EQ(l.GetPosition(), 6);
             EXPECT_EQ(l.GetValue1(), 1);
             EXPECT_EQ(l.GetValue2(), 3);
             EXPECT_EQ(l.GetValueFlags(), 2);
         }},
        {"reserved bytes are taken by position",
         "<Extension><reserved>5</reserved><discard_from_start>2</discard_from_start>"
         "<reserved>6</reserved><other>1</other><reserved>8</reserved></Extension>",
         [](const TWYXFilter& f) {
             // An element at position i goes to byte 54 + i, counting other elements too. The 5 at
             // position 0 belongs to byte 54, which ends up holding the 2 of discard_from_start.
             EXPECT_EQ(f.Record[54], 2);
             EXPECT_EQ(f.Record[55], 0);  // position 1 is discard_from_start
             EXPECT_EQ(f.Record[56], 6);
             EXPECT_EQ(f.Record[57], 0);  // position 3 is another element
             EXPECT_EQ(f.Record[58], 8);
         }},
        {"eleven lines give ten, sorted",
         [] {
             // Positions run from 10 down to 0, so position 0 comes eleventh and is dropped. The
             // ten that remain are 1 to 10, hence i + 1 in the check.
             std::string lines;
             for (int p = 10; p >= 0; --p)
                 lines += "<Line type=\"start\" type_num=\"1\"><position>" + std::to_string(p) + "</position></Line>";
             return lines;
         }(),
         [](const TWYXFilter& f) {
             ASSERT_EQ(f.GetLineCount(), 10);
             for (int i = 0; i < 10; ++i)
                 EXPECT_EQ(f.GetLine(i).GetPosition(), i + 1);
         }},
        {"metadata and later elements win",
         "<Id>4</Id><Id>5</Id><Metadata><frame_length>20</frame_length><frame_length>25</frame_length></Metadata>"
         "<!-- note --><Unknown><Id>99</Id></Unknown>",
         [](const TWYXFilter& f) {
             // The last Id at the filter's own level wins. The Id inside the unknown element is
             // not looked at.
             EXPECT_EQ(f.GetId(), 5);
             EXPECT_EQ(f.FrameLength, 25);
         }},
        {"exactly four end characters",
         "<Header><max_len>1</max_len><send_to>2</send_to><offset>-3</offset><discard>4</discard>"
         "<end_char>13</end_char><end_char>10</end_char><end_char>0</end_char><end_char>-128</end_char>"
         "<attributes><rx/><Header/></attributes></Header>",
         [](const TWYXFilter& f) {
             // Four is the most the reader accepts. The -128 comes back as 0x80, and the unknown
             // element among the attributes sets no flag.
             EXPECT_EQ(f.GetEndCharCount(), 4);
             EXPECT_EQ(f.GetEndChars(3), 0x80);
             EXPECT_EQ(f.GetAttributes(), TWYXFilterAttribute::rx);
             EXPECT_EQ(f.GetOffset(), -3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWYXFilter f;
        LoadText(f, Element(c.body));
        c.check(f);
        // The saved text is what the writer makes of the filter after reading, not the text that
        // was read, so it holds even for these incomplete inputs.
        EXPECT_EQ(f.SavedText, f.ToXMLText());
    }
}

TEST(WYXFilterXml, BadValuesEndTheReading)
{
    // Numbers just beyond a field matter most: 65536 cut to 16 bits and 4294967296 cut to 32 bits
    // would both pass as 0, so the reader has to throw instead of cutting them.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"offset 200", "<Header><max_len>0</max_len><send_to>0</send_to><offset>200</offset><discard>0</discard></Header>"},
        {"discard 300", "<Header><max_len>0</max_len><send_to>0</send_to><offset>0</offset><discard>300</discard></Header>"},
        {"empty max_len", "<Header><max_len></max_len><send_to>0</send_to><offset>0</offset><discard>0</discard></Header>"},
        {"max_len 65536", "<Header><max_len>65536</max_len><send_to>0</send_to><offset>0</offset><discard>0</discard></Header>"},
        {"missing send_to", "<Header><max_len>0</max_len><offset>0</offset><discard>0</discard></Header>"},
        {"Id not a number", "<Id>seven</Id>"},
        {"Id beyond 32 bits", "<Id>4294967296</Id>"},
        {"missing discard_from_start", "<Extension><reserved>1</reserved></Extension>"},
        {"reserved 256", "<Extension><discard_from_start>0</discard_from_start><reserved>256</reserved></Extension>"},
        {"line without type", "<Line type_num=\"1\"><position>0</position></Line>"},
        {"line without type_num", "<Line type=\"start\"><position>0</position></Line>"},
        {"line without position", "<Line type=\"start\" type_num=\"1\"></Line>"},
        {"value not a number", "<Line type=\"start\" type_num=\"1\"><position>0</position><value>x</value></Line>"},
    };
    for (const auto& c : cases) {
        TWYXFilter f;
        EXPECT_THROW(LoadText(f, Element(c.body)), EConvertError) << c.what;
        // The error leaves the filter partly read, so it must still be in a state the writer can
        // handle.
        EXPECT_NO_THROW(f.ToXMLText()) << c.what;
    }
}

TEST(WYXFilterXml, FifthEndCharacterIsRefusedAndTheFilterStaysWritable)
{
    std::string header = "<Header><max_len>0</max_len><send_to>0</send_to><offset>0</offset><discard>0</discard>";
    for (int i = 1; i <= 5; ++i)
        header += "<end_char>" + std::to_string(i) + "</end_char>";
    header += "</Header>";
    TWYXFilter f;
    try {
        LoadText(f, Element("<Name>five</Name>" + header));
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("end_char"), std::string::npos) << e.what();
    }
    // The first four characters are kept although the fifth ended the reading, and the count stops
    // at four, so the getter's index limit is not passed.
    EXPECT_EQ(f.GetEndCharCount(), 4);
    EXPECT_EQ(f.GetEndChars(3), 4);
    EXPECT_EQ(CountOf(f.ToXMLText(), "<end_char>"), 4);
}
