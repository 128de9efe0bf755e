// Text to value bytes, one conversion per value type: how a value text is read, what is accepted
// and which error code a text that does not convert leaves.
//
// Every text that does not convert cleanly leaves a non-zero error code, so that a sender can
// refuse it: the fallback bytes stored then are placeholders, not a value for a modem.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/ByteHelpers.h"
#include "foundation/HexEscape.h"
#include "foundation/TextHelpers.h"
#include "platform/Convert.h"
#include "protocol/WYXValueText.h"

namespace wyx {

namespace {

constexpr size_t kMaxSourceRouteItems = 17;
constexpr size_t kMaxIdentifiers = 126;
constexpr size_t kFilterNameField = kFilterNameMaxLength + 1;
constexpr size_t kFilterLineGroups = 10;
constexpr int kCalibrationPairs = 42;

std::string Zeros(size_t n)
{
    return std::string(n, '\0');
}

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
    return consumed >= 0 && IsBlankText(t.substr(static_cast<size_t>(consumed)));
}

bool InRange(int64_t v, int64_t lo, int64_t hi)
{
    return v >= lo && v <= hi;
}

bool HasNul(const std::string& t)
{
    return t.find('\0') != std::string::npos;
}

bool IsHexItem(const std::string& s, size_t maxDigits)
{
    return !s.empty() && s.size() <= maxDigits && IsHexString(s);
}

// "%i": sign, decimal, "0x" hexadecimal or leading-zero octal; the whole text must be read.
bool ScanCInteger(const std::string& t, int64_t& out)
{
    if (HasNul(t))
        return false;
    const char* begin = t.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, 0);
    if (end == begin || errno == ERANGE)
        return false;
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
    if (!(d >= 0 && d <= 4294967295.0))
        return false;
    const std::string s = Trim(t);
    const size_t digits = !s.empty() && s[0] == '+' ? 1 : 0;
    if (digits >= s.size() || !std::isdigit(static_cast<unsigned char>(s[digits])))
        return false;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str() + digits, nullptr, 10);
    if (errno == ERANGE || static_cast<double>(v) != std::floor(d))
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// UINT8, UINT16, INT8 and INT16: the platform's integer conversion.
template <size_t Width, bool Signed>
TdWyxParameterError IntegerFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    constexpr int64_t lo = Signed ? -(int64_t{1} << (8 * Width - 1)) : 0;
    constexpr int64_t hi = Signed ? (int64_t{1} << (8 * Width - 1)) - 1 : (int64_t{1} << (8 * Width)) - 1;
    int32_t v = 0;
    if (!TryStrToInt(t, v)) {
        bytes = Signed ? std::string(Width, '\xFF') : Zeros(Width);
        return WYX_PARAM_INCORRECT_LENGTH;
    }
    if (!InRange(v, lo, hi)) {
        bytes = Zeros(Width);
        return WYX_PARAM_INVALID_VALUE;
    }
    if (Width == 1)
        bytes.push_back(static_cast<char>(v & 0xFF));
    else
        AppendBE16(bytes, static_cast<uint32_t>(v) & 0xFFFF);
    return WYX_PARAM_NO_ERROR;
}

TdWyxParameterError UInt32FromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    bytes = Zeros(4);
    double d = 0;
    if (!TryStrToFloat(t, d))
        return WYX_PARAM_INCORRECT_LENGTH;
    uint32_t v = 0;
    if (!ScanUInt32(t, d, v))
        return WYX_PARAM_INVALID_VALUE;
    bytes.clear();
    AppendBE32(bytes, v);
    return WYX_PARAM_NO_ERROR;
}

TdWyxParameterError BooleanFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    int32_t v = 0;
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

TdWyxParameterError Int32FromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    int64_t v = 0;
    if (!IsBlankText(t) && (!ScanCInteger(t, v) || !InRange(v, INT32_MIN, UINT32_MAX))) {
        bytes = Zeros(4);
        return WYX_PARAM_INVALID_VALUE;
    }
    AppendBE32(bytes, static_cast<uint32_t>(v));
    return WYX_PARAM_NO_ERROR;
}

TdWyxParameterError WordFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    bytes = "  ";
    if (IsBlankText(t))
        return WYX_PARAM_NO_ERROR;
    // The four characters that value-to-text writes ("%2x%2x", blank-padded): read by position,
    // so that " a1f" gives 0x0A 0x1F and not what a scan would make of it.
    if (t.size() == 4) {
        const std::string hi = Trim(t.substr(0, 2));
        const std::string lo = Trim(t.substr(2, 2));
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
    const int consumed = matched == 2 ? n2 : n1;
    if (matched < 1 || !RestIsBlank(t, consumed) || HasNul(t)) {
        bytes = Zeros(2);
        return WYX_PARAM_INVALID_VALUE;
    }
    bytes[0] = static_cast<char>(first & 0xFF);
    if (matched == 2)
        bytes[1] = static_cast<char>(second & 0xFF);
    return WYX_PARAM_NO_ERROR;
}

TdWyxParameterError StringFromText(const std::string& t, WyxId, std::string& bytes, bool& store)
{
    if (t.size() > TWYXParameter::kMaxValueLength) {
        store = false;
        return WYX_PARAM_INCORRECT_LENGTH;
    }
    bytes = t;
    return WYX_PARAM_NO_ERROR;
}

// RSSI RECORD TYPE 1 ("-70 dBm, From 5 Max/Min -60/-80") and TYPE 2 ("-70 dBm, From 5"). The
// source address is decimal; an empty text gives the address 0xFFFF and zeros.
template <bool Type1>
TdWyxParameterError RssiFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    int rssi = 0;
    int address = 0xFFFF;
    int maximum = 0;
    int minimum = 0;
    if (!IsBlankText(t)) {
        int consumed = -1;
        const int wanted = Type1 ? 4 : 2;
        const int matched = Type1 ? std::sscanf(t.c_str(), "%i dBm, From %d Max/Min %i/%i%n", &rssi, &address,
                                                &maximum, &minimum, &consumed)
                                  : std::sscanf(t.c_str(), "%d dBm, From %d%n", &rssi, &address, &consumed);
        const bool fits = matched == wanted && RestIsBlank(t, consumed) && !HasNul(t) && InRange(rssi, -128, 255) &&
                          InRange(address, -32768, 65535) && InRange(maximum, -128, 255) &&
                          InRange(minimum, -128, 255);
        if (!fits) {
            bytes = Zeros(Type1 ? 5 : 3);
            return WYX_PARAM_INCORRECT_LENGTH;
        }
    }
    AppendBE16(bytes, static_cast<uint32_t>(address) & 0xFFFF);
    bytes.push_back(static_cast<char>(rssi & 0xFF));
    if (Type1) {
        bytes.push_back(static_cast<char>(minimum & 0xFF));
        bytes.push_back(static_cast<char>(maximum & 0xFF));
    }
    return WYX_PARAM_NO_ERROR;
}

TdWyxParameterError ByteFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    bytes = Zeros(1);
    uint32_t v = 0;
    try {
        v = ZorvaBase::StringHexToInt(Trim(t));
    } catch (const Exception&) {
        return WYX_PARAM_INVALID_VALUE;
    }
    if (v > 0xFF)
        return WYX_PARAM_INCORRECT_LENGTH;
    bytes[0] = static_cast<char>(v);
    return WYX_PARAM_NO_ERROR;
}

// Items "eeee:aaaaaaaa", ":aaaaaaaa" or "eeee"; the address is that of the last item giving one.
TdWyxParameterError SourceRouteFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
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
        const std::string entry = colon == std::string::npos ? item : item.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string addr = item.substr(colon + 1);
            if ((colon != 0 && colon != 4) || !IsHexItem(addr, 8)) {
                bytes = empty;
                return WYX_PARAM_INVALID_VALUE;
            }
            address = ZorvaBase::StringHexToInt(addr);
            if (colon == 0)
                continue;  // an address alone is no entry of the route
        }
        if (!IsHexItem(entry, 4)) {
            bytes = empty;
            return WYX_PARAM_INVALID_VALUE;
        }
        AppendBE16(entries, ZorvaBase::StringHexToInt(entry));
    }
    AppendBE32(bytes, address);
    bytes.push_back(static_cast<char>(entries.size() / 2));
    bytes += entries;
    return WYX_PARAM_NO_ERROR;
}

// The IDs before the first item that is not one stay.
TdWyxParameterError IdentifierListFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    TStringList items;
    items.SetCommaText(t);
    for (int i = 0; i < items.Count(); ++i) {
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
        AppendBE16(bytes, id);
    }
    return WYX_PARAM_NO_ERROR;
}

// DATE and DATETIME: the eight characters DDMMYYYY.
TdWyxParameterError DateFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    const std::string none = "00000000";
    if (t.size() != 8) {
        bytes = none;
        return WYX_PARAM_INCORRECT_LENGTH;
    }
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            bytes = none;
            return WYX_PARAM_INVALID_VALUE;
        }
    }
    const int day = StrToInt(t.substr(0, 2));
    const int month = StrToInt(t.substr(2, 2));
    const int year = StrToInt(t.substr(4, 4));
    if (!InRange(day, 1, 31) || !InRange(month, 1, 12) || !InRange(year, 1, 9998)) {
        bytes = none;
        return WYX_PARAM_INVALID_VALUE;
    }
    bytes = t;
    return WYX_PARAM_NO_ERROR;
}

TdWyxParameterError AlarmBitsFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    uint8_t flags = 0;
    std::string rest = t;
    for (const TAlarmName& alarm : kAlarmNames) {
        const size_t length = std::strlen(alarm.name);
        for (size_t at = rest.find(alarm.name); at != std::string::npos; at = rest.find(alarm.name)) {
            flags |= alarm.bit;
            rest.replace(at, length, " ");
        }
    }
    bytes.push_back(static_cast<char>(flags));
    // Only the names, with the quotes, commas and blanks of their list, may be given.
    for (char c : rest)
        if (c != '"' && c != ',' && !std::isspace(static_cast<unsigned char>(c)))
            return WYX_PARAM_INVALID_VALUE;
    return WYX_PARAM_NO_ERROR;
}

// Three sub-values laid out as value-to-text reads them: the value of 1.55 in bytes 0 to 2, that
// of 1.33 in bytes 4 and 5, that of 1.57 in byte 6; bytes 3 and 7 are zero.
TdWyxParameterError DiagnosticsFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    TStringList pieces;
    SplitTextByChar(',', t, pieces);
    if (pieces.Count() < 4)
        return WYX_PARAM_INCORRECT_LENGTH;
    std::string rest;
    for (int i = 3; i < pieces.Count(); ++i)
        rest += (i > 3 ? "," : "") + pieces[i];
    // The RSSI record's text holds one comma of its own.
    const std::string texts[3] = {pieces[0] + "," + pieces[1], pieces[2], rest};
    bytes = Zeros(8);
    TdWyxParameterError result = WYX_PARAM_NO_ERROR;
    for (size_t i = 0; i < 3; ++i) {
        const TDiagnosticsPart& part = kDiagnosticsParts[i];
        TWYXParameter p;
        p.SetID(part.id);
        // The sub-values' texts come as value-to-text wrote them: blanks after the commas.
        const bool ok = p.SetValue(Trim(texts[i]));
        if (!ok || p.GetValueBytes().size() != part.length) {
            result = WYX_PARAM_INVALID_VALUE;
            continue;
        }
        bytes.replace(part.offset, part.length, p.GetValueBytes());
    }
    return result;
}

// Exactly 42 pairs "a=b"; a rejected pair is stored as two zero bytes.
TdWyxParameterError CalibrationFromText(const std::string& t, WyxId, std::string& bytes, bool& store)
{
    TStringList items;
    items.SetCommaText(t);
    if (items.Count() != kCalibrationPairs) {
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
            result = WYX_PARAM_INVALID_VALUE;
            a = 0;
            b = 0;
        }
        bytes.push_back(static_cast<char>(a));
        bytes.push_back(static_cast<char>(b));
    }
    return result;
}

// "<level digit>:<eight characters>".
TdWyxParameterError AccessFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    if (t.size() != 10 || t[1] != ':' || !std::isdigit(static_cast<unsigned char>(t[0]))) {
        bytes = "xxxxxxxx";
        return WYX_PARAM_INCORRECT_LENGTH;
    }
    bytes.push_back(static_cast<char>(t[0] - '0'));
    bytes += t.substr(2);
    return WYX_PARAM_NO_ERROR;
}

// "<number>:<name>": the number, then the name in a zero-filled field of 32 bytes.
TdWyxParameterError FilterNameFromText(const std::string& t, WyxId, std::string& bytes, bool& store)
{
    store = false;
    const size_t colon = t.find(':');
    if (colon == std::string::npos)
        return WYX_PARAM_INVALID_VALUE;
    int32_t number = 0;
    if (!TryStrToInt(t.substr(0, colon), number) || !InRange(number, 0, kFilterIdMax))
        return WYX_PARAM_INVALID_VALUE;
    const std::string name = t.substr(colon + 1);
    if (name.size() > kFilterNameField - 1)
        return WYX_PARAM_INCORRECT_LENGTH;
    if (HasNul(name))
        return WYX_PARAM_INVALID_VALUE;  // the zero byte ends the name
    AppendBE16(bytes, static_cast<uint32_t>(number));
    bytes += name;
    bytes.resize(2 + kFilterNameField, '\0');
    store = true;
    return WYX_PARAM_NO_ERROR;
}

// Eight pieces: three 16-bit numbers (the third hexadecimal), four bytes and the escaped bytes.
TdWyxParameterError FilterHeaderFromText(const std::string& t, WyxId, std::string& bytes, bool& store)
{
    store = false;
    const std::vector<std::string> pieces = SplitTextToVector(t, ",");
    if (pieces.size() != 8)
        return WYX_PARAM_INVALID_VALUE;
    int32_t n[7] = {};
    for (int i : {0, 1, 3, 4, 5, 6})
        if (!TryStrToInt(pieces[static_cast<size_t>(i)], n[i]) || !InRange(n[i], 0, i < 3 ? 0xFFFF : 0xFF))
            return WYX_PARAM_INVALID_VALUE;
    const uint32_t c = ZorvaBase::StringHexToInt(pieces[2]);  // throws on a non-hex text
    if (pieces[2].empty() || c > 0xFFFF)
        return WYX_PARAM_INVALID_VALUE;
    AppendBE16(bytes, static_cast<uint32_t>(n[0]));
    AppendBE16(bytes, static_cast<uint32_t>(n[1]));
    AppendBE16(bytes, c);
    for (int i = 3; i < 7; ++i)
        bytes.push_back(static_cast<char>(n[i]));
    bytes += UnescapeHexString(pieces[7]);
    store = true;
    return WYX_PARAM_NO_ERROR;
}

// Ten groups of four escaped bytes; missing groups are zeros, pieces after the tenth are ignored.
TdWyxParameterError FilterLinesFromText(const std::string& t, WyxId, std::string& bytes, bool&)
{
    const std::vector<std::string> pieces = SplitTextToVector(t, ",");
    TdWyxParameterError result = WYX_PARAM_NO_ERROR;
    for (size_t j = 0; j < kFilterLineGroups; ++j) {
        std::string group = j < pieces.size() ? UnescapeHexString(pieces[j]) : Zeros(4);
        if (group.size() != 4) {
            group = Zeros(4);
            result = WYX_PARAM_INVALID_VALUE;
        }
        bytes += group;
    }
    return result;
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
    if (HasNul(t) ||
        std::sscanf(t.c_str(), "RSSI=%d dBm, Noise=%d dBm, SNR=%d dB, Voltage=%u.%1u V, Temp=%u C, TX Power=%u mW%n",
                    &r, &s, &snr, &volts, &tenths, &temp, &power, &consumed) != 7 ||
        consumed != static_cast<int>(t.size()))
        return false;
    if (r < -128 || r > 127 || s < -128 || s > 127 || snr != r - s || volts > 6553 ||
        volts * 10 + tenths > 0xFFFF || temp > 0xFFFF || power > 0xFFFF)
        return false;
    bytes.clear();
    bytes.push_back(static_cast<char>(r & 0xFF));
    bytes.push_back(static_cast<char>(s & 0xFF));
    AppendBE16(bytes, volts * 10 + tenths);
    AppendBE16(bytes, temp);
    AppendBE16(bytes, power);
    return true;
}

// The escaped bytes; the combined radio status also from its own text form.
TdWyxParameterError MixedStringFromText(const std::string& t, WyxId id, std::string& bytes, bool& store)
{
    if (id == kIdRadioStatus && RadioStatusFromText(t, bytes))
        return WYX_PARAM_NO_ERROR;
    bytes = UnescapeHexString(t);
    if (bytes.size() > TWYXParameter::kMaxValueLength) {
        store = false;
        return WYX_PARAM_INCORRECT_LENGTH;
    }
    return WYX_PARAM_NO_ERROR;
}

// By value type; null for NONE, UINT64, VIRTUAL ROUTE, the array and extension types.
constexpr TValueFromText kFromText[kWyxValueTypeCount] = {
    nullptr,                        // NONE
    IntegerFromText<1, false>,      // UINT8
    IntegerFromText<2, false>,      // UINT16
    UInt32FromText,                 // UINT32
    nullptr,                        // UINT64
    BooleanFromText,                // BOOLEAN
    IntegerFromText<1, true>,       // INT8
    IntegerFromText<2, true>,       // INT16
    Int32FromText,                  // INT32
    WordFromText,                   // WORD
    StringFromText,                 // STRING
    RssiFromText<true>,             // RSSI RECORD TYPE 1
    RssiFromText<false>,            // RSSI RECORD TYPE 2
    ByteFromText,                   // BYTE
    nullptr,                        // VIRTUAL ROUTE
    SourceRouteFromText,            // SOURCE ROUTE
    IdentifierListFromText,         // IDENTIFIER LIST
    DateFromText,                   // DATE
    DateFromText,                   // DATETIME
    AlarmBitsFromText,              // ALARM BITS 1
    DiagnosticsFromText,            // DIAGNOSTICS MESSAGE 1
    CalibrationFromText,            // RSSI CALIBRATION VALUES
    AccessFromText,                 // ACCESS 1
    FilterNameFromText,             // PACKET FILTER NAME
    FilterHeaderFromText,           // PACKET FILTER HEADER
    FilterLinesFromText,            // PACKET FILTER LINES
    MixedStringFromText,            // MIXED STRING
    nullptr,                        // PACKET FILTER EXTENSION
    nullptr,                        // ARRAY
    nullptr,                        // PR ROUTE ARRAY
    nullptr,                        // IP ROUTE ARRAY
    nullptr,                        // IP_ADDR_ARRAY
};

}  // namespace

TValueFromText ValueFromTextOf(int type)
{
    return type >= 0 && type < kWyxValueTypeCount ? kFromText[type] : nullptr;
}

std::string AcceptedTextForm(int type)
{
    switch (type) {
    case vtUInt8: return "a whole number from 0 to 255";
    case vtUInt16: return "a whole number from 0 to 65535";
    case vtUInt32: return "a whole number from 0 to 4294967295";
    case vtBoolean: return "a whole number, true or false";
    case vtInt8: return "a whole number from -128 to 127";
    case vtInt16: return "a whole number from -32768 to 32767";
    case vtInt32:
        return "a whole number from -2147483648 to 4294967295 (decimal, 0x hexadecimal or 0 octal)";
    case vtWord: return "one or two hexadecimal bytes, such as 12ab";
    case vtString:
        return "a text of at most " + std::to_string(TWYXParameter::kMaxValueLength) + " characters";
    case vtRssiRecordType1: return "an RSSI record such as \"-70 dBm, From 5 Max/Min -60/-80\"";
    case vtRssiRecordType2: return "an RSSI record such as \"-70 dBm, From 5\"";
    case vtByte: return "a hexadecimal byte from 0 to ff";
    case vtSourceRoute:
        return "at most " + std::to_string(kMaxSourceRouteItems) +
               " comma-separated hexadecimal items, each an entry of up to four digits, the entry, \":\" "
               "and an address of up to eight digits, or \":\" and the address alone";
    case vtIdentifierList:
        return "at most " + std::to_string(kMaxIdentifiers) + " comma-separated WYX IDs, such as 1.256,1.257";
    case vtDate:
    case vtDateTime: return "eight digits DDMMYYYY, such as 31122010";
    case vtAlarmBits1:
        return "alarm names (\"SWR Alarm\", \"WakeUp Alarm\", \"PA Temp Alarm\") separated by commas";
    case vtDiagnosticsMessage1:
        return "an RSSI record, a supply voltage and alarm names, separated by commas";
    case vtRssiCalibrationValues:
        return std::to_string(kCalibrationPairs) +
               " comma-separated pairs a=b, with a from 0 to 179 and b from 0 to 255";
    case vtAccess1: return "a level digit, \":\" and eight characters, such as 2:ABCDEFGH";
    case vtPacketFilterName:
        return "a filter number from 0 to 65535, \":\" and a name of at most " +
               std::to_string(kFilterNameField - 1) + " characters";
    case vtPacketFilterHeader:
        return "eight comma-separated pieces: two numbers from 0 to 65535, a hexadecimal number up to "
               "ffff, four numbers from 0 to 255 and the escaped bytes";
    case vtPacketFilterLines:
        return "up to " + std::to_string(kFilterLineGroups) + " comma-separated groups of four escaped bytes";
    case vtMixedString:
        return "escaped bytes, at most " + std::to_string(TWYXParameter::kMaxValueLength) + " of them";
    default: return "no text: a value of this type cannot be entered";
    }
}

}  // namespace wyx
