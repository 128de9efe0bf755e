// Wire bytes, parse results and log lines of WYX packets.
#include <gtest/gtest.h>

#include "Bytes.h"
#include "TestIds.h"
#include "protocol/WYXPacket.h"

namespace wyx {
namespace {

using test::Bytes;
using test::Frame;
using test::Header;
using test::Hex;

// Checks a packet from both ends: GetData has to give exact wire bytes, and SetData has to parse
// such bytes, take them off the front of the caller's string and return a result code. Packets are
// built by setters or by the Frame and Header helpers, and often sent through both directions to
// show that nothing is lost. The definitions are installed before each test because values are
// converted, and log lines named, by the definition of their ID. The remaining tests cover log
// lines, value errors and the fixed error texts.
class WYXPacketTest : public ::testing::Test {
protected:
    void SetUp() override { test::InstallTestDefinitions(); }
};

TEST_F(WYXPacketTest, NewPacketHasDefaults)
{
    TWYXPacket p;
    EXPECT_EQ(p.DTTL, 250);
    EXPECT_EQ(p.GetLengthLimit(), 0xFFFF);
    EXPECT_EQ(p.FType, 0);
    EXPECT_EQ(p.Command, 0);
    // 0xFFFF marks a parameter that has no ID yet; the malformed packets further down are checked
    // against the same value.
    EXPECT_EQ(p.GetParameter()->GetID(), 0xFFFF);
}

TEST_F(WYXPacketTest, GetValRequestSerialisesToTheKnownBytes)
{
    TWYXPacket p;
    p.SetCommand(kWyxCmdGetVal);
    p.SetID(0x1100);
    p.SetDAddr(5);
    p.SetSAddr(1);
    p.SetReqID(2);
    // In order: start byte 02, length 000B, frame type 00, request ID 0002, destination 0005,
    // source 0001, D-TTL FA (250), command 3A, ID 1100 and the CRC 422E. The length counts the 11
    // bytes between itself and the CRC.
    EXPECT_EQ(Hex(p.GetData()), "02 00 0B 00 00 02 00 05 00 01 FA 3A 11 00 42 2E");

    // Bytes after the packet belong to the next one and have to stay in the string.
    std::string wire = p.GetData() + "xyz";
    TWYXPacket q;
    ASSERT_EQ(q.SetData(wire), WYX_SETDATA_OK);
    EXPECT_EQ(wire, "xyz");
    EXPECT_EQ(q.GetCommand(), kWyxCmdGetVal);
    EXPECT_EQ(q.GetID(), 0x1100);
    EXPECT_EQ(q.GetDAddr(), 5);
    EXPECT_EQ(q.GetSAddr(), 1);
    EXPECT_EQ(q.GetReqID(), 2);
    EXPECT_EQ(q.GetLength(), 11);
    EXPECT_EQ(q.GetCRC(), 0x422E);
}

TEST_F(WYXPacketTest, EveryCommandRoundTripsThroughTheWire)
{
    struct Case {
        uint8_t command;
        const char* payload;  // expected payload bytes after the command byte
    };
    // ID 8.107 is 8 * 4096 + 107 = 0x806B, and the value 4660 is 0x1234. The length byte 04 in
    // SETVAL and VALUE counts the two ID bytes and the two value bytes.
    const Case cases[] = {
        {kWyxCmdAck, "07 03"},
        {kWyxCmdError, "09 00 02"},
        {kWyxCmdMulti, ""},
        {kWyxCmdGetVal, "80 6B"},
        {kWyxCmdSetVal, "04 80 6B 12 34"},
        {kWyxCmdValue, "04 80 6B 12 34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TWYXPacket p;
        // All fields are filled for every command, so the expected bytes also show that fields of
        // other commands are left out: the ACK carries no ID, and MULTI carries no payload.
        p.SetCommand(c.command);
        p.SetID(test::TypeId(vtInt16));  // 8.107
        p.SetDAddr(0x1234);
        p.SetSAddr(0xFFFE);
        p.SetReqID(0xBEEF);
        p.FType = 1;
        p.SetAckByte(7);
        p.SetAckKind(3);
        p.ErrorByte = 9;
        p.SetErrorCode(2);
        if (c.command == kWyxCmdSetVal || c.command == kWyxCmdValue) {
            ASSERT_TRUE(p.GetParameter()->SetValue("4660"));
        }
        // Frame type 01, request ID, destination, source and the default D-TTL of 250, followed by
        // the command byte and its payload.
        const std::string body = Bytes("01 BEEF 1234 FFFE FA") + std::string(1, static_cast<char>(c.command)) +
                                 Bytes(c.payload);
        ASSERT_EQ(Hex(p.GetData()), Hex(Frame(body)));

        std::string wire = p.GetData();
        TWYXPacket q;
        ASSERT_EQ(q.SetData(wire), WYX_SETDATA_OK);
        EXPECT_TRUE(wire.empty());
        // Writing the parsed packet again reveals any field that SetData dropped or changed.
        EXPECT_EQ(Hex(q.GetData()), Hex(p.GetData()));
        EXPECT_EQ(q.ToString(), p.ToString());
    }
}

TEST_F(WYXPacketTest, SetDataResults)
{
    const std::string getval = Frame(Header(kWyxCmdGetVal) + Bytes("11 00"));
    std::string flipped = getval;
    // Byte 12 is the first byte of the ID, so length and command stay valid and only the CRC can
    // fail.
    flipped[12] ^= 0x01;
    std::string tooLong = Bytes("02 02 01") + std::string(513 + 2, '\0');  // L = 513

    struct Case {
        const char* name;
        std::string wire;
        uint16_t limit;
        int result;
        size_t left;  // bytes left in the string afterwards
    };
    // What stays in the string depends on the result. Too few bytes, a wrong start byte and a
    // length over the limit remove nothing, while a complete packet with a bad CRC or an unknown
    // command is removed so that reading can go on behind it. A length equal to the limit is
    // accepted: 9 header bytes and 503 of payload make 512.
    const Case cases[] = {
        {"two bytes", Bytes("02 00"), 0xFFFF, WYX_SETDATA_INCOMPLETE, 2},
        {"no start", Bytes("03 00 0B 00"), 0xFFFF, WYX_SETDATA_NO_START, 4},
        {"incomplete", getval.substr(0, 15), 0xFFFF, WYX_SETDATA_INCOMPLETE, 15},
        {"good", getval, 0xFFFF, WYX_SETDATA_OK, 0},
        {"crc", flipped + "ab", 0xFFFF, WYX_SETDATA_CRC, 2},
        {"unknown command", Frame(Header('N') + "xyz") + "a", 0xFFFF, WYX_SETDATA_UNKNOWN_COMMAND, 1},
        {"too long", tooLong, 512, WYX_SETDATA_TOO_LONG, tooLong.size()},
        {"limit reached", Frame(Header(kWyxCmdMulti) + std::string(503, 'm')), 512, WYX_SETDATA_OK, 0},
        {"multi with payload", Frame(Header(kWyxCmdMulti) + "1234567"), 0xFFFF, WYX_SETDATA_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWYXPacket p;
        p.SetLengthLimit(c.limit);
        std::string s = c.wire;
        EXPECT_EQ(p.SetData(s), c.result);
        EXPECT_EQ(s.size(), c.left);
        if (c.left > 0 && c.result != WYX_SETDATA_OK) {
            // Whatever is left has to be the unchanged end of the input.
            EXPECT_EQ(s, c.wire.substr(c.wire.size() - c.left));
        }
    }
}

TEST_F(WYXPacketTest, UnknownCommandStillFillsTheHeader)
{
    std::string s = Frame(Bytes("01 1A2C 0005 0001 07") + "N");
    TWYXPacket p;
    ASSERT_EQ(p.SetData(s), WYX_SETDATA_UNKNOWN_COMMAND);
    // The header is filled before the command is judged, so the sender and request ID of a refused
    // packet can still be read.
    EXPECT_EQ(p.GetReqID(), 0x1A2C);
    EXPECT_EQ(p.GetDAddr(), 5);
    EXPECT_EQ(p.GetSAddr(), 1);
    EXPECT_EQ(p.DTTL, 7);
    EXPECT_EQ(p.FType, 1);
    EXPECT_EQ(p.Command, 'N');
}

// A packet whose L is too small for its command is malformed: result 6, nothing read beyond its
// own L + 5 bytes (the bytes after it hold what the payload would have been), bytes removed.
TEST_F(WYXPacketTest, PacketShorterThanItsCommandIsMalformed)
{
    const std::string tail = Bytes("11 00 05 81 0B 12 34 56");
    struct Case {
        const char* name;
        std::string body;
    };
    // The length byte of SETVAL and VALUE includes the two ID bytes, so any number below 2 is
    // impossible. A length byte of 05 followed by three bytes promises more than the packet holds.
    const Case cases[] = {
        {"empty body", ""},
        {"header cut", Bytes("00 0002 0005")},
        {"ack without kind", Header(kWyxCmdAck) + Bytes("01")},
        {"error without code", Header(kWyxCmdError) + Bytes("00 02")},
        {"getval without id", Header(kWyxCmdGetVal) + Bytes("11")},
        {"setval without length byte", Header(kWyxCmdSetVal)},
        {"value shorter than its length byte", Header(kWyxCmdValue) + Bytes("05 81 0B 12")},
        {"value length byte below 2", Header(kWyxCmdValue) + Bytes("01 81")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string s = Frame(c.body) + tail;
        TWYXPacket p;
        EXPECT_EQ(p.SetData(s), WYX_SETDATA_MALFORMED);
        EXPECT_EQ(s, tail);
        // A malformed packet must leave these fields at their defaults, not half filled.
        EXPECT_EQ(p.GetParameter()->GetID(), 0xFFFF);
        EXPECT_EQ(p.GetID(), 0);
        EXPECT_EQ(p.GetAckKind(), 0);
        EXPECT_EQ(p.GetErrorCode(), 0);
    }
    EXPECT_EQ(TWYXPacket::GetSetDataErrorText(WYX_SETDATA_MALFORMED), "Packet too short for its command");
}

TEST_F(WYXPacketTest, ValuePacketCarriesItsParameter)
{
    // The length byte 03 covers the ID and one value byte. "extra" lies inside the packet but
    // behind the parameter; it is accepted and does not become part of the value.
    std::string s = Frame(Header(kWyxCmdValue) + Bytes("03 11 00 01") + "extra");
    TWYXPacket p;
    ASSERT_EQ(p.SetData(s), WYX_SETDATA_OK);
    EXPECT_EQ(p.GetParameter()->GetID(), 0x1100);
    EXPECT_EQ(p.GetParameter()->GetValue(), "On");
    EXPECT_EQ(p.GetID(), 0);  // the GETVAL field is not the VALUE's ID
}

TEST_F(WYXPacketTest, LogLines)
{
    TWYXPacket get;
    get.SetCommand(kWyxCmdGetVal);
    get.SetID(0x1100);
    get.SetSAddr(1);
    get.SetDAddr(5);
    get.SetReqID(0x1A2C);
    // The line names the source before the destination, the reverse of their order on the wire.
    EXPECT_EQ(get.ToString(),
              " GETVAL SAddr:0001H DAddr:0005H ReqID:1A2CH D-TTL:250 FType:IMMEDIATE ID: 1.256 Name: Radio Power "
              "Switch");

    TWYXPacket err;
    err.SetCommand(kWyxCmdError);
    err.SetErrorCode(2);
    err.SetSAddr(1);
    EXPECT_EQ(err.ToString().rfind(" ERRORAccess denied (2) SAddr:0001H", 0), 0u);
    err.SetErrorCode(9);
    // A code without a text still shows its number, so the log keeps the information.
    EXPECT_NE(err.ToString().find("Unknown WYX Error (9)"), std::string::npos);

    TWYXPacket ack;
    ack.SetCommand(kWyxCmdAck);
    const std::pair<uint8_t, const char*> kinds[] = {
        {1, " ACK/OK "}, {2, " ACK/SENT "}, {3, " ACK/ACK "}, {7, " ACK/*Unknown* "}};
    for (const auto& [kind, text] : kinds) {
        ack.SetAckKind(kind);
        EXPECT_EQ(ack.ToString().rfind(text, 0), 0u) << ack.ToString();
    }
    ack.FType = 5;
    EXPECT_NE(ack.ToString().find(" FType:WAIT"), std::string::npos);

    TWYXPacket set;
    set.SetCommand(kWyxCmdSetVal);
    set.SetID(0x1100);
    ASSERT_TRUE(set.GetParameter()->SetValue("off"));
    // The value appears as its definition spells it: "off" was set and "Off" is logged.
    EXPECT_EQ(set.ToString(), " SETVAL SAddr:0000H DAddr:0000H ReqID:0000H D-TTL:250 FType:IMMEDIATE Parameter "
                              "ID: 1.256 Name: Radio Power Switch Value: Off");

    TWYXPacket other;
    other.Command = 'Q';
    EXPECT_EQ(other.ToString().rfind(" UNKNOWN SAddr", 0), 0u);
}

TEST_F(WYXPacketTest, EncryptionKeysNeverAppearInTheLogLine)
{
    TWYXPacket set;
    set.SetCommand(kWyxCmdSetVal);
    set.SetID(test::kKeyId);
    // The escaped text stands for four raw bytes.
    ASSERT_TRUE(set.GetParameter()->SetValue("\\DE\\AD\\BE\\EF"));
    const std::string line = set.ToString();
    // This search works only while nothing else in the line contains a capital "DE", which matters
    // when the test definition's name is changed.
    EXPECT_EQ(line.find("DE"), std::string::npos) << line;
    EXPECT_NE(line.find("Value: ********"), std::string::npos) << line;
    // The bytes themselves still go out.
    EXPECT_NE(set.GetData().find("\xDE\xAD\xBE\xEF"), std::string::npos);

    std::string wire = set.GetData();
    TWYXPacket reply;
    ASSERT_EQ(reply.SetData(wire), WYX_SETDATA_OK);
    // Masking follows the ID and not the way the value got in, so a packet read from the wire
    // hides its key as well.
    EXPECT_EQ(reply.ToString().find("DE"), std::string::npos);
}

TEST_F(WYXPacketTest, ValueThatDidNotConvertIsReportedToTheSender)
{
    TWYXPacket set;
    set.SetCommand(kWyxCmdSetVal);
    set.SetID(test::TypeId(vtUInt8));
    // 256 does not fit into eight bits. The packet remembers the failure until a later value
    // converts, so a sender can ask GetValueError before it sends.
    EXPECT_FALSE(set.GetParameter()->SetValue("256"));
    EXPECT_EQ(set.GetValueError(), WYX_PARAM_INVALID_VALUE);
    // Writing the log line first must not hide the failure.
    set.ToString();
    EXPECT_EQ(set.GetValueError(), WYX_PARAM_INVALID_VALUE);
    EXPECT_TRUE(set.GetParameter()->SetValue("255"));
    EXPECT_EQ(set.GetValueError(), WYX_PARAM_NO_ERROR);
}

TEST_F(WYXPacketTest, CommandAndIdMayBeSetInEitherOrder)
{
    // The parameter has to receive the ID whether or not the command that uses it is known when
    // SetID is called.
    TWYXPacket a;
    a.SetID(0x1101);
    a.SetCommand(kWyxCmdSetVal);
    TWYXPacket b;
    b.SetCommand(kWyxCmdSetVal);
    b.SetID(0x1101);
    EXPECT_EQ(a.GetParameter()->GetID(), 0x1101);
    EXPECT_EQ(b.GetParameter()->GetID(), 0x1101);
}

TEST_F(WYXPacketTest, AssignCopiesThroughTheWire)
{
    TWYXPacket p;
    p.SetCommand(kWyxCmdValue);
    p.SetID(test::kStringId);
    // The length is given because the zero byte would otherwise end the string after "a". It also
    // shows that the copy carries raw bytes and does not stop at a zero.
    p.GetParameter()->SetValue(std::string("a\0b", 3));
    p.SetReqID(77);
    TWYXPacket q;
    q.Assign(p);
    EXPECT_EQ(q.GetData(), p.GetData());
    EXPECT_EQ(q.GetParameter()->GetValueBytes(), std::string("a\0b", 3));
}

TEST_F(WYXPacketTest, ErrorTexts)
{
    // 0xFFFF is the code for no error, while 0 is an unknown one.
    const std::pair<uint16_t, const char*> codes[] = {
        {1, "Command was deleted"}, {2, "Access denied"},    {3, "No route to destination"},
        {4, "Unsupported WYX ID"},  {5, "Protocol Error"},   {0xFFFF, "No error"},
        {0, "Unknown WYX Error"},   {6, "Unknown WYX Error"}};
    for (const auto& [code, text] : codes)
        EXPECT_EQ(TWYXPacket::GetWyxErrorText(code), text);
    const std::pair<int, const char*> results[] = {
        {0, "Unknown Reason"},           {1, "CRC Check Failed"},          {2, "No start character"},
        {3, "Not enough data yet"},      {4, "Unknown command in packet"}, {5, "Unknown Reason"}};
    for (const auto& [result, text] : results)
        EXPECT_EQ(TWYXPacket::GetSetDataErrorText(result), text);
}

}  // namespace
}  // namespace wyx
