// The wyxsim program: options, the path on its first line, the link, a clean end on signals.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "SimClient.h"
#include "SimOptions.h"
#include "SimProcess.h"
#include "foundation/WellKnownIds.h"
#include "protocol/WYXPacket.h"

namespace wyx::sim {
namespace {

using namespace std::chrono_literals;

// Starts the simulator as a child process and judges it from outside by the path it prints, the
// packets on its line, its link and its exit status; the SimOptions tests call the parsers
// directly, with no process. In the process tests the path comes first: the program prints it
// after its options are accepted and any link is made, so a non-empty path means the line can be
// opened, and an empty one that it gave up. A signal or the program's own exit then yields the
// status.
const std::string kProgram = std::string(WYX_PROGRAM_DIR) + "/wyxsim";

std::filesystem::path TempDir()
{
    // The process number and test name keep concurrent runs apart. This needs a running test,
    // because current_test_info() is null outside one.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("wyxsim-prog-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(WyxsimProgram, ServesTheNetworkItsOptionsDescribe)
{
    const auto dir = TempDir();
    const std::string link = (dir / "COM3").string();
    // Declared outside the block so the exit status outlives the process and line objects.
    int status = 0;
    {
        TSimProcess sim(kProgram, {"--link", link, "--modem", "5", "--value", "5:1.650=str:Remote",
                                   "--value", "1:4096=u16:513", "--ack", "always", "--wrong-source", "9"});
        ASSERT_FALSE(sim.SlavePath().empty());
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.SlavePath());

        TSimLine line(link);
        line.Write(BuildRequest({kWyxCmdGetVal, kIdFirmware, 20, 5, 1}));
        // With "--ack always" an acknowledgement precedes the value, so each request here takes
        // two reads.
        auto ack = line.ReadPacket(30s);
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->GetCommand(), kWyxCmdAck);
        auto value = line.ReadPacket(30s);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->GetParameter()->GetValueBytes(), "Remote");
        // Modem 5 was asked, but "--wrong-source 9" puts 9 in the reply.
        EXPECT_EQ(value->GetSAddr(), 9);
        line.Write(BuildRequest({kWyxCmdGetVal, 4096, 22, 0, 0}));
        ASSERT_TRUE(line.ReadPacket(30s));  // the ACK
        value = line.ReadPacket(30s);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->GetParameter()->GetValueBytes(), SimUInt16(513));
        // The program blocks SIGTERM and collects it with sigwait, so it runs its link removal and
        // returns 0 instead of being killed.
        status = sim.Stop(SIGTERM);
    }
    EXPECT_EQ(status, 0);
    // symlink_status looks at the link itself. Plain exists() would follow it to the vanished
    // terminal and report false even if the link had been left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));  // its link is gone
    std::filesystem::remove_all(dir);
}

TEST(WyxsimProgram, ServesRadioLinksAndAnycast)
{
    TSimProcess sim(kProgram, {"--modem", "5", "--radio-link", "1:5=-81", "--anycast", "5", "--value",
                               "5:1.650=str:Five"});
    ASSERT_FALSE(sim.SlavePath().empty());
    TSimLine line(sim.SlavePath());
    line.Write(BuildRequest({0x45, kIdSetAnswer, 30, 5, 1, 0, SimUInt16(1)}));
    auto value = line.ReadPacket(30s);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetParameter()->GetID(), kIdRssi);
    // The address 1 in two bytes, then the signal level as a signed byte: -81 is stored as 256 -
    // 81 = 175, or 0xAF.
    EXPECT_EQ(value->GetParameter()->GetValueBytes(), SimUInt16(1) + SimUInt8(static_cast<uint8_t>(-81)));
    // 0x128A is 4746 = 4096 + 650, the same ID the option writes as 1.650. The request names no
    // modem, so the source address checked below shows that modem 5 took it.
    line.Write(BuildRequest({0x3A, 0x128A, 32, kWyxAnycastAddress, 1}));
    value = line.ReadPacket(30s);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetSAddr(), 5);
    EXPECT_EQ(value->GetParameter()->GetValueBytes(), "Five");
}

TEST(WyxsimProgram, EndsCleanlyOnInterrupt)
{
    TSimProcess sim(kProgram, {"--silent"});
    ASSERT_FALSE(sim.SlavePath().empty());
    TSimLine line(sim.SlavePath());
    line.Write(BuildRequest({kWyxCmdGetVal, kIdFirmware, 20, 0, 0}));
    // Silence can be shown only by letting the wait run out, hence the short limit.
    EXPECT_FALSE(line.ReadPacket(200ms));
    EXPECT_EQ(sim.Stop(SIGINT), 0);
    EXPECT_TRUE(line.WaitForHangUp(30s));
}

TEST(WyxsimProgram, RefusesBadCommandLines)
{
    // Among the range cases, 70000 exceeds 16 bits, 300 exceeds an unsigned byte and -129 lies
    // just below a signed byte's -128.
    const std::vector<std::vector<std::string>> bad = {
        {"--nonsense"}, {"--modem"}, {"--modem", "70000"}, {"--value", "1:1.650"}, {"--value", "1:1.650=u8:300"},
        {"--ack", "sometimes"}, {"--garbage", "0G"}, {"--late", "10:0"}, {"--delay", "-1"},
        {"--radio-link", "1:2=-129"}, {"--radio-link", "1=-70"}, {"--anycast", "x"},
        {"--profile", "m5:1"}, {"--profile", "m4q"}, {"--fault", "sometimes"}, {"--fault", "noreply,addr=x"},
        {"--fault", "error=4,cmd=put"}, {"--radio-ids", "1.395,x"}, {"--radio-ids", ""},
        {"--lose-broadcasts", "70000"}, {"--line-speed", "0"}, {"--line-speed", "fast"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        TSimProcess sim(kProgram, args);
        EXPECT_TRUE(sim.SlavePath().empty());
        // Status 2 is for refused options; a failed link or an exception gives 1. No signal is
        // sent, as the program ends by itself.
        EXPECT_EQ(sim.Wait(), 2);
    }
}

TEST(SimOptions, ParsesFaultRules)
{
    TSimFaultRule rule;
    ASSERT_TRUE(ParseSimFaultRule("after=3,addr=5,id=1.769,cmd=set", rule));
    EXPECT_EQ(rule.kind, TSimFaultKind::NoReply);
    // Answering from the third request on means leaving the first two unanswered, so after=3
    // becomes a NoReply rule with times 2.
    EXPECT_EQ(rule.times, 2);
    EXPECT_EQ(rule.address, 5);
    EXPECT_EQ(rule.id, kIdModemName);
    EXPECT_EQ(rule.command, kWyxCmdSetVal);
    ASSERT_TRUE(ParseSimFaultRule("echo=str:Valley,from=2,times=1", rule));
    EXPECT_EQ(rule.kind, TSimFaultKind::AlteredEcho);
    EXPECT_EQ(rule.bytes, "Valley");
    EXPECT_EQ(rule.fromRequest, 2);
    EXPECT_EQ(rule.times, 1);
    ASSERT_TRUE(ParseSimFaultRule("other-id=1.650", rule));
    EXPECT_EQ(rule.otherId, kIdFirmware);
    ASSERT_TRUE(ParseSimFaultRule("failsave,addr=1", rule));
    EXPECT_EQ(rule.kind, TSimFaultKind::FailedSave);
    // Conditions such as from=1 name no fault by themselves, "noreply" takes no value and "error"
    // needs one.
    for (const char* bad : {"", "noreply=1", "error", "echo=u8:300", "after=0", "wrong-source=70000", "from=1"})
        EXPECT_FALSE(ParseSimFaultRule(bad, rule)) << bad;
}

TEST(SimOptions, RadioIdsGiveEveryModemItsRadioState)
{
    TSimNetwork network;
    TSimProgramOptions program;
    std::string error;
    ASSERT_TRUE(ApplySimOptions({"--modem", "5", "--value", "5:1.395=str:North", "--radio-ids", "1.395,1.256",
                                 "--lose-broadcasts", "5"},
                                network, program, error))
        << error;
    // This flag makes the program's main loop advance the network clock about every 100 ms instead
    // of just waiting for a signal.
    EXPECT_TRUE(program.radio);
    const std::map<uint16_t, std::string> active = network.ActiveRadio(5);
    // Modem 5 was given a value for 1.395 alone, yet both listed IDs get an entry.
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active.at(kIdNetworkId), "North");
    EXPECT_EQ(network.SavedRadio(5), active);
    EXPECT_TRUE(network.GetModem(5).losesBroadcasts);
}

TEST(SimOptions, ParsesValuesAndIds)
{
    struct Case {
        const char* text;
        bool ok;
        uint16_t address;
        uint16_t id;
        // A std::string with an explicit length, where needed, keeps zero bytes that a C string
        // would end at.
        std::string bytes;
    };
    // A dotted ID is the first number times 4096 plus the second: 2.1 is 0x2001, while 16.1 would
    // be 65537 and overflow 16 bits. Numbers go high byte first, so 16909060 becomes 01 02 03 04.
    // A diag value needs exactly five numbers, two signed bytes and three 16-bit words: -70 gives
    // BA, -101 gives 9B and 500 gives 01 F4.
    const Case cases[] = {
        {"5:1.650=str:New modem 5", true, 5, kIdFirmware, "New modem 5"},
        {"0:4095=hex:00FF", true, 0, 4095, std::string("\x00\xFF", 2)},
        {"1:2.1=u32:16909060", true, 1, 0x2001, "\x01\x02\x03\x04"},
        {"1:1.650=u8:256", false, 0, 0, ""},
        {"1:16.1=u8:1", false, 0, 0, ""},
        {"x:1.1=u8:1", false, 0, 0, ""},
        {"1:1.1=bool:1", false, 0, 0, ""},
        {"7:1.138=diag:-70,-101,125,35,500", true, 7, 4234, std::string("\xBA\x9B\x00\x7D\x00\x23\x01\xF4", 8)},
        {"7:1.138=diag:-70,-101,125,35", false, 0, 0, ""},
        {"7:1.138=diag:-70,-101,125,35,500,1", false, 0, 0, ""},
        {"7:1.138=diag:-200,-101,125,35,500", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t address = 0, id = 0;
        std::string bytes;
        ASSERT_EQ(ParseSimValue(c.text, address, id, bytes), c.ok);
        // For refused text the outputs are left unchecked, so the zeros in those rows are mere
        // fillers.
        if (c.ok) {
            EXPECT_EQ(address, c.address);
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

}  // namespace
}  // namespace wyx::sim
