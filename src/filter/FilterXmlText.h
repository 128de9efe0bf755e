#pragma once
// Small pieces shared by the filter, set and file codecs: escaping for the written text and
// checked reading of element text and numbers from the parsed document.

#include <cstdint>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace wyx::filterxml {

// "&", "<", ">" as entity references (element text).
std::string EscapeText(std::string_view s);
// "&", "<", ">" and the double quotation mark (attribute values).
std::string EscapeAttribute(std::string_view s);

// The first child element of that exact name; an empty node when there is none.
pugi::xml_node ChildElement(const pugi::xml_node& parent, const char* name);
// The text content of an element (all its text below it, in order), as 8-bit ANSI text.
std::string ElementText(const pugi::xml_node& element);

// The integer of an element's text, checked against min..max. A missing element, an empty
// text, a text that is no integer or a value out of range throws EConvertError naming the
// element. Blanks around the number are accepted.
int32_t ReadInt(const pugi::xml_node& element, const char* what, int64_t min, int64_t max);
// The same for the first child element of that name.
int32_t ReadChildInt(const pugi::xml_node& parent, const char* name, int64_t min, int64_t max);
// The integer of an attribute; a missing attribute throws EConvertError.
int32_t ReadAttributeInt(const pugi::xml_node& element, const char* name);
// The text of an attribute as 8-bit ANSI text; a missing attribute throws EConvertError.
std::string ReadAttributeText(const pugi::xml_node& element, const char* name);

}  // namespace wyx::filterxml
