// UTF-16 and byte-order-marked texts to Windows-1252.

#include "platform/AnsiText.h"

#include <cstdint>

#include "platform/TextEncoding.h"

namespace wyx {

namespace {

// Expects a code point up to 0x10FFFF that is not a surrogate; Utf16ToAnsi sees to both. For
// example, 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Goes through UTF-8, so that the mapping to Windows-1252 is left to Utf8ToAnsi alone.
std::string Utf16ToAnsi(std::string_view bytes, bool bigEndian)
{
    auto unitAt = [&](size_t i) -> uint32_t {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    std::string utf8;
    utf8.reserve(bytes.size() / 2);
    // Written as i + 1 < size because size - 1 would wrap round on empty input.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = unitAt(i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            AppendUtf8(utf8, unit);
            continue;
        }
        if (unit <= 0xDBFF && i + 3 < bytes.size()) {
            uint32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step below skips the low half.
                AppendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Only the unpaired unit is replaced; the unit after it is examined afresh in the next
        // round.
        utf8 += '?';
    }
    return Utf8ToAnsi(utf8);
}

std::string BomTextToAnsi(std::string_view bytes)
{
    // On a text shorter than the mark, substr just returns what there is, so the comparison fails
    // without an error.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return Utf8ToAnsi(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return Utf16ToAnsi(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return Utf16ToAnsi(bytes.substr(2), true);
    return std::string(bytes);
}

}  // namespace wyx
