#pragma once
// The text primitives of the string writer: elements at a fixed indentation (two blanks per
// level), CR LF line ends, values escaped so that every text reads back unchanged.

#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace wyx::XmlText {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>";

// Control characters other than tab, CR and LF have no place in an XML 1.0 document, not even
// as character references. In a value each of them is written as the private-use character
// U+E000 + its code (UTF-8 EE 80 80+code), and a byte 0xEE that would begin such a sequence by
// itself as U+E0EE (EE 83 AE), so that no value reads back changed. DecodeValue reverses that;
// everything else stays as it is, control characters written as character references by earlier
// versions (and resolved by the parser) included.
std::string EncodeValue(std::string_view text);
std::string DecodeValue(std::string_view text);

// EncodeValue, and "&", "<" and ">" become entities, every one of them (a value holding "&amp;"
// is written as "&amp;amp;" and so reads back as it was). Everything else, line breaks included,
// is kept verbatim.
void AppendEscaped(std::string& out, std::string_view text);

// One scalar element on its own line at level: indentation, "<name>", the escaped value,
// "</name>", CR LF. A value with line breaks keeps them and nothing else: the closing tag
// follows the value directly. An empty value gives "<name></name>", or "<name/>" when
// emptyAsSelfClosing is set.
void WriteElement(std::string& out, int level, std::string_view name, std::string_view value,
                  bool emptyAsSelfClosing = false);
// A container's opening tag at level and CR LF; its children follow, then CloseContainer.
void OpenContainer(std::string& out, int level, std::string_view name);
// The closing tag at level and CR LF.
void CloseContainer(std::string& out, int level, std::string_view name);
// An element without content, self-closing: "<name/>" CR LF.
void WriteEmptySelfClosing(std::string& out, int level, std::string_view name);

}  // namespace wyx::XmlText
