#pragma once
// One packet filter: the modem's 64-byte binary record with its match lines and flag bits,
// plus the filter's name, Id and editor metadata.

#include <array>
#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

namespace wyx {

// One 4-byte match line: position, value code and field code, value1, value2.
class TWYXFilterLine {
public:
    TWYXFilterLine() = default;

    std::string GetTypeName() const;  // "start", "addr", "length" or "" by field code
    int GetTypeNum() const;           // field code modulo 4, plus 1
    // "start" 1-4, "addr" 1-4, "length" 1-2 (name case-insensitive); anything else is ignored.
    // Like the two code setters it ORs the code into byte 1.
    void SetType(const std::string& typeName, int typeNum);
    void SetValueFlags(uint8_t code) { bytes_[1] |= static_cast<uint8_t>((code & 3) << 6); }
    void SetFieldCode(uint8_t code) { bytes_[1] |= static_cast<uint8_t>(code & 0x3F); }
    void SetPosition(uint8_t v) { bytes_[0] = v; }
    void SetValue1(uint8_t v) { bytes_[2] = v; }
    void SetValue2(uint8_t v) { bytes_[3] = v; }
    uint8_t GetPosition() const { return bytes_[0]; }
    uint8_t GetValue1() const { return bytes_[2]; }
    uint8_t GetValue2() const { return bytes_[3]; }
    uint8_t GetValueFlags() const { return static_cast<uint8_t>(bytes_[1] >> 6); }
    uint8_t GetFieldCode() const { return static_cast<uint8_t>(bytes_[1] & 0x3F); }

    const std::array<uint8_t, 4>& Bytes() const { return bytes_; }
    std::array<uint8_t, 4>& Bytes() { return bytes_; }

private:
    std::array<uint8_t, 4> bytes_{};
};

// Bits of the header's 16-bit flag word.
namespace TWYXFilterAttribute {
constexpr uint16_t filter_on = 0x0001;
constexpr uint16_t rx = 0x0002;
constexpr uint16_t tx = 0x0004;
constexpr uint16_t fast_rx = 0x0010;
constexpr uint16_t fast_tx = 0x0020;
constexpr uint16_t offset_on = 0x0040;
constexpr uint16_t maxlen_on = 0x0080;
constexpr uint16_t sendto_on = 0x0100;
constexpr uint16_t continue_on = 0x0200;
constexpr uint16_t default_1 = 0x1000;
constexpr uint16_t default_2 = 0x2000;
constexpr uint16_t default_3 = 0x4000;
constexpr uint16_t extension_on = 0x8000;
}  // namespace TWYXFilterAttribute

// The flag table in its fixed order: every walk over the flags (XML writer and reader) uses it.
struct TWYXFilterFlagEntry {
    uint16_t bit;
    const char* elementName;
    const char* label;
};
constexpr int kFilterFlagCount = 13;
extern const std::array<TWYXFilterFlagEntry, kFilterFlagCount> kFilterFlagTable;

class TWYXFilter {
public:
    static constexpr int kRecordSize = 64;
    static constexpr int kHeaderSize = 14;
    static constexpr int kLinesOffset = 14;
    static constexpr int kLinesSize = 40;
    static constexpr int kExtensionOffset = 54;
    static constexpr int kExtensionSize = 10;
    static constexpr int kMaxLines = 10;
    static constexpr int kMaxEndChars = 4;
    static constexpr int kLineCountByte = 8;
    static constexpr int kEndCharCountByte = 9;

    TWYXFilter();

    void Clear();
    void AssignRecord(const TWYXFilter& other);

    void AddLine(const TWYXFilterLine& line);
    void SortLines();
    TWYXFilterLine GetLine(int index) const;  // throws Exception outside 0-9
    int GetLineCount() const;                 // lines in use, never above 10
    int GetAddressLength() const;

    void SetOffset(int8_t v) { Record[6] = static_cast<uint8_t>(v); }
    int8_t GetOffset() const { return static_cast<int8_t>(Record[6]); }
    void SetDiscard(uint8_t v) { Record[7] = v; }
    uint8_t GetDiscard() const { return Record[7]; }
    // The modem keeps at most four end characters: a larger count is stored as 4.
    void SetEndCharCount(uint8_t count);
    uint8_t GetEndCharCount() const { return Record[kEndCharCountByte]; }
    void SetEndChars(int index, uint8_t c);
    uint8_t GetEndChars(int index) const;  // throws Exception outside 0-3
    void SetMaxLen(uint16_t v) { SetWord(2, v); }
    uint16_t GetMaxLen() const { return GetWord(2); }
    void SetSendTo(uint16_t v) { SetWord(4, v); }
    uint16_t GetSendTo() const { return GetWord(4); }
    void SetDiscardFromStart(uint8_t v) { Record[54] = v; }
    uint8_t GetDiscardFromStart() const { return Record[54]; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    int32_t GetId() const { return id_; }
    void SetId(int32_t id);
    // Why a modem's filter slot cannot take this name and Id (a name of more than 31 characters
    // or with a zero byte, an Id outside 0 to 65535); empty when it can.
    static std::string ModemRefusal(const std::string& name, int64_t id);
    std::string ModemRefusal() const { return ModemRefusal(name_, id_); }

    void ClearAttributes() { SetWord(0, 0); }
    bool GetAttribute(uint16_t bit) const { return (GetWord(0) & bit) != 0; }
    void SetAttribute(uint16_t bit, int on);
    uint16_t GetAttributes() const { return GetWord(0); }
    // kind 0: element name, 1: "<name />", 2: label.
    static std::string AttributeName(uint16_t bit, int kind);

    // The "PacketFilter" element (WYXFilterXml.cpp). Texts are 8-bit (Windows-1252) text.
    std::string ToXMLText() const;
    // Replaces the content by the element's; throws EConvertError (or std::runtime_error) on a
    // missing, malformed or out-of-range value, leaving the filter as far as it was read.
    void LoadFromNode(const pugi::xml_node& element);

    std::array<uint8_t, kRecordSize> Record{};
    std::string SavedText;
    int32_t FrameLength = 11;

private:
    void SetWord(int at, uint16_t v)
    {
        Record[at] = static_cast<uint8_t>(v >> 8);
        Record[at + 1] = static_cast<uint8_t>(v & 0xFF);
    }
    uint16_t GetWord(int at) const
    {
        return static_cast<uint16_t>((Record[at] << 8) | Record[at + 1]);
    }
    void SetLine(int index, const TWYXFilterLine& line);

    std::string name_;
    int32_t id_ = 0;
};

}  // namespace wyx
