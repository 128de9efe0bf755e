// WYX ID text form, value-type and editor-kind tables, and the fixed ID sets.

#include "foundation/WYXIds.h"

#include <array>

#include "platform/Convert.h"

namespace wyx {

namespace {

// Translates parameter IDs, value types and editor kinds between numbers and text, and tells
// whether an ID or type belongs to a fixed group. IDs are converted by arithmetic, while types and
// kinds use tables in which a name's index is its enum value, so both directions read the same
// table. Inserting or reordering a name therefore changes the meaning of the numbers after it.
constexpr std::array<std::string_view, kWyxValueTypeCount> kValueTypeNames = {
    "NONE",
    "UINT8",
    "UINT16",
    "UINT32",
    "UINT64",
    "BOOLEAN",
    "INT8",
    "INT16",
    "INT32",
    "WORD",
    "STRING",
    "RSSI RECORD TYPE 1",
    "RSSI RECORD TYPE 2",
    "BYTE",
    "VIRTUAL ROUTE",
    "SOURCE ROUTE",
    "IDENTIFIER LIST",
    "DATE",
    "DATETIME",
    "ALARM BITS 1",
    "DIAGNOSTICS MESSAGE 1",
    "RSSI CALIBRATION VALUES",
    "ACCESS 1",
    "PACKET FILTER NAME",
    "PACKET FILTER HEADER",
    "PACKET FILTER LINES",
    "MIXED STRING",
    "PACKET FILTER EXTENSION",
    "ARRAY",
    "PRROUTE_ARRAY",
    "IP_ROUTE_ARRAY",
    "IP_ADDR_ARRAY",
};

// A name too many does not compile, but one too few does and leaves the last name empty.
constexpr std::array<std::string_view, kWyxEditorKindCount> kEditorKindNames = {
    "DYNAMIC",
    "STATIC",
    "CRYPTO",
};

// 5.348, 9.349, 5.350, 1.2304, 1.3208, 1.3209, 1.3226, 1.3264, 1.3265, 1.3273
constexpr std::array<WyxId, 10> kPrefixedStringIds = {
    0x515C, 0x915D, 0x515E, 0x1900, 0x1C88, 0x1C89, 0x1C9A, 0x1CC0, 0x1CC1, 0x1CC9,
};

// 1.426, 1.427, 1.429
constexpr std::array<WyxId, 3> kCryptoKeyIds = {0x11AA, 0x11AB, 0x11AD};

template <size_t N>
bool Contains(const std::array<WyxId, N>& set, WyxId id)
{
    for (WyxId member : set)
        if (member == id)
            return true;
    return false;
}

}  // namespace

std::string WyxIdToString(WyxId id)
{
    // 0x515C has group 5 and number 0x15C, which is 348, and gives "5.348".
    return std::to_string(WyxIdGroup(id)) + "." + std::to_string(WyxIdNumber(id));
}

WyxId StringToWyxId(std::string_view text)
{
    size_t dot = text.find('.');
    // The group may take one or two characters; a text without a dot fails here too, because npos
    // is neither 1 nor 2.
    if (text.size() < 3 || (dot != 1 && dot != 2))
        return 0;
    int64_t group = StrToInt(text.substr(0, dot));
    int64_t number = StrToInt(text.substr(dot + 1));
    // The cast keeps the low 16 bits. "15.4095" gives 65535 (0xFFFF), while "1.4096" gives 8192,
    // the same ID as "2.0".
    return static_cast<WyxId>(group * 4096 + number);
}

std::string ValueTypeName(int type)
{
    if (type < 0 || type >= kWyxValueTypeCount)
        return {};
    return std::string(kValueTypeNames[static_cast<size_t>(type)]);
}

// An unknown name and "NONE" give the same result, so a caller cannot tell them apart.
TdWYXValueType ValueTypeFromName(std::string_view name)
{
    for (int i = 0; i < kWyxValueTypeCount; ++i)
        if (kValueTypeNames[static_cast<size_t>(i)] == name)
            return static_cast<TdWYXValueType>(i);
    return vtNone;
}

std::string EditorKindName(int kind)
{
    if (kind < 0 || kind >= kWyxEditorKindCount)
        return {};
    return std::string(kEditorKindNames[static_cast<size_t>(kind)]);
}

TdWYXEditorKind EditorKindFromName(std::string_view name)
{
    for (int i = 0; i < kWyxEditorKindCount; ++i)
        if (kEditorKindNames[static_cast<size_t>(i)] == name)
            return static_cast<TdWYXEditorKind>(i);
    return ekDynamic;
}

// A type added to the enum counts as not numeric until it is listed here.
bool IsNumericValueType(int type)
{
    switch (type) {
    case vtUInt8:
    case vtUInt16:
    case vtUInt32:
    case vtUInt64:
    case vtBoolean:
    case vtInt8:
    case vtInt16:
    case vtInt32:
    case vtWord:
    case vtRssiRecordType1:
    case vtRssiRecordType2:
    case vtByte:
    case vtAlarmBits1:
    case vtDiagnosticsMessage1:
        return true;
    default:
        return false;
    }
}

bool IsPrefixedStringId(WyxId id)
{
    return Contains(kPrefixedStringIds, id);
}

bool IsCryptoKeyId(WyxId id)
{
    return Contains(kCryptoKeyIds, id);
}

}  // namespace wyx
