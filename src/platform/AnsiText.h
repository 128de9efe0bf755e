#pragma once
// Conversions of Unicode byte texts to the 8-bit ANSI text (Windows-1252) that the core keeps.

#include <string>
#include <string_view>

namespace wyx {

// Characters without an ANSI form become "?"; so does every malformed sequence.
std::string AnsiFromUtf8(std::string_view utf8);
// UTF-16 code units, little- or big-endian; an odd last byte is ignored.
std::string AnsiFromUtf16(std::string_view bytes, bool bigEndian);
// Texts that begin with a byte-order mark of UTF-8, UTF-16 LE or UTF-16 BE are converted from
// that encoding (without the mark); any other text is returned as it is.
std::string AnsiFromBomText(std::string_view bytes);

}  // namespace wyx
