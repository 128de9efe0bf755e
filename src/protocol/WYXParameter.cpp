// Parameter record, length rules, the conversions between value bytes and text (each value type's
// own in WYXValueToText.cpp and WYXValueFromText.cpp), numeric reading and static choices.
#include "protocol/WYXParameter.h"

#include <cstring>

#include "foundation/ByteHelpers.h"
#include "foundation/WYXIds.h"
#include "foundation/ZorvaWyxBase.h"
#include "platform/Convert.h"
#include "protocol/WYXValueText.h"

namespace wyx {

namespace {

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
        // Lengths here count only the bytes after the ID, so a filter name of 34 value bytes
        // travels with a length byte of 36.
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
        // Any length passes, even 0. For a source route IsWellFormed then checks the entry count
        // against the size.
        return true;
    default:
        // Types not listed are refused at every length, so GetValue stops at CheckedType and does
        // not look for a converter for them.
        return false;
    }
}

}  // namespace

// A new parameter holds length byte 2, which covers just the two ID bytes, then ID 0xFFFF and no
// value.
TWYXParameter::TWYXParameter() : header_("\x02\xFF\xFF", 3) {}

// Going through SetRawData makes the error code come from the copied bytes instead of being taken
// over from the other parameter.
void TWYXParameter::Assign(const TWYXParameter& other)
{
    descriptions_ = other.descriptions_;
    values_ = other.values_;
    SetRawData(other.GetRawData());
}

// Writes 3 + value_.size() bytes, and out must have room for them. The length byte goes out as
// stored; it is not recomputed from the value.
void TWYXParameter::CopyRawData(char* out) const
{
    std::memcpy(out, header_.data(), 3);
    std::memcpy(out + 3, value_.data(), value_.size());
}

// Raw bytes 03 12 34 07 give length byte 3, ID 0x1234 and the single value byte 07. Fewer than
// three bytes leave header and value as they were, but the error code is still worked out again.
void TWYXParameter::SetRawData(std::string_view raw)
{
    ClearError();
    if (raw.size() > 2) {
        std::memcpy(header_.data(), raw.data(), 3);  // the header is always three bytes
        value_.assign(raw.data() + 3, raw.size() - 3);
    }
    // Only the error code matters here: the length rule and the layout's own check, without
    // building the text.
    const int type = CheckedType();
    if (type >= 0 && !IsWellFormed(type))
        error_ = WYX_PARAM_INCORRECT_LENGTH;
}

// Changes only the two ID bytes. The value stays and is not checked against the new ID's type; an
// unknown ID is stored too and shows only in the error code.
void TWYXParameter::SetID(uint16_t id)
{
    ClearError();
    PutBE16(header_.data() + 1, id);
    if (!IsDefined())
        error_ = WYX_PARAM_UNKNOWN_ID;
}

uint16_t TWYXParameter::GetID() const
{
    return GetBE16(header_.data() + 1);
}

// Takes one group digit, a dot and a number: "2.100" becomes 2 * 4096 + 100 = 8292 (0x2064). Text
// without a dot in second place, or shorter than three characters, gives ID 0.
void TWYXParameter::SetIDText(std::string_view text)
{
    ClearError();
    uint16_t id = 0;
    if (text.size() >= 3 && text.find('.') == 1) {
        int32_t group = 1;
        int32_t number = kWyxIdNumberMask;
        // The fallbacks are assigned again after a failed parse, so the ID does not depend on what
        // TryStrToInt leaves in its output.
        if (!TryStrToInt(text.substr(0, 1), group))
            group = 1;
        if (!TryStrToInt(text.substr(2), number))
            number = kWyxIdNumberMask;
        id = static_cast<uint16_t>(static_cast<uint32_t>(group) * 4096u + static_cast<uint32_t>(number));
    }
    SetID(id);
}

std::string TWYXParameter::GetIDText() const
{
    return WyxIdToString(GetID());
}

// Leaves value_ alone; a length byte that disagrees with the bytes held is noticed by CheckedType.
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
    // The length byte also counts the two ID bytes: 4 value bytes are stored as 6.
    header_[0] = static_cast<char>(count + 2);
}

size_t TWYXParameter::GetValueLength() const
{
    const uint8_t n = GetLengthByte();
    // Length bytes 0 to 2 mean no value; subtracting 2 from 0 or 1 would otherwise wrap to a huge
    // size.
    return n >= 3 ? n - 2u : 0u;
}

// Too many bytes are refused and the old value stays. Bytes that merely break the type's length
// rule are stored, with the error code set.
void TWYXParameter::SetValueBytes(std::string_view bytes)
{
    ClearError();
    if (bytes.size() > kMaxValueLength) {
        error_ = WYX_PARAM_INCORRECT_LENGTH;
        return;
    }
    value_.assign(bytes);
    // This clears the error code, so CheckLength has to come last; it also compares the new length
    // byte with the bytes just assigned.
    SetValueLength(bytes.size());
    valueSet_ = true;
    CheckLength();
}

// The ID and value type of the ID's definition record, as GetDefinition would give them (the
// empty record has the no-ID value and no type), without building the record.
void TWYXParameter::LookUp(WyxId& recordId, int& valueType) const
{
    const TZorvaWyxValue* definition = TWYXIdentifiers::FindDefinitionByID(GetID());
    recordId = definition ? definition->GetID() : kWyxNoId;
    valueType = definition ? definition->ValueType : vtNone;
}

bool TWYXParameter::IsDefined() const
{
    WyxId recordId = kWyxNoId;
    int valueType = vtNone;
    LookUp(recordId, valueType);
    // Without a definition recordId is kWyxNoId, so the comparison fails for every ID except
    // kWyxNoId itself.
    return recordId == GetID();
}

_WyxParameterInfo TWYXParameter::GetDefinition() const
{
    return TWYXIdentifiers::GetDefinitionByID(GetID());
}

// Sets the error code on an unknown ID but does not clear an older one; callers that need a fresh
// result clear it first.
int TWYXParameter::GetValueType()
{
    WyxId recordId = kWyxNoId;
    int valueType = vtNone;
    LookUp(recordId, valueType);
    if (recordId != GetID()) {
        error_ = WYX_PARAM_UNKNOWN_ID;
        return vtNone;
    }
    return valueType;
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

// Returns the type, or -1 when the length byte, the bytes held and the type's rule disagree. An
// unknown ID also ends as an incorrect length, because this code overwrites the one GetValueType
// set. Success leaves an earlier error in place.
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
    // Five fixed bytes, the last being the count, then two bytes per entry: a count of 3 needs 11
    // bytes, and 17 entries (39 bytes) are the most that fit under 40. The test for 5 comes first
    // so that value_[4] exists.
    return l >= 5 && l <= 40 && l == 2u * static_cast<uint8_t>(value_[4]) + 5u;
}

std::string TWYXParameter::GetValue()
{
    const int type = CheckedType();
    if (type < 0)
        return {};
    std::string text = ConvertToText(type);
    // GetValue does not clear the error code itself, so one left by an earlier call also gives an
    // empty text unless the converter resets it.
    if (error_ != WYX_PARAM_NO_ERROR)
        return {};
    text = GetChoiceDescription(text);
    return error_ == WYX_PARAM_NO_ERROR ? text : std::string();
}

std::string TWYXParameter::ConvertToText(int type)
{
    const TValueToText toText = ValueToTextOf(type);
    if (!toText) {
        // The length rule refuses these types before conversion.
        error_ = WYX_PARAM_INCORRECT_LENGTH;
        return {};
    }
    return toText(value_, GetID(), error_);
}

bool TWYXParameter::SetValue(std::string_view text)
{
    // Starting from an empty value keeps a refused text from leaving the old one behind. Storing
    // no bytes records a length error for fixed-size types, which must be cleared before the
    // checks below.
    SetValueBytes({});
    SetLengthByte(2);
    ClearError();

    // A choice's description is replaced by its value; other text goes to the converter unchanged.
    const std::string t = GetChoiceValue(text);
    const int type = GetValueType();
    if (error_ != WYX_PARAM_NO_ERROR)
        return false;

    const TValueFromText fromText = ValueFromTextOf(type);
    std::string bytes;
    // The converter gets this flag by reference and can turn it off, so storing the bytes and
    // reporting an error are decided separately.
    bool store = fromText != nullptr;
    // NONE, UINT64, VIRTUAL ROUTE, the array and extension types have no text form to convert.
    TdWyxParameterError conversion = WYX_PARAM_UNKNOWN_ID;
    if (fromText) {
        try {
            conversion = fromText(t, GetID(), bytes, store);
        } catch (const Exception&) {
            // A platform conversion that failed on the text: an invalid value, never an exception
            // for the sender.
            conversion = WYX_PARAM_INVALID_VALUE;
            store = false;
        }
    }
    if (store)
        SetValueBytes(bytes);
    // Set after SetValueBytes, which clears the error code and would lose the conversion's result.
    // When the conversion succeeded, a length error found while storing stays and makes the call
    // fail.
    if (conversion != WYX_PARAM_NO_ERROR)
        error_ = conversion;
    return error_ == WYX_PARAM_NO_ERROR;
}

double TWYXParameter::GetNumericValue()
{
    const uint16_t id = GetID();
    if (id == kIdRssi) {
        if (GetValueLength() == 3 && value_.size() == 3)
            return static_cast<int8_t>(value_[2]);
        error_ = WYX_PARAM_INCORRECT_LENGTH;
        return 0;
    }
    // These values are held in tenths: the text "125" gives 12.5. Text that is no integer counts
    // as 0.
    if (id == kIdVoltage || id == kIdInputVoltage || id == kIdBackupVoltage || id == 0x106C)
        return static_cast<double>(StrToInt64Def(GetValue(), 0)) * 0.1;
    // GetValue may have turned the number into a choice's description, so it is mapped back before
    // it is read.
    return static_cast<double>(StrToInt64Def(GetChoiceValue(GetValue()), 0));
}

// Refilled on each use because the ID may have changed. Both lists are filled in step, so one
// index names a description and its value.
void TWYXParameter::LoadChoices()
{
    descriptions_.Clear();
    values_.Clear();
    for (const auto& choice : TWYXIdentifiers::GetStaticChoices(GetID())) {
        descriptions_.Add(choice.first);
        values_.Add(choice.second);
    }
}

// The reference is to a member list that the next choice lookup, such as one made by GetValue or
// SetValue, clears and refills.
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

// Reads the current error code, so it must be called before another method clears it. Text meant
// for a key ID is masked.
std::string TWYXParameter::RefusalText(std::string_view text) const
{
    const std::string shown = IsCryptoKeyId(GetID()) ? std::string(kMaskedValueText) : std::string(text);
    return "Invalid value \"" + shown + "\" for " + GetIDText() + ": " + GetErrorText();
}

std::string TWYXParameter::AcceptedForm()
{
    // GetValueType may set the error code; asking for the accepted form must not change what the
    // caller sees.
    const TdWyxParameterError before = error_;
    const std::string form = AcceptedTextForm(GetValueType());
    const TStringList& choices = GetChoiceDescriptions();
    error_ = before;
    if (choices.Count() == 0)
        return form;
    std::string text = "one of ";
    // With the choices Off and On the result reads "one of Off, On, or " followed by the type's
    // own form.
    for (int i = 0; i < choices.Count(); ++i)
        text += (i > 0 ? ", " : "") + choices[i];
    return text + ", or " + form;
}

std::string TWYXParameter::ToString()
{
    // The log line must not hide an earlier failure from a sender that checks the error code
    // afterwards, so the name lookup's clearing of the code is undone.
    const TdWyxParameterError before = error_;
    const std::string name = GetName();
    error_ = before;
    std::string value = GetValue();
    // An empty value stays empty, so a key that could not be converted does not look like one that
    // is set.
    if (IsCryptoKeyId(GetID()) && !value.empty())
        value = kMaskedValueText;
    return "Parameter ID: " + GetIDText() + " Name: " + name + " Value: " + value;
}

}  // namespace wyx
