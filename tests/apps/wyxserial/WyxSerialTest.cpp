// The real wyxserial process on loopback, with COM1 mapped to the simulated modem network's
// pseudo-terminal: the command port dialogue, the wyx command, raw mode, a raw IP port and
// sessions sharing one port.

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "LoopbackPort.h"
#include "ServerProcess.h"
#include "SimClient.h"
#include "SimNetwork.h"
#include "SimProcess.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "platform/TcpServer.h"
#include "protocol/WYXPacket.h"

using namespace wyx;
using namespace wyx::test;
using namespace std::chrono_literals;

extern char** environ;

namespace {

const char* const kGreeting =
    "Server ready. Type \"help\" or \"?\" for help. \r\nTELNET control codes must be disabled. (Set terminal type "
    "to 'raw')\r\n> ";

// The local addresses (IPv4, as the kernel lists them in hex) of the sockets listening on port.
std::vector<std::string> ListeningAddresses(uint16_t port)
{
    std::vector<std::string> found;
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);  // header
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", unsigned{port});
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0)
            found.push_back(local.substr(0, local.size() - 5));
    }
    return found;
}

class WyxSerial : public ::testing::Test {
protected:
    void Start(const std::string& extraSettings = "", const std::string& extraPort = "")
    {
        sim_.SetValue(1, kIdFirmware, "FW 4.2");
        sim_.SetValue(1, kIdModemName, "Modem one");
        const std::string ini = "[Settings]\r\nPorts=COM1\r\nTimeout=" + std::to_string(timeoutMs_) +
                                "\r\nKeepOpen=0\r\n" + extraSettings + "[COM1]\r\nDevice=" + sim_.SlavePath() +
                                "\r\n" + extraPort;
        server_ = std::make_unique<TServerProcess>(dir_.Path(), ini);
        ASSERT_NE(server_->Port(), 0) << "wyxserial did not start";
    }
    std::unique_ptr<TClient> Connect()
    {
        auto client = std::make_unique<TClient>(server_->Port());
        EXPECT_TRUE(client->Connected());
        EXPECT_EQ(client->ReadUntil("> "), kGreeting);
        return client;
    }

    TTempDir dir_;
    sim::TSimNetwork sim_;
    std::unique_ptr<TServerProcess> server_;
    // How long the server waits for the modem's answer: far longer than any answer takes on a
    // loaded machine. A test of the time-out itself sets a shorter one before Start.
    int timeoutMs_ = 10000;
};

}  // namespace

TEST_F(WyxSerial, CommandDialogueOpensAndTalksToTheModem)
{
    Start();
    auto client = Connect();
    EXPECT_EQ(client->Command("wyx get 1.650"), "error4: Port not open\r\n");
    EXPECT_EQ(client->Command("open"), "error7: Missing port in open command (open)\r\n");
    // A name with a comma is refused without the five tries ("opening... try" lines).
    EXPECT_EQ(client->Command("open COM1,19200"), "error6: Cannot open port (COM1,19200,9600,8N1,0): no such port\r\n");
    EXPECT_EQ(client->Command("open com1"), "opened COM1,9600,8N1\r\n");
    EXPECT_EQ(client->Command("open COM1"), "error3: A port is already open in this session.\r\n");
    EXPECT_EQ(client->Command("wyx get 1.650"), "value FW 4.2\r\n");
    EXPECT_EQ(client->Command("wyx get \"modem name\""), "value Modem one\r\n");
    EXPECT_EQ(client->Command("wyx set \"Modem Name\" \"New modem 5\""), "value New modem 5\r\n");
    EXPECT_EQ(sim_.GetValue(1, kIdModemName).value_or(""), "New modem 5");

    const std::string all = client->Command("wyx getall");
    EXPECT_NE(all.find("1.650 FW 4.2\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("1.769 New modem 5\r\n"), std::string::npos) << all;
    const size_t last = all.rfind("0.4095 ");
    ASSERT_NE(last, std::string::npos) << all;
    EXPECT_EQ(all.find("\r\n", last), all.size() - 2) << "the 0.4095 line ends the reply";

    // Table of the wyx command's own errors.
    const std::pair<const char*, const char*> errors[] = {
        {"wyx", "error5: Unrecognized command or not enough parameters (wyx)\r\n"},
        {"wyx GET 1.650", "error Unknown WYX command GET\r\n"},
        {"wyx set 1.650", "error Wrong number of parameters for wyx set command\r\n"},
        {"wyx get nosuchname", "error Invalid WYX ID or value name\r\n"},
        {"wyx info", "error Wrong number of parameters for wyx command\r\n"},
        {"mode RAW", "error5: Unrecognized command or not enough parameters (mode RAW)\r\n"},
        {"help  portlist", "No extended help available for \r\n"},
        {"", ""},
    };
    for (const auto& [line, reply] : errors)
        EXPECT_EQ(client->Command(line), reply) << line;

    EXPECT_EQ(client->Command("close COM9"), "closed COM1,9600,8N1\r\n");
    client->SendLine("exit now");
    EXPECT_EQ(client->ReadUntil("Bye\r\n"), "Bye\r\n");
    EXPECT_TRUE(client->WaitClosed());
}

TEST_F(WyxSerial, SilentModemTimesOutAndAnOverlongLineEndsTheSession)
{
    timeoutMs_ = 4000;
    Start();
    auto client = Connect();
    // A pseudo-terminal keeps the speed but always has 8 bits without parity: settings it refuses
    // are refused, and no port is open.
    EXPECT_EQ(client->Command("open COM1 19200 8e1"),
              "error6: Cannot open port (COM1,19200,8e1,0): settings refused by the device\r\n");
    EXPECT_EQ(client->Command("close"), "error4: Port not open\r\n");
    EXPECT_EQ(client->Command("open COM1 19200"), "opened COM1,19200,8N1\r\n");
    sim_.SetSilent(true);
    EXPECT_EQ(client->Command("wyx get 1.650"), "error Timeout\r\n");
    sim_.SetSilent(false);
    EXPECT_EQ(client->Command("wyx get 1.650"), "value FW 4.2\r\n");

    client->Send(std::string(5000, 'x'));
    const std::string reply = client->ReadUntil("\r\n");
    EXPECT_EQ(reply.rfind("error", 0), 0u) << reply;
    EXPECT_TRUE(client->WaitClosed());
    // The server goes on serving.
    auto next = Connect();
    EXPECT_EQ(next->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    EXPECT_EQ(next->Command("wyx get 1.650"), "value FW 4.2\r\n");
}

TEST_F(WyxSerial, RawModeCarriesPacketsBothWays)
{
    Start();
    auto client = Connect();
    ASSERT_EQ(client->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    client->SendLine("mode raw");
    EXPECT_EQ(client->ReadUntil("\r\n"), "RAW\r\n");

    // A request sent in two pieces is forwarded once; two back to back are both answered.
    const std::string get = sim::BuildRequest({kWyxCmdGetVal, kIdFirmware, 40});
    client->Send(get.substr(0, 5));
    std::this_thread::sleep_for(50ms);
    client->Send(get.substr(5) + sim::BuildRequest({kWyxCmdGetVal, kIdModemName, 42}));
    auto answers = ReadPackets(*client, 2, 10s);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]->GetReqID(), 41);
    EXPECT_EQ(answers[0]->Command, kWyxCmdValue);
    EXPECT_EQ(answers[0]->GetParameter()->GetValueBytes(), "FW 4.2");
    EXPECT_EQ(answers[1]->GetReqID(), 43);
    EXPECT_EQ(answers[1]->GetParameter()->GetValueBytes(), "Modem one");
    EXPECT_EQ(sim_.RequestCount(), 2u);

    // The all-values trigger: every VALUE up to 0.4095 is relayed.
    client->Send(sim::BuildRequest({kWyxCmdSetVal, kIdAllValues, 44}));
    answers = ReadPackets(*client, 1000, 10s, true);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back()->GetParameter()->GetID(), kIdListEnd);
    bool sawFirmware = false;
    for (const auto& answer : answers) {
        EXPECT_EQ(answer->GetReqID(), 45);
        sawFirmware = sawFirmware || answer->GetParameter()->GetID() == kIdFirmware;
    }
    EXPECT_TRUE(sawFirmware);
}

TEST_F(WyxSerial, RawIpPortServesPacketsAndFailingPortIsSkipped)
{
    const uint16_t rawPort = wyx::sim::PortOutsideTheEphemeralRange();
    // COM2's raw port is the one already taken by COM1: it is logged and skipped.
    Start("", "IPPort=" + std::to_string(rawPort) + "\r\n[COM2]\r\nDevice=/dev/null\r\nIPPort=" +
                  std::to_string(rawPort) + "\r\n");
    // Both listen on the loopback address only (no listen address in the settings).
    const std::vector<std::string> loopback = {"0100007F"};
    EXPECT_EQ(ListeningAddresses(server_->Port()), loopback);
    EXPECT_EQ(ListeningAddresses(rawPort), loopback);
    TClient raw(rawPort);
    ASSERT_TRUE(raw.Connected());
    raw.Send(sim::BuildRequest({kWyxCmdGetVal, kIdFirmware, 100}));
    auto answers = ReadPackets(raw, 1, 10s);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->GetReqID(), 101);
    EXPECT_EQ(answers[0]->GetParameter()->GetValueBytes(), "FW 4.2");

    // A command session shares the port with the raw one.
    auto client = Connect();
    EXPECT_EQ(client->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    // The machine's own serial devices may be listed after the configured ports.
    const std::string status = client->Command("portstatus -q");
    EXPECT_EQ(status.rfind("COM1,Open_x2,9600,8N1," + std::to_string(rawPort) + ",\"\"\r\n", 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - 4), "\r\n\r\n") << status;
}

TEST_F(WyxSerial, TwoClientsOnOnePortGetOnlyTheirOwnAnswers)
{
    Start();
    sim::TSimModemConfig slow;
    slow.replyDelayMs = 30;
    sim_.ConfigureAll(slow);
    auto a = Connect();
    auto b = Connect();
    ASSERT_EQ(a->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    ASSERT_EQ(b->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    std::atomic_int bad{0};
    auto run = [&bad](TClient& client, const std::string& command, const std::string& expected) {
        for (int i = 0; i < 20; ++i)
            if (client.Command(command) != expected)
                ++bad;
    };
    std::thread ta(run, std::ref(*a), "wyx get 1.650", "value FW 4.2\r\n");
    std::thread tb(run, std::ref(*b), "wyx get 1.769", "value Modem one\r\n");
    ta.join();
    tb.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(WyxSerial, ClientHangingUpMidExchangeReleasesThePort)
{
    Start();
    sim::TSimModemConfig slow;
    slow.replyDelayMs = 500;
    sim_.ConfigureAll(slow);
    {
        auto quitter = Connect();
        ASSERT_EQ(quitter->Command("open COM1"), "opened COM1,9600,8N1\r\n");
        quitter->SendLine("wyx get 1.650");
        ASSERT_TRUE(sim_.WaitForRequests(1, 5s));
    }  // hangs up while the modem has not answered
    auto other = Connect();
    // With keep-open off, the port is let go once the quitter's session has ended (the bound is
    // for a port that is never let go).
    std::string status;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while ((status = other->Command("portstatus -q")).rfind("COM1,unknown", 0) != 0 &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(status.rfind("COM1,unknown", 0), 0u) << status;
    // An open at once finds the device closed: no try fails on the quitter's lock.
    EXPECT_EQ(other->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    EXPECT_EQ(other->Command("wyx get 1.650"), "value FW 4.2\r\n");
    EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(WyxSerial, SoakEightClientsOnOnePort)
{
    Start();
    constexpr int kClients = 8;
    constexpr int kExchanges = 200;
    for (int i = 0; i < kClients; ++i)
        sim_.SetValue(static_cast<uint16_t>(10 + i), kIdModemName, "client " + std::to_string(i));
    std::atomic_int wrong{0};
    std::atomic_int done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            TClient client(server_->Port());
            client.ReadUntil("> ");
            if (client.Command("open COM1") != "opened COM1,9600,8N1\r\n") {
                wrong += kExchanges;
                return;
            }
            const std::string command = "wyx get -d" + std::to_string(10 + i) + " 1.769";
            const std::string expected = "value client " + std::to_string(i) + "\r\n";
            for (int n = 0; n < kExchanges; ++n) {
                if (client.Command(command, 30s) == expected)
                    ++done;
                else
                    ++wrong;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(done.load(), kClients * kExchanges);
    EXPECT_EQ(sim_.RequestCount(), static_cast<size_t>(kClients * kExchanges));
    EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(WyxSerial, AnswerOfAnotherRequestNeverEndsAnExchange)
{
    // The modem first sends a VALUE whose request id belongs to no request of this client (a late
    // answer to someone else), then the real answer; for the modem name only the stray one.
    sim_.SetRequestHandler([](const sim::TSimRequest& request, sim::TSimModem*, std::vector<sim::TSimReply>& replies) {
        const uint16_t stray = static_cast<uint16_t>(request.reqId + 3);
        if (request.command != kWyxCmdGetVal)
            return false;
        replies.push_back({sim::BuildRequest({kWyxCmdValue, request.id, stray, 0, 1, 0, "stale"}), 0});
        if (request.id == kIdFirmware)
            replies.push_back({sim::BuildRequest({kWyxCmdValue, request.id, static_cast<uint16_t>(request.reqId + 1), 0, 1,
                                                  0, "FW 4.2"}),
                               30});
        return true;
    });
    timeoutMs_ = 4000;
    Start();
    auto client = Connect();
    ASSERT_EQ(client->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    EXPECT_EQ(client->Command("wyx get 1.650"), "value FW 4.2\r\n");
    EXPECT_EQ(client->Command("wyx get 1.769"), "error Timeout\r\n");

    client->SendLine("mode raw");
    ASSERT_EQ(client->ReadUntil("\r\n"), "RAW\r\n");
    client->Send(sim::BuildRequest({kWyxCmdGetVal, kIdFirmware, 60}));
    auto answers = ReadPackets(*client, 1, 60s);
    ASSERT_EQ(answers.size(), 1u);
    // The modem sent the stray answer first: relayed, it would be the first packet here.
    EXPECT_EQ(answers[0]->GetReqID(), 61) << "only the answer to the request is relayed";
    EXPECT_EQ(answers[0]->GetParameter()->GetValueBytes(), "FW 4.2");
}

TEST_F(WyxSerial, OpenRefusesSettingsThatWouldAddDeviceOptions)
{
    Start();
    auto user = Connect();
    ASSERT_EQ(user->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    auto other = Connect();
    // Refused at once: no try can make such a speed one that the driver takes.
    EXPECT_EQ(other->Command("open COM1 9600;rts=disabled"),
              "error6: Cannot open port (COM1,9600;rts=disabled,8N1,0): invalid speed 9600;rts=disabled\r\n");
    // The port was not closed under the session that uses it.
    EXPECT_EQ(user->Command("wyx get 1.650"), "value FW 4.2\r\n");
    EXPECT_EQ(sim_.RequestCount(), 1u);
}

// The simulated device takes only eight data bits without parity. Settings it refuses are
// refused with the reason, at once (no "opening... try" line), and the port stays as it was: at the
// speed and settings of the session that has it open, whose modem still hears it, or closed.
// Settings it takes reopen the port with them for every session.
TEST_F(WyxSerial, OpenWithSettingsTheDeviceRefusesIsRefusedAndThePortStaysAsItWas)
{
    if (!sim::SimDeviceRefusesParity())
        GTEST_SKIP() << "this system's pseudo-terminals keep parity";
    sim_.SetLineSpeed(19200);  // the modem hears the line at 19200 only
    Start();
    auto holder = Connect();
    ASSERT_EQ(holder->Command("open COM1 19200"), "opened COM1,19200,8N1\r\n");
    ASSERT_EQ(holder->Command("wyx get 1.650"), "value FW 4.2\r\n");

    for (const char* settings : {"7E2", "8E1", "7N1"}) {
        SCOPED_TRACE(settings);
        auto other = Connect();
        EXPECT_EQ(other->Command(std::string("open COM1 38400 ") + settings),
                  std::string("error6: Cannot open port (COM1,38400,") + settings +
                      ",0): settings refused by the device; the port stays at 19200,8N1\r\n");
        EXPECT_EQ(other->Command("close"), "error4: Port not open\r\n");
        EXPECT_EQ(sim_.LineSettings(), "19200,8N1");
        EXPECT_EQ(holder->Command("wyx get 1.650"), "value FW 4.2\r\n");
    }
    EXPECT_EQ(sim_.NoiseBytes(), 0u) << "nothing reached the modem at another speed";

    // Settings the device takes reopen the port with them for the session that had it too.
    auto faster = Connect();
    EXPECT_EQ(faster->Command("open COM1 38400 8N2"), "opened COM1,38400,8N2\r\n");
    EXPECT_EQ(sim_.LineSettings(), "38400,8N2");
    sim_.SetLineSpeed(38400);
    EXPECT_EQ(holder->Command("wyx get 1.650"), "value FW 4.2\r\n");
    EXPECT_EQ(holder->Command("portstatus -q").rfind("COM1,Open_x2,38400,8N2,", 0), 0u);

    // A port that nobody had open stays closed after a refused open.
    EXPECT_EQ(faster->Command("close"), "closed COM1,38400,8N2\r\n");
    EXPECT_EQ(holder->Command("close"), "closed COM1,19200,8N1\r\n");
    auto alone = Connect();
    EXPECT_EQ(alone->Command("open COM1 38400 7E2"),
              "error6: Cannot open port (COM1,38400,7E2,0): settings refused by the device\r\n");
    const std::string status = alone->Command("portstatus -q");
    EXPECT_EQ(status.rfind("COM1,unknown,9600,8N1,", 0), 0u) << status;
}

// A port whose device is not there, or that names none, is listed as having no device, and its
// open says so at once; a device that another program holds is tried five times and said to be busy.
TEST_F(WyxSerial, PortWithoutADeviceIsListedAsSuchAndItsOpenSaysWhyAtOnce)
{
    sim_.SetValue(1, kIdFirmware, "FW 4.2");
    server_ = std::make_unique<TServerProcess>(
        dir_.Path(), "[Settings]\r\nPorts=COM1,COM3,COM4\r\nKeepOpen=0\r\nInUseTesting=1\r\n[COM1]\r\nDevice=" +
                         sim_.SlavePath() + "\r\n[COM3]\r\nDevice=/nonexistent/ttyX\r\n[COM4]\r\nDevice=\r\n");
    ASSERT_NE(server_->Port(), 0);
    auto client = Connect();
    const std::string list = client->Command("portlist");
    EXPECT_EQ(list.rfind("portlist COM1,COM3,COM4", 0), 0u) << list;
    for (const bool quick : {true, false}) {
        const std::string status = client->Command(quick ? "portstatus -q" : "portstatus");
        EXPECT_NE(status.find("\r\nCOM3,NoDevice,9600,8N1,0,\"\"\r\n"), std::string::npos) << status;
        EXPECT_NE(status.find("\r\nCOM4,NoDevice,9600,8N1,0,\"\"\r\n"), std::string::npos) << status;
    }
    EXPECT_EQ(client->Command("open COM3"),
              "error6: Cannot open port (COM3,9600,8N1,0): no such device /nonexistent/ttyX\r\n");
    EXPECT_EQ(client->Command("open COM4"), "error6: Cannot open port (COM4,9600,8N1,0): no device is set for the port\r\n");
    EXPECT_EQ(client->Command("open COM9"), "error6: Cannot open port (COM9,9600,8N1,0): no such port\r\n");

    const int held = ::open(sim_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::string tries;
    for (int n = 1; n <= 5; ++n)
        tries += "opening... try " + std::to_string(n) + " of 5\r\n";
    EXPECT_EQ(client->Command("open COM1"), tries + "error6: Cannot open port (COM1,9600,8N1,0): device busy: " +
                                                sim_.SlavePath() + " is open in another program\r\n");
    ::close(held);
    EXPECT_EQ(client->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    EXPECT_EQ(client->Command("wyx get 1.650"), "value FW 4.2\r\n");
}

TEST_F(WyxSerial, SetRefusesAValueThatDoesNotConvertAndSendsNothing)
{
    constexpr uint16_t kBandwidthId = 0x1000 | 270;  // UINT8 with the choices 12.5, 25 and 50 kHz
    constexpr uint16_t kUptimeId = 0x1000 | 36;      // UINT32
    constexpr uint16_t kAccessId = 0x1000 | 700;     // ACCESS 1
    constexpr uint16_t kHeaderId = kIdFilterHeaderBase;  // PACKET FILTER HEADER
    constexpr uint16_t kLinesId = kIdFilterLinesBase;    // PACKET FILTER LINES
    constexpr uint16_t kNameId = kIdFilterNameBase;      // PACKET FILTER NAME
    constexpr uint16_t kKeyId = 0x1000 | 426;        // encryption key, MIXED STRING
    for (uint16_t id : {kBandwidthId, kUptimeId, kAccessId, kHeaderId, kLinesId, kNameId, kKeyId})
        sim_.SetValue(1, id, "old");
    Start();
    auto client = Connect();
    ASSERT_EQ(client->Command("open COM1"), "opened COM1,9600,8N1\r\n");

    std::string lines;
    for (int i = 0; i < 11; ++i)
        lines += (i ? "," : "") + std::string(i < 10 ? "\\0A\\0B\\0C\\0D" : "junk");
    const std::string longKey(254, 'k');
    const struct {
        std::string command;
        std::string reply;
        uint16_t id;
        std::string stored;  // empty: refused, nothing reaches the modem
    } cases[] = {
        {"wyx set 1.270 256", "error Invalid value \"256\" for 1.270: Invalid Value", kBandwidthId, ""},
        {"wyx set 1.270 on", "error Invalid value \"on\" for 1.270: Incorrect Length", kBandwidthId, ""},
        {"wyx set 1.36 1e3", "error Invalid value \"1e3\" for 1.36: Invalid Value", kUptimeId, ""},
        {"wyx set 1.36 -1", "error Invalid value \"-1\" for 1.36: Invalid Value", kUptimeId, ""},
        {"wyx set 1.700 a:ABCDEFGH", "error Invalid value \"a:ABCDEFGH\" for 1.700: Incorrect Length", kAccessId, ""},
        {"wyx set 1.3020 x:Hello", "error Invalid value \"x:Hello\" for 1.3020: Invalid Value", kNameId, ""},
        {"wyx set 1.3000 1,2,XYZ,3,4,5,6,\\00\\00\\00\\00",
         "error Invalid value \"1,2,XYZ,3,4,5,6,\\00\\00\\00\\00\" for 1.3000: Invalid Value", kHeaderId, ""},
        {"wyx set 1.426 " + longKey, "error Invalid value \"********\" for 1.426: Incorrect Length", kKeyId, ""},
        {"wyx set 1.270 \"25 kHz\"", "value 25 kHz", kBandwidthId, "\x01"},
        {"wyx set 1.36 3.7", "value 3", kUptimeId, std::string("\0\0\0\x03", 4)},
        {"wyx set 1.700 2:ABCDEFGH", "value 2:ABCDEFGH", kAccessId, "\x02" "ABCDEFGH"},
        {"wyx set 1.3020 7:Hello", "value 7:Hello", kNameId, std::string("\0\x07Hello", 7) + std::string(27, '\0')},
        {"wyx set 1.3010 " + lines, "value " + lines.substr(0, lines.rfind(',')), kLinesId,
         [] {
             std::string s;
             for (int i = 0; i < 10; ++i)
                 s += "\x0A\x0B\x0C\x0D";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 60));
        const size_t before = sim_.RequestCount();
        EXPECT_EQ(client->Command(c.command), c.reply + "\r\n");
        EXPECT_EQ(sim_.GetValue(1, c.id).value_or(""), c.stored.empty() ? "old" : c.stored);
        EXPECT_EQ(sim_.RequestCount(), before + (c.stored.empty() ? 0 : 1));
    }
    for (const sim::TSimRequest& r : sim_.Requests())
        EXPECT_FALSE(r.value.empty()) << "a SETVAL without value bytes went out";
}

TEST_F(WyxSerial, AddressSwitchThatIsNoAddressIsRefusedAndNothingIsSent)
{
    Start();
    auto client = Connect();
    ASSERT_EQ(client->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    const char* const bad[] = {"-d3x", "-d70003", "-dabc", "-d", "-d123456", "-d-5", "-D3", "-s3x", "-s70000", "-S0"};
    for (const char* sw : bad) {
        for (const std::string& command : {"wyx set " + std::string(sw) + " 1.769 TYPO", "wyx get " + std::string(sw) + " 1.650"}) {
            SCOPED_TRACE(command);
            EXPECT_EQ(client->Command(command),
                      "error Invalid address switch " + std::string(sw) + " (an address is a number from 0 to 65535)\r\n");
        }
    }
    EXPECT_EQ(sim_.RequestCount(), 0u) << "a refused command sent something";
    EXPECT_EQ(sim_.GetValue(1, kIdModemName).value_or(""), "Modem one");
    // Sound switches still reach the modem they name.
    EXPECT_EQ(client->Command("wyx set -d00001 -s0 1.769 Renamed"), "value Renamed\r\n");
    ASSERT_EQ(sim_.RequestCount(), 1u);
    EXPECT_EQ(sim_.Requests()[0].dAddr, 1);
    EXPECT_EQ(sim_.Requests()[0].command, kWyxCmdSetVal);
}

// The device behind COM1 is a simulator reached through a link; it is stopped and started again
// at the same place, as an adapter that is unplugged and plugged in again. The server's time-out is
// long: a request that waited it out instead of being refused at once would end the test's reads
// without an answer.
TEST_F(WyxSerial, SerialDeviceThatComesBackIsServedAgainInEverySession)
{
    const std::string link = dir_.Path() + "/ttyCOM1";
    const std::string wyxsim = std::string(WYX_PROGRAM_DIR) + "/wyxsim";
    auto device = std::make_unique<sim::TSimProcess>(wyxsim, std::vector<std::string>{"--link", link, "--value", "1:1.650=str:FW one"});
    ASSERT_FALSE(device->SlavePath().empty());
    const uint16_t rawPort = wyx::sim::FreeLoopbackPort();
    server_ = std::make_unique<TServerProcess>(dir_.Path(), "[Settings]\r\nPorts=COM1\r\nTimeout=60000\r\nKeepOpen=0\r\n[COM1]\r\nDevice=" +
                                                                 link + "\r\nIPPort=" + std::to_string(rawPort) + "\r\n");
    ASSERT_NE(server_->Port(), 0);
    auto text = Connect();
    ASSERT_EQ(text->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    TClient raw(rawPort);
    ASSERT_TRUE(raw.Connected());
    uint16_t reqId = 200;
    const auto rawGet = [&] {
        raw.Send(sim::BuildRequest({kWyxCmdGetVal, kIdFirmware, reqId}));
        auto answers = ReadPackets(raw, 1, 30s);
        EXPECT_EQ(answers.size(), 1u);
        std::unique_ptr<TWYXPacket> answer = answers.empty() ? nullptr : std::move(answers[0]);
        if (answer) {
            EXPECT_EQ(answer->GetReqID(), reqId + 1);
        }
        reqId = static_cast<uint16_t>(reqId + 2);
        return answer;
    };
    EXPECT_EQ(text->Command("wyx get 1.650"), "value FW one\r\n");
    auto answer = rawGet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetParameter()->GetValueBytes(), "FW one");

    ASSERT_EQ(device->Stop(SIGTERM), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text->Command("wyx get 1.650", 30s), "error Port COM1 has no serial device (it is gone)\r\n");
        answer = rawGet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Command, kWyxCmdError);
        EXPECT_EQ(answer->GetErrorCode(), 3) << "No route to destination";
    }

    device = std::make_unique<sim::TSimProcess>(wyxsim, std::vector<std::string>{"--link", link, "--value", "1:1.650=str:FW two"});
    ASSERT_FALSE(device->SlavePath().empty());
    // Both sessions are served again without a new open.
    EXPECT_EQ(text->Command("wyx get 1.650", 30s), "value FW two\r\n");
    answer = rawGet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Command, kWyxCmdValue);
    EXPECT_EQ(answer->GetParameter()->GetValueBytes(), "FW two");
    EXPECT_EQ(text->Command("portstatus -q").rfind("COM1,Open_x2,", 0), 0u);
}

namespace {

size_t OpenDescriptors(pid_t pid)
{
    size_t count = 0;
    if (DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace

TEST_F(WyxSerial, RunningOutOfDescriptorsNeverJamsTheServer)
{
    Start();
    const pid_t pid = server_->Pid();
    {
        auto warm = Connect();  // whatever the first session sets up once
        ASSERT_EQ(warm->Command("portlist").rfind("portlist ", 0), 0u);
    }
    // Room for a few more descriptors only, beyond those the server keeps for itself.
    const rlim_t room = OpenDescriptors(pid) + TTcpServer::kDescriptorHeadroom + 3;
    const rlimit limit{room, room};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

    std::vector<std::unique_ptr<TClient>> clients;
    size_t greeted = 0;
    for (int i = 0; i < 12; ++i) {
        clients.push_back(std::make_unique<TClient>(server_->Port()));
        if (clients.back()->ReadUntil("> ", 2s) == kGreeting)
            ++greeted;
    }
    EXPECT_GT(greeted, 0u);
    ASSERT_LT(greeted, clients.size()) << "the descriptor limit was never reached";

    // Waiting for descriptors costs next to no CPU time.
    const auto before = sim::ProcessCpuTime(pid);
    std::this_thread::sleep_for(3s);
    EXPECT_LT(sim::ProcessCpuTime(pid) - before, 600ms);

    // Once the clients have left, the server serves again.
    clients.clear();
    auto next = std::make_unique<TClient>(server_->Port());
    EXPECT_EQ(next->ReadUntil("> ", 20s), kGreeting);
    EXPECT_EQ(next->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    EXPECT_EQ(next->Command("wyx get 1.650"), "value FW 4.2\r\n");
}

TEST_F(WyxSerial, HalfClosedClientStillGetsItsAnswers)
{
    Start();
    for (const char* lines : {"open COM1\r\nwyx get 1.650\r\n", "open COM1\r\nmode raw\r\n"}) {
        SCOPED_TRACE(lines);
        TClient client(server_->Port());
        ASSERT_EQ(client.ReadUntil("> "), kGreeting);
        const bool raw = std::string(lines).find("raw") != std::string::npos;
        client.Send(lines);
        if (raw) {
            ASSERT_EQ(client.ReadUntil("RAW\r\n"), "opened COM1,9600,8N1\r\n> RAW\r\n");
            client.Send(sim::BuildRequest({kWyxCmdGetVal, kIdFirmware, 80}));
        }
        client.ShutdownSending();
        if (raw) {
            const auto answers = ReadPackets(client, 1, 10s);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0]->GetParameter()->GetValueBytes(), "FW 4.2");
        } else {
            EXPECT_EQ(client.ReadUntil("value FW 4.2\r\n"), "opened COM1,9600,8N1\r\n> value FW 4.2\r\n");
        }
        EXPECT_TRUE(client.WaitClosed());
    }
}

TEST_F(WyxSerial, ClientsBeyondTheSessionLimitGetOneErrorLine)
{
    Start("MaxSessions=2\r\n");
    auto a = Connect();
    auto b = Connect();
    TClient refused(server_->Port());
    ASSERT_TRUE(refused.Connected());
    EXPECT_EQ(refused.ReadUntil("\r\n"), "error8: Too many sessions (at most 2 at a time)\r\n");
    EXPECT_TRUE(refused.WaitClosed());
    EXPECT_EQ(a->Command("open COM1"), "opened COM1,9600,8N1\r\n");
    b->SendLine("exit");
    EXPECT_TRUE(b->WaitClosed());
    // The server has room again once a session has ended.
    std::string greeting;
    for (int i = 0; i < 100 && greeting != kGreeting; ++i) {
        TClient c(server_->Port());
        greeting = c.ReadUntil("> ");
    }
    EXPECT_EQ(greeting, kGreeting);
}

TEST(WyxSerialProgram, MissingIdFileEndsTheStartWithAMessageAndStatusOne)
{
    namespace fs = std::filesystem;
    TTempDir dir;
    const std::string program = dir.Path() + "/wyxserial";
    fs::copy_file(std::string(WYX_PROGRAM_DIR) + "/wyxserial", program);  // without ZorvaWYX.ID beside it
    const std::string errPath = dir.Path() + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.Path(), "QT_QPA_PLATFORM=offscreen", "HOME=" + dir.Path()};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) == 0 || std::string(*e).rfind("LSAN_OPTIONS=", 0) == 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& var : env)
        envp.push_back(var.data());
    envp.push_back(nullptr);
    std::string arg0 = program, arg1 = "--minimized", arg2 = "--port", arg3 = "0";
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), arg3.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(errPath);
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("The file ZorvaWYX.ID was not found in the program directory."), std::string::npos) << text;
}
