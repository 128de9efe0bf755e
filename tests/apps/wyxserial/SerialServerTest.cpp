// The server in this process: its log queue, and a stop that ends every kind of session, releases
// every port and leaves no thread behind.

#include <dirent.h>

#include <thread>

#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "SimNetwork.h"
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
        raw.ReadUntil("> ");
        ASSERT_EQ(raw.Command("open COM1"), "opened COM1,9600,8N1\r\n");
        raw.SendLine("mode raw");
        ASSERT_EQ(raw.ReadUntil("\r\n"), "RAW\r\n");
        dump.SendLine("dump");
        ASSERT_NE(dump.ReadUntil("\r\n").find("Dump started."), std::string::npos);
        TClient waiting(server.CommandPort());
        waiting.ReadUntil("> ");
        waiting.SendLine("open COM1");
        TClient idle(server.CommandPort());
        idle.ReadUntil("> ");
        std::this_thread::sleep_for(100ms);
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
        ASSERT_EQ(client.Command("open " + name), "error6: Cannot open port (" + name + ",9600,8N1,0)\r\n");
    }
    EXPECT_EQ(HolderCount(), 0u);
    server.Stop();
    server.TakeLogLines();
    SetServerLog(nullptr);
}
