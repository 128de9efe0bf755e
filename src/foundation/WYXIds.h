#pragma once
// The shared vocabulary of modem parameters: WYX IDs and their text form, value types, editor
// kinds and the fixed ID sets that need special handling.

#include <cstdint>
#include <string>
#include <string_view>

namespace wyx {

// A WYX ID: group in bits 12-15, number within the group in bits 0-11.
using WyxId = uint16_t;

constexpr WyxId kWyxIdGroupMask = 0xF000;
constexpr WyxId kWyxIdNumberMask = 0x0FFF;
// A parameter that has not been given an ID yet.
constexpr WyxId kWyxNoId = 0xFFFF;

constexpr int WyxIdGroup(WyxId id) { return id >> 12; }
constexpr int WyxIdNumber(WyxId id) { return id & kWyxIdNumberMask; }
constexpr WyxId MakeWyxId(int group, int number)
{
    return static_cast<WyxId>(((group & 0xF) << 12) | (number & kWyxIdNumberMask));
}

// Value type of an ID's value; the numbers are stored in files and drive the value codec.
enum TdWYXValueType : int {
    vtNone = 0,
    vtUInt8 = 1,
    vtUInt16 = 2,
    vtUInt32 = 3,
    vtUInt64 = 4,
    vtBoolean = 5,
    vtInt8 = 6,
    vtInt16 = 7,
    vtInt32 = 8,
    vtWord = 9,
    vtString = 10,
    vtRssiRecordType1 = 11,
    vtRssiRecordType2 = 12,
    vtByte = 13,
    vtVirtualRoute = 14,
    vtSourceRoute = 15,
    vtIdentifierList = 16,
    vtDate = 17,
    vtDateTime = 18,
    vtAlarmBits1 = 19,
    vtDiagnosticsMessage1 = 20,
    vtRssiCalibrationValues = 21,
    vtAccess1 = 22,
    vtPacketFilterName = 23,
    vtPacketFilterHeader = 24,
    vtPacketFilterLines = 25,
    vtMixedString = 26,
    vtPacketFilterExtension = 27,
    vtArray = 28,
    vtPrRouteArray = 29,
    vtIpRouteArray = 30,
    vtIpAddrArray = 31,
};
constexpr int kWyxValueTypeCount = 32;

// How the value of an ID is edited.
enum TdWYXEditorKind : int {
    ekDynamic = 0,  // free entry
    ekStatic = 1,   // choice among the ID's static choices
    ekCrypto = 2,   // encryption key
};
constexpr int kWyxEditorKindCount = 3;

// "group.number" in decimal: 0x1100 gives "1.256", 0xFFFF gives "15.4095".
std::string WyxIdToString(WyxId id);
// The inverse of WyxIdToString. A text shorter than 3 characters or whose first dot is not its
// 2nd or 3rd character gives 0. The parts are read with StrToInt, so a part that is no integer
// throws EConvertError. No range test: a number above 4095 carries into the group.
WyxId StringToWyxId(std::string_view text);

// The name of a value type ("NONE", "UINT8", ...); the empty text outside 0 to 31.
std::string ValueTypeName(int type);
// Exact, case-sensitive match; vtNone when the name is not a value type name.
TdWYXValueType ValueTypeFromName(std::string_view name);
// "DYNAMIC", "STATIC" or "CRYPTO"; the empty text outside 0 to 2.
std::string EditorKindName(int kind);
// Exact, case-sensitive match; ekDynamic when the name is not an editor kind name.
TdWYXEditorKind EditorKindFromName(std::string_view name);
// UINT8 to WORD, the two RSSI record types, BYTE, ALARM BITS 1 and DIAGNOSTICS MESSAGE 1.
bool IsNumericValueType(int type);

// IDs whose values are set with a leading byte 2 in front of the text.
bool IsPrefixedStringId(WyxId id);
// Encryption-key IDs, edited with the encryption key editor.
bool IsCryptoKeyId(WyxId id);

}  // namespace wyx
