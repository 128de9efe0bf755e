// Parameter record, value-to-text and text-to-value of every value type, length rules, choices.
#include <gtest/gtest.h>

#include "Bytes.h"
#include "TestIds.h"
#include "protocol/WYXParameter.h"
#include "protocol/WYXValue.h"

namespace wyx {
namespace {

using test::Bytes;
using test::Hex;
using test::TypeId;

// Checks a single parameter in both directions: bytes go in through SetRawData and come out as
// text from GetValue, and text goes in through SetValue and comes out as bytes from GetValueBytes.
// Both conversions depend on the value type that belongs to the ID, so the definitions are
// installed before each test and SetID has to come before SetValue. A refusal leaves a code in the
// parameter, which the tests read with GetErrorCode.
class WYXParameterTest : public ::testing::Test {
protected:
    void SetUp() override { test::InstallTestDefinitions(); }
};

// Builds a whole record: length byte, ID with the high byte first, then the value. The length
// counts the two ID bytes but not itself, so ID 0x1100 with the value 01 becomes 03 11 00 01. One
// byte holds the length, which limits the value to 253 bytes.
std::string Raw(uint16_t id, const std::string& value)
{
    return std::string(1, static_cast<char>(value.size() + 2)) + static_cast<char>(id >> 8) +
           static_cast<char>(id & 0xFF) + value;
}

// Puts the separator between items only, never at the end, so the result can serve as a list text
// or as spaced hex. With an empty separator, items that need a space must bring their own, as "
// 00" does.
std::string Repeat(const std::string& item, int n, const std::string& sep = ",")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? sep : "") + item;
    return s;
}

// Gives n pairs whose first number counts up from a0 and starts again at 0 after 179, while the
// second is twice the index: a0 = 5 and n = 2 give "5=0,6=2".
std::string CalibrationText(int a0, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + std::to_string((a0 + i) % 180) + "=" + std::to_string(2 * i);
    return s;
}

// Holds the same 42 pairs as CalibrationText(a0, 42), one byte per number and 84 bytes in all. The
// two helpers must stay in step, because each supplies the expected result for the other.
std::string CalibrationBytes(int a0)
{
    std::string s;
    for (int i = 0; i < 42; ++i) {
        s.push_back(static_cast<char>((a0 + i) % 180));
        s.push_back(static_cast<char>(2 * i));
    }
    return s;
}

TEST_F(WYXParameterTest, NewParameter)
{
    TWYXParameter p;
    // Length 2 covers just the ID, and the ID FF FF stands for none, so a new parameter has no
    // value bytes.
    EXPECT_EQ(Hex(p.GetRawData()), "02 FF FF");
    EXPECT_EQ(p.GetValue(), "");
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);  // no ID has a value type
    EXPECT_FALSE(p.IsValueSet());
}

struct ToTextCase {
    uint16_t id;
    const char* value;  // hex
    std::string text;
    // The plain numbers are the parameter error codes: 0 no error, 1 unknown ID, 2 incorrect
    // length, 3 invalid value. ErrorTexts below ties them to their texts.
    int error;
};

// Types without a text form, such as UINT64 or the arrays, end with code 2 and an empty text here,
// whereas TextToValueOfEveryType expects code 1 for them. A virtual route can be shown but not
// entered.
TEST_F(WYXParameterTest, ValueToTextOfEveryType)
{
    // The explicit size 8 is needed because the literal starts with a zero byte, where a plain C
    // string would stop. It holds the filter number 7 in two bytes, "Hello" and one zero.
    const std::string name("\x00\x07Hello\x00", 8);
    // Numbers are stored high byte first, and signal levels are signed bytes: in 00 05 BA B0 C4
    // the sender is 5, BA is -70, B0 is the minimum -80 and C4 the maximum -60, though the text
    // names the maximum first. In the radio status, SNR is not stored but is the difference -75 -
    // (-90) = 15, and 007B is 123 tenths of a volt. An alarm byte uses 80, 40 and 20 for its three
    // names, so 1F shows nothing. An identifier list with an odd byte at its end reads the missing
    // half as zero: 11 00 12 gives 1.256 and 1.512.
    const ToTextCase cases[] = {
        {TypeId(vtUInt8), "2A", "42", 0},
        {TypeId(vtUInt8), "FF", "255", 0},
        {TypeId(vtUInt16), "2A", "", 2},
        {TypeId(vtUInt16), "FFFF", "65535", 0},
        {TypeId(vtUInt32), "FFFFFFFE", "4294967294", 0},
        {TypeId(vtBoolean), "01", "1", 0},
        {TypeId(vtBoolean), "02", "0", 0},
        {TypeId(vtInt8), "FF", "-1", 0},
        {TypeId(vtInt16), "8000", "-32768", 0},
        {TypeId(vtInt32), "80000000", "-2147483648", 0},
        {TypeId(vtWord), "12AB", "12ab", 0},
        {TypeId(vtWord), "0A1F", " a1f", 0},
        {TypeId(vtString), "610062", std::string("a\0b", 3), 0},
        {TypeId(vtString), "", "", 0},
        {TypeId(vtRssiRecordType1), "0005BAB0C4", "-70 dBm, From 5 Max/Min -60/-80", 0},
        {TypeId(vtRssiRecordType1), "0005BAB0", "", 2},
        {TypeId(vtRssiRecordType2), "FFFFBA", "-70 dBm, From 65535", 0},
        {TypeId(vtByte), "AB", "ab", 0},
        {TypeId(vtByte), "05", " 5", 0},
        {TypeId(vtVirtualRoute), "01AAAAAA123456789ABCBBBB", "01:12345678:9ABC", 0},
        {TypeId(vtSourceRoute), "0000010202 0005 0007", "0005,0007:00000102", 0},
        {TypeId(vtSourceRoute), "0000010203 0005 0007", "", 2},
        {TypeId(vtSourceRoute), "1234567800", ":12345678", 0},
        {TypeId(vtIdentifierList), "11001101", "1.256,1.257", 0},
        {TypeId(vtIdentifierList), "110012", "1.256,1.512", 0},
        {TypeId(vtDate), "3331313232303130", "31122010", 0},
        {TypeId(vtDateTime), "", "", 0},
        {TypeId(vtAlarmBits1), "A0", "\"SWR Alarm\",\"PA Temp Alarm\"", 0},
        {TypeId(vtAlarmBits1), "1F", "", 0},
        {TypeId(vtAlarmBits1), "40", "\"WakeUp Alarm\"", 0},
        {TypeId(vtDiagnosticsMessage1), "0005BA00007B8000", "-70 dBm, From 5, 123, \"SWR Alarm\"", 0},
        {TypeId(vtDiagnosticsMessage1), "0005BA00007B", "", 2},
        {TypeId(vtAccess1), "024142434445464748", "2:ABCDEFGH", 0},
        {TypeId(vtPacketFilterName), "0007", "", 2},
        {TypeId(vtPacketFilterHeader), "0001000200AB03040506DEADBEEF", "1,2,00AB,3,4,5,6,\\DE\\AD\\BE\\EF", 0},
        {TypeId(vtMixedString), "4100", "\\41\\00", 0},
        {kIdRadioStatus, "B5A6007B001901F4",
         "RSSI=-75 dBm, Noise=-90 dBm, SNR=15 dB, Voltage=12.3 V, Temp=25 C, TX Power=500 mW", 0},
        {kIdRadioStatus, "B5A6", "\\B5\\A6", 0},
        {TypeId(vtNone), "", "", 2},
        {TypeId(vtUInt64), "0000000000000001", "", 2},
        {TypeId(vtPacketFilterExtension), "00", "", 2},
        {TypeId(vtArray), "00", "", 2},
        {TypeId(vtPrRouteArray), "00", "", 2},
        {TypeId(vtIpRouteArray), "00", "", 2},
        {TypeId(vtIpAddrArray), "7F000001", "", 2},
        {test::kUndefinedId, "01", "", 2},
        {test::kChoiceId, "01", "On", 0},
        {test::kChoiceId, "07", "7", 0},
    };
    // The code is read before and after GetValue: it must already be right when no text has been
    // asked for, and making the text must not change it.
    for (const ToTextCase& c : cases) {
        SCOPED_TRACE(WyxIdToString(c.id) + " " + c.value);
        TWYXParameter p;
        p.SetRawData(Raw(c.id, Bytes(c.value)));
        EXPECT_EQ(p.GetErrorCode(), c.error);
        EXPECT_EQ(p.GetValue(), c.text);
        EXPECT_EQ(p.GetErrorCode(), c.error);
    }

    TWYXParameter p;
    // The 8 bytes plus 26 zeros make 34, the one length this type takes: two for the number and 32
    // for the name with its closing zero. One more zero gives 35 and is refused.
    p.SetRawData(Raw(TypeId(vtPacketFilterName), name + std::string(26, '\0')));
    EXPECT_EQ(p.GetValue(), "7:Hello");
    p.SetRawData(Raw(TypeId(vtPacketFilterName), name + std::string(27, '\0')));  // 35 bytes
    EXPECT_EQ(p.GetValue(), "");
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);
    p.SetRawData(Raw(TypeId(vtRssiCalibrationValues), CalibrationBytes(0)));
    EXPECT_EQ(p.GetValue(), CalibrationText(0, 42));
    // Four bytes plus 36 zeros make the 40 bytes of ten lines with four bytes each, and the text
    // shows the empty lines too.
    p.SetRawData(Raw(TypeId(vtPacketFilterLines), Bytes("01020304") + std::string(36, '\0')));
    EXPECT_EQ(p.GetValue(), "\\01\\02\\03\\04," + Repeat("\\00\\00\\00\\00", 9));
}

// The announced length and the bytes really held are compared with each other, so a record can
// fail even if one of the two would suit the type.
TEST_F(WYXParameterTest, LengthByteMustMatchTheBytesHeld)
{
    TWYXParameter p;
    p.SetRawData(Bytes("04 80 65 2A"));  // UINT8 announcing two value bytes, holding one
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);
    EXPECT_EQ(p.GetValue(), "");
    // Length 3 announces one value byte, but seven follow. The route's own count byte, 02, would
    // call for nine.
    p.SetRawData(Bytes("03 80 73 00 00 01 02 02 00 05"));  // SOURCE ROUTE holding more than announced
    EXPECT_EQ(p.GetValue(), "");
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);
}

struct ToBytesCase {
    uint16_t id;
    std::string text;
    // These bytes are checked after a refusal as well. Many types then store a filler, such as 00
    // for UINT8 "256" or FF for INT8 "abc", and others keep the part that did convert.
    std::string value;  // hex of the stored value bytes
    int error;
};

// The tables fix two things for each text: whether it is accepted, and which bytes the parameter
// holds afterwards. Callers that ignore the result of SetValue would find those bytes in the raw
// data, so a changed filler is a changed behaviour.
TEST_F(WYXParameterTest, TextToValueOfEveryType)
{
    // The fields take 2, 2, 2, 1, 1, 1, 1 and 4 bytes, 14 in all. The third is hexadecimal and the
    // others before the escaped bytes are decimal, so 256 in a one-byte field is refused.
    const std::string headerText = "1,2,00AB,3,4,5,6,\\DE\\AD\\BE\\EF";
    // List types keep what they could read: "1.256,15.564,123.4" stores 11 00 F2 34 and reports
    // code 3. For 127 identifiers, 254 bytes would be needed, so the first 126 stay and the code
    // is 2. A source route takes at most 17 hops. INT32 follows the C prefixes, so "010" is 8,
    // while the sender in an RSSI text is decimal and "010" is 10. The calibration case swaps the
    // first pair "5=0" for "180=1"; since 180 is out of range, that pair becomes 00 00 and the
    // other 41 remain.
    const ToBytesCase cases[] = {
        {TypeId(vtUInt8), "42", "2A", 0},
        {TypeId(vtUInt8), "256", "00", 3},
        {TypeId(vtUInt8), "-1", "00", 3},
        {TypeId(vtUInt8), "abc", "00", 2},
        {TypeId(vtUInt16), "65535", "FF FF", 0},
        {TypeId(vtUInt16), "65536", "00 00", 3},
        {TypeId(vtUInt16), "x", "00 00", 2},
        {TypeId(vtUInt32), "4294967295", "FF FF FF FF", 0},
        {TypeId(vtUInt32), "xyz", "00 00 00 00", 2},
        // A decimal text is read as far as a "%u" scan reads it, but never as another number.
        {TypeId(vtUInt32), "3.7", "00 00 00 03", 0},
        {TypeId(vtUInt32), " +12 ", "00 00 00 0C", 0},
        {TypeId(vtUInt32), "4294967295.0", "FF FF FF FF", 0},
        {TypeId(vtUInt32), "1e3", "00 00 00 00", 3},
        {TypeId(vtUInt32), "-1", "00 00 00 00", 3},
        {TypeId(vtUInt32), "-0.5", "00 00 00 00", 3},
        {TypeId(vtUInt32), ".5", "00 00 00 00", 3},
        {TypeId(vtUInt32), "4294967296", "00 00 00 00", 3},
        {TypeId(vtUInt32), "4294967295.5", "00 00 00 00", 3},
        {TypeId(vtUInt32), "", "00 00 00 00", 2},
        {TypeId(vtUInt32), "0x10", "00 00 00 00", 2},
        {TypeId(vtBoolean), "TRUE", "01", 0},
        {TypeId(vtBoolean), "5", "01", 0},
        {TypeId(vtBoolean), "false", "00", 0},
        {TypeId(vtBoolean), "0", "00", 0},
        {TypeId(vtBoolean), "", "00", 0},
        {TypeId(vtBoolean), "yes", "00", 3},
        {TypeId(vtInt8), "-128", "80", 0},
        {TypeId(vtInt8), "128", "00", 3},
        {TypeId(vtInt8), "abc", "FF", 2},
        {TypeId(vtInt16), "-2", "FF FE", 0},
        {TypeId(vtInt16), "-32769", "00 00", 3},
        {TypeId(vtInt16), "q", "FF FF", 2},
        {TypeId(vtInt32), "0x10", "00 00 00 10", 0},
        {TypeId(vtInt32), "-1", "FF FF FF FF", 0},
        {TypeId(vtInt32), "010", "00 00 00 08", 0},
        {TypeId(vtInt32), "", "00 00 00 00", 0},
        {TypeId(vtInt32), "12abc", "00 00 00 00", 3},
        {TypeId(vtInt32), "0x100000000", "00 00 00 00", 3},
        {TypeId(vtWord), "12ab", "12 AB", 0},
        {TypeId(vtWord), "1", "01 20", 0},
        {TypeId(vtWord), " a1f", "0A 1F", 0},
        {TypeId(vtWord), "", "20 20", 0},
        {TypeId(vtWord), "zz", "00 00", 3},
        {TypeId(vtWord), "12abcd", "00 00", 3},
        {TypeId(vtString), "abc", "61 62 63", 0},
        {TypeId(vtString), std::string(253, 'a'), Hex(std::string(253, 'a')), 0},
        {TypeId(vtString), std::string(254, 'a'), "", 2},
        {TypeId(vtRssiRecordType1), "-70 dBm, From 5 Max/Min -60/-80", "00 05 BA B0 C4", 0},
        {TypeId(vtRssiRecordType1), "", "FF FF 00 00 00", 0},
        {TypeId(vtRssiRecordType1), "junk", "00 00 00 00 00", 2},
        {TypeId(vtRssiRecordType1), "-70 dBm, From 5", "00 00 00 00 00", 2},
        {TypeId(vtRssiRecordType1), "-70 dBm, From 010 Max/Min -60/-80", "00 0A BA B0 C4", 0},
        {TypeId(vtRssiRecordType1), "-70 dBm, From 0x10 Max/Min -60/-80", "00 00 00 00 00", 2},
        {TypeId(vtRssiRecordType2), "-70 dBm, From 5", "00 05 BA", 0},
        {TypeId(vtRssiRecordType2), "-70 dBm, From 010", "00 0A BA", 0},
        {TypeId(vtRssiRecordType2), "-70 dBm, From 65535", "FF FF BA", 0},
        {TypeId(vtRssiRecordType2), "-70 dBm, From 65536", "00 00 00", 2},
        {TypeId(vtRssiRecordType2), "", "FF FF 00", 0},
        {TypeId(vtRssiRecordType2), "-70 dBm, From 5 and more", "00 00 00", 2},
        {TypeId(vtRssiRecordType2), "-700 dBm, From 5", "00 00 00", 2},
        {TypeId(vtByte), "1f", "1F", 0},
        {TypeId(vtByte), " 5", "05", 0},
        {TypeId(vtByte), "100", "00", 2},
        {TypeId(vtByte), "zz", "00", 3},
        {TypeId(vtVirtualRoute), "01:12345678:9ABC", "", 1},
        {TypeId(vtSourceRoute), "0005,0007:00000102", "00 00 01 02 02 00 05 00 07", 0},
        {TypeId(vtSourceRoute), ":00000102", "00 00 01 02 00", 0},
        {TypeId(vtSourceRoute), "0005,xyz", "00 00 00 00 00", 3},
        {TypeId(vtSourceRoute), "00005", "00 00 00 00 00", 3},
        {TypeId(vtSourceRoute), Repeat("0001", 17), "00 00 00 00 11" + Repeat(" 00 01", 17, ""), 0},
        {TypeId(vtSourceRoute), Repeat("0001", 18), "00 00 00 00 00", 2},
        {TypeId(vtIdentifierList), "1.256,1.257", "11 00 11 01", 0},
        {TypeId(vtIdentifierList), "1.256,12.5", "11 00 C0 05", 0},
        {TypeId(vtIdentifierList), "1.256,1.x", "11 00", 3},
        {TypeId(vtIdentifierList), "1.256,15.564,123.4", "11 00 F2 34", 3},
        {TypeId(vtIdentifierList), Repeat("1.1", 127), Repeat("10 01", 126, " "), 2},
        {TypeId(vtDate), "31122010", Hex("31122010"), 0},
        {TypeId(vtDate), "32122010", Hex("00000000"), 3},
        {TypeId(vtDate), "1.1.2010", Hex("00000000"), 3},
        {TypeId(vtDate), "1.1.10", Hex("00000000"), 2},
        {TypeId(vtDateTime), "01019998", Hex("01019998"), 0},
        {TypeId(vtAlarmBits1), "\"SWR Alarm\",\"PA Temp Alarm\"", "A0", 0},
        {TypeId(vtAlarmBits1), "WakeUp Alarm, SWR Alarm", "C0", 0},
        {TypeId(vtAlarmBits1), "", "00", 0},
        {TypeId(vtAlarmBits1), "swr alarm", "00", 3},
        {TypeId(vtDiagnosticsMessage1), "-70 dBm, From 5, 123, \"SWR Alarm\"", "00 05 BA 00 00 7B 80 00", 0},
        {TypeId(vtDiagnosticsMessage1), "-70 dBm, From 5, 123, \"SWR Alarm\",\"PA Temp Alarm\"",
         "00 05 BA 00 00 7B A0 00", 0},
        {TypeId(vtDiagnosticsMessage1), "a,b", "", 2},
        {TypeId(vtDiagnosticsMessage1), "-70 dBm, From 5, x, \"SWR Alarm\"", "00 05 BA 00 00 00 80 00", 3},
        {TypeId(vtRssiCalibrationValues), CalibrationText(5, 42), Hex(CalibrationBytes(5)), 0},
        {TypeId(vtRssiCalibrationValues), CalibrationText(5, 41), "", 2},
        {TypeId(vtRssiCalibrationValues), "180=1" + CalibrationText(5, 42).substr(3),
         "00 00 " + Hex(CalibrationBytes(5).substr(2)), 3},
        {TypeId(vtAccess1), "2:ABCDEFGH", "02 41 42 43 44 45 46 47 48", 0},
        {TypeId(vtAccess1), "22:ABCDEFG", Hex("xxxxxxxx"), 2},
        {TypeId(vtAccess1), "a:ABCDEFGH", Hex("xxxxxxxx"), 2},
        {TypeId(vtPacketFilterName), "7:Hello", "00 07 " + Hex("Hello") + Repeat(" 00", 27, ""), 0},
        {TypeId(vtPacketFilterName), "Hello", "", 3},
        {TypeId(vtPacketFilterName), "x:Hello", "", 3},
        {TypeId(vtPacketFilterName), "70000:Hello", "", 3},
        {TypeId(vtPacketFilterName), std::string("7:Hel\0lo", 8), "", 3},
        {TypeId(vtPacketFilterName), "1:" + std::string(31, 'n'), "00 01 " + Hex(std::string(31, 'n')) + " 00", 0},
        {TypeId(vtPacketFilterName), "1:" + std::string(32, 'n'), "", 2},
        {TypeId(vtPacketFilterHeader), headerText, "00 01 00 02 00 AB 03 04 05 06 DE AD BE EF", 0},
        {TypeId(vtPacketFilterHeader), "1,2,3", "", 3},
        {TypeId(vtPacketFilterHeader), "1,2,XYZ,3,4,5,6,\\00\\00\\00\\00", "", 3},
        {TypeId(vtPacketFilterHeader), "1,2,3,4,5,6,256,\\00\\00\\00\\00", "", 3},
        {TypeId(vtPacketFilterLines), "\\01\\02\\03\\04,\\05\\06\\07\\08,\\09\\0A\\0B\\0C",
         "01 02 03 04 05 06 07 08 09 0A 0B 0C" + Repeat(" 00", 28, ""), 0},
        {TypeId(vtPacketFilterLines), "\\01\\02", Repeat("00", 40, " "), 3},
        // Pieces after the tenth are ignored, whatever they hold.
        {TypeId(vtPacketFilterLines), Repeat("abcd", 11), Repeat("61 62 63 64", 10, " "), 0},
        {TypeId(vtPacketFilterLines), Repeat("abcd", 10) + ",\\01,x", Repeat("61 62 63 64", 10, " "), 0},
        {TypeId(vtPacketFilterLines), Repeat("abcd", 9) + ",\\01,abcd", Repeat("61 62 63 64", 9, " ") + " 00 00 00 00", 3},
        {TypeId(vtMixedString), "\\41\\00", "41 00", 0},
        {kIdRadioStatus, "RSSI=-75 dBm, Noise=-90 dBm, SNR=15 dB, Voltage=12.3 V, Temp=25 C, TX Power=500 mW",
         "B5 A6 00 7B 00 19 01 F4", 0},
        {kIdRadioStatus, "\\41", "41", 0},
        {TypeId(vtMixedString), "\\02abc", "02 61 62 63", 0},
        {TypeId(vtMixedString), Repeat("\\7E", 253, ""), Repeat("7E", 253, " "), 0},
        {TypeId(vtMixedString), std::string(254, 'a'), "", 2},
        {TypeId(vtIpAddrArray), "127.0.0.1", "", 1},
        {TypeId(vtNone), "1", "", 1},
        {TypeId(vtUInt64), "1", "", 1},
        {TypeId(vtPacketFilterExtension), "1", "", 1},
        {TypeId(vtArray), "1", "", 1},
        {TypeId(vtPrRouteArray), "1", "", 1},
        {TypeId(vtIpRouteArray), "1", "", 1},
        {test::kUndefinedId, "1", "", 1},
        {test::kChoiceId, "on", "01", 0},
        {test::kChoiceId, "OFF", "00", 0},
        {test::kChoiceId, "1", "01", 0},
    };
    for (const ToBytesCase& c : cases) {
        // The text is cut to 60 characters because some cases are over 250 long and would swamp a
        // failure message.
        SCOPED_TRACE(WyxIdToString(c.id) + " '" + c.text.substr(0, 60) + "'");
        // A new parameter for each case makes sure that the bytes found come from this text and
        // not from the case before.
        TWYXParameter p;
        p.SetID(c.id);
        EXPECT_EQ(p.SetValue(c.text), c.error == 0);
        EXPECT_EQ(p.GetErrorCode(), c.error);
        // The expected hex is passed through Bytes and Hex so that spacing in the tables makes no
        // difference.
        EXPECT_EQ(Hex(p.GetValueBytes()), Hex(Bytes(c.value)));
        EXPECT_EQ(p.GetValueLength(), p.GetValueBytes().size());
        // After a refusal the text is empty even where bytes were stored, so the error code, and
        // not the value length, tells whether there is something to show.
        if (c.error != 0) {
            EXPECT_EQ(p.GetValue(), "");
        }
    }
}

// Every value that value-to-text shows converts back to the same bytes: a parameter copied
// through its text form (the parameter list, model properties, stored files) keeps its value.
TEST_F(WYXParameterTest, TextFormRoundTrips)
{
    // The samples aim at limits and at characters that the text forms use themselves: 2C, 22, 20
    // and 5C are comma, quote, space and backslash. A sample must be one whose text carries all
    // its bytes. BOOLEAN 02, for instance, shows as "0" and would return as 00, so it cannot stand
    // here.
    const std::pair<uint16_t, std::string> values[] = {
        {TypeId(vtUInt8), "FE"},
        {TypeId(vtUInt16), "ABCD"},
        {TypeId(vtUInt32), "89ABCDEF"},
        {TypeId(vtBoolean), "01"},
        {TypeId(vtInt8), "80"},
        {TypeId(vtInt16), "8001"},
        {TypeId(vtInt32), "FFFFFF85"},
        {TypeId(vtWord), "0A 1F"},
        {TypeId(vtWord), "00 00"},
        {TypeId(vtString), "48 69 21"},
        {TypeId(vtRssiRecordType1), "FF FE 80 7F 00"},
        {TypeId(vtRssiRecordType2), "12 34 C4"},
        {TypeId(vtByte), "0C"},
        {TypeId(vtSourceRoute), "00 00 00 00 00"},
        {TypeId(vtSourceRoute), "AB CD 00 01 03 00 01 FF FE 12 34"},
        {TypeId(vtIdentifierList), "11 00 F2 34"},
        {TypeId(vtDate), Hex("01012000")},
        {TypeId(vtAlarmBits1), "E0"},
        {TypeId(vtDiagnosticsMessage1), "FF FF 81 00 01 02 E0 00"},
        {TypeId(vtRssiCalibrationValues), Hex(CalibrationBytes(100))},
        {TypeId(vtAccess1), "09 61 62 63 64 65 66 67 68"},
        {TypeId(vtPacketFilterName), "12 34 41 42 00" + Repeat(" 00", 29, "")},
        {TypeId(vtPacketFilterHeader), "FF FF 00 00 12 34 00 FF 01 02 2C 22 20 5C"},
        {TypeId(vtPacketFilterLines), Repeat("2C 22 5C 00", 10, " ")},
        {TypeId(vtMixedString), "00 2C 22 5C FF"},
        {test::kKeyId, Repeat("A5", 16, " ")},
        {kIdRadioStatus, "80 7F FF FF FF FF 00 00"},
        {test::kChoiceId, "01"},
    };
    for (const auto& [id, hex] : values) {
        SCOPED_TRACE(WyxIdToString(id) + " " + hex);
        TWYXParameter from;
        from.SetRawData(Raw(id, Bytes(hex)));
        const std::string text = from.GetValue();
        // This has to hold before the way back is tried: a failed conversion gives an empty text,
        // which types such as INT32 accept, and the failure would then seem to lie in SetValue.
        ASSERT_EQ(from.GetErrorCode(), WYX_PARAM_NO_ERROR);
        // The second parameter gets nothing but the ID and the text, so matching bytes can only
        // have come through the text.
        TWYXParameter to;
        to.SetID(id);
        EXPECT_TRUE(to.SetValue(text)) << text;
        EXPECT_EQ(Hex(to.GetValueBytes()), Hex(Bytes(hex))) << text;
    }
}

TEST_F(WYXParameterTest, RefusalNamesTheValueAndTheReasonButNeverAKey)
{
    // The key text has 254 characters, one more than fits, yet the message shows eight asterisks,
    // so not even its length gets out. "on" fails for 8.101 because that ID has no choices,
    // whereas the choice ID takes it.
    const struct {
        uint16_t id;
        std::string text;
        std::string message;
    } cases[] = {
        {TypeId(vtUInt8), "256", "Invalid value \"256\" for 8.101: Invalid Value"},
        {TypeId(vtUInt8), "on", "Invalid value \"on\" for 8.101: Incorrect Length"},
        {TypeId(vtNone), "1", "Invalid value \"1\" for 8.100: Unknown ID"},
        {test::kKeyId, std::string(254, 'k'), "Invalid value \"********\" for 1.426: Incorrect Length"},
    };
    for (const auto& c : cases) {
        TWYXParameter p;
        p.SetID(c.id);
        EXPECT_FALSE(p.SetValue(c.text));
        // The text is handed in again, while the ID and the reason come from the parameter, so
        // RefusalText belongs after the SetValue call that failed.
        EXPECT_EQ(p.RefusalText(c.text), c.message);
    }
}

TEST_F(WYXParameterTest, TheAcceptedFormSaysWhatTheRefusedTextShouldHaveBeen)
{
    // For an ID with choices the form lists their descriptions first and then the number range of
    // the underlying type, since both kinds of text are accepted.
    const struct {
        uint16_t id;
        std::string refused;  // a text of the type that does not convert
        std::string form;
    } cases[] = {
        {TypeId(vtUInt8), "256", "a whole number from 0 to 255"},
        {TypeId(vtUInt16), "70000", "a whole number from 0 to 65535"},
        {TypeId(vtUInt32), "-1", "a whole number from 0 to 4294967295"},
        {TypeId(vtInt8), "abc", "a whole number from -128 to 127"},
        {TypeId(vtInt16), "40000", "a whole number from -32768 to 32767"},
        {TypeId(vtWord), "xyz", "one or two hexadecimal bytes, such as 12ab"},
        {TypeId(vtString), std::string(254, 's'), "a text of at most 253 characters"},
        {TypeId(vtByte), "100", "a hexadecimal byte from 0 to ff"},
        {TypeId(vtDate), "1.1.10", "eight digits DDMMYYYY, such as 31122010"},
        {TypeId(vtAccess1), "2:short", "a level digit, \":\" and eight characters, such as 2:ABCDEFGH"},
        {TypeId(vtPacketFilterName), "7:" + std::string(32, 'n'),
         "a filter number from 0 to 65535, \":\" and a name of at most 31 characters"},
        {TypeId(vtNone), "1", "no text: a value of this type cannot be entered"},
        {test::kChoiceId, "Maybe", "one of Off, On, or a whole number from 0 to 255"},
    };
    for (const auto& c : cases) {
        TWYXParameter p;
        p.SetID(c.id);
        // The refusal is part of the check: without it there would be no code left for the last
        // expectation to find.
        EXPECT_FALSE(p.SetValue(c.refused)) << c.refused;
        EXPECT_EQ(p.AcceptedForm(), c.form) << WyxIdToString(c.id);
        // Asking leaves the refusal's code for the sender that reads it afterwards.
        EXPECT_NE(p.GetErrorCode(), WYX_PARAM_NO_ERROR);
    }
}

// One parameter is carried through all the steps, so each expectation rests on the state left by
// the calls before it, and moving a step changes what the later ones see.
TEST_F(WYXParameterTest, RawDataAndLengths)
{
    TWYXParameter p;
    p.SetRawData(Raw(TypeId(vtUInt8), Bytes("2A")));
    EXPECT_EQ(p.GetValue(), "42");
    // A record needs at least three bytes, the length and the ID. Shorter input is dropped whole,
    // and the earlier 2A stays.
    p.SetRawData("ab");  // too short: nothing changes
    EXPECT_EQ(Hex(p.GetRawData()), Hex(Raw(TypeId(vtUInt8), Bytes("2A"))));
    p.SetRawData(Raw(TypeId(vtUInt16), Bytes("2A")));
    EXPECT_EQ(p.GetValue(), "");
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);

    // 253 is the largest value length: with the two ID bytes it makes 255, the most the length
    // byte can hold. 254 would need 256, so it is refused and the byte stays at 255.
    p.SetValueLength(253);
    EXPECT_EQ(p.GetLengthByte(), 255);
    EXPECT_EQ(p.GetValueLength(), 253u);
    p.SetValueLength(254);
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);
    EXPECT_EQ(p.GetLengthByte(), 255);

    p.SetID(TypeId(vtString));
    p.SetValueBytes("old");
    // Bytes that are too long are not cut to fit. The old value stays in place and still counts as
    // set, although the code now reports the refusal.
    p.SetValueBytes(std::string(254, 'x'));
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);
    EXPECT_EQ(p.GetValueBytes(), "old");
    EXPECT_TRUE(p.IsValueSet());

    // A length byte below 2 does not even cover the ID. The value length must then be 0 and not 1
    // - 2, which would wrap to a huge unsigned number.
    p.SetLengthByte(1);
    EXPECT_EQ(p.GetValueLength(), 0u);
}

TEST_F(WYXParameterTest, IdsNamesAndTypes)
{
    struct Case {
        const char* text;
        uint16_t id;
    };
    // The first number fills the top four bits and the second is added below it: 1.256 is 0x1000 +
    // 0x100. The second is not limited to 12 bits, so 1.5000 is 0x1000 + 0x1388 = 0x2388 and
    // reaches into the first. More than one character before the point gives 0, so "12.5" is
    // refused here, although an identifier list accepts it.
    const Case ids[] = {{"1.256", 0x1100}, {"12.5", 0}, {"1.", 0},  {".12", 0},
                        {"x.5", 0x1005},   {"1.x", 0x1FFF}, {"1.5000", 0x2388}};
    for (const Case& c : ids) {
        TWYXParameter p;
        p.SetIDText(c.text);
        EXPECT_EQ(p.GetID(), c.id) << c.text;
    }

    TWYXParameter p;
    p.SetID(test::kUndefinedId);
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_UNKNOWN_ID);
    EXPECT_EQ(p.GetName(), "Unknown ID");
    // Asking for the name of an unknown ID must leave the code as SetID set it.
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_UNKNOWN_ID);
    p.SetID(0xFFFF);  // no ID is never unknown
    EXPECT_EQ(p.GetErrorCode(), WYX_PARAM_NO_ERROR);
    p.SetIDText("1.256");
    EXPECT_EQ(p.GetIDText(), "1.256");
    EXPECT_EQ(p.GetName(), "Radio Power Switch");
    EXPECT_EQ(p.GetValueTypeName(), "UINT8");
    EXPECT_EQ(p.GetDefinition().id, 0x1100);
    EXPECT_EQ(p.GetChoiceDescriptions().Items(), (std::vector<std::string>{"Off", "On"}));
    // The description is matched without regard to case and gives the value as text. Both lookups
    // return their input when they find no match, so callers get "Maybe" or "9" back and no error.
    EXPECT_EQ(p.GetChoiceValue("ON"), "1");
    EXPECT_EQ(p.GetChoiceValue("Maybe"), "Maybe");
    EXPECT_EQ(p.GetChoiceDescription("0"), "Off");
    EXPECT_EQ(p.GetChoiceDescription("9"), "9");

    TWYXParameter s;
    s.SetID(test::kStringId);
    s.SetValue("Node A");
    EXPECT_EQ(s.ToString(), "Parameter ID: 1.257 Name: Modem Name Value: Node A");
}

TEST_F(WYXParameterTest, NumericValues)
{
    struct Case {
        uint16_t id;
        const char* value;
        double number;
    };
    // A record type yields its level, not its sender: 00 05 B5 gives -75. The voltage is scaled,
    // 007B being 123 and so 12.3. A string counts as 0, even though that is also a possible
    // reading.
    const Case cases[] = {
        {kIdRssi, "0005B5", -75},
        {kIdVoltage, "007B", 12.3},
        {test::kChoiceId, "01", 1},
        {TypeId(vtUInt32), "FFFFFFFE", 4294967294.0},
        {TypeId(vtInt16), "FFFE", -2},
        {TypeId(vtString), "6162", 0},
    };
    for (const Case& c : cases) {
        TWYXParameter p;
        p.SetRawData(Raw(c.id, Bytes(c.value)));
        EXPECT_DOUBLE_EQ(p.GetNumericValue(), c.number) << WyxIdToString(c.id);
    }
    // With one byte missing the number is 0 as well, so only the error code separates a bad record
    // from a real zero.
    TWYXParameter bad;
    bad.SetRawData(Raw(kIdRssi, Bytes("05B5")));
    EXPECT_EQ(bad.GetNumericValue(), 0);
    EXPECT_EQ(bad.GetErrorCode(), WYX_PARAM_INCORRECT_LENGTH);
}

TEST_F(WYXParameterTest, AssignCopiesValueAndChoices)
{
    TWYXParameter a;
    a.SetID(test::kChoiceId);
    a.SetValue("On");
    TWYXParameter b;
    b.Assign(a);
    EXPECT_EQ(b.GetRawData(), a.GetRawData());
    // The text "On" and not "1" shows that the copy can use the choices too, without a SetID call
    // of its own.
    EXPECT_EQ(b.GetValue(), "On");
}

TEST_F(WYXParameterTest, ErrorTexts)
{
    // The position in the array is the code, and the loop bound must match its size. Code 5 lies
    // past the last known one and gives an empty text.
    const char* texts[] = {"No Error", "Unknown ID", "Incorrect Length", "Invalid Value", "Unknown Error", ""};
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ(TWYXParameter::GetErrorText(code), texts[code]);
}

// Needs no installed definitions, so it does not use the fixture: the values are plain pairs of ID
// and text.
TEST(WYXValueTest, ListsCopyIndependently)
{
    TdWYXValues a;
    EXPECT_TRUE(a.empty());
    a.emplace_back(0x1100, "");
    a.emplace_back(0x1101, std::string("x\0y", 3));
    // The same ID may occur twice and both entries stay in order, unlike in the parameter list,
    // where a second message updates the first.
    a.emplace_back(0x1100, "2");
    TdWYXValues b = a;
    // The change comes after the copy, so b must still hold the old three bytes, including the
    // zero in the middle.
    a[1].Value = "changed";
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], TWYXValue(0x1100, ""));
    EXPECT_EQ(b[1].Value, std::string("x\0y", 3));
    EXPECT_EQ(b[2].ID, 0x1100);
}

}  // namespace
}  // namespace wyx
