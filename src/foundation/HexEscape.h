#pragma once
// The escape form of byte strings stored in files and sent as text: a byte as "\" and two
// upper-case hex digits. NUL bytes are data in both directions.

#include <string>
#include <string_view>

namespace wyx {

// Which bytes EscapeBytes escapes; the others are kept as themselves.
enum TEscapeMode : int {
    emHighBytes = 0,          // 0x80-0xFF
    emHighAndControl = 1,     // 0x80-0xFF and 0x00-0x1F
    emAllButAlphanumeric = 2, // all but 0-9, A-Z, a-z and white space (0x09-0x0D, 0x20)
    emAllButSet = 3,          // all but the bytes of the set text
    emAllBytes = 4,           // every byte: the form of stored values and traffic lines
};

// Escapes bytes by mode; an unknown mode gives the empty text.
std::string EscapeBytes(std::string_view bytes, int mode = emAllBytes, std::string_view set = {});
// "\" followed by two hex digits (either case) becomes that byte; every other character,
// a "\" without two hex digits after it included, is kept.
std::string UnescapeHexString(std::string_view text);

}  // namespace wyx
