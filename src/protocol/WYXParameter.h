#pragma once
// One modem parameter as it travels in SETVAL and VALUE packets: WYX ID and value bytes, with the
// conversions between the bytes and their text by the ID's value type.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/StringList.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

// What logs, traces and messages show in place of the value of an encryption-key ID.
inline constexpr const char* kMaskedValueText = "********";

// Outcome of the last operation on a parameter.
enum TdWyxParameterError : int {
    WYX_PARAM_NO_ERROR = 0,
    WYX_PARAM_UNKNOWN_ID = 1,
    WYX_PARAM_INCORRECT_LENGTH = 2,
    WYX_PARAM_INVALID_VALUE = 3,
    WYX_PARAM_UNKNOWN_ERROR = 4,
};

class TWYXParameter {
public:
    // A value holds at most this many bytes (the length byte counts the two ID bytes too).
    static constexpr size_t kMaxValueLength = 253;

    TWYXParameter();

    // Copies the other's choice lists and raw bytes (re-evaluating the value).
    void Assign(const TWYXParameter& other);

    // Raw bytes: length byte n, ID high, ID low, n - 2 value bytes. Fewer than three bytes leave
    // the parameter as it was; otherwise the value is evaluated so that the error code tells
    // whether it converts.
    void SetRawData(std::string_view raw);
    std::string GetRawData() const { return header_ + value_; }
    // The raw bytes' size and a copy of them into out (GetRawSize() bytes), without a string.
    size_t GetRawSize() const { return header_.size() + value_.size(); }
    void CopyRawData(char* out) const;

    void SetID(uint16_t id);
    uint16_t GetID() const;
    // A one-digit group, ".", the number: "1.256". Any other shape gives the ID 0.
    void SetIDText(std::string_view text);
    std::string GetIDText() const;

    void SetLengthByte(uint8_t n);
    uint8_t GetLengthByte() const { return static_cast<uint8_t>(header_[0]); }
    void SetValueLength(size_t count);
    size_t GetValueLength() const;
    void SetValueBytes(std::string_view bytes);
    const std::string& GetValueBytes() const { return value_; }
    bool IsValueSet() const { return valueSet_; }

    int GetValueType();
    _WyxParameterInfo GetDefinition() const;
    std::string GetName();
    std::string GetValueTypeName();
    // The value type's length rule; false also sets error 2.
    bool CheckLength();

    // Value bytes to text; the empty text when the bytes do not convert or an earlier operation
    // left an error.
    std::string GetValue();
    // Text to value bytes. Returns true when the text converted
    // cleanly; otherwise the error code tells why, and the value holds fallback bytes that must
    // not be sent to a modem.
    bool SetValue(std::string_view text);
    // Why the last SetValue refused the text: "Invalid value \"<text>\" for <ID>: <error text>",
    // the text hidden for encryption-key IDs. Senders refuse with it before anything is sent.
    std::string RefusalText(std::string_view text) const;
    // What the ID's value takes, in words for a person: its choices, when it has static choices,
    // and the form of its value type.
    std::string AcceptedForm();
    double GetNumericValue();

    void LoadChoices();
    const TStringList& GetChoiceDescriptions();
    std::string GetChoiceValue(std::string_view description);
    std::string GetChoiceDescription(std::string_view value);

    TdWyxParameterError GetErrorCode() const { return error_; }
    void SetErrorCode(TdWyxParameterError e) { error_ = e; }
    std::string GetErrorText() const;
    static std::string GetErrorText(int code);

    // "Parameter ID: <id> Name: <name> Value: <value>"; values of encryption-key IDs are masked.
    std::string ToString();

private:
    void ClearError() { error_ = WYX_PARAM_NO_ERROR; }
    bool IsDefined() const;
    void LookUp(WyxId& recordId, int& valueType) const;
    // The value type when the length rule holds; -1 (and error 2) when it does not.
    int CheckedType();
    bool IsWellFormed(int type) const;
    std::string ConvertToText(int type);

    TdWyxParameterError error_ = WYX_PARAM_NO_ERROR;
    std::string header_;  // exactly three bytes
    std::string value_;
    TStringList descriptions_;
    TStringList values_;
    bool valueSet_ = false;
};

}  // namespace wyx
