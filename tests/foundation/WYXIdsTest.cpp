// WYX ID text form both ways, the value-type and editor-kind tables and the fixed ID sets.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/WYXIds.h"
#include "platform/Convert.h"

using namespace wyx;

// Checks the 16-bit ID and its "group.number" text, the name tables for value types and editor
// kinds, and two fixed sets of IDs. Small domains are walked in full: all 65536 IDs go through the
// text form and through both set tests, and each type number goes to its name and back. The set
// tests build their expected IDs with the text parser, so a parser fault shows up there as well.
TEST(WyxId, TextFormBothWays)
{
    struct Case {
        const char* text;
        WyxId id;
    };
    // The group takes the top four bits and the number the lower twelve: "12.5" is 0xC000 plus 5,
    // or 0xC005, and "5.348" is 0x5000 plus 0x15C, or 0x515C.
    const Case cases[] = {
        {"0.0", 0x0000}, {"1.256", 0x1100}, {"12.5", 0xC005}, {"15.4095", 0xFFFF},
        {"5.348", 0x515C}, {"1.3273", 0x1CC9}, {"9.0", 0x9000}, {"0.4095", 0x0FFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToWyxId(c.text), c.id) << c.text;
        EXPECT_EQ(WyxIdToString(c.id), c.text) << c.id;
    }
    EXPECT_EQ(WyxIdToString(kWyxNoId), "15.4095");
    // Every ID survives the round trip through its text form.
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        ASSERT_EQ(StringToWyxId(WyxIdToString(static_cast<WyxId>(id))), id);
}

TEST(WyxId, GroupAndNumberParts)
{
    EXPECT_EQ(WyxIdGroup(0xC005), 12);
    EXPECT_EQ(WyxIdNumber(0xC005), 5);
    EXPECT_EQ(MakeWyxId(1, 256), 0x1100);
    EXPECT_EQ(kWyxIdGroupMask | kWyxIdNumberMask, kWyxNoId);
}

TEST(WyxId, WrongShapeGivesZero)
{
    // These fail on shape, before any number is converted: no point, nothing before or after it,
    // or more than two characters before it. The result 0 is also the ID "0.0", so a caller cannot
    // tell the two apart by value.
    for (const char* text : {"", "1", "1.", ".12", "123.4", "1234", "abc", "..", "12345.6"})
        EXPECT_EQ(StringToWyxId(text), 0) << text;
}

TEST(WyxId, NonIntegerPartRaisesConversionError)
{
    // These have a point in an accepted place, so conversion is tried and raises. "1. " has a
    // blank where the number belongs, and 5000000000 does not fit a 32-bit integer.
    for (const char* text : {"1.x", "x.1", "1.2.3", "1. ", "1.5000000000"})
        EXPECT_THROW(StringToWyxId(text), EConvertError) << text;
    // The conversion error is one of the platform's exceptions with a message for a person.
    try {
        StringToWyxId("1.x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
}

TEST(WyxId, NumberCarriesIntoGroup)
{
    // The number is added to the group without a limit of 4095: 5000 is 0x1388, and 0x1000 plus
    // 0x1388 gives 0x2388, which reads back as "2.904".
    EXPECT_EQ(StringToWyxId("1.5000"), 0x2388);
    EXPECT_EQ(StringToWyxId("15.4096"), 0x0000);  // kept to 16 bits
}

TEST(ValueType, AllNamesByNumberAndBack)
{
    const char* names[kWyxValueTypeCount] = {
        "NONE", "UINT8", "UINT16", "UINT32", "UINT64", "BOOLEAN", "INT8", "INT16",
        "INT32", "WORD", "STRING", "RSSI RECORD TYPE 1", "RSSI RECORD TYPE 2", "BYTE",
        "VIRTUAL ROUTE", "SOURCE ROUTE", "IDENTIFIER LIST", "DATE", "DATETIME", "ALARM BITS 1",
        "DIAGNOSTICS MESSAGE 1", "RSSI CALIBRATION VALUES", "ACCESS 1", "PACKET FILTER NAME",
        "PACKET FILTER HEADER", "PACKET FILTER LINES", "MIXED STRING", "PACKET FILTER EXTENSION",
        "ARRAY", "PRROUTE_ARRAY", "IP_ROUTE_ARRAY", "IP_ADDR_ARRAY",
    };
    // Numeric covers more than the integer types: 11 and 12 are the RSSI records, 13 is BYTE, 19
    // the alarm bits and 20 the diagnostics message. STRING, number 10, is left out.
    const std::set<int> numeric = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 19, 20};
    for (int t = 0; t < kWyxValueTypeCount; ++t) {
        EXPECT_EQ(ValueTypeName(t), names[t]) << t;
        EXPECT_LE(ValueTypeName(t).size(), 29u) << t;
        EXPECT_EQ(ValueTypeFromName(names[t]), t) << names[t];
        EXPECT_EQ(IsNumericValueType(t), numeric.count(t) == 1) << t;
    }
    EXPECT_EQ(vtIpAddrArray, 31);
    EXPECT_EQ(vtDiagnosticsMessage1, 20);
}

TEST(ValueType, UnknownNamesAndNumbers)
{
    for (const char* name : {"uint8", "UINT8 ", "", "FLOAT", "STRING\n"})
        EXPECT_EQ(ValueTypeFromName(name), vtNone) << name;
    // The length of 6 takes in the zero byte, so a comparison that stopped at the terminator would
    // wrongly find UINT8.
    EXPECT_EQ(ValueTypeFromName(std::string("UINT8\0", 6)), vtNone);
    for (int t : {-1, 32, 255})
        EXPECT_EQ(ValueTypeName(t), "") << t;
    for (int t : {-1, 0, 10, 32})
        EXPECT_FALSE(IsNumericValueType(t)) << t;
}

TEST(EditorKind, NamesBothWays)
{
    const char* names[] = {"DYNAMIC", "STATIC", "CRYPTO"};
    for (int k = 0; k < kWyxEditorKindCount; ++k) {
        EXPECT_EQ(EditorKindName(k), names[k]);
        EXPECT_EQ(EditorKindFromName(names[k]), k);
    }
    // An unknown kind falls back to a real one, unlike an unknown value type, which becomes
    // vtNone.
    for (const char* name : {"crypto", "", "KEY"})
        EXPECT_EQ(EditorKindFromName(name), ekDynamic) << name;
    EXPECT_EQ(EditorKindName(3), "");
    EXPECT_EQ(EditorKindName(-1), "");
}

TEST(WyxIdSets, MembersMatchTheirTextForms)
{
    const char* prefixed[] = {"5.348", "9.349", "5.350", "1.2304", "1.3208",
                              "1.3209", "1.3226", "1.3264", "1.3265", "1.3273"};
    const char* crypto[] = {"1.426", "1.427", "1.429"};
    std::set<WyxId> prefixedIds, cryptoIds;
    for (const char* t : prefixed)
        prefixedIds.insert(StringToWyxId(t));
    for (const char* t : crypto)
        cryptoIds.insert(StringToWyxId(t));
    // Only the listed IDs belong to each set.
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        // The loop counter is wider than an ID so that it can pass 0xFFFF and end the loop; a
        // 16-bit counter would wrap to 0.
        auto w = static_cast<WyxId>(id);
        ASSERT_EQ(IsPrefixedStringId(w), prefixedIds.count(w) == 1) << WyxIdToString(w);
        ASSERT_EQ(IsCryptoKeyId(w), cryptoIds.count(w) == 1) << WyxIdToString(w);
    }
    // 0x11AC is "1.428", the gap between the listed 1.427 and 1.429, so a plain range check would
    // fail here.
    EXPECT_FALSE(IsCryptoKeyId(0x11AC));
    EXPECT_TRUE(IsPrefixedStringId(0x1CC9));
    EXPECT_TRUE(IsCryptoKeyId(0x11AD));
}
