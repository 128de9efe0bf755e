// Serial line settings: option text to values, values to termios, and what a terminal keeps.

#include "PtyHelpers.h"
#include "serialserver/SerialLineSettings.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace wyx {
namespace {

// Checks only whether texts parse and which values come out. Some that pass here, such as
// dtr=handshake, are refused later by the conversion to termios.
TEST(SerialLineSettings, ParseValues)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // A key may be repeated with the same value but not with a different one. Numbers must match
    // an accepted spelling, so "1.5" passes and "1.0" does not. In 16 bits, 70000 becomes 70000 -
    // 65536 = 4464.
    const Case cases[] = {
        {"baud=9600;baud=9600;", true},
        {"baud=9600;baud=19200;", false},
        {"baud=fast;", false},
        {"parity=none;", true},  // the first character counts
        {"parity=E;", true},
        {"parity=x;", false},
        {"parity=;", false},
        {"stop=1.5;", true},
        {"stop=1.0;", false},
        {"data=9;", false},
        {"data=3;", false},
        {"dtr=handshake;rts=toggle;", true},
        {"rts=sometimes;", false},
        {"octs=on;", false},
        {"xon lim=70000;", true},  // stored as 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        SerialLineSettings settings;
        EXPECT_EQ(SerialParseSettings(text, settings), c.ok);
    }

    std::string text = "device=serialport:/dev/x; baud=19200; data=7; parity=Odd; stop=2; octs=enabled; "
                       "dtr=disabled; rts=enabled; other=1;";
    SerialLineSettings s;
    ASSERT_TRUE(SerialParseSettings(text, s));
    EXPECT_EQ(s.baud, 19200u);
    EXPECT_EQ(s.dataBits, 7);
    // "Odd" is reduced to its first letter in lower case.
    EXPECT_EQ(s.parity, 'o');
    EXPECT_EQ(s.stopBits, 2);
    EXPECT_EQ(s.ctsFlow, true);
    EXPECT_EQ(s.dtr, 0);
    EXPECT_EQ(s.rts, 1);
    EXPECT_FALSE(s.dsrFlow);
    // Pairs that were understood are taken out of the text, so what is left shows which keys the
    // parser did not claim.
    EXPECT_EQ(text, "device=serialport:/dev/x; other=1;");  // unknown keys stay
}

// Second stage: settings that parsed are turned into termios flags, or refused when a terminal
// cannot express them.
TEST(SerialLineSettings, TermiosForm)
{
    struct Case {
        const char* text;
        bool ok;
        tcflag_t set;    // c_cflag bits that must be set
        tcflag_t clear;  // c_cflag bits that must be clear
    };
    // CSTOPB is a single bit that means 1.5 stop bits with five data bits and 2 with more, so 5
    // with 2 and 8 with 1.5 are refused. CRTSCTS likewise switches both directions of hardware
    // flow control at once, so octs=enabled cannot go with rts=disabled.
    const Case cases[] = {
        {"data=8;parity=n;stop=1;", true, CS8, PARENB | CSTOPB | CMSPAR},
        {"data=7;parity=e;", true, CS7 | PARENB, PARODD | CMSPAR},
        {"parity=o;", true, PARENB | PARODD, CMSPAR},
        {"parity=m;", true, PARENB | PARODD | CMSPAR, 0},
        {"parity=s;", true, PARENB | CMSPAR, PARODD},
        {"data=5;stop=1.5;", true, CS5 | CSTOPB, 0},
        {"data=5;stop=2;", false, 0, 0},
        {"data=8;stop=1.5;", false, 0, 0},
        {"stop=2;", true, CSTOPB, 0},
        {"octs=enabled;rts=enabled;", true, CRTSCTS, 0},
        {"rts=handshake;", true, CRTSCTS, 0},
        {"octs=disabled;rts=enabled;", true, 0, CRTSCTS},
        {"octs=enabled;rts=disabled;", false, 0, 0},
        {"data=4;", false, 0, 0},
        {"baud=0;", false, 0, 0},
        {"odsr=enabled;", false, 0, 0},
        {"odsr=disabled;idsr=disabled;", true, 0, 0},
        {"idsr=enabled;", false, 0, 0},
        {"dtr=handshake;", false, 0, 0},
        {"rts=toggle;", false, 0, 0},
        {"xon lim=2048;", false, 0, 0},
        {"xoff lim=512;", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        SerialLineSettings settings;
        // Parsing must succeed for each case; a refusal below then comes from the conversion
        // alone.
        ASSERT_TRUE(SerialParseSettings(text, settings));
        termios t{};
        t.c_cflag = CS8 | CREAD;
        SerialModemLines lines;
        uint32_t custom = 0;
        ASSERT_EQ(SerialSettingsToTermios(settings, t, lines, custom), c.ok);
        if (!c.ok)
            continue;
        // One comparison covers both lists: within the mask the wanted bits must be 1 and the
        // unwanted ones 0, and bits in neither list are ignored.
        EXPECT_EQ(t.c_cflag & (c.set | c.clear), c.set);
        // The character size is a field of two bits, and CS7 is contained in CS8, so the mask
        // above would let eight bits pass for seven. CS5 is zero on Linux, so the five-bit case is
        // not checked here.
        if (c.set & CSIZE) {
            EXPECT_EQ(t.c_cflag & CSIZE, c.set & CSIZE);
        }
        // With CLOCAL the modem status lines are ignored, so a missing carrier does not hold up
        // the port.
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
    }
}

// Looks at the results beside the flags: the DTR and RTS levels to set, and a speed for which
// termios has no constant.
TEST(SerialLineSettings, ModemLinesAndSpeeds)
{
    // The settings are new on each call, but lines, t and custom are the caller's and carry over
    // from one conversion to the next.
    auto convert = [](const char* text, SerialModemLines& lines, termios& t, uint32_t& custom) {
        std::string options = text;
        SerialLineSettings settings;
        return SerialParseSettings(options, settings) && SerialSettingsToTermios(settings, t, lines, custom);
    };
    SerialModemLines lines;
    termios t{};
    uint32_t custom = 0;
    ASSERT_TRUE(convert("dtr=enabled;rts=disabled;", lines, t, custom));
    EXPECT_EQ(lines.dtr, true);
    EXPECT_EQ(lines.rts, false);
    ASSERT_TRUE(convert("octs=enabled;rts=enabled;", lines, t, custom));
    EXPECT_FALSE(lines.rts);  // the kernel drives RTS under hardware flow control
    ASSERT_TRUE(convert("baud=115200;", lines, t, custom));
    EXPECT_EQ(custom, 0u);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
    // There is no B250000 constant, so the rate is handed back as a number; for 115200 that number
    // is 0 and the termios speed counts.
    ASSERT_TRUE(convert("baud=250000;", lines, t, custom));
    EXPECT_EQ(custom, 250000u);
}

// On a real terminal the settings are applied and read back.
TEST(SerialLineSettings, AppliedToTerminal)
{
    test::Pty pty;
    std::string options = "baud=19200;stop=2;octs=enabled;rts=enabled;dtr=enabled;";
    ASSERT_TRUE(SerialApplySettings(pty.Slave(), options));  // modem-line ioctls fail on a pty: no error
    termios t{};
    ASSERT_EQ(tcgetattr(pty.Slave(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);

    options = "baud=250000;";
    ASSERT_TRUE(SerialApplySettings(pty.Slave(), options));
    // Asked through SerialGetSpeed, because a rate without a constant cannot be compared as a
    // speed_t code.
    EXPECT_EQ(SerialGetSpeed(pty.Slave()), 250000u);

    options = "baud=9600;baud=19200;";
    EXPECT_FALSE(SerialApplySettings(pty.Slave(), options));
}

}  // namespace
// Speeds and line settings as a client or the port table gives them: what the driver can use passes,
// anything else is named.
TEST(SerialLineSettings, PortSettingsTheDriverCanUse)
{
    // The whole speed must be a usable number. A ";" separates options, so "9600;rts=disabled"
    // would bring in a second setting if it were accepted. 99999999999 is above 4294967295, the
    // largest 32-bit value. The format is exactly three characters, for data bits, parity and stop
    // bits, in either case of letter.
    const struct {
        const char* bps;
        const char* format;
        const char* problem;  // "" when usable
    } cases[] = {
        {"9600", "8N1", ""},
        {"115200", "7e2", ""},
        {"1234567", "5o1", ""},
        {"300", "6S2", ""},
        {"abc", "8N1", "invalid speed abc"},
        {"", "8N1", "invalid speed (none)"},
        {"0", "8N1", "invalid speed 0"},
        {"-9600", "8N1", "invalid speed -9600"},
        {"9600;rts=disabled", "8N1", "invalid speed 9600;rts=disabled"},
        {"99999999999", "8N1", "invalid speed 99999999999"},
        {"9600", "9Z3", "invalid line settings 9Z3"},
        {"9600", "4N1", "invalid line settings 4N1"},
        {"9600", "8X1", "invalid line settings 8X1"},
        {"9600", "8N3", "invalid line settings 8N3"},
        {"9600", "8N", "invalid line settings 8N "},
        {"9600", "8N1X", "invalid line settings 8N1X"},
        {"9600", "8;1", "invalid line settings 8;1"},
        {"9600", "", "invalid line settings (none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bps) + " " + c.format);
        const std::string problem = CheckPortLineSettings(c.bps, c.format);
        // An expected problem is compared as a prefix only, so the message may go on after it. The
        // blank at the end of "8N " checks that the value stops there.
        if (*c.problem == 0)
            EXPECT_EQ(problem, "");
        else
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

}  // namespace wyx
