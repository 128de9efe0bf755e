#pragma once
// Conversion between the programs' 8-bit ANSI text (Windows-1252) and UTF-8 for files that are
// stored in UTF-8.

#include <string>
#include <string_view>

namespace wyx {

// Every byte becomes its Windows-1252 character; the five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value.
std::string AnsiToUtf8(std::string_view ansi);
// The reverse; a character that Windows-1252 cannot hold, and every malformed UTF-8 sequence,
// becomes "?".
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace wyx
