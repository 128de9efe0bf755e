// Integer, float and case conversions.

#include "platform/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace wyx {

namespace {

// Changes a to z only, whatever the locale; bytes of 0x80 and above pass through, which keeps
// accented ANSI letters as they are.
char Up(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char Low(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Parses into a magnitude with a sign; fails on overflow past limit.
bool ParseInteger(std::string_view s, uint64_t limitPos, uint64_t limitNeg, int64_t& out)
{
    size_t p = 0;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t'))
        ++p;
    bool neg = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        neg = s[p] == '-';
        ++p;
    }
    int base = 10;
    // The prefix comes after the sign, so "-$10" is -16. A lone "$" or "0x" has no digits left and
    // fails at the check below.
    if (p < s.size() && s[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p >= s.size())
        return false;
    uint64_t v = 0;
    // The negative limit is one larger than the positive one, since two's complement reaches one
    // further below zero.
    uint64_t limit = neg ? limitNeg : limitPos;
    for (; p < s.size(); ++p) {
        int d = base == 16 ? HexDigitValue(s[p]) : (s[p] >= '0' && s[p] <= '9' ? s[p] - '0' : -1);
        if (d < 0)
            return false;
        // Tests before multiplying, so v itself can't overflow. With the limit 2147483647 and v =
        // 214748364, the digit 7 passes, as (limit - 7) / 10 is 214748364, but 8 gives 214748363
        // and fails.
        if (v > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // The magnitude 2^63 has no positive int64_t counterpart to negate, so it is mapped to the
    // minimum directly.
    if (neg)
        out = v == (uint64_t(1) << 63) ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
    else
        out = static_cast<int64_t>(v);
    return true;
}

}  // namespace

// Leaves out untouched on failure. Hexadecimal text is held to the same signed range, so
// "$FFFFFFFF" fails instead of becoming -1.
bool TryStrToInt(std::string_view s, int32_t& out)
{
    int64_t v = 0;
    if (!ParseInteger(s, 0x7FFFFFFFull, 0x80000000ull, v))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool TryStrToInt64(std::string_view s, int64_t& out)
{
    return ParseInteger(s, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, out);
}

int32_t StrToInt(std::string_view s)
{
    int32_t v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(std::string_view s)
{
    int64_t v = 0;
    if (!TryStrToInt64(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(std::string_view s, int32_t def)
{
    int32_t v = 0;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def)
{
    int64_t v = 0;
    return TryStrToInt64(s, v) ? v : def;
}

std::string IntToStr(int64_t v)
{
    return std::to_string(v);
}

// Collects the digits from the lowest up, pads, then reverses: 0x2F with 4 digits goes from "F2"
// to "F200" to "002F". Longer values are not cut.
std::string IntToHex(uint64_t v, int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The body runs at least once, so that zero still gives a digit.
    do {
        out += kHex[v & 0xF];
        v >>= 4;
    } while (v);
    while (static_cast<int>(out.size()) < digits)
        out += '0';
    std::reverse(out.begin(), out.end());
    return out;
}

bool TryStrToFloat(std::string_view s, double& out)
{
    std::string t = Trim(s);
    if (t.empty())
        return false;
    // strtod also accepts words such as "inf" and "nan" and hexadecimal floats; this filter turns
    // them away first.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // strtod has to consume the whole text, so "1-2" fails, and a number too large for a double,
    // such as "1e999", comes back infinite and fails as well.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view s, double def)
{
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

std::string FloatToStr(double v)
{
    char buf[64];
    // 15 digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3. The G format also drops
    // trailing zeros.
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string s = buf;
    // The platform writes exponents as "E+NN"/"E-NN" without padding beyond what is needed.
    return s;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Up(c);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace {

// The folder the XDG variable names, else its default below the home folder.
std::string XdgFolder(const char* variable, const std::string& belowHome)
{
    // A variable that is set but empty counts as not set. Without HOME either, the result is a
    // path relative to the current folder.
    if (const char* xdg = std::getenv(variable); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/" + belowHome;
    return belowHome;
}

}  // namespace

std::string UserConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string UpperCase(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Up);
    return out;
}

std::string LowerCase(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Low);
    return out;
}

bool SameText(std::string_view a, std::string_view b)
{
    return CompareText(a, b) == 0;
}

// Orders by upper-cased bytes, compared as unsigned so that bytes of 0x80 and above sort after
// ASCII. Where one text is the beginning of the other, the shorter comes first. SameText relies on
// the result 0 for equality.
int CompareText(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(Up(a[i]));
        unsigned char cb = static_cast<unsigned char>(Up(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

static bool Blank(char c)
{
    // Covers control characters as well as the space. Without the cast, bytes of 0x80 and above
    // would be negative where char is signed, and would be trimmed too.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string TrimLeft(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && Blank(s[b]))
        ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && Blank(s[e - 1]))
        --e;
    return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s)
{
    return TrimLeft(TrimRight(s));
}

}  // namespace wyx
