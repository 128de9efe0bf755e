// Splitting, hexadecimal texts and numbers, random hex keys and conversion errors.

#include "foundation/TextHelpers.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "platform/Convert.h"

namespace wyx {

namespace {

// Cuts byte texts into pieces, maps letters to upper case and converts between numbers and hex
// text. The splitters differ in how they treat empty pieces at the end: SplitKeepingLeading serves
// SplitTextByChar and SplitTextToVector, while SplitTextByString and CutAtEverySeparator run loops
// of their own. StringHexToInt upper-cases its input first and reports a bad digit through
// ThrowConversionError. Calls share nothing but the random generator and its mutex.
unsigned char UpperCase1252(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)  // à-þ except ÷
        return static_cast<unsigned char>(c - 0x20);
    // These four lie outside the block where the two cases are 0x20 apart, so each needs its own
    // pair.
    switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
    }
}

// Cuts at every separator; a trailing separator ends the last piece.
std::vector<std::string> SplitKeepingLeading(std::string_view text, std::string_view sep)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    // An empty separator is found at start without moving on, so the loop below would never end.
    if (sep.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    while (true) {
        size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            if (start < text.size())
                pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, pos - start));
        start = pos + sep.size();
        // Stops when a separator closes the text: "a,,b," gives "a", "" and "b", with no fourth
        // piece.
        if (start >= text.size())
            return pieces;
    }
}

}  // namespace

// text must not point into list, because list is emptied before text is read.
void SplitTextByChar(char sep, std::string_view text, TStringList& list)
{
    list.Clear();
    for (std::string& piece : SplitKeepingLeading(text, std::string_view(&sep, 1)))
        list.Add(std::move(piece));
}

void SplitTextByString(std::string_view sep, std::string_view text, TStringList& list)
{
    list.Clear();
    if (text.empty())
        return;
    if (sep.empty()) {
        list.Add(std::string(text));
        return;
    }
    std::string_view rest = text;
    // Comparing rest with sep drops a last lone separator: "a----" cut at "--" gives only "a",
    // where SplitTextToVector gives "a" and "".
    while (!rest.empty() && rest != sep) {
        size_t pos = rest.find(sep);
        if (pos == std::string_view::npos) {
            list.Add(std::string(rest));
            return;
        }
        list.Add(std::string(rest.substr(0, pos)));
        rest.remove_prefix(pos + sep.size());
    }
}

std::vector<std::string> SplitTextToVector(std::string_view text, std::string_view sep)
{
    return SplitKeepingLeading(text, sep);
}

std::vector<std::string> CutAtEverySeparator(std::string_view text, char sep)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(sep, start);
        // After a trailing separator start equals the text's size, which substr accepts and
        // answers with the empty last piece.
        pieces.emplace_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos)
            return pieces;
        start = pos + 1;
    }
}

// Works byte by byte, so text must be Windows-1252; in UTF-8 text, parts of a multi-byte character
// could be changed.
std::string UpperCaseText(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(UpperCase1252(static_cast<unsigned char>(c)));
    return out;
}

std::string IntToHexWidth(int32_t value, int digits)
{
    if (digits <= 0)
        return {};
    // Going through uint32_t turns -1 into FFFFFFFF, so with two digits the cut leaves "FF".
    std::string hex = IntToHex(static_cast<uint32_t>(value), digits);
    return hex.substr(0, static_cast<size_t>(digits));
}

std::string WordToHex(uint16_t value)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(value));
    return buf;
}

bool IsHexString(std::string_view text)
{
    for (char c : text)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}

std::string RandomHexString(int n)
{
    static std::mutex lock;  // guards the generator
    static std::mt19937 generator{std::random_device{}()};
    static const char kHex[] = "0123456789ABCDEF";
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '0');
    // Held for the whole string, since every draw changes the generator's state.
    std::lock_guard<std::mutex> guard(lock);
    for (char& c : out)
        c = kHex[generator() & 0xF];
    return out;
}

std::string ConversionErrorText(std::string_view detail, std::string_view routine)
{
    std::string text = "Exception Error => ";
    text += detail;
    text += " => [";
    text += routine;
    text += "]";
    return text;
}

void ThrowConversionError(std::string_view detail, std::string_view routine)
{
    throw Exception(ConversionErrorText(detail, routine));
}

namespace ZorvaBase {

uint32_t StringHexToInt(std::string_view text)
{
    std::string digits;
    digits.reserve(text.size());
    for (char c : UpperCaseText(text))
        if (c != '\\')
            digits += c;
    uint32_t result = 0;
    for (char c : digits) {
        int d = HexDigitValue(c);
        if (d < 0)
            ThrowConversionError("Invalid HexString '" + digits + "'", "ZorvaBase::StringHexToInt");
        // Unsigned arithmetic wraps, so only the last eight digits count: "123456789" gives
        // 0x23456789.
        result = result * 16u + static_cast<uint32_t>(d);
    }
    return result;
}

}  // namespace ZorvaBase

}  // namespace wyx
