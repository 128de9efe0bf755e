// Connection settings: the escaped text form, load defaults, the modified snapshot and the
// protection of the stored password.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "../foundation/TempFolder.h"
#include "foundation/HexEscape.h"
#include "protocol/DataProtection.h"
#include "protocol/WYXConnection.h"

namespace wyx {
namespace {

// Each test gets its own config folder, and with it its own key.
class ConnectionTest : public ::testing::Test {
protected:
    // The variable has to be set before the test body first stores a password, because the key
    // file is looked up under this folder. The last setenv argument replaces the value left by the
    // test before.
    void SetUp() override
    {
        ASSERT_TRUE(temp_.Valid());
        ::setenv("XDG_CONFIG_HOME", temp_.Path().c_str(), 1);
    }
    // A member, so that the folder object outlives the test body that uses it.
    test::TempFolder temp_;
};

TEST_F(ConnectionTest, DefaultsWriteTheEscapedTextForm)
{
    TWYXConnection c;
    const std::string text = c.ToText();
    // "ConnectionStyle=0" and its line end are 19 bytes, and each byte becomes a backslash and two
    // hex digits, 57 characters in total.
    EXPECT_EQ(text.substr(0, 19 * 3),
              "\\43\\6F\\6E\\6E\\65\\63\\74\\69\\6F\\6E\\53\\74\\79\\6C\\65\\3D\\30\\0D\\0A");
    EXPECT_EQ(UnescapeHexString(text),
              "ConnectionStyle=0\r\nAddress=localhost\r\nIPPort=55555\r\nSerialPort=COM1\r\n"
              "SerialBPS=9600\r\nSerialSettings=8N1\r\nPassword=\r\nPasswordEnabled=0\r\nOnline=0\r\n"
              "ConnectionMode=0\r\nTimeout=5000\r\nOnlineTimeout=10000\r\n");
    // A new object already counts its defaults as the snapshot, so nothing needs saving yet.
    EXPECT_FALSE(c.IsModified());
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.GetDescription(), "localhost:55555:COM1,9600,8N1");
}

TEST(ConnectionDescription, SetsWhatTheDescriptionNames)
{
    struct Case {
        const char* description;
        const char* address;
        int port;
        const char* serial;
        const char* bps;
        const char* settings;
    };
    // Fields a description does not name keep these values.
    const Case cases[] = {
        {"10.0.0.7:4001:COM3,19200,8E1", "10.0.0.7", 4001, "COM3", "19200", "8E1"},
        {"10.0.0.7:4001:COM3", "10.0.0.7", 4001, "COM3", "1200", "7O2"},
        {"10.0.0.7:4001:COM3,38400", "10.0.0.7", 4001, "COM3", "38400", "7O2"},
        {"10.0.0.7:4001", "10.0.0.7", 4001, "OLD", "1200", "7O2"},
        {"10.0.0.7:port:COM3,9600,8N1", "10.0.0.7", 0, "COM3", "9600", "8N1"},
        {"10.0.0.7:4001:COM3:extra", "10.0.0.7", 4001, "OLD", "1200", "7O2"},
        {"justahost", "old.host", 7, "OLD", "1200", "7O2"},
        {"", "old.host", 7, "OLD", "1200", "7O2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TWYXConnection k;
        // The starting values differ from those in the descriptions, so a kept field can be told
        // from one that was set.
        k.Address = "old.host";
        k.IPPort = 7;
        k.SerialPort = "OLD";
        k.SerialBPS = "1200";
        k.SerialSettings = "7O2";
        // Parts are taken only as far as the description goes: "COM3,38400" leaves the settings at
        // 7O2. A port that is no number becomes 0 instead of staying 7, a fourth colon part makes
        // the serial part be ignored, and text without a colon changes nothing.
        k.SetDescription(c.description);
        EXPECT_EQ(k.Address, c.address);
        EXPECT_EQ(k.IPPort, c.port);
        EXPECT_EQ(k.SerialPort, c.serial);
        EXPECT_EQ(k.SerialBPS, c.bps);
        EXPECT_EQ(k.SerialSettings, c.settings);
    }
    // What GetDescription writes, SetDescription reads back.
    TWYXConnection original;
    original.Address = "192.168.1.20";
    original.IPPort = 55556;
    original.SerialPort = "COM2";
    original.SerialBPS = "115200";
    original.SerialSettings = "8N2";
    TWYXConnection copy;
    copy.SetDescription(original.GetDescription());
    EXPECT_EQ(copy.GetDescription(), original.GetDescription());
}

TEST_F(ConnectionTest, EmptyTextLoadsTheLoadDefaults)
{
    TWYXConnection c;
    c.OwnAddress = 5;
    // Load does not fall back to the constructor's values: the timeouts become 3500 and 11000
    // instead of 5000 and 10000, and the address and serial port become empty.
    c.Load("");
    EXPECT_EQ(c.ConnectionStyle, csLocalServer);
    EXPECT_EQ(c.Address, "");
    EXPECT_EQ(c.IPPort, kDefaultCommandPort);
    EXPECT_EQ(c.SerialPort, "");
    EXPECT_EQ(c.Timeout, 3500);
    EXPECT_EQ(c.OnlineTimeout, 11000);
    // OwnAddress is not part of the text form, so Load leaves it as the caller set it.
    EXPECT_EQ(c.OwnAddress, 5);
    EXPECT_FALSE(c.IsValid());
    EXPECT_TRUE(c.IsModified());  // the empty snapshot is not the form of these values
}

TEST_F(ConnectionTest, LoadReadsPlainAndEscapedTextAlike)
{
    // Keys match in any letter case, a bare line feed ends a line, and the first of two equal keys
    // wins. Online is read as a number, so 01 is on and "true" is off; a timeout that does not
    // parse gets the load default.
    struct Case {
        const char* text;
        bool online;
        int timeout;
        const char* address;
    } cases[] = {
        {"Online=1\r\nTimeout=1200\r\nAddress=host", true, 1200, "host"},
        {"online=true\r\ntimeout=x\r\nADDRESS=h2", false, 3500, "h2"},
        {"Online=01\nAddress=a\nAddress=b", true, 3500, "a"},
    };
    for (const Case& k : cases) {
        // Load is not told which form it gets and has to recognise the escaped one by itself.
        for (bool escaped : {false, true}) {
            TWYXConnection c;
            c.Load(escaped ? EscapeBytes(k.text, emAllBytes) : std::string(k.text));
            EXPECT_EQ(c.Online, k.online) << k.text;
            EXPECT_EQ(c.Timeout, k.timeout) << k.text;
            EXPECT_EQ(c.Address, k.address) << k.text;
        }
    }
}

TEST_F(ConnectionTest, RoundTripKeepsMembersAndProtectsThePassword)
{
    TWYXConnection c;
    c.ConnectionStyle = csRemoteServer;
    c.Address = "10.0.0.7";
    c.IPPort = 1234;
    c.SerialPort = "COM3";
    c.Password = "s3cret pass";
    c.PasswordEnabled = true;
    c.Online = true;
    c.ConnectionMode = cmOwn;
    c.Timeout = 777;
    c.OnlineTimeout = 8888;
    EXPECT_TRUE(c.IsModified());
    const std::string stored = c.Save();
    // Save also takes the stored state as the new snapshot.
    EXPECT_FALSE(c.IsModified());

    // The text has to be unescaped before the search, since an escaped password would never match
    // its plain letters: 's' is stored as \73.
    const std::string lines = UnescapeHexString(stored);
    EXPECT_EQ(lines.find("s3cret"), std::string::npos);
    EXPECT_NE(lines.find(std::string("Password=") + std::string(kProtectedValuePrefix)), std::string::npos);

    struct stat st {};
    // Storing a password has created the key file. The mask drops the file type bits, leaving read
    // and write for the owner and nothing for others.
    ASSERT_EQ(::stat(UserDataKeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TWYXConnection d;
    d.OwnAddress = 5;
    d.Load(stored);
    EXPECT_EQ(d.Password, "s3cret pass");
    EXPECT_EQ(d.Address, c.Address);
    EXPECT_EQ(d.IPPort, 1234);
    EXPECT_EQ(d.SerialPort, "COM3");
    EXPECT_TRUE(d.PasswordEnabled);
    EXPECT_TRUE(d.Online);
    EXPECT_EQ(d.ConnectionMode, cmOwn);
    EXPECT_EQ(d.Timeout, 777);
    EXPECT_EQ(d.OnlineTimeout, 8888);
    EXPECT_EQ(d.OwnAddress, 5);
    EXPECT_FALSE(d.IsModified());
    // IsModified compares values with the snapshot and is no sticky flag: 777 to 1 and back to 777
    // reads as unmodified again.
    d.Timeout = 1;
    EXPECT_TRUE(d.IsModified());
    d.Timeout = 777;
    EXPECT_FALSE(d.IsModified());
}

TEST_F(ConnectionTest, PlainPasswordLoadsAndForeignProtectedValueLoadsEmpty)
{
    TWYXConnection c;
    c.Load("Password=plainpw\r\nAddress=x");
    // A value without the protection prefix is taken as it stands, and the next write protects it.
    EXPECT_EQ(c.Password, "plainpw");
    EXPECT_EQ(UnescapeHexString(c.ToText()).find("plainpw"), std::string::npos);

    c.Password = "other user's";
    const std::string stored = c.ToText();
    // Another user: another key.
    test::TempFolder other;
    ::setenv("XDG_CONFIG_HOME", other.Path().c_str(), 1);
    TWYXConnection d;
    // A password that cannot be recovered with this key loads as empty, but the other settings
    // still load.
    d.Load(stored);
    EXPECT_EQ(d.Password, "");
    EXPECT_EQ(d.Address, "x");

    // The prefix with nothing after it, with characters that are not hex, and with just two bytes.
    for (const char* damaged : {"Password=wyxdp1:", "Password=wyxdp1:ZZ", "Password=wyxdp1:0011"}) {
        TWYXConnection e;
        e.Load(damaged);
        EXPECT_EQ(e.Password, "") << damaged;
    }
}

TEST_F(ConnectionTest, ValidityAndDescriptionFollowTheStyle)
{
    // A raw port needs no serial port and leaves it out of the description even when one is set.
    // The server styles are invalid without one, and their description then ends after the IP port
    // with no trailing colon.
    struct Case {
        TdConnectionStyle style;
        const char* port;
        bool valid;
        const char* description;
    } cases[] = {
        {csLocalServer, "COM1", true, "localhost:55555:COM1,9600,8N1"},
        {csLocalServer, "", false, "localhost:55555"},
        {csRemoteServer, "", false, "localhost:55555"},
        {csRawPort, "", true, "localhost:55555"},
        {csRawPort, "COM1", true, "localhost:55555"},
    };
    for (const Case& k : cases) {
        TWYXConnection c;
        c.ConnectionStyle = k.style;
        c.SerialPort = k.port;
        EXPECT_EQ(c.IsValid(), k.valid) << k.style << k.port;
        EXPECT_EQ(c.GetDescription(), k.description) << k.style << k.port;
    }
    TWYXConnection c;
    c.IPPort = 0;
    // The default serial port is still set here, so the zero IP port alone makes the connection
    // invalid.
    EXPECT_FALSE(c.IsValid());
}

}  // namespace
}  // namespace wyx
