// The server's settings file: every value read with its default, written back unchanged.

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "serialserver/ServerSettings.h"

namespace wyx {
namespace {

// Most expectations are literal numbers, not the constants of the header, so a changed default
// shows up here. The command port is compared with its constant as well as with the text "55555"
// it is read from.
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

// The text goes through four steps: parsed into settings, written to an empty TIniFile, read again
// and compared. Each value whose default the test above pins differs from that default here, for
// example LogSize 300 against 2000. A key dropped on the way would therefore come back as its
// default and fail.
TEST(ServerSettings, WhatIsReadIsWrittenBackUnchanged)
{
    TIniFile ini;
    // COM1 fills its keys while COM12 leaves its own empty and has no Device key, so both filled
    // and empty port values make the round trip.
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
    // No listed names are passed: COM1 and COM12 must be accepted without them, and invalid
    // collects the names that are refused.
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

// Each number falls back by itself, whether its text is empty or only starts like a number.
// LogSize "1e3" must give the default 2000, not 1 or 1000.
TEST(ServerSettings, NumbersThatAreNoNumbersTakeTheirDefaults)
{
    TIniFile ini;
    ini.SetText("[Settings]\r\nCommandModePort=abc\r\nTimeout=x\r\nKeepOpenTime=\r\nLogSize=1e3\r\n"
                "MaxSessions=many\r\n");
    const TServerSettings s = ReadServerSettings(ini);
    EXPECT_EQ(s.commandModePort, "abc");  // kept as typed, as the window shows it
    // The stored text and the number used are two things: commandModePort keeps "abc", while
    // CommandPort() works out the number from that text and falls back.
    EXPECT_EQ(s.CommandPort(), kDefaultCommandPort);
    EXPECT_EQ(s.timeout, kDefaultTimeoutMs);
    EXPECT_EQ(s.keepOpenTime, kDefaultKeepOpenSeconds);
    EXPECT_EQ(s.logSize, kDefaultLogSize);
    EXPECT_EQ(s.maxSessions, kDefaultMaxSessions);
}

// The range is that of uint16_t. 65536 must not wrap round to 0, nor -1 to 65535; both take the
// default. 0 is returned as 0 here and is refused only by CheckServerSettings().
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

// What the window refuses to store: each case one bad value in otherwise good settings, with the
// words its message must hold; the good settings themselves pass.
TEST(ServerSettings, CheckRefusesWhatCannotBeStoredOrServed)
{
    // Builds fresh settings on each call, so the change made by one case does not reach the next.
    // The cases address rows by index: 0 is COM1 with every field filled, 2 is COM12. Reordering
    // the rows breaks the expected messages. An empty speed, line setting or raw port is valid,
    // and so is the lower-case "8e1".
    const auto good = [] {
        TServerSettings s;
        s.commandModePort = "4001";
        s.ports.push_back({"COM1", "19200", "8e1", "4002", "bench", "/dev/ttyUSB0"});
        s.ports.push_back({"TTYS0", "", "", "", "", ""});  // a listed device, no device of its own
        s.ports.push_back({"COM12", "", "", "0", "", ""});  // 0: no raw port
        return s;
    };
    // Without TTYS0 in this list the second row would be no valid port name. The list is also
    // quoted in the message for LPT1, so a change here has to be made there too.
    const std::vector<std::string> listed = {"TTYS0", "TTYUSB0"};
    EXPECT_TRUE(CheckServerSettings(good(), listed).empty());

    struct Case {
        const char* what;
        void (*change)(TServerSettings&);
        const char* message;
    };
    // The clash cases depend on the values in good(): 4001 is its command port and 4002 the raw
    // port of COM1. The message for a clash between rows names the later row first. The name "
    // com1 " is reported as COM1, so blanks round a name and its case do not hide a duplicate.
    const Case cases[] = {
        {"command port 0", [](TServerSettings& s) { s.commandModePort = "0"; }, "invalid port 0"},
        {"command port 70000", [](TServerSettings& s) { s.commandModePort = "70000"; }, "invalid port 70000"},
        {"command port 55a", [](TServerSettings& s) { s.commandModePort = "55a"; }, "invalid port 55a"},
        {"log size 0", [](TServerSettings& s) { s.logSize = 0; }, "Minimum log size is 1 line"},
        {"keep-open -1", [](TServerSettings& s) { s.keepOpenTime = -1; }, "-1 seconds is below the minimum"},
        {"name of no port", [](TServerSettings& s) { s.ports[2].name = "LPT1"; },
         "Invalid Port name LPT1, use COMx or COMxx or a serial device the system lists (TTYS0, TTYUSB0)"},
        {"name twice", [](TServerSettings& s) { s.ports[2].name = " com1 "; }, "Port name COM1 is used twice"},
        {"speed abc", [](TServerSettings& s) { s.ports[0].bps = "abc"; }, "COM1: invalid speed abc"},
        {"speed 0", [](TServerSettings& s) { s.ports[0].bps = "0"; }, "COM1: invalid speed 0"},
        {"settings 9Z3", [](TServerSettings& s) { s.ports[0].settings = "9Z3"; }, "COM1: invalid line settings 9Z3"},
        {"settings 8N1X", [](TServerSettings& s) { s.ports[0].settings = "8N1X"; }, "COM1: invalid line settings 8N1X"},
        {"raw port abc", [](TServerSettings& s) { s.ports[0].ipPort = "abc"; }, "COM1: invalid raw IP port abc"},
        {"raw port 70000", [](TServerSettings& s) { s.ports[0].ipPort = "70000"; }, "COM1: invalid raw IP port 70000"},
        {"raw port is the command port", [](TServerSettings& s) { s.ports[2].ipPort = "4001"; },
         "COM12: raw IP port 4001 is the command port"},
        {"raw port of another row", [](TServerSettings& s) { s.ports[2].ipPort = "4002"; },
         "COM12: raw IP port 4002 is the raw IP port of COM1 already"},
        {"device no path", [](TServerSettings& s) { s.ports[0].device = "ttyUSB0"; },
         "COM1: device ttyUSB0 is no absolute device path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TServerSettings s = good();
        c.change(s);
        const std::vector<std::string> problems = CheckServerSettings(s, listed);
        // One bad value must give exactly one message. With command port 0 this also shows that
        // the raw port "0" of COM12 is not counted as a clash, as 0 means there is no raw port.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
    }
    // The command port in force for this run clashes as well as the stored one.
    TServerSettings s = good();
    s.ports[2].ipPort = "5000";
    // 5000 is neither the stored command port 4001 nor the raw port 4002 of COM1, so the single
    // problem can only come from the third argument.
    EXPECT_EQ(CheckServerSettings(s, listed, 5000).size(), 1u);
}

// The first two names differ only in case and count as one port. The first row wins, its name is
// stored in capitals, and the second row is dropped without being reported as invalid.
TEST(ServerSettings, ListedDeviceNamesAreStoredAndANameIsStoredOnce)
{
    TServerSettings s;
    s.ports.push_back({"ttyUSB0", "19200", "", "", "first", ""});
    s.ports.push_back({"TTYUSB0", "4800", "", "", "second", ""});
    s.ports.push_back({"TTYACM9", "", "", "", "", ""});
    TIniFile ini;
    std::vector<std::string> invalid;
    // The last argument holds the listed device names. TTYACM9 is neither a COM name nor in that
    // list, so it ends up in invalid and stays out of Ports.
    WriteServerSettings(s, ini, invalid, {"TTYUSB0"});
    EXPECT_EQ(invalid, (std::vector<std::string>{"TTYACM9"}));
    EXPECT_EQ(ini.ReadString("Settings", "Ports", ""), "TTYUSB0");
    EXPECT_EQ(ini.ReadString("TTYUSB0", "BPS", ""), "19200");
    EXPECT_EQ(ini.ReadString("TTYUSB0", "Description", ""), "first");
}

}  // namespace
}  // namespace wyx
