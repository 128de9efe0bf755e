// Value forms of the system file: the string writer's escaping and element lines, and the
// reading rules for missing and malformed values.

#include <gtest/gtest.h>

#include <string>

#include "files/XMLUtility.h"
#include "files/XmlTextWriter.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

using namespace wyx;

// Pins the text form of values in both directions: what XmlText writes and what XMLUtility makes
// of element text. The first test sends each value through the string writer and through a pugixml
// document, joins both results into one document and reads them back, so the two writers and the
// reader must agree. The other tests compare written lines exactly or feed hand-written text to
// the reading functions, which fall back to a default or throw. Each test builds its own strings
// and documents and shares nothing.
TEST(StringWriterText, ValuesAreEscapedCompletelyAndOtherwiseKeptVerbatim)
{
    // A private-use form is 0xE000 plus the byte: 0x07 becomes U+E007, in UTF-8 EE 80 87, and 0xEE
    // becomes U+E0EE, or EE 83 AE. A raw EE 80 81 must therefore be written EE 83 AE 80 81,
    // otherwise it would read back as the single byte 0x01. An EE at the end or before 0x41 cannot
    // begin such a form and stays as it is.
    struct Case {
        std::string value;
        std::string written;
    } cases[] = {
        {"plain", "plain"},
        {"a & b && c", "a &amp; b &amp;&amp; c"},
        {"&amp;", "&amp;amp;"},
        {"<NetworkID not set>", "&lt;NetworkID not set&gt;"},
        {"line1\r\nline2\r\n", "line1\r\nline2\r\n"},
        {"tab\there", "tab\there"},
        // A control character stands as a private-use character, legal in XML 1.0; a byte 0xEE
        // that would begin one by itself is written so too.
        {std::string("bell\x07", 5), "bell\xEE\x80\x87"},
        {std::string("\x01\x1F\x0B", 3), "\xEE\x80\x81\xEE\x80\x9F\xEE\x80\x8B"},
        {"\xEE\x80\x81", "\xEE\x83\xAE\x80\x81"},
        {"\xEE\x83\xAE", "\xEE\x83\xAE\x83\xAE"},
        {"caf\xEE", "caf\xEE"},
        {"\xEE\x41\x80", "\xEE\x41\x80"},
        {"\xE4\xF6\xFC", "\xE4\xF6\xFC"},
        {"'quoted' \"text\"", "'quoted' \"text\""},
    };
    for (const Case& c : cases) {
        std::string out;
        XmlText::AppendEscaped(out, c.value);
        EXPECT_EQ(out, c.written) << c.value;

        // Whatever was written reads back as the value, from either writer.
        std::string line = "<e>";
        XmlText::WriteElement(line, 0, "v", c.value);
        pugi::xml_document built;
        XMLUtility::addTextNode(built.append_child("e"), "w", c.value);
        std::string saved;
        struct : pugi::xml_writer {
            std::string* out;
            void write(const void* data, size_t size) override
            {
                // pugixml may deliver the text in several pieces, so each call appends instead of
                // assigning.
                out->append(static_cast<const char*>(data), size);
            }
        } writer;
        writer.out = &saved;
        // Raw format adds no indentation or line breaks, so the element can be searched for as one
        // unbroken string.
        built.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
        EXPECT_NE(saved.find("<w>" + c.written + "</w>"), std::string::npos) << c.value;
        // The cut drops the declaration and the second opening e, as line already has one; the
        // closing e stays and ends the joined document.
        line += saved.substr(saved.find("<w>"));
        pugi::xml_document document;
        XMLUtility::parseDocument(document, line);
        // The CR LF case needs a parse that leaves line ends alone; pugixml's default options
        // would turn each pair into one LF.
        EXPECT_EQ(XMLUtility::getSubnodeText(document.child("e"), "v"), c.value) << c.value;
        EXPECT_EQ(XMLUtility::getSubnodeText(document.child("e"), "w"), c.value) << c.value;
    }
}

TEST(StringWriterText, ControlCharactersOfEarlierFilesStillRead)
{
    pugi::xml_document document;
    XMLUtility::parseDocument(document, "<e><v>a&#1;b&#31;</v></e>");
    // The literal is split after 0x01 because the b would otherwise be taken as another hex digit.
    EXPECT_EQ(XMLUtility::getSubnodeText(document.child("e"), "v"), std::string("a\x01" "b\x1F", 4));
}

TEST(StringWriterText, ElementLinesAtTheirLevel)
{
    std::string out;
    XmlText::WriteElement(out, 3, "name", "Net A");
    XmlText::WriteElement(out, 6, "serial", "");
    XmlText::WriteElement(out, 6, "terminalList", "", true);
    XmlText::WriteElement(out, 5, "body", "two\r\nlines");
    XmlText::OpenContainer(out, 4, "modems");
    XmlText::CloseContainer(out, 4, "modems");
    // Two spaces per level: level 3 gives 6, level 6 gives 12. The break inside body belongs to
    // the value, so its second line is not indented.
    EXPECT_EQ(out,
              "      <name>Net A</name>\r\n"
              "            <serial></serial>\r\n"
              "            <terminalList/>\r\n"
              "          <body>two\r\nlines</body>\r\n"
              "        <modems>\r\n"
              "        </modems>\r\n");
}

TEST(ReadingRules, MissingOrMalformedValuesTakeTheirDefaults)
{
    pugi::xml_document document;
    XMLUtility::parseDocument(document,
                              "<e><big>4294967295</big><over>4294967296</over><neg>-5</neg>"
                              "<word>70000</word><abc>12a</abc><empty></empty><hex>$10</hex>"
                              "<t1>TRUE</t1><t2>True</t2><f1>1</f1><f2>yes</f2><id>1.256</id>"
                              "<badid>x.y</badid><blank> </blank></e>");
    const pugi::xml_node e = document.child("e");
    EXPECT_EQ(XMLUtility::readUnsigned(e, "big", 7), 4294967295u);
    // One above the 32-bit maximum: the default is taken, not a value wrapped to 0.
    EXPECT_EQ(XMLUtility::readUnsigned(e, "over", 7), 7u);
    EXPECT_EQ(XMLUtility::readUnsigned(e, "neg", 7), 7u);
    EXPECT_EQ(XMLUtility::readUnsigned(e, "missing", 600), 600u);
    EXPECT_EQ(XMLUtility::readUnsigned(e, "abc", 1), 1u);
    EXPECT_EQ(XMLUtility::readUnsigned(e, "empty", 3), 3u);
    EXPECT_EQ(XMLUtility::readUnsigned(e, "hex", 3), 16u);
    EXPECT_EQ(XMLUtility::readUnsigned16(e, "word", 5), 5u);
    EXPECT_EQ(XMLUtility::readSigned(e, "neg", -1), -5);
    // 4294967295 fits unsigned but not signed, so the same element that was valid above gives the
    // default here, not -1.
    EXPECT_EQ(XMLUtility::readSigned(e, "big", 1024), 1024);
    EXPECT_TRUE(XMLUtility::readBool(e, "t1"));
    EXPECT_TRUE(XMLUtility::readBool(e, "t2"));
    // Only the word true counts, in either case; 1 and yes are false.
    EXPECT_FALSE(XMLUtility::readBool(e, "f1"));
    EXPECT_FALSE(XMLUtility::readBool(e, "f2"));
    EXPECT_FALSE(XMLUtility::readBool(e, "empty"));
    EXPECT_FALSE(XMLUtility::readBool(e, "missing"));
    // The part before the dot is shifted left by 12 bits: 1.256 is 0x1000 + 0x100.
    EXPECT_EQ(XMLUtility::readWyxId(e, "id"), 0x1100);
    EXPECT_EQ(XMLUtility::readWyxId(e, "badid"), 0);
    EXPECT_EQ(XMLUtility::readWyxId(e, "missing"), 0);
    // Parsing has to keep text made of blanks only, which pugixml drops by default.
    EXPECT_EQ(XMLUtility::getSubnodeText(e, "blank"), " ");
    EXPECT_EQ(XMLUtility::getSubnodeText(e, "missing"), "");
}

TEST(ReadingRules, StrictIntegersAndMissingContainers)
{
    EXPECT_EQ(XMLUtility::strictUnsigned("4294967295", "terminal"), 4294967295u);
    EXPECT_EQ(XMLUtility::strictSigned("-12", "receivedCount"), -12);
    for (const char* bad : {"12a", "", "4294967296", "-1"}) {
        try {
            XMLUtility::strictUnsigned(bad, "terminal");
            // Reached only when nothing was thrown; catching by hand lets the message be compared
            // too.
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + bad + "' is not a valid integer value (element terminal)");
        }
    }
    EXPECT_THROW(XMLUtility::strictSigned("", "receivedCount"), EConvertError);

    pugi::xml_document document;
    XMLUtility::parseDocument(document, "<system><networks/></system>");
    EXPECT_EQ(XMLUtility::getSubnode(document.child("system"), "networks").name(),
              std::string("networks"));
    try {
        XMLUtility::getSubnode(document.child("system"), "monitoringSettings");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "XMLUtility::getSubnode() - Missing node monitoringSettings");
    }
}

TEST(ReadingRules, ContentTimeForm)
{
    // The 800 milliseconds are cut off, not rounded up to second 8.
    EXPECT_EQ(XMLUtility::formatContentTime(EncodeDateTime(2026, 3, 4, 5, 6, 7, 800)),
              "2026-03-04 05:06:07");
}
