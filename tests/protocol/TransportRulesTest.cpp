// The transports' rules that need no server: which answer lines are values or errors, the
// address switches of text commands, the quoting of values and the addressing of raw requests.

#include <gtest/gtest.h>

#include "protocol/MRawTrans.h"
#include "protocol/MTextTrans.h"
#include "protocol/WYXCommModule.h"

namespace wyx {
namespace {

// Exercises the transports and the comm module directly and compares exact strings, packet fields
// and exception texts. Judge folds the two steps an answer line goes through, the value test and
// then the throwing judgement, into one Kind that a table can name. The command and packet tests
// build a transport over a TWYXCommModule and change that module's settings; the text transport
// picks up such a change at its next call. The last two tests drive the module itself, without a
// server behind it.
enum class Kind { Value, None, Error, Unexpected };

Kind Judge(const std::string& line)
{
    if (TMTextTrans::IsValueLine(line))
        return Kind::Value;
    try {
        TMTextTrans::ThrowForAnswer(line);
    } catch (const NoResponseException&) {
        return Kind::None;
    } catch (const ErrorResponseException& e) {
        // The exception text is a fixed prefix plus the whole answer line, so the server's own
        // words reach the caller.
        EXPECT_EQ(std::string(e.what()), kErrorResponseText + line);
        return Kind::Error;
    } catch (const UnexpectedResponseException& e) {
        EXPECT_EQ(std::string(e.what()), kUnexpectedResponseText + line);
        return Kind::Unexpected;
    }
    // Reached when ThrowForAnswer let a non-value line pass; the table then reports a mismatch for
    // any line expected to throw.
    return Kind::Value;
}

TEST(TextTransport, AnswerLinesAreJudgedByTheirStart)
{
    // "value" must be a whole first word, so "values 3" is unexpected, while "error" is a mere
    // prefix, so "error6:" still counts as an error.
    const std::pair<const char*, Kind> cases[] = {
        {"value 12", Kind::Value},
        {"value", Kind::Value},
        {"value error", Kind::Value},
        {"", Kind::None},
        {"error Timeout", Kind::Error},
        {"error6: Cannot open port", Kind::Error},
        {"noise value 12", Kind::Unexpected},
        {"no error here", Kind::Unexpected},
        {"values 3", Kind::Unexpected},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(Judge(line), kind) << line;
}

TEST(TextTransport, CommandLinesCarryTheSwitchesAndAQuotedValue)
{
    TWYXCommModule comm;
    TMTextTrans text(&comm);
    // The ID is written as group and number: 0x1304 is 1 * 4096 + 772, hence 1.772. Address 0 also
    // turns the source switch to 0.
    EXPECT_EQ(text.GetCommand(5, 0x1304), "wyx get -d5 -s1 1.772");
    EXPECT_EQ(text.GetCommand(0, 0x1304), "wyx get -d0 -s0 1.772");
    comm.Online = true;
    EXPECT_EQ(text.GetCommand(5, 0x1304), "wyx get -d5 -s1 -w 1.772");
    EXPECT_EQ(text.SetCommand(5, 0x1309, "a b", false), "wyx set -d5 -s1 -w 1.777 \"a b\"");
    EXPECT_EQ(text.SetCommand(5, 0x1309, "7", true), "wyx set  -d5 -s1 -w 1.777 \"7\"");
    comm.ConnectionMode = cmOwn;
    // cmOwn drops the address switches and also -w, although Online is still true.
    EXPECT_EQ(text.GetCommand(5, 0x1304), "wyx get 1.772");
    using namespace std::string_literals;
    // Texts the server's word parser would split, end early or take for a switch.
    for (const std::string& bad :
         {"x\r\nwyx set 1.777 \"1\""s, "a\"b"s, "tab\there"s, "nul\0"s, "-"s, "-abc"s, "-0"s, "-1.5"s, "-d5"s})
        EXPECT_THROW(text.SetCommand(5, 0x1309, bad, false), Exception) << bad;
    // A whole negative number may start with a hyphen, unlike "-0", "-1.5" or "-d5" above; a
    // hyphen inside the text does no harm.
    EXPECT_EQ(text.SetCommand(5, 0x1309, "-5", false), "wyx set 1.777 \"-5\"");
    EXPECT_EQ(text.SetCommand(5, 0x1309, "a-b", false), "wyx set 1.777 \"a-b\"");
}

TEST(RawTransport, RequestsAreAddressedByTheConnectionMode)
{
    struct Case {
        TdConnectionMode connectionMode;
        uint16_t address;
        uint16_t dAddr;
        uint16_t sAddr;
    } cases[] = {{cmThroughNetwork, 5, 5, 1}, {cmThroughNetwork, 0, 0, 0}, {cmOwn, 5, 0, 0}};
    for (const Case& k : cases) {
        TWYXCommModule comm;
        comm.ConnectionMode = k.connectionMode;
        TMRawTrans raw(&comm);
        const auto first = raw.BuildPacket(kWyxCmdGetVal, k.address, 0x1304, "");
        const auto second = raw.BuildPacket(kWyxCmdGetVal, k.address, 0x1304, "");
        EXPECT_EQ(first->GetDAddr(), k.dAddr);
        EXPECT_EQ(first->GetSAddr(), k.sAddr);
        EXPECT_EQ(first->GetReqID() % 2, 0);
        // The cast keeps the step right when the counter wraps: 0 - 0xFFFE becomes 2 in 16 bits.
        EXPECT_EQ(static_cast<uint16_t>(second->GetReqID() - first->GetReqID()), 2);
        EXPECT_EQ(first->FType, 0);
    }
    TWYXCommModule comm;
    comm.Online = true;
    TMRawTrans raw(&comm);
    EXPECT_EQ(raw.BuildPacket(kWyxCmdGetVal, 5, 0x1304, "")->FType, 1);
}

TEST(CommModule, MissingLocalServerIsReportedByItsName)
{
    TWYXCommModule comm;
    comm.ConnectionStyle = csLocalServer;
    comm.ServerProgram = "wyxserial-not-installed";
    comm.ProgramFolder = "/nonexistent-program-folder/";
    try {
        comm.Open(ccmText);
        // Without this the test would pass silently if Open returned normally.
        ADD_FAILURE() << "opened without a server";
    } catch (const NoSerialServerException& e) {
        EXPECT_STREQ(e.what(), "wyxserial is not running\r\nand was not found in the program folder. Please "
                               "re-install ZORVA WYX PC.");
    }
}

TEST(CommModule, TrafficLogIsBoundedAndOpenPortNeedsAConnection)
{
    TWYXCommModule comm;
    comm.MaxLogLines = 5;
    for (int i = 0; i < 6; ++i)
        comm.Log("line " + std::to_string(i));
    ASSERT_EQ(comm.TrafficLog.size(), 5u);
    EXPECT_NE(comm.TrafficLog.front().find("line 1"), std::string::npos);
    EXPECT_EQ(comm.OpenPort(), "error");
    comm.Log("ab", lkOut);
    // Outgoing data is logged with its bytes escaped: 'a' is 0x61 and appears as \61.
    EXPECT_NE(comm.TrafficLog.back().find("OUT:\\61\\62"), std::string::npos);
}

}  // namespace
}  // namespace wyx
