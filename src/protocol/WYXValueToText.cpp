// Value bytes to text, one conversion per value type. The value's length already fits its type.
#include <cstdio>

#include "foundation/ByteHelpers.h"
#include "foundation/HexEscape.h"
#include "platform/StringList.h"
#include "protocol/WYXValueText.h"

namespace wyx {

namespace {

uint8_t B(const std::string& s, size_t i)
{
    return static_cast<uint8_t>(s[i]);
}

std::string Format(const char* fmt, long long a)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string Dec(long long v)
{
    return Format("%lld", v);
}

std::string HexWidth(uint32_t v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

std::string UInt8Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(B(v, 0));
}

std::string UInt16Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(GetBE16(v.data()));
}

std::string UInt32Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(GetBE32(v.data()));
}

std::string BooleanText(const std::string& v, WyxId, TdWyxParameterError&)
{
    return B(v, 0) == 1 ? "1" : "0";
}

std::string Int8Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(static_cast<int8_t>(B(v, 0)));
}

std::string Int16Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(static_cast<int16_t>(GetBE16(v.data())));
}

std::string Int32Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(static_cast<int32_t>(GetBE32(v.data())));
}

// "%2x%2x": each byte in lower-case hexadecimal, padded with a blank.
std::string WordText(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Format("%2llx", B(v, 0)) + Format("%2llx", B(v, 1));
}

// STRING, DATE and DATETIME: the bytes themselves.
std::string BytesText(const std::string& v, WyxId, TdWyxParameterError&)
{
    return v;
}

std::string RssiRecord1Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(static_cast<int8_t>(B(v, 2))) + " dBm, From " + Dec(GetBE16(v.data())) + " Max/Min " +
           Dec(static_cast<int8_t>(B(v, 4))) + "/" + Dec(static_cast<int8_t>(B(v, 3)));
}

std::string RssiRecord2Text(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(static_cast<int8_t>(B(v, 2))) + " dBm, From " + Dec(GetBE16(v.data()));
}

std::string ByteText(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Format("%2llx", B(v, 0));
}

std::string VirtualRouteText(const std::string& v, WyxId, TdWyxParameterError&)
{
    return HexWidth(B(v, 0), 2) + ":" + HexWidth(GetBE32(v.data() + 4), 8) + ":" + HexWidth(GetBE16(v.data() + 8), 4);
}

// The entries, then ":" and the address; the entry count must agree with the length.
std::string SourceRouteText(const std::string& v, WyxId, TdWyxParameterError& error)
{
    if (v.size() < 5 || v.size() != 2u * B(v, 4) + 5u) {
        error = WYX_PARAM_INCORRECT_LENGTH;
        return {};
    }
    std::string text;
    for (size_t i = 5; i < v.size(); i += 2) {
        if (i > 5)
            text += ",";
        text += HexWidth(GetBE16(v.data() + i), 4);
    }
    return text + ":" + HexWidth(GetBE32(v.data()), 8);
}

std::string IdentifierListText(const std::string& v, WyxId, TdWyxParameterError&)
{
    TStringList ids;
    for (size_t i = 0; i < v.size(); i += 2) {
        const uint8_t low = i + 1 < v.size() ? B(v, i + 1) : 0;
        ids.Add(WyxIdToString(static_cast<uint16_t>((B(v, i) << 8) | low)));
    }
    return ids.CommaText();
}

std::string AlarmBitsText(const std::string& v, WyxId, TdWyxParameterError&)
{
    TStringList names;
    for (const TAlarmName& alarm : kAlarmNames)
        if (B(v, 0) & alarm.bit)
            names.Add(alarm.name);
    return names.CommaText();
}

// The three sub-values' texts, joined by ", "; empty when one of them does not convert.
std::string DiagnosticsText(const std::string& v, WyxId, TdWyxParameterError&)
{
    std::string text;
    for (const TDiagnosticsPart& part : kDiagnosticsParts) {
        if (&part != kDiagnosticsParts)
            text += ", ";
        TWYXParameter p;
        p.SetID(part.id);
        p.SetValueBytes(v.substr(part.offset, part.length));
        if (p.GetErrorCode() != WYX_PARAM_NO_ERROR)
            return {};
        const std::string t = p.GetValue();
        if (p.GetErrorCode() != WYX_PARAM_NO_ERROR)
            return {};
        text += t;
    }
    return text;
}

std::string CalibrationText(const std::string& v, WyxId, TdWyxParameterError&)
{
    TStringList pairs;
    for (size_t i = 0; i < v.size(); i += 2)
        pairs.Add(Dec(B(v, i)) + "=" + Dec(B(v, i + 1)));
    return pairs.CommaText();
}

std::string AccessText(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(B(v, 0)) + ":" + v.substr(1, 8);
}

std::string FilterNameText(const std::string& v, WyxId, TdWyxParameterError&)
{
    std::string name = v.substr(2);
    const size_t zero = name.find('\0');
    if (zero != std::string::npos)
        name.resize(zero);
    return Dec(GetBE16(v.data())) + ":" + name;
}

std::string FilterHeaderText(const std::string& v, WyxId, TdWyxParameterError&)
{
    return Dec(GetBE16(v.data())) + "," + Dec(GetBE16(v.data() + 2)) + "," + HexWidth(GetBE16(v.data() + 4), 4) + "," + Dec(B(v, 6)) + "," +
           Dec(B(v, 7)) + "," + Dec(B(v, 8)) + "," + Dec(B(v, 9)) + "," + EscapeBytes(v.substr(10, 4), emAllBytes);
}

std::string FilterLinesText(const std::string& v, WyxId, TdWyxParameterError&)
{
    TStringList groups;
    for (size_t i = 0; i < v.size(); i += 4)
        groups.Add(EscapeBytes(v.substr(i, 4), emAllBytes));
    return groups.CommaText();
}

std::string RadioStatusText(const std::string& v)
{
    const int r = static_cast<int8_t>(B(v, 0));
    const int s = static_cast<int8_t>(B(v, 1));
    const unsigned volt = GetBE16(v.data() + 2);
    const unsigned temp = GetBE16(v.data() + 4);
    const unsigned power = GetBE16(v.data() + 6);
    return "RSSI=" + Dec(r) + " dBm, Noise=" + Dec(s) + " dBm, SNR=" + Dec(r - s) + " dB, Voltage=" + Dec(volt / 10) +
           "." + Dec(volt % 10) + " V, Temp=" + Dec(temp) + " C, TX Power=" + Dec(power) + " mW";
}

// Every byte escaped; the combined radio status in its own text form.
std::string MixedStringText(const std::string& v, WyxId id, TdWyxParameterError&)
{
    if (id == kIdRadioStatus && v.size() == 8)
        return RadioStatusText(v);
    return EscapeBytes(v, emAllBytes);
}

// By value type; null for the types whose length rule refuses every value.
constexpr TValueToText kToText[kWyxValueTypeCount] = {
    nullptr,             // NONE
    UInt8Text,           // UINT8
    UInt16Text,          // UINT16
    UInt32Text,          // UINT32
    nullptr,             // UINT64
    BooleanText,         // BOOLEAN
    Int8Text,            // INT8
    Int16Text,           // INT16
    Int32Text,           // INT32
    WordText,            // WORD
    BytesText,           // STRING
    RssiRecord1Text,     // RSSI RECORD TYPE 1
    RssiRecord2Text,     // RSSI RECORD TYPE 2
    ByteText,            // BYTE
    VirtualRouteText,    // VIRTUAL ROUTE
    SourceRouteText,     // SOURCE ROUTE
    IdentifierListText,  // IDENTIFIER LIST
    BytesText,           // DATE
    BytesText,           // DATETIME
    AlarmBitsText,       // ALARM BITS 1
    DiagnosticsText,     // DIAGNOSTICS MESSAGE 1
    CalibrationText,     // RSSI CALIBRATION VALUES
    AccessText,          // ACCESS 1
    FilterNameText,      // PACKET FILTER NAME
    FilterHeaderText,    // PACKET FILTER HEADER
    FilterLinesText,     // PACKET FILTER LINES
    MixedStringText,     // MIXED STRING
    nullptr,             // PACKET FILTER EXTENSION
    nullptr,             // ARRAY
    nullptr,             // PR ROUTE ARRAY
    nullptr,             // IP ROUTE ARRAY
    nullptr,             // IP_ADDR_ARRAY
};

}  // namespace

TValueToText ValueToTextOf(int type)
{
    return type >= 0 && type < kWyxValueTypeCount ? kToText[type] : nullptr;
}

}  // namespace wyx
