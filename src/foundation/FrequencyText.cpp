// Frequency digit and display texts.

#include "foundation/FrequencyText.h"

#include <cstdint>

namespace wyx {

namespace {

void EraseFirst(std::string& s, std::string_view what)
{
    const size_t at = s.find(what);
    if (at != std::string::npos)
        s.erase(at, what.size());
}

// The digits as a number, 0 when they are not a decimal integer; large values saturate,
// since only "above 99999" matters.
uint64_t DigitsValue(std::string_view digits)
{
    if (digits.empty())
        return 0;
    uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        v = v < 1000000000000ULL ? v * 10 + static_cast<uint64_t>(c - '0') : v;
    }
    return v;
}

}  // namespace

std::string FrequencyTextToDigits(std::string_view text)
{
    std::string s(text);
    EraseFirst(s, ".");
    EraseFirst(s, "MHz");
    EraseFirst(s, "kHz");
    std::string out;
    for (char c : s) {
        if (c != ' ')
            out += c;
    }
    return out;
}

std::string FormatFrequencyText(std::string_view digits)
{
    const size_t n = digits.size();
    std::string out(digits);
    if (DigitsValue(digits) > 99999) {
        const size_t k = n % 3 == 0 ? 3 : n % 3;
        out.insert(k, ".");
        return out + " MHz";
    }
    out.insert(n % 3, ".");
    return out + " kHz";
}

}  // namespace wyx
