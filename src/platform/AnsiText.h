#pragma once
// 8-bit ANSI text (Windows-1252) from UTF-16 and from texts marked by a byte-order mark.

#include <string>
#include <string_view>

namespace wyx {

// UTF-16 code units, little- or big-endian; an odd last byte is ignored. Characters without an
// ANSI form, and lone surrogates, become "?".
std::string Utf16ToAnsi(std::string_view bytes, bool bigEndian);
// A text that begins with a byte-order mark of UTF-8, UTF-16 LE or UTF-16 BE is converted from
// that encoding (without the mark); any other text is ANSI already and returned as it is.
std::string BomTextToAnsi(std::string_view bytes);

}  // namespace wyx
