// Text-to-value conversion of a parameter: how a value text is read for each value type, what
// is accepted and which error code a text that does not convert leaves.
//
// Every text that does not convert cleanly leaves a non-zero error code (and SetValue returns
// false), so that a sender can refuse it: the fallback bytes stored then are placeholders, not a
// value for a modem.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/HexEscape.h"
#include "foundation/TextHelpers.h"
#include "foundation/WYXIds.h"
#include "platform/Convert.h"
#include "protocol/WYXParameter.h"

namespace wyx {

namespace {

// In these constants the first hex digit is the group and the rest the number: 0x1037 is group 1,
// number 0x37 = 55.
constexpr uint16_t kIdRssi = 0x1037;       // 1.55
constexpr uint16_t kIdVoltage = 0x1021;    // 1.33
constexpr uint16_t kIdDiagThird = 0x1039;  // 1.57
constexpr uint16_t kIdRadioStatus = 0x108A;  // 1.138
// Counts the comma-separated items of the text, so an item that gives only an address uses up one
// of the 17.
constexpr size_t kMaxSourceRouteItems = 17;
// At two bytes per ID this makes 252 bytes, the most whole IDs that fit into kMaxValueLength
// (253).
constexpr size_t kMaxIdentifiers = 126;
// Size of the name field with its ending zero byte, so a name has at most 31 characters.
constexpr size_t kFilterNameField = 32;

std::string Zeros(size_t n)
{
    return std::string(n, '\0');
}

// High byte first; bits above the sixteenth are dropped, so 0x1037 is appended as 10 37.
void AppendBe16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}

void AppendBe32(std::string& s, uint32_t v)
{
    AppendBe16(s, v >> 16);
    AppendBe16(s, v & 0xFFFF);
}

// True for the empty text too. The boolean, 32-bit integer, word and RSSI conversions take such a
// text as their default value, not as an error.
bool IsBlankText(const std::string& t)
{
    for (char c : t)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The text after a scan's last field holds nothing but blanks (a NUL byte counts as content).
bool RestIsBlank(const std::string& t, int consumed)
{
    // Callers start consumed at -1 and a scan writes its %n only when it gets that far, so a
    // negative count means the scan stopped early.
    return consumed >= 0 && IsBlankText(t.substr(static_cast<size_t>(consumed)));
}

// Works in 64 bits so that a bound such as UINT32_MAX and a negative value compare without
// wrapping.
bool InRange(int64_t v, int64_t lo, int64_t hi)
{
    return v >= lo && v <= hi;
}

// "%i": sign, decimal, "0x" hexadecimal or leading-zero octal; the whole text must be read.
bool ScanCInteger(const std::string& t, int64_t& out)
{
    // strtoll stops at a zero byte, so without this check whatever follows one inside the text
    // would be ignored and the text accepted.
    if (t.find('\0') != std::string::npos)
        return false;
    const char* begin = t.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success; an old ERANGE would refuse
    // a good number.
    errno = 0;
    const long long v = std::strtoll(begin, &end, 0);
    if (end == begin || errno == ERANGE)
        return false;
    // Leading blanks are skipped by strtoll itself, trailing ones here; anything else after the
    // number refuses the text.
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end != '\0')
        return false;
    out = v;
    return true;
}

// "%u" as a scan reads it, in agreement with the floating-point reading d of the same text: the
// scanned number must be the whole part of d, so that "3.7" gives 3 while "1e3" (scanned as 1)
// and "-1" (which a scan would wrap) are refused.
bool ScanUInt32(const std::string& t, double d, uint32_t& out)
{
    // Written as a negated condition so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(d >= 0 && d <= 4294967295.0))
        return false;
    const std::string s = Trim(t);
    // Only a plus sign may come before the digits. strtoull would accept a minus and wrap the
    // number, so the first character after the optional plus must be a digit.
    const size_t digits = !s.empty() && s[0] == '+' ? 1 : 0;
    if (digits >= s.size() || !std::isdigit(static_cast<unsigned char>(s[digits])))
        return false;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str() + digits, nullptr, 10);
    // The comparison is exact, because a double holds each 32-bit whole number without rounding.
    if (errno == ERANGE || static_cast<double>(v) != std::floor(d))
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// The eight bytes of the combined radio status from the text that value-to-text shows for them.
bool RadioStatusFromText(const std::string& t, std::string& bytes)
{
    int r = 0;
    int s = 0;
    int snr = 0;
    unsigned volts = 0;
    unsigned tenths = 0;
    unsigned temp = 0;
    unsigned power = 0;
    int consumed = -1;
    // %n does not count towards the seven fields and is stored only once the closing " mW" has
    // matched. Comparing it with the text's size refuses trailing characters, blanks included.
    if (t.find('\0') != std::string::npos ||
        std::sscanf(t.c_str(), "RSSI=%d dBm, Noise=%d dBm, SNR=%d dB, Voltage=%u.%1u V, Temp=%u C, TX Power=%u mW%n",
                    &r, &s, &snr, &volts, &tenths, &temp, &power, &consumed) != 7 ||
        consumed != static_cast<int>(t.size()))
        return false;
    // SNR has no byte of its own, so it must equal RSSI minus noise or the text would not survive
    // a round trip. Checking volts first keeps volts * 10 from wrapping; 6553.5 V is the highest
    // value that fits.
    if (r < -128 || r > 127 || s < -128 || s > 127 || snr != r - s || volts > 6553 ||
        volts * 10 + tenths > 0xFFFF || temp > 0xFFFF || power > 0xFFFF)
        return false;
    // Layout: RSSI, noise, then tenths of a volt, temperature and power as two bytes each. RSSI
    // -70, noise -100, 12.5 V, 25 C and 500 mW give BA 9C 00 7D 00 19 01 F4.
    bytes.clear();
    bytes.push_back(static_cast<char>(r & 0xFF));
    bytes.push_back(static_cast<char>(s & 0xFF));
    bytes.push_back(static_cast<char>(((volts * 10 + tenths) >> 8) & 0xFF));
    bytes.push_back(static_cast<char>((volts * 10 + tenths) & 0xFF));
    bytes.push_back(static_cast<char>(temp >> 8));
    bytes.push_back(static_cast<char>(temp & 0xFF));
    bytes.push_back(static_cast<char>(power >> 8));
    bytes.push_back(static_cast<char>(power & 0xFF));
    return true;
}

// Screens a text before StringHexToInt: the digit limit keeps the result within the field it is
// meant for, four digits for two bytes and eight for four.
bool IsHexItem(const std::string& s, size_t maxDigits)
{
    return !s.empty() && s.size() <= maxDigits && IsHexString(s);
}

}  // namespace

// Empties the value, replaces a choice by its value, finds the ID's type and lets ConvertFromText
// fill a separate buffer. Storing and failing are independent: a refused text can still leave
// fallback bytes, so callers must go by the result, not by whether a value is present.
bool TWYXParameter::SetValue(std::string_view text)
{
    SetValueBytes({});
    // The length byte counts the two ID bytes, so 2 means no value. An early return below leaves
    // the parameter in this empty state.
    SetLengthByte(2);
    ClearError();

    // From here on the choice's value is converted, not the description the caller may have
    // passed.
    const std::string t = GetChoiceValue(text);
    const int type = GetValueType();
    // The error was cleared above, so one found here comes from the lookups, and there is no type
    // to convert by.
    if (error_ != WYX_PARAM_NO_ERROR)
        return false;

    // Collected apart from the stored value, so an exception halfway through a conversion cannot
    // leave half a value behind.
    std::string bytes;
    bool store = true;
    TdWyxParameterError conversion = WYX_PARAM_NO_ERROR;
    try {
        conversion = ConvertFromText(type, t, bytes, store);
    } catch (const Exception&) {
        // A platform conversion that failed on the text: an invalid value, never an exception
        // for the sender.
        conversion = WYX_PARAM_INVALID_VALUE;
        store = false;
    }
    if (store)
        SetValueBytes(bytes);
    // Assigned only on failure, so an error left while the bytes were stored is not overwritten
    // and still makes the result false.
    if (conversion != WYX_PARAM_NO_ERROR)
        error_ = conversion;
    return error_ == WYX_PARAM_NO_ERROR;
}

// Expects bytes empty and store true on entry. An error returned with store still true makes
// SetValue store bytes as the fallback; store set to false leaves the value empty. Platform
// exceptions may leave this method, and SetValue turns them into an invalid value with nothing
// stored.
TdWyxParameterError TWYXParameter::ConvertFromText(int type, const std::string& t, std::string& bytes,
                                                   bool& store)
{
    switch (type) {
    case vtUInt8:
    case vtUInt16:
    case vtInt8:
    case vtInt16: {
        const bool isSigned = type == vtInt8 || type == vtInt16;
        const size_t width = (type == vtUInt8 || type == vtInt8) ? 1 : 2;
        // The limits follow from the width: one byte takes -128 to 127 or 0 to 255, two bytes
        // -32768 to 32767 or 0 to 65535.
        const int64_t lo = isSigned ? -(int64_t{1} << (8 * width - 1)) : 0;
        const int64_t hi = isSigned ? (int64_t{1} << (8 * width - 1)) - 1 : (int64_t{1} << (8 * width)) - 1;
        int32_t v = 0;
        // Text that is no integer and a number out of range get different errors and fallbacks:
        // "abc" for vtInt16 leaves FF FF with the length error, "300" for vtUInt8 leaves 00 with
        // the invalid-value error.
        if (!TryStrToInt(t, v)) {
            bytes = isSigned ? std::string(width, '\xFF') : Zeros(width);
            return WYX_PARAM_INCORRECT_LENGTH;
        }
        if (!InRange(v, lo, hi)) {
            bytes = Zeros(width);
            return WYX_PARAM_INVALID_VALUE;
        }
        if (width == 1)
            bytes.push_back(static_cast<char>(v & 0xFF));
        else
            AppendBe16(bytes, static_cast<uint32_t>(v) & 0xFFFF);
        return WYX_PARAM_NO_ERROR;
    }
    case vtUInt32: {
        // Set first so that both refusals below leave four zero bytes; cleared again before the
        // real value is appended.
        bytes = Zeros(4);
        double d = 0;
        if (!TryStrToFloat(t, d))
            return WYX_PARAM_INCORRECT_LENGTH;
        uint32_t v = 0;
        if (!ScanUInt32(t, d, v))
            return WYX_PARAM_INVALID_VALUE;
        bytes.clear();
        AppendBe32(bytes, v);
        return WYX_PARAM_NO_ERROR;
    }
    case vtBoolean: {
        int32_t v = 0;
        // For a blank text v keeps its 0, so blank means false. A number other than 0 means true:
        // "5" is stored as 01.
        if (IsBlankText(t) || TryStrToInt(t, v)) {
            bytes.push_back(v != 0 ? '\x01' : '\x00');
            return WYX_PARAM_NO_ERROR;
        }
        if (SameText(t, "true") || SameText(t, "false")) {
            bytes.push_back(SameText(t, "true") ? '\x01' : '\x00');
            return WYX_PARAM_NO_ERROR;
        }
        bytes.push_back('\x00');
        return WYX_PARAM_INVALID_VALUE;
    }
    case vtInt32: {
        int64_t v = 0;
        // The range joins the signed and unsigned 32-bit ranges, so "-1" and "4294967295" both
        // give FF FF FF FF. A blank text skips the scan and gives zero.
        if (!IsBlankText(t) && (!ScanCInteger(t, v) || !InRange(v, INT32_MIN, UINT32_MAX))) {
            bytes = Zeros(4);
            return WYX_PARAM_INVALID_VALUE;
        }
        AppendBe32(bytes, static_cast<uint32_t>(v));
        return WYX_PARAM_NO_ERROR;
    }
    case vtWord: {
        // The bytes start as two blanks (20 20). A blank text leaves them so, and a text with one
        // number replaces only the first: "a" gives 0A 20.
        bytes = "  ";
        if (IsBlankText(t))
            return WYX_PARAM_NO_ERROR;
        // The four characters that value-to-text writes ("%2x%2x", blank-padded): read by
        // position, so that " a1f" gives 0x0A 0x1F and not what a scan would make of it.
        if (t.size() == 4) {
            const std::string hi = Trim(t.substr(0, 2));
            const std::string lo = Trim(t.substr(2, 2));
            // Digits must sit at the right of each two-character field. A plain scan would skip
            // the blank in " a1f" and read A1 and 0F.
            if (IsHexItem(hi, 2) && IsHexItem(lo, 2) && t[1] != ' ' && t[3] != ' ') {
                bytes[0] = static_cast<char>(ZorvaBase::StringHexToInt(hi));
                bytes[1] = static_cast<char>(ZorvaBase::StringHexToInt(lo));
                return WYX_PARAM_NO_ERROR;
            }
        }
        unsigned first = 0;
        unsigned second = 0;
        int n1 = -1;
        int n2 = -1;
        const int matched = std::sscanf(t.c_str(), "%2x%n%2x%n", &first, &n1, &second, &n2);
        // The rest of the text starts after the last field that was read, so the position to check
        // depends on how many fields matched.
        const int consumed = matched == 2 ? n2 : n1;
        if (matched < 1 || !RestIsBlank(t, consumed) || t.find('\0') != std::string::npos) {
            bytes = Zeros(2);
            return WYX_PARAM_INVALID_VALUE;
        }
        bytes[0] = static_cast<char>(first & 0xFF);
        if (matched == 2)
            bytes[1] = static_cast<char>(second & 0xFF);
        return WYX_PARAM_NO_ERROR;
    }
    case vtString:
        // A text that is too long is refused whole, not cut to fit.
        if (t.size() > kMaxValueLength) {
            store = false;
            return WYX_PARAM_INCORRECT_LENGTH;
        }
        bytes = t;
        return WYX_PARAM_NO_ERROR;
    case vtRssiRecordType1:
    case vtRssiRecordType2: {
        const bool type1 = type == vtRssiRecordType1;
        int rssi = 0;
        // A blank text keeps these defaults, which for type 1 gives FF FF 00 00 00.
        int address = 0xFFFF;
        int maximum = 0;
        int minimum = 0;
        if (!IsBlankText(t)) {
            int consumed = -1;
            const int wanted = type1 ? 4 : 2;
            const int matched =
                type1 ? std::sscanf(t.c_str(), "%i dBm, From %d Max/Min %i/%i%n", &rssi, &address, &maximum,
                                    &minimum, &consumed)
                      : std::sscanf(t.c_str(), "%d dBm, From %d%n", &rssi, &address, &consumed);
            // The range -128 to 255 admits a byte in signed or unsigned form: -70 and 186 are both
            // stored as BA. In the same way address -1 equals 65535.
            const bool fits = matched == wanted && RestIsBlank(t, consumed) &&
                              t.find('\0') == std::string::npos && InRange(rssi, -128, 255) &&
                              InRange(address, -32768, 65535) && InRange(maximum, -128, 255) &&
                              InRange(minimum, -128, 255);
            if (!fits) {
                bytes = Zeros(type1 ? 5 : 3);
                return WYX_PARAM_INCORRECT_LENGTH;
            }
        }
        // The stored order differs from the text: address first, and minimum before maximum. "-70
        // dBm, From 5 Max/Min -60/-80" gives 00 05 BA B0 C4.
        AppendBe16(bytes, static_cast<uint32_t>(address) & 0xFFFF);
        bytes.push_back(static_cast<char>(rssi & 0xFF));
        if (type1) {
            bytes.push_back(static_cast<char>(minimum & 0xFF));
            bytes.push_back(static_cast<char>(maximum & 0xFF));
        }
        return WYX_PARAM_NO_ERROR;
    }
    case vtByte: {
        bytes = Zeros(1);
        uint32_t v = 0;
        try {
            // Caught here and not left to SetValue, whose handler stores nothing; this way the
            // zero byte set above remains as the fallback.
            v = ZorvaBase::StringHexToInt(Trim(t));
        } catch (const Exception&) {
            return WYX_PARAM_INVALID_VALUE;
        }
        if (v > 0xFF)
            return WYX_PARAM_INCORRECT_LENGTH;
        bytes[0] = static_cast<char>(v);
        return WYX_PARAM_NO_ERROR;
    }
    case vtSourceRoute: {
        // An item is an entry, an entry with an address, or an address alone after a colon. The
        // value is a four-byte address, the entry count and two bytes per entry:
        // "1234:89ABCDEF,0056" gives 89 AB CD EF 02 12 34 00 56.
        TStringList items;
        items.SetCommaText(t);
        const std::string empty = Zeros(5);
        if (static_cast<size_t>(items.Count()) > kMaxSourceRouteItems) {
            bytes = empty;
            return WYX_PARAM_INCORRECT_LENGTH;
        }
        uint32_t address = 0;
        std::string entries;
        for (const std::string& item : items.Items()) {
            const size_t colon = item.find(':');
            std::string entry = colon == std::string::npos ? item : item.substr(0, colon);
            if (colon != std::string::npos) {
                const std::string addr = item.substr(colon + 1);
                // An entry in front of an address must have exactly four digits; one without an
                // address may have one to four.
                if ((colon != 0 && colon != 4) || !IsHexItem(addr, 8)) {
                    bytes = empty;
                    return WYX_PARAM_INVALID_VALUE;
                }
                // The route has one address, so a later item that carries one replaces the
                // earlier.
                address = ZorvaBase::StringHexToInt(addr);
                if (colon == 0)
                    continue;  // an address alone is no entry of the route
            }
            if (!IsHexItem(entry, 4)) {
                bytes = empty;
                return WYX_PARAM_INVALID_VALUE;
            }
            AppendBe16(entries, ZorvaBase::StringHexToInt(entry));
        }
        // Address and count go in front of the entries but are known only after the loop, hence
        // the separate entries buffer.
        AppendBe32(bytes, address);
        bytes.push_back(static_cast<char>(entries.size() / 2));
        bytes += entries;
        return WYX_PARAM_NO_ERROR;
    }
    case vtIdentifierList: {
        TStringList items;
        items.SetCommaText(t);
        for (int i = 0; i < items.Count(); ++i) {
            // Reached at the 127th item. As with a bad item further down, the IDs converted so far
            // stay in bytes as the fallback.
            if (static_cast<size_t>(i) == kMaxIdentifiers)
                return WYX_PARAM_INCORRECT_LENGTH;
            const std::string& item = items[i];
            // One- and two-digit groups: value-to-text writes groups 10 to 15 with two digits.
            const size_t dot = item.find('.');
            if (dot != 1 && dot != 2)
                return WYX_PARAM_INVALID_VALUE;
            uint16_t id = 0;
            try {
                id = StringToWyxId(item);
            } catch (const Exception&) {
                return WYX_PARAM_INVALID_VALUE;
            }
            AppendBe16(bytes, id);
        }
        return WYX_PARAM_NO_ERROR;
    }
    case vtDate:
    case vtDateTime: {
        // The text is day, month and year without separators, "24122023" for 24 December 2023, and
        // is stored as those eight characters. The fallback is likewise eight '0' characters, not
        // zero bytes.
        if (t.size() != 8) {
            bytes = "00000000";
            return WYX_PARAM_INCORRECT_LENGTH;
        }
        // Checked before StrToInt so that a sign or blank cannot take the place of a digit.
        for (char c : t) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                bytes = "00000000";
                return WYX_PARAM_INVALID_VALUE;
            }
        }
        const int day = StrToInt(t.substr(0, 2));
        const int month = StrToInt(t.substr(2, 2));
        const int year = StrToInt(t.substr(4, 4));
        if (!InRange(day, 1, 31) || !InRange(month, 1, 12) || !InRange(year, 1, 9998)) {
            bytes = "00000000";
            return WYX_PARAM_INVALID_VALUE;
        }
        bytes = t;
        return WYX_PARAM_NO_ERROR;
    }
    case vtAlarmBits1: {
        static const char* const kNames[3] = {"SWR Alarm", "WakeUp Alarm", "PA Temp Alarm"};
        static constexpr uint8_t kBits[3] = {0x80, 0x40, 0x20};
        uint8_t flags = 0;
        std::string rest = t;
        for (int i = 0; i < 3; ++i) {
            // Each name found becomes a blank, so that repeats are found too and the remains can
            // be checked below. "SWR Alarm, PA Temp Alarm" gives 0x80 | 0x20 = 0xA0; an empty text
            // gives 0.
            for (size_t at = rest.find(kNames[i]); at != std::string::npos; at = rest.find(kNames[i])) {
                flags |= kBits[i];
                rest.replace(at, std::strlen(kNames[i]), " ");
            }
        }
        // Appended before the check, so a refused text leaves the flags of the names it did
        // contain as the fallback.
        bytes.push_back(static_cast<char>(flags));
        // Only the names, with the quotes, commas and blanks of their list, may be given.
        for (char c : rest)
            if (c != '"' && c != ',' && !std::isspace(static_cast<unsigned char>(c)))
                return WYX_PARAM_INVALID_VALUE;
        return WYX_PARAM_NO_ERROR;
    }
    case vtDiagnosticsMessage1:
        return DiagnosticsFromText(t, bytes);
    case vtRssiCalibrationValues: {
        TStringList items;
        items.SetCommaText(t);
        // Each item is a pair "a=b" stored as two bytes, so a full set makes 84 bytes; "10=200"
        // gives 0A C8.
        if (items.Count() != 42) {
            store = false;
            return WYX_PARAM_INCORRECT_LENGTH;
        }
        TdWyxParameterError result = WYX_PARAM_NO_ERROR;
        for (const std::string& item : items.Items()) {
            const size_t eq = item.find('=');
            int32_t a = -1;
            int32_t b = -1;
            const bool ok = eq != std::string::npos && TryStrToInt(item.substr(0, eq), a) &&
                            TryStrToInt(item.substr(eq + 1), b) && InRange(a, 0, 179) && InRange(b, 0, 255);
            if (!ok) {
                // A bad pair is stored as 00 00 and the loop goes on, so the later pairs keep
                // their positions.
                result = WYX_PARAM_INVALID_VALUE;
                a = 0;
                b = 0;
            }
            bytes.push_back(static_cast<char>(a));
            bytes.push_back(static_cast<char>(b));
        }
        return result;
    }
    case vtAccess1:
        // The form is one digit, a colon and eight characters. The digit is stored as a number, so
        // "3:ABCDEFGH" gives the byte 03 followed by the eight characters.
        if (t.size() != 10 || t[1] != ':' || !std::isdigit(static_cast<unsigned char>(t[0]))) {
            bytes = "xxxxxxxx";
            return WYX_PARAM_INCORRECT_LENGTH;
        }
        bytes.push_back(static_cast<char>(t[0] - '0'));
        bytes += t.substr(2);
        return WYX_PARAM_NO_ERROR;
    case vtPacketFilterName: {
        // Refused until the end is reached, so each early return leaves the value empty.
        store = false;
        // The first colon separates number and name; further colons belong to the name.
        const size_t colon = t.find(':');
        if (colon == std::string::npos)
            return WYX_PARAM_INVALID_VALUE;
        int32_t number = 0;
        if (!TryStrToInt(t.substr(0, colon), number) || !InRange(number, 0, 0xFFFF))
            return WYX_PARAM_INVALID_VALUE;
        const std::string name = t.substr(colon + 1);
        if (name.size() > kFilterNameField - 1)
            return WYX_PARAM_INCORRECT_LENGTH;
        if (name.find('\0') != std::string::npos)
            return WYX_PARAM_INVALID_VALUE;  // the zero byte ends the name
        AppendBe16(bytes, static_cast<uint32_t>(number));
        bytes += name;
        // Pads to a fixed 34 bytes: "5:LAN" gives 00 05, the three letters and 29 zero bytes.
        bytes.resize(2 + kFilterNameField, '\0');
        store = true;
        return WYX_PARAM_NO_ERROR;
    }
    case vtPacketFilterHeader: {
        store = false;
        // Exactly eight pieces are needed, so a comma within the last one has to be given in
        // escaped form.
        const std::vector<std::string> pieces = SplitTextToVector(t, ",");
        if (pieces.size() != 8)
            return WYX_PARAM_INVALID_VALUE;
        // Numbered like the pieces; n[2] stays unused because the third piece is hexadecimal and
        // goes into c.
        int32_t n[7] = {};
        for (int i : {0, 1, 3, 4, 5, 6})
            if (!TryStrToInt(pieces[static_cast<size_t>(i)], n[i]) || !InRange(n[i], 0, i < 3 ? 0xFFFF : 0xFF))
                return WYX_PARAM_INVALID_VALUE;
        // The exception passes to SetValue, which reports an invalid value; store is still false,
        // so nothing is stored.
        const uint32_t c = ZorvaBase::StringHexToInt(pieces[2]);  // throws on a non-hex text
        if (pieces[2].empty() || c > 0xFFFF)
            return WYX_PARAM_INVALID_VALUE;
        // Three two-byte numbers and four single bytes come before the unescaped data:
        // "1,2,3F,4,5,6,7," starts with 00 01 00 02 00 3F 04 05 06 07.
        AppendBe16(bytes, static_cast<uint32_t>(n[0]));
        AppendBe16(bytes, static_cast<uint32_t>(n[1]));
        AppendBe16(bytes, c);
        for (int i = 3; i < 7; ++i)
            bytes.push_back(static_cast<char>(n[i]));
        bytes += UnescapeHexString(pieces[7]);
        store = true;
        return WYX_PARAM_NO_ERROR;
    }
    case vtPacketFilterLines: {
        // Pieces after the tenth are ignored.
        const std::vector<std::string> pieces = SplitTextToVector(t, ",");
        TdWyxParameterError result = WYX_PARAM_NO_ERROR;
        // The result has 40 bytes in any case. A missing piece counts as four zero bytes without
        // an error, while one that does not unescape to four bytes is zeroed and reported.
        for (size_t j = 0; j < 10; ++j) {
            std::string group = j < pieces.size() ? UnescapeHexString(pieces[j]) : Zeros(4);
            if (group.size() != 4) {
                group = Zeros(4);
                result = WYX_PARAM_INVALID_VALUE;
            }
            bytes += group;
        }
        return result;
    }
    case vtMixedString:
        // A text that is not exactly the status line falls through and is read as an escaped
        // string.
        if (GetID() == kIdRadioStatus && RadioStatusFromText(t, bytes))
            return WYX_PARAM_NO_ERROR;
        bytes = UnescapeHexString(t);
        // Measured after unescaping, because the limit applies to the stored bytes and not to the
        // longer escaped text.
        if (bytes.size() > kMaxValueLength) {
            store = false;
            return WYX_PARAM_INCORRECT_LENGTH;
        }
        return WYX_PARAM_NO_ERROR;
    default:
        // NONE, UINT64, VIRTUAL ROUTE, the array and extension types: no text form to convert.
        store = false;
        return WYX_PARAM_UNKNOWN_ID;
    }
}

// Three sub-values laid out as value-to-text reads them: the value of 1.55 in bytes 0 to 2, that
// of 1.33 in bytes 4 and 5, that of 1.57 in byte 6; bytes 3 and 7 are zero.
TdWyxParameterError TWYXParameter::DiagnosticsFromText(const std::string& t, std::string& bytes)
{
    TStringList pieces;
    SplitTextByChar(',', t, pieces);
    // Four is the minimum because the RSSI text has a comma of its own and so takes two pieces. On
    // this return bytes is still empty, so no fallback is stored.
    if (pieces.Count() < 4)
        return WYX_PARAM_INCORRECT_LENGTH;
    std::string rest;
    // Everything from the fourth piece on belongs to the third sub-value, whose text may contain
    // commas; they are put back here.
    for (int i = 3; i < pieces.Count(); ++i)
        rest += (i > 3 ? "," : "") + pieces[i];
    struct Part {
        uint16_t id;
        std::string text;
        size_t offset;
        size_t length;
    };
    const Part parts[3] = {{kIdRssi, pieces[0] + "," + pieces[1], 0, 3},
                           {kIdVoltage, pieces[2], 4, 2},
                           {kIdDiagThird, rest, 6, 1}};
    // Filled in advance so that the gaps, and the place of a part that fails, stay zero.
    bytes = Zeros(8);
    TdWyxParameterError result = WYX_PARAM_NO_ERROR;
    for (const Part& part : parts) {
        // A fresh parameter for each part converts the text by the type of that part's own ID, and
        // no error carries over from one part to the next.
        TWYXParameter p;
        p.SetID(part.id);
        // The sub-values' texts come as value-to-text wrote them: blanks after the commas.
        const bool ok = p.SetValue(Trim(part.text));
        // The length must match exactly: replacing a stretch with one of another size would shift
        // the parts behind it. A failed part does not stop the others from being converted.
        if (!ok || p.GetValueBytes().size() != part.length) {
            result = WYX_PARAM_INVALID_VALUE;
            continue;
        }
        bytes.replace(part.offset, part.length, p.GetValueBytes());
    }
    return result;
}

}  // namespace wyx
