// Parameter record, length rules, value-to-text conversion, numeric reading and static choices.
#include "protocol/WYXParameter.h"

#include <cstdio>

#include "foundation/HexEscape.h"
#include "foundation/WYXIds.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

constexpr uint16_t kIdRssi = 0x1037;         // 1.55
constexpr uint16_t kIdVoltage = 0x1021;      // 1.33
constexpr uint16_t kIdDiagThird = 0x1039;    // 1.57
constexpr uint16_t kIdRadioStatus = 0x108A;  // 1.138

const char* const kAlarmNames[3] = {"SWR Alarm", "WakeUp Alarm", "PA Temp Alarm"};
constexpr uint8_t kAlarmBits[3] = {0x80, 0x40, 0x20};

uint8_t B(const std::string& s, size_t i)
{
    return static_cast<uint8_t>(s[i]);
}

uint16_t Be16(const std::string& s, size_t i)
{
    return static_cast<uint16_t>((B(s, i) << 8) | B(s, i + 1));
}

uint32_t Be32(const std::string& s, size_t i)
{
    return (uint32_t{B(s, i)} << 24) | (uint32_t{B(s, i + 1)} << 16) | (uint32_t{B(s, i + 2)} << 8) |
           uint32_t{B(s, i + 3)};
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

// Value length from the length byte must equal the bytes held, and match the type's rule.
bool LengthFits(int type, size_t l)
{
    switch (type) {
    case vtUInt8:
    case vtBoolean:
    case vtInt8:
    case vtByte:
    case vtAlarmBits1:
        return l == 1;
    case vtUInt16:
    case vtInt16:
    case vtWord:
        return l == 2;
    case vtUInt32:
    case vtInt32:
        return l == 4;
    case vtRssiRecordType1:
        return l == 5;
    case vtRssiRecordType2:
        return l == 3;
    case vtVirtualRoute:
        return l == 12;
    case vtDiagnosticsMessage1:
        return l == 8;
    case vtRssiCalibrationValues:
        return l == 84;
    case vtAccess1:
        return l == 9;
    case vtPacketFilterName:
        return l >= 3 && l <= 34;
    case vtPacketFilterHeader:
        return l == 14;
    case vtPacketFilterLines:
        return l == 40;
    case vtString:
    case vtSourceRoute:
    case vtIdentifierList:
    case vtDate:
    case vtDateTime:
    case vtMixedString:
        return true;
    default:
        return false;
    }
}

}  // namespace

TWYXParameter::TWYXParameter() : header_("\x02\xFF\xFF", 3) {}

void TWYXParameter::Assign(const TWYXParameter& other)
{
    descriptions_ = other.descriptions_;
    values_ = other.values_;
    SetRawData(other.GetRawData());
}

void TWYXParameter::SetRawData(std::string_view raw)
{
    ClearError();
    if (raw.size() > 2) {
        header_.assign(raw.substr(0, 3));
        value_.assign(raw.substr(3));
    }
    // Only the error code matters here: the length rule and the layout's own check, without
    // building the text.
    const int type = CheckedType();
    if (type >= 0 && !IsWellFormed(type))
        error_ = WYX_PARAM_INCORRECT_LENGTH;
}

void TWYXParameter::SetID(uint16_t id)
{
    ClearError();
    header_[1] = static_cast<char>(id >> 8);
    header_[2] = static_cast<char>(id & 0xFF);
    if (!IsDefined())
        error_ = WYX_PARAM_UNKNOWN_ID;
}

uint16_t TWYXParameter::GetID() const
{
    return static_cast<uint16_t>((static_cast<uint8_t>(header_[1]) << 8) | static_cast<uint8_t>(header_[2]));
}

void TWYXParameter::SetIDText(std::string_view text)
{
    ClearError();
    uint16_t id = 0;
    if (text.size() >= 3 && text.find('.') == 1) {
        int32_t group = 1;
        int32_t number = 4095;
        if (!TryStrToInt(text.substr(0, 1), group))
            group = 1;
        if (!TryStrToInt(text.substr(2), number))
            number = 4095;
        id = static_cast<uint16_t>(static_cast<uint32_t>(group) * 4096u + static_cast<uint32_t>(number));
    }
    SetID(id);
}

std::string TWYXParameter::GetIDText() const
{
    return WyxIdToString(GetID());
}

void TWYXParameter::SetLengthByte(uint8_t n)
{
    ClearError();
    header_[0] = static_cast<char>(n);
}

void TWYXParameter::SetValueLength(size_t count)
{
    ClearError();
    if (count > kMaxValueLength) {
        error_ = WYX_PARAM_INCORRECT_LENGTH;
        return;
    }
    header_[0] = static_cast<char>(count + 2);
}

size_t TWYXParameter::GetValueLength() const
{
    const uint8_t n = GetLengthByte();
    return n >= 3 ? n - 2u : 0u;
}

void TWYXParameter::SetValueBytes(std::string_view bytes)
{
    ClearError();
    if (bytes.size() > kMaxValueLength) {
        error_ = WYX_PARAM_INCORRECT_LENGTH;
        return;
    }
    value_.assign(bytes);
    SetValueLength(bytes.size());
    valueSet_ = true;
    CheckLength();
}

bool TWYXParameter::IsDefined() const
{
    return TWYXIdentifiers::GetDefinitionByID(GetID()).id == GetID();
}

_WyxParameterInfo TWYXParameter::GetDefinition() const
{
    return TWYXIdentifiers::GetDefinitionByID(GetID());
}

int TWYXParameter::GetValueType()
{
    const _WyxParameterInfo info = GetDefinition();
    if (info.id != GetID()) {
        error_ = WYX_PARAM_UNKNOWN_ID;
        return vtNone;
    }
    return info.valueType;
}

std::string TWYXParameter::GetName()
{
    ClearError();
    if (!IsDefined()) {
        error_ = WYX_PARAM_UNKNOWN_ID;
        return "Unknown ID";
    }
    return TWYXIdentifiers::GetName(GetID());
}

std::string TWYXParameter::GetValueTypeName()
{
    ClearError();
    return ValueTypeName(GetValueType());
}

int TWYXParameter::CheckedType()
{
    const int type = GetValueType();
    const size_t l = GetValueLength();
    if (value_.size() == l && LengthFits(type, l))
        return type;
    error_ = WYX_PARAM_INCORRECT_LENGTH;
    return -1;
}

bool TWYXParameter::CheckLength()
{
    return CheckedType() >= 0;
}

// Layouts whose bytes say more than the length rule checks: a source route's entry count.
bool TWYXParameter::IsWellFormed(int type) const
{
    if (type != vtSourceRoute)
        return true;
    const size_t l = value_.size();
    return l >= 5 && l <= 40 && l == 2u * B(value_, 4) + 5u;
}

std::string TWYXParameter::GetValue()
{
    const int type = CheckedType();
    if (type < 0)
        return {};
    std::string text = ConvertToText(type);
    if (error_ != WYX_PARAM_NO_ERROR)
        return {};
    text = GetChoiceDescription(text);
    return error_ == WYX_PARAM_NO_ERROR ? text : std::string();
}

std::string TWYXParameter::ConvertToText(int type)
{
    const std::string& v = value_;
    switch (type) {
    case vtUInt8:
        return Dec(B(v, 0));
    case vtUInt16:
        return Dec(Be16(v, 0));
    case vtUInt32:
        return Dec(Be32(v, 0));
    case vtBoolean:
        return B(v, 0) == 1 ? "1" : "0";
    case vtInt8:
        return Dec(static_cast<int8_t>(B(v, 0)));
    case vtInt16:
        return Dec(static_cast<int16_t>(Be16(v, 0)));
    case vtInt32:
        return Dec(static_cast<int32_t>(Be32(v, 0)));
    case vtWord:
        return Format("%2llx", B(v, 0)) + Format("%2llx", B(v, 1));
    case vtString:
    case vtDate:
    case vtDateTime:
        return v;
    case vtRssiRecordType1:
        return Dec(static_cast<int8_t>(B(v, 2))) + " dBm, From " + Dec(Be16(v, 0)) + " Max/Min " +
               Dec(static_cast<int8_t>(B(v, 4))) + "/" + Dec(static_cast<int8_t>(B(v, 3)));
    case vtRssiRecordType2:
        return Dec(static_cast<int8_t>(B(v, 2))) + " dBm, From " + Dec(Be16(v, 0));
    case vtByte:
        return Format("%2llx", B(v, 0));
    case vtVirtualRoute:
        return HexWidth(B(v, 0), 2) + ":" + HexWidth(Be32(v, 4), 8) + ":" + HexWidth(Be16(v, 8), 4);
    case vtSourceRoute: {
        if (!IsWellFormed(type)) {
            error_ = WYX_PARAM_INCORRECT_LENGTH;
            return {};
        }
        std::string text;
        for (size_t i = 5; i < v.size(); i += 2) {
            if (i > 5)
                text += ",";
            text += HexWidth(Be16(v, i), 4);
        }
        return text + ":" + HexWidth(Be32(v, 0), 8);
    }
    case vtIdentifierList: {
        TStringList ids;
        for (size_t i = 0; i < v.size(); i += 2) {
            const uint8_t low = i + 1 < v.size() ? B(v, i + 1) : 0;
            ids.Add(WyxIdToString(static_cast<uint16_t>((B(v, i) << 8) | low)));
        }
        return ids.CommaText();
    }
    case vtAlarmBits1: {
        TStringList names;
        for (int i = 0; i < 3; ++i)
            if (B(v, 0) & kAlarmBits[i])
                names.Add(kAlarmNames[i]);
        return names.CommaText();
    }
    case vtDiagnosticsMessage1:
        return DiagnosticsText();
    case vtRssiCalibrationValues: {
        TStringList pairs;
        for (size_t i = 0; i < v.size(); i += 2)
            pairs.Add(Dec(B(v, i)) + "=" + Dec(B(v, i + 1)));
        return pairs.CommaText();
    }
    case vtAccess1:
        return Dec(B(v, 0)) + ":" + v.substr(1, 8);
    case vtPacketFilterName: {
        std::string name = v.substr(2);
        const size_t zero = name.find('\0');
        if (zero != std::string::npos)
            name.resize(zero);
        return Dec(Be16(v, 0)) + ":" + name;
    }
    case vtPacketFilterHeader:
        return Dec(Be16(v, 0)) + "," + Dec(Be16(v, 2)) + "," + HexWidth(Be16(v, 4), 4) + "," +
               Dec(B(v, 6)) + "," + Dec(B(v, 7)) + "," + Dec(B(v, 8)) + "," + Dec(B(v, 9)) + "," +
               EscapeBytes(v.substr(10, 4), emAllBytes);
    case vtPacketFilterLines: {
        TStringList groups;
        for (size_t i = 0; i < v.size(); i += 4)
            groups.Add(EscapeBytes(v.substr(i, 4), emAllBytes));
        return groups.CommaText();
    }
    case vtMixedString:
        if (GetID() == kIdRadioStatus && v.size() == 8)
            return MixedStringText();
        return EscapeBytes(v, emAllBytes);
    default:
        // The length rule refuses every other type before conversion.
        error_ = WYX_PARAM_INCORRECT_LENGTH;
        return {};
    }
}

std::string TWYXParameter::DiagnosticsText()
{
    struct Part {
        uint16_t id;
        size_t offset;
        size_t length;
    };
    static constexpr Part kParts[3] = {{kIdRssi, 0, 3}, {kIdVoltage, 4, 2}, {kIdDiagThird, 6, 1}};
    std::string text;
    for (size_t i = 0; i < 3; ++i) {
        TWYXParameter p;
        p.SetID(kParts[i].id);
        p.SetValueBytes(value_.substr(kParts[i].offset, kParts[i].length));
        if (p.GetErrorCode() != WYX_PARAM_NO_ERROR)
            return {};
        const std::string t = p.GetValue();
        if (p.GetErrorCode() != WYX_PARAM_NO_ERROR)
            return {};
        text += (i > 0 ? ", " : "") + t;
    }
    return text;
}

std::string TWYXParameter::MixedStringText()
{
    const std::string& v = value_;
    const int r = static_cast<int8_t>(B(v, 0));
    const int s = static_cast<int8_t>(B(v, 1));
    const unsigned volt = Be16(v, 2);
    const unsigned temp = Be16(v, 4);
    const unsigned power = Be16(v, 6);
    return "RSSI=" + Dec(r) + " dBm, Noise=" + Dec(s) + " dBm, SNR=" + Dec(r - s) + " dB, Voltage=" +
           Dec(volt / 10) + "." + Dec(volt % 10) + " V, Temp=" + Dec(temp) + " C, TX Power=" + Dec(power) +
           " mW";
}

double TWYXParameter::GetNumericValue()
{
    const uint16_t id = GetID();
    if (id == kIdRssi) {
        if (GetValueLength() == 3 && value_.size() == 3)
            return static_cast<int8_t>(B(value_, 2));
        error_ = WYX_PARAM_INCORRECT_LENGTH;
        return 0;
    }
    if (id == kIdVoltage || id == 0x1050 || id == 0x1051 || id == 0x106C)
        return static_cast<double>(StrToInt64Def(GetValue(), 0)) * 0.1;
    return static_cast<double>(StrToInt64Def(GetChoiceValue(GetValue()), 0));
}

void TWYXParameter::LoadChoices()
{
    descriptions_.Clear();
    values_.Clear();
    for (const auto& choice : TWYXIdentifiers::GetStaticChoices(GetID())) {
        descriptions_.Add(choice.first);
        values_.Add(choice.second);
    }
}

const TStringList& TWYXParameter::GetChoiceDescriptions()
{
    LoadChoices();
    return descriptions_;
}

std::string TWYXParameter::GetChoiceValue(std::string_view description)
{
    LoadChoices();
    for (int i = 0; i < descriptions_.Count(); ++i)
        if (SameText(descriptions_[i], description))
            return values_[i];
    return std::string(description);
}

std::string TWYXParameter::GetChoiceDescription(std::string_view value)
{
    LoadChoices();
    for (int i = 0; i < values_.Count(); ++i)
        if (SameText(values_[i], value))
            return descriptions_[i];
    return std::string(value);
}

std::string TWYXParameter::GetErrorText() const
{
    return GetErrorText(error_);
}

std::string TWYXParameter::GetErrorText(int code)
{
    switch (code) {
    case WYX_PARAM_NO_ERROR: return "No Error";
    case WYX_PARAM_UNKNOWN_ID: return "Unknown ID";
    case WYX_PARAM_INCORRECT_LENGTH: return "Incorrect Length";
    case WYX_PARAM_INVALID_VALUE: return "Invalid Value";
    case WYX_PARAM_UNKNOWN_ERROR: return "Unknown Error";
    default: return {};
    }
}

std::string TWYXParameter::RefusalText(std::string_view text) const
{
    const std::string shown = IsCryptoKeyId(GetID()) ? std::string(kMaskedValueText) : std::string(text);
    return "Invalid value \"" + shown + "\" for " + GetIDText() + ": " + GetErrorText();
}

std::string TWYXParameter::ToString()
{
    // The log line must not hide an earlier failure from a sender that checks the error code
    // afterwards, so the name lookup's clearing of the code is undone.
    const TdWyxParameterError before = error_;
    const std::string name = GetName();
    error_ = before;
    std::string value = GetValue();
    if (IsCryptoKeyId(GetID()) && !value.empty())
        value = kMaskedValueText;
    return "Parameter ID: " + GetIDText() + " Name: " + name + " Value: " + value;
}

}  // namespace wyx
