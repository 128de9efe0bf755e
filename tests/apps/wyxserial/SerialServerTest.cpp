// The server in this process: its log queue, and a stop that ends every kind of session, releases
// every port and leaves no thread behind.

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "LoopbackPort.h"
#include "ServerProcess.h"
#include "SimClient.h"
#include "SimNetwork.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "platform/TcpServer.h"
#include "serialserver/CommPortHolder.h"
#include "serialserver/SerialServer.h"

using namespace wyx;
using namespace wyx::test;
using namespace std::chrono_literals;

namespace {

size_t ThreadCount()
{
    size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(dir);
    }
    return count;
}

size_t HolderCount()
{
    std::lock_guard<std::mutex> guard(CommPortHoldersLock());
    return CommPortHolders().size();
}

// Opens COM1 in a new command session and switches it to raw mode.
void OpenRawSession(TClient& client)
{
    client.ReadUntil("> ");
    ASSERT_EQ(client.Command("open COM1"), "opened COM1,9600,8N1\r\n");
    client.SendLine("mode raw");
    ASSERT_EQ(client.ReadUntil("\r\n"), "RAW\r\n");
}

// Waits until the holder of the port has that many users; false after a minute (a bound for a
// fault, far beyond any wait of a working server).
bool WaitForUsers(const std::string& port, int32_t users)
{
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(CommPortHoldersLock());
            const TCommPortHolder* holder = FindCommPortHolder(port);
            if (holder && holder->GetReferences() == users)
                return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

size_t CountLinesWith(const std::vector<std::string>& lines, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace

TEST(SerialServer, LogQueueKeepsTheNewestLinesUpToItsLimit)
{
    TSerialServer server;
    const size_t total = TSerialServer::kLogQueueLimit + 5;
    for (size_t i = 0; i < total; ++i)
        server.Log("line " + std::to_string(i));
    const std::vector<std::string> lines = server.TakeLogLines();
    ASSERT_EQ(lines.size(), TSerialServer::kLogQueueLimit);
    EXPECT_NE(lines.front().find(" line 5"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find(" line " + std::to_string(total - 1)), std::string::npos) << lines.back();
    EXPECT_TRUE(server.TakeLogLines().empty());
}

TEST(SerialServer, StopEndsEverySessionAndReleasesEveryPort)
{
    sim::TSimNetwork sim;
    sim.SetValue(1, 0x1000 | 650, "FW 4.2");
    const size_t threadsBefore = ThreadCount();
    {
        TSerialServer server;
        SetServerLog(&server);
        TServerSettings settings;
        settings.commandModePort = "0";
        settings.keepOpen = true;  // ports kept open are released by the stop as well
        settings.timeout = 1000;
        settings.ports.push_back({"COM1", "", "", "", "", sim.SlavePath()});
        server.SetSettings(settings);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        ASSERT_NE(server.CommandPort(), 0);

        // A dump holds the port; a second session waits for it in "open"; a third idles at its
        // prompt; a fourth is in raw mode.
        TClient dump(server.CommandPort());
        dump.ReadUntil("> ");
        ASSERT_EQ(dump.Command("open COM1"), "opened COM1,9600,8N1\r\n");
        TClient raw(server.CommandPort());
        OpenRawSession(raw);
        dump.SendLine("dump");
        ASSERT_NE(dump.ReadUntil("\r\n").find("Dump started."), std::string::npos);
        TClient waiting(server.CommandPort());
        waiting.ReadUntil("> ");
        waiting.SendLine("open COM1");
        TClient idle(server.CommandPort());
        idle.ReadUntil("> ");
        // The waiting session has joined the port's holder: dump, raw and waiting share it.
        EXPECT_TRUE(WaitForUsers("COM1", 3));
        EXPECT_EQ(HolderCount(), 1u);

        server.Stop();
        EXPECT_EQ(HolderCount(), 0u) << "a port kept open is closed by the stop too";
        for (TClient* client : {&dump, &raw, &waiting, &idle})
            EXPECT_TRUE(client->WaitClosed(5s));
        SetServerLog(nullptr);
    }
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(SerialServer, FailedOpensLeaveNoPortHolderBehind)
{
    TSerialServer server;
    SetServerLog(&server);
    TServerSettings settings;
    settings.commandModePort = "0";
    settings.keepOpen = true;  // a failed open has nothing to keep open all the same
    server.SetSettings(settings);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    TClient client(server.CommandPort());
    client.ReadUntil("> ");
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "NOSUCH" + std::to_string(i);
        ASSERT_EQ(client.Command("open " + name), "error6: Cannot open port (" + name + ",9600,8N1,0): no such port\r\n");
    }
    EXPECT_EQ(HolderCount(), 0u);
    server.Stop();
    server.TakeLogLines();
    SetServerLog(nullptr);
}

// The port is let go before the last answer's log line is written: every answer is still logged,
// once, after its request.
TEST(SerialServer, RawForwardLogsEveryAnswerAfterItsRequest)
{
    sim::TSimNetwork sim;
    sim.SetValue(1, kIdFirmware, "FW 4.2");
    TSerialServer server;
    SetServerLog(&server);
    TServerSettings settings;
    settings.commandModePort = "0";
    settings.timeout = 2000;
    settings.ports.push_back({"COM1", "", "", "", "", sim.SlavePath()});
    server.SetSettings(settings);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    TClient raw(server.CommandPort());
    OpenRawSession(raw);

    // One GETVAL, then the all-values request with its stream of VALUE packets.
    raw.Send(sim::BuildRequest({kWyxCmdGetVal, kIdFirmware, 40}));
    const auto single = ReadPackets(raw, 1, 10s);
    raw.Send(sim::BuildRequest({kWyxCmdSetVal, kIdAllValues, 42}));
    const auto stream = ReadPackets(raw, 1000, 10s, true);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]->GetReqID(), 41);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream.back()->GetParameter()->GetID(), kIdListEnd) << "no last answer to request 42";
    for (const auto& packet : stream)
        EXPECT_EQ(packet->GetReqID(), 43);
    const size_t answers = single.size() + stream.size();
    ASSERT_GT(answers, 2u);

    // The last line may follow the answer by a moment (the bound is for a line that never comes).
    std::vector<std::string> lines;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (CountLinesWith(lines, "Got WYX Packet") < answers && std::chrono::steady_clock::now() < end) {
        for (std::string& line : server.TakeLogLines())
            lines.push_back(std::move(line));
        std::this_thread::sleep_for(10ms);
    }
    server.Stop();
    SetServerLog(nullptr);
    EXPECT_EQ(CountLinesWith(lines, "Got WYX Packet"), answers);
    EXPECT_EQ(CountLinesWith(lines, "Sent WYX Packet"), 2u);
    // Each request's line comes before every line of its answers.
    size_t sent = 0;
    size_t gotAfterFirst = 0;
    for (const std::string& line : lines) {
        if (line.find("Sent WYX Packet") != std::string::npos)
            ++sent;
        else if (line.find("Got WYX Packet") != std::string::npos) {
            EXPECT_GE(sent, 1u) << line;
            gotAfterFirst += sent == 2 ? 1 : 0;
        }
    }
    EXPECT_EQ(gotAfterFirst, answers - 1);
}

// A machine that cannot start one more thread: the client refused for it is told so before the
// close, and the next one is served.
TEST(SerialServer, ConnectionThatGetsNoThreadIsToldWhyBeforeTheClose)
{
    TSerialServer server;
    std::atomic_int starts{0};
    server.SetThreadStarter([&](std::function<void()> body) {
        if (starts++ == 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    });
    TServerSettings settings;
    settings.commandModePort = "0";
    server.SetSettings(settings);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    TClient refused(server.CommandPort());
    EXPECT_EQ(refused.ReadUntil("\r\n"), "error9: Cannot serve the connection now (no thread could be started for it)\r\n");
    EXPECT_TRUE(refused.WaitClosed());
    TClient served(server.CommandPort());
    EXPECT_EQ(served.ReadUntil("> ").rfind("Server ready.", 0), 0u);
    server.Stop();
}

// The device behind COM1 goes away and comes back at the same place while a text session and a raw
// session use the port: both get errors at once meanwhile, the loss and the return are logged once
// each, and both are served again without a new open. The long time-out would show a request that
// waited instead.
TEST(SerialServer, LostDeviceIsLoggedOnceAndOpenedAgainForEverySession)
{
    test::TTempDir dir;
    const std::string link = dir.Path() + "/ttyCOM1";
    auto device = std::make_unique<sim::TSimNetwork>();
    device->SetValue(1, kIdFirmware, "FW one");
    ASSERT_TRUE(device->MakeLink(link));
    TSerialServer server;
    SetServerLog(&server);
    TServerSettings settings;
    settings.commandModePort = "0";
    settings.timeout = 60000;
    settings.ports.push_back({"COM1", "", "", "", "", link});
    server.SetSettings(settings);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    TClient text(server.CommandPort());
    text.ReadUntil("> ");
    ASSERT_EQ(text.Command("open COM1"), "opened COM1,9600,8N1\r\n");
    TClient raw(server.CommandPort());
    OpenRawSession(raw);
    uint16_t reqId = 40;
    const auto rawGet = [&] {
        raw.Send(sim::BuildRequest({kWyxCmdGetVal, kIdFirmware, reqId}));
        auto answers = ReadPackets(raw, 1, 30s);
        reqId = static_cast<uint16_t>(reqId + 2);
        return answers.empty() ? nullptr : std::move(answers[0]);
    };
    EXPECT_EQ(text.Command("wyx get 1.650"), "value FW one\r\n");
    ASSERT_TRUE(rawGet());

    device->Vanish();
    std::filesystem::remove(link);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text.Command("wyx get 1.650", 30s), "error Port COM1 has no serial device (it is gone)\r\n");
        const auto answer = rawGet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Command, kWyxCmdError);
        EXPECT_EQ(answer->GetReqID(), reqId - 1);
    }

    device = std::make_unique<sim::TSimNetwork>();
    device->SetValue(1, kIdFirmware, "FW two");
    ASSERT_TRUE(device->MakeLink(link));
    const auto answer = rawGet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetParameter()->GetValueBytes(), "FW two");
    EXPECT_EQ(text.Command("wyx get 1.650", 30s), "value FW two\r\n");

    server.Stop();
    SetServerLog(nullptr);
    const std::vector<std::string> lines = server.TakeLogLines();
    EXPECT_EQ(CountLinesWith(lines, "COM1: the serial device is gone"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "COM1: the serial device is back"), 1u);
}

// Ports whose device is missing or not set are logged as having none when the server starts and
// when the port list is made with detailed logs on.
TEST(SerialServer, PortsWithoutADeviceAreLoggedAsSuch)
{
    TSerialServer server;
    TServerSettings settings;
    settings.commandModePort = "0";
    settings.extraLogs = true;
    settings.ports.push_back({"COM3", "", "", "", "", "/nonexistent/ttyX"});
    settings.ports.push_back({"COM4", "", "", "", "", ""});
    server.SetSettings(settings);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    std::vector<std::string> lines = server.TakeLogLines();
    EXPECT_EQ(CountLinesWith(lines, "Serial port COM3 has no device: /nonexistent/ttyX does not exist"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "Serial port COM4 has no device: none is set in its settings"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "/nonexistent/ttyX=COM3"), 0u);

    const std::string list = server.PortStatus().GetPortList();
    EXPECT_EQ(list.rfind("COM3,COM4", 0), 0u) << list;
    lines = server.TakeLogLines();
    EXPECT_EQ(CountLinesWith(lines, "Found serial port (settings) COM3 without a device: /nonexistent/ttyX does not exist"),
              1u);
    EXPECT_EQ(CountLinesWith(lines, "Found serial port (settings) COM4 without a device (none is set)"), 1u);
    server.Stop();
}

// A raw IP port that is the command port or an earlier row's gets no listener and says why in the
// log; the command port stays the command line's, and the other port's connections go to its row.
TEST(SerialServer, RawPortsThatClashAreLoggedAndSkipped)
{
    const uint16_t command = sim::PortOutsideTheEphemeralRange();
    uint16_t raw = sim::PortOutsideTheEphemeralRange();
    while (raw == command)
        raw = sim::PortOutsideTheEphemeralRange();
    TSerialServer server;
    TServerSettings settings;
    settings.commandModePort = std::to_string(command);
    settings.ports.push_back({"COM1", "", "", std::to_string(raw), "", "/nonexistent/ttyA"});
    settings.ports.push_back({"COM2", "", "", std::to_string(raw), "", "/nonexistent/ttyB"});
    settings.ports.push_back({"COM3", "", "", std::to_string(command), "", "/nonexistent/ttyC"});
    server.SetSettings(settings);
    std::string error;
    std::vector<std::string> rawErrors;
    ASSERT_TRUE(server.Start(error, &rawErrors)) << error;
    EXPECT_TRUE(rawErrors.empty());
    const std::vector<std::string> lines = server.TakeLogLines();
    const std::string rawText = std::to_string(raw);
    EXPECT_EQ(CountLinesWith(lines, "Accepting Raw WYX connections for COM1 on IP port " + rawText), 1u);
    EXPECT_EQ(CountLinesWith(lines, "for COM2 on IP port"), 0u);
    EXPECT_EQ(CountLinesWith(lines, "Could not start listening to IP port " + rawText +
                                        " for COM2: it is the raw IP port of COM1"),
              1u);
    EXPECT_EQ(CountLinesWith(lines, "Could not start listening to IP port " + std::to_string(command) +
                                        " for COM3: it is the command port"),
              1u);
    EXPECT_EQ(server.FindSerialPortForIPPort(raw), "COM1");
    EXPECT_EQ(server.FindSerialPortForIPPort(command), "");
    TClient client(command);
    EXPECT_EQ(client.ReadUntil("> ").rfind("Server ready.", 0), 0u);
    server.Stop();
}

// A listening port that another program holds is named in the reason, with who holds it.
TEST(SerialServer, PortThatAnotherProgramHoldsIsNamedInTheReason)
{
    TTcpServer other;
    std::string otherError;
    const uint16_t taken = other.Listen("127.0.0.1", 0, otherError);
    const uint16_t takenToo = other.Listen("127.0.0.1", 0, otherError);
    ASSERT_NE(taken, 0) << otherError;
    ASSERT_NE(takenToo, 0) << otherError;
    TSerialServer server;
    TServerSettings settings;
    settings.commandModePort = std::to_string(taken);
    settings.ports.push_back({"COM1", "", "", std::to_string(takenToo), "", "/nonexistent/ttyA"});
    server.SetSettings(settings);
    std::string error;
    std::vector<std::string> rawErrors;
    EXPECT_FALSE(server.Start(error, &rawErrors));
    EXPECT_EQ(error, "Could not bind socket to IP port " + std::to_string(taken) +
                         " (command port): another program (or another wyxserial) holds it");
    ASSERT_EQ(rawErrors.size(), 1u);
    EXPECT_EQ(rawErrors[0], "Could not bind socket to IP port " + std::to_string(takenToo) +
                                " (raw IP port of COM1): another program (or another wyxserial) holds it");
    server.Stop();
    other.Stop();
}
