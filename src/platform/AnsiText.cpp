// Unicode to Windows-1252 conversions.

#include "platform/AnsiText.h"

#include <cstdint>

namespace wyx {

namespace {

// Code points of the bytes 0x80-0x9F in Windows-1252 (0 where the code page has no character).
const uint16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

char AnsiChar(uint32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == codePoint)
            return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string AnsiFromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out += '?';
            ++i;
            continue;
        }
        size_t next = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++next) {
            if (next >= utf8.size() || (static_cast<unsigned char>(utf8[next]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[next]) & 0x3F);
        }
        out += ok ? AnsiChar(cp) : '?';
        i = next;
    }
    return out;
}

std::string AnsiFromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        uint32_t unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        // A surrogate pair stands for a character outside the code page: one "?".
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            auto c0 = static_cast<unsigned char>(bytes[i + 2]);
            auto c1 = static_cast<unsigned char>(bytes[i + 3]);
            uint32_t low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
            if (low >= 0xDC00 && low <= 0xDFFF)
                i += 2;
        }
        out += AnsiChar(unit);
    }
    return out;
}

std::string AnsiFromBomText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return AnsiFromUtf8(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return AnsiFromUtf16(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return AnsiFromUtf16(bytes.substr(2), true);
    return std::string(bytes);
}

}  // namespace wyx
