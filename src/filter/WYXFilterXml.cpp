// The "PacketFilter" element: written line by line, read back from a parsed element.

#include <string>
#include <string_view>

#include "filter/FilterXmlText.h"
#include "filter/WYXFilter.h"
#include "platform/Convert.h"

namespace wyx {

using namespace filterxml;

namespace {

// The writer appends in place: a file of many filters is written in one growing string.
void Tag(std::string& out, int tabs, std::string_view name, std::string_view content)
{
    // The content goes out as it stands, so callers escape free text first, as ToXMLText does with
    // the name.
    out.append(static_cast<size_t>(tabs), '\t');
    out += '<';
    out += name;
    out += '>';
    out += content;
    out += "</";
    out += name;
    out += ">\r\n";
}

void Tag(std::string& out, int tabs, std::string_view name, int64_t number)
{
    // Byte values such as the position or a reserved byte reach this overload through widening, so
    // they are written as decimal digits and not as characters: 65 gives "65", not "A".
    Tag(out, tabs, name, std::to_string(number));
}

void Line(std::string& out, int tabs, std::string_view text)
{
    out.append(static_cast<size_t>(tabs), '\t');
    out += text;
    out += "\r\n";
}

void ReadHeader(TWYXFilter& filter, const pugi::xml_node& header)
{
    // Flags are only ever switched on below, so the word must start at zero; a second header then
    // replaces the flags of the first instead of adding to them.
    filter.ClearAttributes();
    const pugi::xml_node attributes = ChildElement(header, "attributes");
    for (const TWYXFilterFlagEntry& e : kFilterFlagTable) {
        // The mere presence of the element sets the flag and its content is not looked at. Without
        // an "attributes" element all flags stay off.
        if (attributes && ChildElement(attributes, e.elementName))
            filter.SetAttribute(e.bit, 1);
    }
    // The limits passed in these four reads are those of the target type, so the casts cannot
    // change a value.
    filter.SetMaxLen(static_cast<uint16_t>(ReadChildInt(header, "max_len", 0, 65535)));
    filter.SetOffset(static_cast<int8_t>(ReadChildInt(header, "offset", -128, 127)));
    filter.SetSendTo(static_cast<uint16_t>(ReadChildInt(header, "send_to", 0, 65535)));
    filter.SetDiscard(static_cast<uint8_t>(ReadChildInt(header, "discard", 0, 255)));

    // The count starts at zero and grows only after a character is stored, so an error halfway
    // leaves a count that matches the characters read.
    filter.SetEndCharCount(0);
    int count = 0;
    for (pugi::xml_node child = header.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "end_char")
            continue;
        // The record has room for four: a fifth would leave a filter that cannot be written.
        if (count == TWYXFilter::kMaxEndChars)
            throw EConvertError("More than 4 \"end_char\" elements in a filter");
        // Accepts any 32-bit number and keeps the low byte, because the writer emits end
        // characters as signed: byte 228 is written as -28, and -28 & 0xFF is 228 again.
        const int32_t v = ReadInt(child, "end_char", INT32_MIN, INT32_MAX);
        filter.SetEndChars(count, static_cast<uint8_t>(v & 0xFF));
        ++count;
        filter.SetEndCharCount(static_cast<uint8_t>(count));
    }
}

void ReadExtension(TWYXFilter& filter, const pugi::xml_node& extension)
{
    filter.SetDiscardFromStart(static_cast<uint8_t>(ReadChildInt(extension, "discard_from_start", 0, 255)));
    // The reserved bytes follow the writer's layout: discard_from_start at position 0, the nine
    // "reserved" at positions 1 to 9.
    int m = 0;
    // The counter m advances for every child node, matching or not, so a "reserved" element is
    // stored by its place and not by how many came before. The fourth child has m = 3 and goes to
    // Record[57]; m = 9 is Record[63], the last byte of the record, which is why the loop stops
    // there.
    for (pugi::xml_node child = extension.first_child(); child && m <= 9; child = child.next_sibling(), ++m) {
        if (m == 0 || child.type() != pugi::node_element || std::string_view(child.name()) != "reserved")
            continue;
        filter.Record[static_cast<size_t>(TWYXFilter::kExtensionOffset + m)] =
            static_cast<uint8_t>(ReadInt(child, "reserved", 0, 255));
    }
}

TWYXFilterLine ReadLine(const pugi::xml_node& element)
{
    TWYXFilterLine line;
    const int32_t typeNum = ReadAttributeInt(element, "type_num");
    const std::string typeName = ReadAttributeText(element, "type");
    // The type is ORed into byte 1, which works because the line is fresh and that byte is still
    // zero. An unknown type name leaves the field code at 0.
    line.SetType(typeName, typeNum);
    line.SetPosition(static_cast<uint8_t>(ReadChildInt(element, "position", INT32_MIN, INT32_MAX) & 0xFF));
    int values = 0;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "value")
            continue;
        const auto v = static_cast<uint8_t>(ReadInt(child, "value", INT32_MIN, INT32_MAX) & 0xFF);
        // The first value goes to value1 and any later one to value2, so with more than two the
        // last one stays. The count, capped at 2, becomes the value code.
        if (values == 0)
            line.SetValue1(v);
        else
            line.SetValue2(v);
        ++values;
    }
    // The value code bits of a fresh line are still zero, so the setter gives exactly this code.
    line.SetValueFlags(static_cast<uint8_t>(values < 2 ? values : 2));
    return line;
}

}  // namespace

// Writes the elements that LoadFromNode reads. The text also serves as the filter's saved state,
// so its form must depend on nothing but the filter's content.
std::string TWYXFilter::ToXMLText() const
{
    std::string t;
    t.reserve(1024);
    Line(t, 0, "<PacketFilter>");
    Tag(t, 1, "Name", EscapeText(name_));
    Tag(t, 1, "Id", id_);
    Line(t, 1, "<Metadata>");
    Tag(t, 2, "frame_length", FrameLength);
    Line(t, 1, "</Metadata>");
    Line(t, 1, "<Header>");
    Line(t, 2, "<attributes>");
    // Flags that are off are left out, which the reader takes as off; the fixed table order keeps
    // the text the same for the same flags.
    for (const TWYXFilterFlagEntry& e : kFilterFlagTable) {
        if (GetAttribute(e.bit))
            Line(t, 3, AttributeName(e.bit, 1));
    }
    Line(t, 2, "</attributes>");
    Tag(t, 2, "max_len", GetMaxLen());
    Tag(t, 2, "send_to", GetSendTo());
    Tag(t, 2, "offset", GetOffset());
    Tag(t, 2, "discard", GetDiscard());
    // A raw record may claim more end characters than it holds; only four exist.
    const int endChars = GetEndCharCount() < kMaxEndChars ? GetEndCharCount() : kMaxEndChars;
    for (int i = 0; i < endChars; ++i)
        Tag(t, 2, "end_char", static_cast<int8_t>(GetEndChars(i)));
    Line(t, 1, "</Header>");
    Line(t, 1, "<Extension>");
    Tag(t, 2, "discard_from_start", GetDiscardFromStart());
    // All nine bytes are written even when zero, because the reader finds each by its position
    // after discard_from_start.
    for (int i = 1; i <= 9; ++i)
        Tag(t, 2, "reserved", Record[static_cast<size_t>(kExtensionOffset + i)]);
    Line(t, 1, "</Extension>");
    for (int i = 0; i < GetLineCount(); ++i) {
        const TWYXFilterLine line = GetLine(i);
        Line(t, 1, "<Line type=\"" + line.GetTypeName() + "\" type_num=\"" + std::to_string(line.GetTypeNum()) + "\">");
        Tag(t, 2, "position", line.GetPosition());
        // The value code decides how many values are written: 0 none, 1 the first, 2 both. The
        // reader gets the code back by counting the "value" elements.
        if (line.GetValueFlags() != 0)
            Tag(t, 2, "value", line.GetValue1());
        if (line.GetValueFlags() == 2)
            Tag(t, 2, "value", line.GetValue2());
        Line(t, 1, "</Line>");
    }
    Line(t, 0, "</PacketFilter>");
    return t;
}

void TWYXFilter::LoadFromNode(const pugi::xml_node& element)
{
    // Starts from an empty record, since lines are appended and line codes are ORed in; without
    // this the lines of the former content would remain.
    Clear();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        if (name == "Name") {
            SetName(ElementText(child));
        } else if (name == "Id") {
            // Takes the whole 32-bit range; whether the Id fits a modem slot is a separate
            // question answered by ModemRefusal.
            SetId(ReadInt(child, "Id", INT32_MIN, INT32_MAX));
        } else if (name == "Metadata") {
            for (pugi::xml_node m = child.first_child(); m; m = m.next_sibling()) {
                if (m.type() == pugi::node_element && std::string_view(m.name()) == "frame_length")
                    FrameLength = ReadInt(m, "frame_length", INT32_MIN, INT32_MAX);
            }
        } else if (name == "Header") {
            ReadHeader(*this, child);
        } else if (name == "Extension") {
            ReadExtension(*this, child);
        } else if (name == "Line") {
            // Lines are added in document order. ReadLine finishes before AddLine runs, so a line
            // with a bad value is never added in part.
            AddLine(ReadLine(child));
        }
    }
    // Remembers the filter as it would be written now, not the source text; an exception above
    // leaves SavedText without this update.
    SavedText = ToXMLText();
}

}  // namespace wyx
