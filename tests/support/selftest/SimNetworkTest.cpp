// The simulated modem network answers as modems do, on a real pseudo-terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "SimClient.h"
#include "SimNetwork.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::sim {
namespace {

using namespace std::chrono_literals;

// Values travel as bytes: the tests need no ID file.
const bool kKeepRunningWithoutIdFile = [] {
    // Installed while the namespace's constants are initialised, so the handler that ignores
    // failures is in place before a test builds its first packet.
    TWYXIdentifiers::SetFailureHandler([](int) {});
    return true;
}();

// Waits (a generous bound for a fault) until the network has taken bytes as noise.
bool WaitUntilNoise(const TSimNetwork& net)
{
    const auto end = std::chrono::steady_clock::now() + 30s;
    // It looks for a count above zero, not for a rise, so it returns at once in a test that has
    // already produced noise.
    while (net.NoiseBytes() == 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Gives each test a fresh network with the attached modem 1 and a remote modem 5, and one open
// line to it. Modem 5 has a name and a frequency, modem 1 only a name, so a SETVAL of another ID
// is refused until the test stores a value for it.
class SimNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net.AddModem(5);
        net.SetValue(1, kIdModemName, "Master");
        net.SetValue(5, kIdModemName, "New modem 5");
        net.SetValue(5, kIdFrequency, SimUInt8(1));
    }

    // Returns the next packet on the line, whichever request it belongs to, or null when none
    // comes within the wait. Tests that may have an older answer under way therefore compare the
    // request ID.
    std::unique_ptr<TWYXPacket> Exchange(const TSimRequestSpec& spec, std::chrono::milliseconds wait = 30s)
    {
        line.Write(BuildRequest(spec));
        return line.ReadPacket(wait);
    }

    // The network must be declared before the line: members are built in this order, and the line
    // opens the path of a pseudo-terminal the network has already made. They are destroyed in
    // reverse, so the line closes first.
    TSimNetwork net;
    TSimLine line{net.SlavePath()};
};

TEST_F(SimNetworkTest, AnswersRequestsByAddressAndId)
{
    // The errorCode is compared only for an ERROR and the value only for a VALUE; the rows fill
    // the unused one with 0 or an empty string.
    struct Case {
        const char* what;
        TSimRequestSpec request;
        uint8_t command;
        uint16_t source;
        uint16_t errorCode;
        std::string value;
    };
    // The request fields are, in order, command, ID, request ID, destination, sender, ftype and
    // value. The rows share one network and depend on their order: the first reads modem 5's name
    // before the fourth changes it.
    const Case cases[] = {
        {"GETVAL of a stored value", {kWyxCmdGetVal, kIdModemName, 10, 5, 1}, kWyxCmdValue, 5, 0, "New modem 5"},
        {"address 0 is the attached modem", {kWyxCmdGetVal, kIdModemName, 12, 0, 0}, kWyxCmdValue, 1, 0, "Master"},
        {"unknown ID", {kWyxCmdGetVal, 0x1FFF, 14, 5, 1}, kWyxCmdError, 5, 4, ""},
        {"SETVAL echoes the new value", {kWyxCmdSetVal, kIdModemName, 16, 5, 1, 0, "Renamed"}, kWyxCmdValue, 5, 0, "Renamed"},
        {"SETVAL of an unknown ID", {kWyxCmdSetVal, 0x1FFF, 18, 5, 1, 0, "x"}, kWyxCmdError, 5, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = Exchange(c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->GetCommand(), c.command);
        // An answer carries the request ID plus one, so request 10 is answered with 11. This is
        // how a reply is matched to its request throughout these tests.
        EXPECT_EQ(reply->GetReqID(), c.request.reqId + 1);
        EXPECT_EQ(reply->GetSAddr(), c.source);
        EXPECT_EQ(reply->GetDAddr(), c.request.sAddr);
        if (c.command == kWyxCmdValue) {
            EXPECT_EQ(reply->GetParameter()->GetID(), c.request.id);
            EXPECT_EQ(reply->GetParameter()->GetValueBytes(), c.value);
        } else {
            EXPECT_EQ(reply->GetErrorCode(), c.errorCode);
        }
    }
    // Looks into the store itself: the SETVAL did more than echo its value, and the refused one
    // did not create an entry for the unknown ID.
    EXPECT_EQ(net.GetValue(5, kIdModemName), "Renamed");
    EXPECT_FALSE(net.GetValue(5, 0x1FFF));
}

// The line as the device is set is reported; a modem that listens at one speed takes what comes
// at another as noise and answers it not.
TEST_F(SimNetworkTest, ReportsTheLineAndHearsOnlyAtTheModemsSpeed)
{
    // The current settings are read first so that only the speed and the stop bits change. CSTOPB
    // asks for two stop bits, the final 2 in "19200,8N2".
    termios t{};
    ASSERT_EQ(::tcgetattr(line.Fd(), &t), 0);
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    t.c_cflag |= CSTOPB;
    ASSERT_EQ(::tcsetattr(line.Fd(), TCSANOW, &t), 0);
    EXPECT_EQ(net.LineSettings(), "19200,8N2");

    // The device stays at 19200 while the modems now listen at 9600. The test waits for the noise
    // count before it changes the speed again, or the bytes might be judged at the matching speed
    // and be answered.
    net.SetLineSpeed(9600);
    line.Write(BuildRequest({kWyxCmdGetVal, kIdModemName, 10, 5, 1}));
    ASSERT_TRUE(WaitUntilNoise(net));
    EXPECT_EQ(net.RequestCount(), 0u);

    // Now both sides are at 19200. The reply must be 13, for request 12; an 11 would mean that the
    // first request had been kept and answered late.
    net.SetLineSpeed(19200);
    const auto answer = Exchange({kWyxCmdGetVal, kIdModemName, 12, 5, 1});
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetReqID(), 13) << "the request at the wrong speed got no answer";
    EXPECT_EQ(answer->GetParameter()->GetValueBytes(), "New modem 5");
}

TEST_F(SimNetworkTest, RecordsEveryRequest)
{
    // The last field sets ftype to 1, which is checked in the record below.
    ASSERT_TRUE(Exchange({kWyxCmdGetVal, kIdModemName, 40, 5, 1, 1}));
    line.Write(std::string("\x41\x42", 2));  // garbage is not a request
    ASSERT_TRUE(Exchange({kWyxCmdSetVal, kIdFrequency, 42, 5, 1, 0, SimUInt8(0)}));
    const auto requests = net.Requests();
    // Two entries for three writes: the garbage left no record and did not stop the request behind
    // it from being recognised. Requests are listed in the order they arrived.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, kWyxCmdGetVal);
    EXPECT_EQ(requests[0].id, kIdModemName);
    EXPECT_EQ(requests[0].ftype, 1);
    // The record keeps the whole frame as sent, so it equals a second build of the same
    // specification.
    EXPECT_EQ(requests[0].bytes, BuildRequest({kWyxCmdGetVal, kIdModemName, 40, 5, 1, 1}));
    EXPECT_EQ(requests[1].command, kWyxCmdSetVal);
    EXPECT_EQ(requests[1].reqId, 42);
    EXPECT_EQ(requests[1].value, SimUInt8(0));
}

TEST_F(SimNetworkTest, AckFollowsTheModeAndTheWaitFlag)
{
    // Each row gives the modem's mode, the request's ftype and whether an ACK is due. Never
    // ignores an ftype of 1, WaitOnly follows it, and Always sends an ACK even for 0.
    struct Case {
        TSimAckMode mode;
        uint8_t ftype;
        bool ack;
    };
    const Case cases[] = {{TSimAckMode::Never, 1, false}, {TSimAckMode::WaitOnly, 0, false},
                          {TSimAckMode::WaitOnly, 1, true}, {TSimAckMode::Always, 0, true}};
    uint16_t reqId = 100;
    for (const Case& c : cases) {
        // Puts both inputs into one number for the failure message: the mode in the tens and the
        // ftype in the units.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.ftype);
        TSimModemConfig config;
        config.ack = c.mode;
        config.ackKind = 2;
        net.Configure(5, config);
        auto first = Exchange({kWyxCmdGetVal, kIdModemName, reqId, 5, 1, c.ftype});
        ASSERT_TRUE(first);
        // The ACK comes ahead of the VALUE and has the same reply ID, so the VALUE needs a second
        // read. Without an ACK the first packet is already the VALUE.
        if (c.ack) {
            EXPECT_EQ(first->GetCommand(), kWyxCmdAck);
            EXPECT_EQ(first->GetAckKind(), 2);
            EXPECT_EQ(first->GetReqID(), reqId + 1);
            first = line.ReadPacket(30s);
            ASSERT_TRUE(first);
        }
        EXPECT_EQ(first->GetCommand(), kWyxCmdValue);
        // Nothing may follow the VALUE. A surplus packet would otherwise be read as the first
        // answer of the next case.
        EXPECT_FALSE(line.ReadPacket(50ms));
        // Steps of two keep the IDs apart: request 100 is answered with 101, and the next case
        // uses 102 and 103.
        reqId += 2;
    }
}

TEST_F(SimNetworkTest, AllValuesStreamEndsWithListEnd)
{
    // The loop below reads until this ID arrives, so modem 5 is given a value for it to send.
    net.SetValue(5, kIdListEnd, SimUInt8(0));
    auto first = Exchange({kWyxCmdSetVal, kIdAllValues, 60, 5, 1, 0, SimUInt8(1)});
    ASSERT_TRUE(first);
    // The first packet is the echo of the trigger, which is why the expected list starts with
    // kIdAllValues.
    std::vector<uint16_t> ids{first->GetParameter()->GetID()};
    EXPECT_EQ(first->GetParameter()->GetValueBytes(), SimUInt8(1));
    while (ids.back() != kIdListEnd) {
        auto next = line.ReadPacket(30s);
        // A stream that stops early fails here after the wait instead of keeping the loop running.
        ASSERT_TRUE(next);
        EXPECT_EQ(next->GetCommand(), kWyxCmdValue);
        // Every value of the stream answers the one request 60, so the reply ID stays 61 and does
        // not count up.
        EXPECT_EQ(next->GetReqID(), 61);
        ids.push_back(next->GetParameter()->GetID());
    }
    // The order is not that of storing: SetUp stored the name before the frequency, yet the
    // frequency is sent first.
    EXPECT_EQ(ids, (std::vector<uint16_t>{kIdAllValues, kIdFrequency, kIdModemName, kIdListEnd}));
    EXPECT_FALSE(net.GetValue(5, kIdAllValues));  // the trigger is not stored
}

TEST_F(SimNetworkTest, MissingModemIsSilentOrAnswersNoRoute)
{
    // Silence can be shown only by letting a wait run out, so such checks use a short one, while
    // expected answers get 30 seconds.
    EXPECT_FALSE(Exchange({kWyxCmdGetVal, kIdModemName, 70, 9, 1}, 300ms));
    net.SetNoRouteError(true);
    auto reply = Exchange({kWyxCmdGetVal, kIdModemName, 72, 9, 1});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetCommand(), kWyxCmdError);
    EXPECT_EQ(reply->GetErrorCode(), kErrorNoRoute);
    // The error comes from the attached modem 1, since there is no modem 9 to send it.
    EXPECT_EQ(reply->GetSAddr(), 1);
}

TEST_F(SimNetworkTest, MeasuresLinksAnswersAnycastAndCombinedDiagnostics)
{
    net.AddModem(12);
    net.SetLink(5, 12, -75);
    net.SetAnycastResponder(12);
    // The numbers become the eight bytes expected in the last row: -70 is 256 - 70 = 186 or BA,
    // -101 is 155 or 9B, and then come 125, 35 and 500 as two bytes each, high byte first: 00 7D,
    // 00 23, 01 F4.
    net.SetValue(12, kIdRadioStatus, SimCombinedDiagnostics(-70, -101, 125, 35, 500));
    struct Case {
        const char* what;
        TSimRequestSpec request;
        uint8_t command;
        uint16_t source;
        uint16_t id;  // of the VALUE, or the ERROR's code
        std::string value;
    };
    // A SETVAL of kIdSetAnswer names the other modem in its value, and the answer is a kIdRssi
    // holding that address and the level in one byte, -75 being 256 - 75 = 181 or B5. The link was
    // set once, from 5 to 12, yet is measured from both ends. Modem 12 has no name yet, so the
    // anycast read gets an error whose source still shows who answered.
    const Case cases[] = {
        {"link measured from either end", {kWyxCmdSetVal, kIdSetAnswer, 200, 5, 1, 0, SimUInt16(12)}, kWyxCmdValue, 5,
         kIdRssi, SimUInt16(12) + SimUInt8(static_cast<uint8_t>(-75))},
        {"the other end", {kWyxCmdSetVal, kIdSetAnswer, 202, 12, 1, 0, SimUInt16(5)}, kWyxCmdValue, 12, kIdRssi,
         SimUInt16(5) + SimUInt8(static_cast<uint8_t>(-75))},
        {"no link: no route", {kWyxCmdSetVal, kIdSetAnswer, 204, 5, 1, 0, SimUInt16(1)}, kWyxCmdError, 5, kErrorNoRoute, ""},
        {"anycast answered by its responder", {kWyxCmdGetVal, kIdModemName, 206, kWyxAnycastAddress, 1}, kWyxCmdError, 12,
         kErrorUnsupportedId, ""},
        {"combined diagnostics", {kWyxCmdGetVal, kIdRadioStatus, 208, 12, 1}, kWyxCmdValue, 12, kIdRadioStatus,
         std::string("\xBA\x9B\x00\x7D\x00\x23\x01\xF4", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = Exchange(c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->GetCommand(), c.command);
        EXPECT_EQ(reply->GetSAddr(), c.source);
        if (c.command == kWyxCmdValue) {
            EXPECT_EQ(reply->GetParameter()->GetID(), c.id);
            EXPECT_EQ(reply->GetParameter()->GetValueBytes(), c.value);
        } else {
            EXPECT_EQ(reply->GetErrorCode(), c.id);
        }
    }
    // With a name stored, the same anycast read now gives a value instead of the error.
    net.SetValue(12, kIdModemName, "Twelve");
    auto named = Exchange({kWyxCmdGetVal, kIdModemName, 210, kWyxAnycastAddress, 1});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetSAddr(), 12);
    EXPECT_EQ(named->GetParameter()->GetValueBytes(), "Twelve");
    // The ends are given the other way round than in SetLink, and the measurement from 5 to 12
    // fails all the same: a link has no direction.
    net.RemoveLink(12, 5);
    auto broken = Exchange({kWyxCmdSetVal, kIdSetAnswer, 212, 5, 1, 0, SimUInt16(12)});
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->GetCommand(), kWyxCmdError);
}

TEST_F(SimNetworkTest, SilenceStillRecords)
{
    // This silences the whole network, whereas the configuration below silences modem 5 alone and
    // leaves the attached modem answering.
    net.SetSilent(true);
    EXPECT_FALSE(Exchange({kWyxCmdGetVal, kIdModemName, 80, 5, 1}, 300ms));
    net.SetSilent(false);
    TSimModemConfig quiet;
    quiet.silent = true;
    net.Configure(5, quiet);
    EXPECT_FALSE(Exchange({kWyxCmdGetVal, kIdModemName, 82, 5, 1}, 300ms));
    EXPECT_TRUE(Exchange({kWyxCmdGetVal, kIdModemName, 84, 1, 2}));
    // Counts the two requests that got no answer as well as the answered one, so a test can check
    // what was sent while the network was silent.
    EXPECT_EQ(net.RequestCount(), 3u);
}

TEST_F(SimNetworkTest, FaultsChangeTheNextAnswers)
{
    TSimFault damaged;
    damaged.damageCrc = true;
    net.InjectFault(damaged);
    line.Write(BuildRequest({kWyxCmdGetVal, kIdModemName, 90, 5, 1}));
    // The damaged answer is read as plain bytes, and building the intact answer (ID 91, from 5 to
    // 1) tells how many to expect. The damage changes the checksum but not the length.
    const size_t size = BuildRequest({kWyxCmdValue, kIdModemName, 91, 1, 5, 0, "New modem 5"}).size();
    std::string parsed = line.ReadBytes(size, 30s);
    ASSERT_EQ(parsed.size(), size);
    TWYXPacket packet;
    EXPECT_EQ(packet.SetData(parsed), WYX_SETDATA_CRC);

    // One fault can combine several effects on the same answer.
    TSimFault garbageAndWrongSource;
    garbageAndWrongSource.garbageBefore = std::string("\x41\x02\x00", 3);
    garbageAndWrongSource.sourceAddress = 77;
    net.InjectFault(garbageAndWrongSource);
    line.Write(BuildRequest({kWyxCmdGetVal, kIdModemName, 92, 5, 1}));
    // The three garbage bytes are taken off the line first, so that ReadPacket starts at the
    // packet itself.
    const std::string raw = line.ReadBytes(3, 30s);
    EXPECT_EQ(raw, std::string("\x41\x02\x00", 3));
    auto reply = line.ReadPacket(30s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetSAddr(), 77);

    // An injected fault is used up by one answer: request 94 gets none, while 96 is answered as
    // usual.
    TSimFault dropped;
    dropped.drop = true;
    net.InjectFault(dropped);
    EXPECT_FALSE(Exchange({kWyxCmdGetVal, kIdModemName, 94, 5, 1}, 300ms));
    EXPECT_TRUE(Exchange({kWyxCmdGetVal, kIdModemName, 96, 5, 1}));
}

TEST_F(SimNetworkTest, LateAnswerArrivesAfterTheNextRequest)
{
    TSimFault late;
    // The delay has to outlast the 150 ms check and the whole second exchange, or the answers
    // would arrive in the order of their requests.
    late.extraDelayMs = 1500;
    net.InjectFault(late);
    line.Write(BuildRequest({kWyxCmdGetVal, kIdModemName, 100, 5, 1}));
    EXPECT_FALSE(line.ReadPacket(150ms));
    auto second = Exchange({kWyxCmdGetVal, kIdFrequency, 102, 5, 1});
    ASSERT_TRUE(second);
    // Reply 103 overtakes 101, so the delay holds back one answer and not those behind it.
    EXPECT_EQ(second->GetReqID(), 103);
    auto first = line.ReadPacket(30s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetReqID(), 101);
}

TEST_F(SimNetworkTest, RequestHandlerCanAnswerInsteadOfTheModem)
{
    // The handler sees each request before a modem answers it. Returning false leaves the request
    // to the network; returning true sends what was put into replies instead.
    net.SetRequestHandler([](const TSimRequest& request, TSimModem* target, std::vector<TSimReply>& replies) {
        if (request.dAddr != 7)
            return false;
        // Address 7 belongs to no modem, so there is no target, but the handler can still answer
        // in its name.
        EXPECT_EQ(target, nullptr);
        // The addition yields an int, which braces refuse to narrow to uint16_t without the cast.
        // The reply goes from 7 to 1, the request's addresses swapped.
        replies.push_back({BuildRequest({kWyxCmdValue, request.id, static_cast<uint16_t>(request.reqId + 1), 1, 7, 0, "hop"}), 0});
        return true;
    });
    auto routed = Exchange({kWyxCmdGetVal, kIdModemName, 110, 7, 1});
    ASSERT_TRUE(routed);
    EXPECT_EQ(routed->GetParameter()->GetValueBytes(), "hop");
    // Shows that the handler's false lets modem 5 answer for itself.
    EXPECT_TRUE(Exchange({kWyxCmdGetVal, kIdModemName, 112, 5, 1}));
}

TEST_F(SimNetworkTest, LinkPointsAtTheSlaveAndVanishingHangsUp)
{
    // The process ID and the test's name keep the folder apart from those of tests running at the
    // same time.
    const auto dir = std::filesystem::temp_directory_path() / ("wyxsim-" + std::to_string(::getpid()) + "-" +
                                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string link = (dir / "COM1").string();
    ASSERT_TRUE(net.MakeLink(link));
    ASSERT_TRUE(net.MakeLink(link));  // replacing works too
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), net.SlavePath());
    {
        // Opens the terminal a second time, through the link. The block closes this line again
        // before the network vanishes, leaving the fixture's own line to notice the hang-up.
        TSimLine viaLink(link);
        viaLink.Write(BuildRequest({kWyxCmdGetVal, kIdModemName, 120, 5, 1}));
        EXPECT_TRUE(viaLink.ReadPacket(30s));
    }
    net.Vanish();
    EXPECT_FALSE(net.IsRunning());
    EXPECT_TRUE(line.WaitForHangUp(30s));
    std::filesystem::remove_all(dir);
}

TEST_F(SimNetworkTest, AProfileGivesTheFamilysValuesListsAndCommands)
{
    TSimProfile profile;
    ASSERT_TRUE(SimProfileByName("vq-old", profile));
    // Address 7 was not added before: applying the profile creates the modem along with its
    // values.
    net.ApplyProfile(7, profile);
    // The serial number is made from the address. This profile keeps it under kIdVqSerialNumber
    // and has nothing under kIdSerialNumber, the ID that both names and versions below lead to.
    EXPECT_EQ(net.GetValue(7, kIdVqSerialNumber), "SN-7");
    EXPECT_FALSE(net.GetValue(7, kIdSerialNumber));
    EXPECT_EQ(SimSerialNumberId("ZORVAMAX VQ", "5.2.0.0"), kIdSerialNumber);
    EXPECT_EQ(SimSerialNumberId("ZORVALINK M4Q WYX", "1.0.0.0"), kIdSerialNumber);
    EXPECT_FALSE(SimProfileByName("nonsense", profile));

    // The supported-ID lists name the readable values; the keys and commands are not read.
    auto count = Exchange({kWyxCmdGetVal, kIdSupportedBlockCount, 20, 7, 1});
    ASSERT_TRUE(count);
    // The count is a single byte. With one block in all, the first block read next holds the
    // complete list.
    EXPECT_EQ(count->GetParameter()->GetValueBytes(), SimUInt8(1));
    auto list = Exchange({kWyxCmdGetVal, kIdSupportedFirstBlock, 22, 7, 1});
    ASSERT_TRUE(list);
    // The block is a row of two-byte IDs, searched here as bytes.
    const std::string ids = list->GetParameter()->GetValueBytes();
    EXPECT_NE(ids.find(SimUInt16(kIdFirmware)), std::string::npos);
    EXPECT_EQ(ids.find(SimUInt16(0x11AA)), std::string::npos);
    // An ID left out of the list is refused when read, although the same ID accepts a SETVAL
    // below.
    auto key = Exchange({kWyxCmdGetVal, 0x11AA, 24, 7, 1});
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetCommand(), kWyxCmdError);

    // A new key changes the checksum; a save keeps the values, a reset brings the saved back.
    ASSERT_TRUE(Exchange({kWyxCmdSetVal, 0x11AA, 26, 7, 1, 0, std::string(16, 'K')}));
    EXPECT_EQ(net.GetValue(7, 0x11AD), SimKeyChecksum(std::string(16, 'K'), std::string(16, '\0')));
    ASSERT_TRUE(Exchange({kWyxCmdSetVal, 0x1C00, 28, 7, 1, 0, SimUInt8(1)}));
    EXPECT_EQ(net.SaveCount(7), 1);
    // Written after the save on purpose: the reset must drop this name and return to "Modem 7",
    // the name at the time of the save.
    ASSERT_TRUE(Exchange({kWyxCmdSetVal, kIdModemName, 30, 7, 1, 0, "Unsaved"}));
    ASSERT_TRUE(Exchange({kWyxCmdSetVal, 0x1C12, 32, 7, 1, 0, SimUInt8(1)}));
    EXPECT_EQ(net.ResetCount(7), 1);
    EXPECT_EQ(net.GetValue(7, kIdModemName), "Modem 7");

    // Writing a filter extension changes its header.
    const auto header = net.GetValue(7, kIdFilterHeaderBase + 1);
    // The extension and its header share the same offset from their bases, here 1. The old header
    // is kept beforehand because the test checks only that it changes.
    ASSERT_TRUE(Exchange({kWyxCmdSetVal, static_cast<uint16_t>(kIdFilterExtensionBase + 1), 34, 7, 1, 0,
                          std::string(10, 'x')}));
    EXPECT_NE(net.GetValue(7, kIdFilterHeaderBase + 1), header);
}

TEST_F(SimNetworkTest, FaultRulesHitByModemIdAndRequestNumber)
{
    // Limited to two hits, the rule swallows requests 40 and 42, and 44 gets the true name.
    TSimFaultRule afterTwo;  // answers only at the third try
    afterTwo.kind = TSimFaultKind::NoReply;
    afterTwo.address = 5;
    afterTwo.id = kIdModemName;
    afterTwo.times = 2;
    net.AddFaultRule(afterTwo);
    // fromRequest counts the requests that match this rule, not all that the network sees. Of the
    // frequency reads 46, 48 and 50 only the second is hit, though it is the fifth request in all.
    TSimFaultRule wrong;
    wrong.kind = TSimFaultKind::WrongSource;
    wrong.source = 9;
    wrong.id = kIdFrequency;
    wrong.fromRequest = 2;
    wrong.times = 1;
    net.AddFaultRule(wrong);
    TSimFaultRule other;
    other.kind = TSimFaultKind::OtherId;
    other.otherId = kIdFrequency;
    // The rule names modem 1, and the request that meets it is sent to address 0: the address is
    // resolved to the attached modem before rules are compared.
    other.address = 1;
    net.AddFaultRule(other);

    EXPECT_FALSE(Exchange({kWyxCmdGetVal, kIdModemName, 40, 5, 1}, 300ms));
    EXPECT_FALSE(Exchange({kWyxCmdGetVal, kIdModemName, 42, 5, 1}, 300ms));
    auto third = Exchange({kWyxCmdGetVal, kIdModemName, 44, 5, 1});
    ASSERT_TRUE(third);
    EXPECT_EQ(third->GetParameter()->GetValueBytes(), "New modem 5");

    auto first = Exchange({kWyxCmdGetVal, kIdFrequency, 46, 5, 1});
    auto second = Exchange({kWyxCmdGetVal, kIdFrequency, 48, 5, 1});
    auto thirdFrequency = Exchange({kWyxCmdGetVal, kIdFrequency, 50, 5, 1});
    ASSERT_TRUE(first && second && thirdFrequency);
    EXPECT_EQ(first->GetSAddr(), 5);
    EXPECT_EQ(second->GetSAddr(), 9);
    EXPECT_EQ(thirdFrequency->GetSAddr(), 5);

    auto master = Exchange({kWyxCmdGetVal, kIdModemName, 52, 0, 1});
    ASSERT_TRUE(master);
    EXPECT_EQ(master->GetParameter()->GetID(), kIdFrequency);

    net.ClearFaultRules();
    TSimFaultRule failSave;
    failSave.kind = TSimFaultKind::FailedSave;
    failSave.id = 0x1C00;  // the first rule that matches decides
    net.AddFaultRule(failSave);
    TSimFaultRule echo;
    echo.kind = TSimFaultKind::AlteredEcho;
    echo.bytes = "Altered";
    echo.id = kIdModemName;
    net.AddFaultRule(echo);
    // Modem 5 has no such ID in this fixture, and a SETVAL of an unknown ID is refused, so a value
    // is stored before the save can be tried.
    net.SetValue(5, 0x1C00, SimUInt8(0));
    auto save = Exchange({kWyxCmdSetVal, 0x1C00, 54, 5, 1, 0, SimUInt8(1)});
    ASSERT_TRUE(save);
    // A failed save still answers with a VALUE, but with 0 instead of the 1 that was sent, and is
    // not counted as a save.
    EXPECT_EQ(save->GetParameter()->GetValueBytes(), SimUInt8(0));
    EXPECT_EQ(net.SaveCount(5), 0);
    auto altered = Exchange({kWyxCmdSetVal, kIdModemName, 56, 5, 1, 0, "Sent"});
    ASSERT_TRUE(altered);
    EXPECT_EQ(altered->GetParameter()->GetValueBytes(), "Altered");
    // The altered value is stored as well as echoed, so a later read would agree with the echo and
    // not with what was sent.
    EXPECT_EQ(net.GetValue(5, kIdModemName), "Altered");
    TSimFaultRule error;
    error.kind = TSimFaultKind::Error;
    error.code = 1;
    // The earlier rules are cleared because the first match decides. The new one names neither
    // modem nor ID and so applies to any request.
    net.ClearFaultRules();
    net.AddFaultRule(error);
    auto refused = Exchange({kWyxCmdGetVal, kIdModemName, 58, 5, 1});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetCommand(), kWyxCmdError);
    EXPECT_EQ(refused->GetErrorCode(), 1);
}

}  // namespace
}  // namespace wyx::sim

namespace wyx::sim {
namespace {

// Modems 1 (attached) and 5 on radio settings made of the frequency; every request to 5 goes
// over the air.
class SimRadioTest : public SimNetworkTest {
protected:
    void SetUp() override
    {
        // The base must run first, since it adds modem 5, to which the loop gives values.
        SimNetworkTest::SetUp();
        for (uint16_t address : {1, 5}) {
            net.SetValue(address, kIdFrequency, SimUInt8(1));
            // The three commands need a stored value, as a SETVAL of an unknown ID would be
            // refused with an error.
            for (uint16_t id : {kIdSaveSettings, kIdInitRadio, kIdResetModem})
                net.SetValue(address, id, SimUInt8(0));
            // The time is in milliseconds: 10000 is the ten seconds that the automatic reset test
            // steps up to.
            net.SetValue(address, kIdAutoResetTime, SimUInt32(10000));
        }
        // From here the frequency is a radio setting with pending, active and saved values. All
        // tests start with 1 on both modems.
        net.SetRadioIds({kIdFrequency});
    }
    // Whether modem 5 answers a read of its name, by the time the request has been handled: an
    // answer is waited for as long as a loaded machine may need, silence only briefly.
    bool FiveAnswers()
    {
        // Taken before the write, so that the wait below covers exactly this request even if it is
        // handled at once.
        const size_t before = net.RequestCount();
        line.Write(BuildRequest({kWyxCmdGetVal, kIdModemName, ++req, 5, 1}));
        if (!net.WaitForRequests(before + 1, 30s))
            return false;
        auto reply = line.ReadPacket(300ms);
        // req was raised before sending, so it is the ID of this request. An answer left over from
        // an earlier one has a different reply ID and counts as no answer.
        return reply && reply->GetCommand() == kWyxCmdValue && reply->GetReqID() == req + 1;
    }
    // True when a VALUE with the right reply ID comes back. The echoed value is not compared, so
    // tests look at the network's state for the effect.
    bool Set(uint16_t address, uint16_t id, const std::string& value)
    {
        auto reply = Exchange({kWyxCmdSetVal, id, ++req, address, 1, 0, value}, 30s);
        return reply && reply->GetCommand() == kWyxCmdValue && reply->GetReqID() == req + 1;
    }
    // at() throws when the map has no frequency, which fails the test instead of comparing an
    // empty string.
    std::string Frequency(const std::map<uint16_t, std::string>& radio) { return radio.at(kIdFrequency); }

    uint16_t req = 100;
};

TEST_F(SimRadioTest, NewSettingsArePendingUntilInitRadioAndHeardOnlyWhileTheyMatch)
{
    ASSERT_TRUE(FiveAnswers());
    ASSERT_TRUE(Set(5, kIdFrequency, SimUInt8(2)));
    EXPECT_EQ(Frequency(net.PendingRadio(5)), SimUInt8(2));
    EXPECT_EQ(Frequency(net.ActiveRadio(5)), SimUInt8(1));
    EXPECT_TRUE(FiveAnswers());  // still on the old settings

    ASSERT_TRUE(Set(5, kIdInitRadio, SimUInt8(1)));  // answered, then switched
    EXPECT_EQ(Frequency(net.ActiveRadio(5)), SimUInt8(2));
    // Modem 5 now works on 2 while the attached modem is still on 1, so the request does not reach
    // it.
    EXPECT_FALSE(FiveAnswers());
    // The attached modem follows: both on the new settings hear each other again.
    ASSERT_TRUE(Set(0, kIdFrequency, SimUInt8(2)));
    // Address 0 is reached over the line and not over the air, so it can be set while the two
    // modems cannot hear each other.
    ASSERT_TRUE(Set(0, kIdInitRadio, SimUInt8(1)));
    EXPECT_TRUE(FiveAnswers());
    // Switching the active settings did not touch the saved ones, as no save was sent.
    EXPECT_EQ(Frequency(net.SavedRadio(5)), SimUInt8(1));

    // Programming mode takes a modem off the air.
    net.SetValue(5, 0x130F, SimUInt8(1));
    EXPECT_FALSE(FiveAnswers());
}

TEST_F(SimRadioTest, WithoutASaveTheAutomaticResetBringsBackTheSavedSettings)
{
    ASSERT_TRUE(Set(5, kIdFrequency, SimUInt8(2)));
    ASSERT_TRUE(Set(5, kIdInitRadio, SimUInt8(1)));
    // One millisecond short of the 10000 that started with the init command, so the new frequency
    // must still be active.
    net.AdvanceClock(9999ms);
    EXPECT_EQ(Frequency(net.ActiveRadio(5)), SimUInt8(2));
    net.AdvanceClock(1ms);
    EXPECT_EQ(Frequency(net.ActiveRadio(5)), SimUInt8(1));
    // The reset brings back the pending value too; otherwise another init would switch to 2 again.
    EXPECT_EQ(Frequency(net.PendingRadio(5)), SimUInt8(1));
    EXPECT_EQ(net.ResetCount(5), 1);
    // The virtual clock shows just the 9999 + 1 ms it was advanced by, however long the requests
    // really took.
    EXPECT_EQ(net.VirtualNow(), 10000ms);
    EXPECT_TRUE(FiveAnswers());

    // Saved in time: the reset time passes and nothing happens; a reset keeps the new settings.
    ASSERT_TRUE(Set(0, kIdFrequency, SimUInt8(3)));
    ASSERT_TRUE(Set(5, kIdFrequency, SimUInt8(3)));
    // Modem 5 must switch first. Its command travels over the air on the old frequency, and once
    // the attached modem had moved to 3 it could no longer reach modem 5. The saves follow when
    // both are on 3.
    ASSERT_TRUE(Set(5, kIdInitRadio, SimUInt8(1)));
    ASSERT_TRUE(Set(0, kIdInitRadio, SimUInt8(1)));
    ASSERT_TRUE(Set(5, kIdSaveSettings, SimUInt8(1)));
    ASSERT_TRUE(Set(0, kIdSaveSettings, SimUInt8(1)));
    // Six times the reset time, so a reset that was still due would certainly have happened.
    net.AdvanceClock(60s);
    EXPECT_EQ(Frequency(net.ActiveRadio(5)), SimUInt8(3));
    // A reset loads the saved settings, which are now 3, so the active frequency stays the same.
    ASSERT_TRUE(Set(5, kIdResetModem, SimUInt8(1)));
    EXPECT_EQ(Frequency(net.ActiveRadio(5)), SimUInt8(3));
    EXPECT_EQ(Frequency(net.SavedRadio(5)), SimUInt8(3));
}

TEST_F(SimRadioTest, BroadcastsReachTheModemsOnTheAirExceptThoseThatLoseThem)
{
    net.AddModem(6);
    net.SetValue(6, kIdModemName, "Six");
    // Puts modem 6 on the same frequency as the others, so that only LoseBroadcasts can be the
    // reason for its missing the new name.
    net.SetValue(6, kIdFrequency, SimUInt8(1));
    net.LoseBroadcasts(6, true);
    // A broadcast SETVAL gets no reply to wait for, so the request count tells when the network
    // has handled it.
    const size_t before = net.RequestCount();
    line.Write(BuildRequest({kWyxCmdSetVal, kIdModemName, ++req, kSimBroadcastAddress, 1, 0, "All"}));
    ASSERT_TRUE(net.WaitForRequests(before + 1, 30s));
    EXPECT_FALSE(line.ReadPacket(300ms));  // nobody answers
    // The attached modem takes the broadcast itself besides passing it on.
    EXPECT_EQ(net.GetValue(1, kIdModemName), "All");
    EXPECT_EQ(net.GetValue(5, kIdModemName), "All");
    EXPECT_EQ(net.GetValue(6, kIdModemName), "Six");
}

}  // namespace
}  // namespace wyx::sim

namespace wyx::sim {
namespace {

// Adds nothing to the radio fixture; it only gives the test a suite name of its own.
class SimBroadcastTest : public SimRadioTest {};

TEST_F(SimBroadcastTest, InitRadioAndSaveReachEveryModemThatHeardThemAndOneRemoteAnswersAGet)
{
    net.AddModem(6);
    // Modem 6 joins after SetUp and lacks the values given there, so it gets frequency 1 and the
    // two commands at 0.
    for (uint16_t id : {kIdFrequency, kIdSaveSettings, kIdInitRadio})
        net.SetValue(6, id, SimUInt8(id == kIdFrequency ? 1 : 0));
    net.SetValue(6, kIdModemName, "Six");
    net.SetValue(5, kIdModemName, "Five");
    // The order matters: the frequency is first pending, the init makes it active and the save
    // then stores it. The frequency is sent as 2, the commands as 1 to trigger them.
    for (uint16_t id : {kIdFrequency, kIdInitRadio, kIdSaveSettings}) {
        const size_t before = net.RequestCount();
        line.Write(BuildRequest({kWyxCmdSetVal, id, ++req, kSimBroadcastAddress, 1, 0, SimUInt8(id == kIdFrequency ? 2 : 1)}));
        ASSERT_TRUE(net.WaitForRequests(before + 1, 30s));
    }
    EXPECT_FALSE(line.ReadPacket(300ms));  // nobody answers a SETVAL
    // All three switched together, so they still hear each other; each saved once.
    for (uint16_t address : {1, 5, 6}) {
        EXPECT_EQ(Frequency(net.ActiveRadio(address)), SimUInt8(2)) << address;
        EXPECT_EQ(Frequency(net.SavedRadio(address)), SimUInt8(2)) << address;
        EXPECT_EQ(net.SaveCount(address), 1) << address;
    }
    auto reply = Exchange({kWyxCmdGetVal, kIdModemName, ++req, kSimBroadcastAddress, 1}, 30s);
    ASSERT_TRUE(reply);
    // Modems 1, 5 and 6 all hear the read, but the attached modem leaves it to a remote one, and 5
    // answers rather than 6.
    EXPECT_EQ(reply->GetSAddr(), 5);
    EXPECT_EQ(reply->GetParameter()->GetValueBytes(), "Five");
    EXPECT_FALSE(line.ReadPacket(300ms));  // the first answer is the only one
}

}  // namespace
}  // namespace wyx::sim
