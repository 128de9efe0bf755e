// Escaping and checked reading for the filter file codecs.

#include "filter/FilterXmlText.h"

#include <limits>

#include "platform/Convert.h"
#include "platform/TextEncoding.h"

namespace wyx::filterxml {

namespace {

// Turns text into a form that can stand in XML, and reads texts and numbers back out of a parsed
// document with checks. The writing side is one pass over the characters, with the quotation mark
// replaced just for attribute values. The reading side finds a child element or attribute,
// collects its text and, for numbers, passes it to ToInt, which trims, parses and checks the
// range. Failures of these checks throw EConvertError with the element or attribute named, so a
// caller gets a usable value or an exception.
std::string Escape(std::string_view s, bool quote)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (quote) {
                out += "&quot;";
                break;
            }
            out += c;
            break;
        default: out += c; break;
        }
    }
    return out;
}

// Walks the element's subtree in document order without recursion: the nesting of a file's
// elements is not bounded.
void AppendText(const pugi::xml_node& element, std::string& out)
{
    // An empty element has no first child, so the loop does not run and out stays as it was.
    pugi::xml_node node = element.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            out += node.value();
        // Going down comes before going sideways, which keeps document order: "<a>1<b>2</b>3</a>"
        // gives "123".
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. Stopping at the starting element
        // keeps text that follows it out of the result.
        while (node && node != element && !node.next_sibling())
            node = node.parent();
        if (!node || node == element)
            break;
        node = node.next_sibling();
    }
}

// The value as it is quoted in a message: long texts are cut so a message stays readable.
std::string Quoted(const std::string& text)
{
    constexpr size_t kShown = 40;
    if (text.size() <= kShown)
        return "'" + Utf8ToAnsi(text) + "'";
    return "'" + Utf8ToAnsi(text.substr(0, kShown)) + "...'";
}

int32_t ToInt(std::string_view text, const char* what, int64_t min, int64_t max)
{
    int32_t v = 0;
    // The limits are inclusive, and being 64 bits wide they can state the whole int32_t range.
    const std::string trimmed = Trim(text);
    if (!TryStrToInt(trimmed, v))
        throw EConvertError(Quoted(trimmed) + " is not a valid integer value for " + what);
    if (v < min || v > max) {
        throw EConvertError(Quoted(trimmed) + " is out of the range " + std::to_string(min) + " to " +
                            std::to_string(max) + " of " + what);
    }
    return v;
}

}  // namespace

std::string EscapeText(std::string_view s)
{
    return Escape(s, false);
}

std::string EscapeAttribute(std::string_view s)
{
    return Escape(s, true);
}

pugi::xml_node ChildElement(const pugi::xml_node& parent, const char* name)
{
    // Direct children only, compared with exact letter case; among several of the same name the
    // first one wins.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && std::string_view(child.name()) == name)
            return child;
    }
    return {};
}

std::string ElementText(const pugi::xml_node& element)
{
    std::string utf8;
    AppendText(element, utf8);
    return Utf8ToAnsi(utf8);
}

int32_t ReadInt(const pugi::xml_node& element, const char* what, int64_t min, int64_t max)
{
    // Checked apart from the text, so a missing element is reported as missing and not as an
    // invalid number.
    if (!element)
        throw EConvertError(std::string("The element \"") + what + "\" is missing");
    std::string utf8;
    AppendText(element, utf8);
    return ToInt(utf8, what, min, max);
}

int32_t ReadChildInt(const pugi::xml_node& parent, const char* name, int64_t min, int64_t max)
{
    // A child that is not found arrives in ReadInt as an empty node, and the missing-element error
    // then carries this name.
    return ReadInt(ChildElement(parent, name), name, min, max);
}

int32_t ReadAttributeInt(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attr = element.attribute(name);
    if (!attr)
        throw EConvertError(std::string("The attribute \"") + name + "\" is missing");
    return ToInt(attr.value(), name, std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::max());
}

std::string ReadAttributeText(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attr = element.attribute(name);
    // Only absence is an error here: an attribute that is present with an empty value passes.
    if (!attr)
        throw EConvertError(std::string("The attribute \"") + name + "\" is missing");
    return Utf8ToAnsi(attr.value());
}

}  // namespace wyx::filterxml
