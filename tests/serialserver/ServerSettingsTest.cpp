// The server's settings file: every value read with its default, written back unchanged.

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "serialserver/ServerSettings.h"

namespace wyx {
namespace {

TEST(ServerSettings, AnEmptyFileGivesTheDefaults)
{
    const TServerSettings s = ReadServerSettings(TIniFile());
    EXPECT_EQ(s.commandModePort, "55555");
    EXPECT_EQ(s.CommandPort(), kDefaultCommandPort);
    EXPECT_EQ(s.listenAddress, "127.0.0.1");
    EXPECT_EQ(s.timeout, 3000);
    EXPECT_TRUE(s.keepOpen);
    EXPECT_EQ(s.keepOpenTime, 15);
    EXPECT_EQ(s.logSize, 2000);
    EXPECT_EQ(s.maxSessions, 256);
    EXPECT_TRUE(s.ports.empty());
}

TEST(ServerSettings, WhatIsReadIsWrittenBackUnchanged)
{
    TIniFile ini;
    ini.SetText("[Settings]\r\nCommandModePort=4001\r\nListenAddress=0.0.0.0\r\nExtraLogs=1\r\n"
                "InUseTesting=1\r\nTimeout=4500\r\nKeepOpen=0\r\nKeepOpenTime=30\r\nLogSize=300\r\n"
                "MaxSessions=12\r\nPorts=COM1,COM12\r\n[COM1]\r\nBPS=19200\r\nSettings=8E1\r\n"
                "IPPort=4002\r\nDescription=bench\r\nDevice=/dev/ttyUSB0\r\n[COM12]\r\nBPS=\r\n"
                "Settings=\r\nIPPort=\r\nDescription=\r\n");
    const TServerSettings s = ReadServerSettings(ini);
    EXPECT_EQ(s.CommandPort(), 4001);
    EXPECT_EQ(s.timeout, 4500);
    EXPECT_EQ(s.keepOpenTime, 30);
    EXPECT_EQ(s.logSize, 300);
    EXPECT_EQ(s.maxSessions, 12);
    ASSERT_EQ(s.ports.size(), 2u);
    EXPECT_EQ(s.ports[0].device, "/dev/ttyUSB0");

    TIniFile written;
    std::vector<std::string> invalid;
    WriteServerSettings(s, written, invalid);
    EXPECT_TRUE(invalid.empty());
    const TServerSettings back = ReadServerSettings(written);
    EXPECT_EQ(back.commandModePort, "4001");
    EXPECT_EQ(back.listenAddress, "0.0.0.0");
    EXPECT_TRUE(back.extraLogs);
    EXPECT_TRUE(back.inUseTesting);
    EXPECT_EQ(back.timeout, 4500);
    EXPECT_FALSE(back.keepOpen);
    EXPECT_EQ(back.keepOpenTime, 30);
    EXPECT_EQ(back.logSize, 300);
    EXPECT_EQ(back.maxSessions, 12);
    EXPECT_EQ(back.Rows(), s.Rows());
}

TEST(ServerSettings, NumbersThatAreNoNumbersTakeTheirDefaults)
{
    TIniFile ini;
    ini.SetText("[Settings]\r\nCommandModePort=abc\r\nTimeout=x\r\nKeepOpenTime=\r\nLogSize=1e3\r\n"
                "MaxSessions=many\r\n");
    const TServerSettings s = ReadServerSettings(ini);
    EXPECT_EQ(s.commandModePort, "abc");  // kept as typed, as the window shows it
    EXPECT_EQ(s.CommandPort(), kDefaultCommandPort);
    EXPECT_EQ(s.timeout, kDefaultTimeoutMs);
    EXPECT_EQ(s.keepOpenTime, kDefaultKeepOpenSeconds);
    EXPECT_EQ(s.logSize, kDefaultLogSize);
    EXPECT_EQ(s.maxSessions, kDefaultMaxSessions);
}

TEST(ServerSettings, TheCommandPortIsAPortNumberOrTheDefault)
{
    const struct {
        const char* text;
        uint16_t port;
    } cases[] = {{"55555", 55555}, {"0", 0}, {"65535", 65535}, {"65536", kDefaultCommandPort},
                 {"-1", kDefaultCommandPort}, {"", kDefaultCommandPort}};
    for (const auto& c : cases) {
        TServerSettings s;
        s.commandModePort = c.text;
        EXPECT_EQ(s.CommandPort(), c.port) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace wyx
