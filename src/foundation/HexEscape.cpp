// Escaping and unescaping byte strings.

#include "foundation/HexEscape.h"

#include <array>

#include "platform/Convert.h"

namespace wyx {

namespace {

// Turns bytes into text of backslashes and hex digits, and back again. EscapeBytes writes full
// escaping in a direct loop and puts the bytes of the other modes through a test one by one, while
// UnescapeHexString makes a single pass from left to right with a digit table. That table is the
// only thing kept between calls; it is built once and then just read.
bool IsAlphanumericOrBlank(unsigned char b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

// True when the mode escapes the byte; mode is one of TEscapeMode.
bool Escapes(unsigned char b, int mode, std::string_view set)
{
    switch (mode) {
    case emHighBytes: return b >= 0x80;
    case emHighAndControl: return b >= 0x80 || b < 0x20;
    case emAllButAlphanumeric: return !IsAlphanumericOrBlank(b);
    case emAllButSet: return set.find(static_cast<char>(b)) == std::string_view::npos;
    case emAllBytes: return 1;
    default: return false;
    }
}

}  // namespace

std::string EscapeBytes(std::string_view bytes, int mode, std::string_view set)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (mode < emHighBytes || mode > emAllBytes)
        return out;
    if (mode == emAllBytes) {
        // Each byte gives exactly three characters, so the size is set once and the loop writes
        // through a pointer: 0x0A 0xFF becomes the six characters \0A\FF.
        out.resize(bytes.size() * 3);
        char* dst = out.data();
        for (char c : bytes) {
            auto b = static_cast<unsigned char>(c);
            *dst++ = '\\';
            *dst++ = kHex[b >> 4];
            *dst++ = kHex[b & 0xF];
        }
        return out;
    }
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, 0xE9 would be negative and index outside kHex without this cast.
        auto b = static_cast<unsigned char>(c);
        if (Escapes(b, mode, set)) {
            out += '\\';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnescapeHexString(std::string_view text)
{
    // Digit values by byte, -1 for bytes that are no hexadecimal digit.
    static const auto kDigit = [] {
        std::array<signed char, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[static_cast<size_t>(b)] = static_cast<signed char>(HexDigitValue(static_cast<char>(b)));
        return table;
    }();
    auto digit = [](char c) { return kDigit[static_cast<unsigned char>(c)]; };
    // Unescaping never lengthens the text, so the input's size is enough; the final resize cuts
    // off what was not filled.
    std::string out(text.size(), '\0');
    char* dst = out.data();
    size_t i = 0;
    while (i < text.size()) {
        // Both digits must lie inside the text, so a final "\4" is kept. "\41" gives 4 * 16 + 1 =
        // 65, the letter A. A decoded byte is not looked at again: "\5C41" gives "\41".
        if (text[i] == '\\' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
            *dst++ = static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 3;
        } else {
            *dst++ = text[i];
            ++i;
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

}  // namespace wyx
