// The serial device layer: option texts, flags, handles and the result codes of its entries.

#include "PtyHelpers.h"
#include "serialserver/SerialDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace wyx {
namespace {

// Looks up one key per text. An empty optional stands for "not found", which differs from a key
// that is present with an empty value.
TEST(OptionText, PairsFollowTheGrammar)
{
    struct Case {
        const char* text;
        const char* key;
        std::optional<std::string> value;
    };
    // A key reaches from the end of the previous pair to the next "=", semicolons included. In
    // "device=serialport:COM1;junk;baud=19200" the second key is therefore "junk;baud", and a
    // search for "baud" finds nothing.
    const Case cases[] = {
        {"device=serialport:COM1; baud=9600; parity=n;", "baud", "9600"},
        {"  ;; baud =  9600  ;", "baud", "9600"},
        {"read unit=block;", "read unit", "block"},
        {"a=1;a=2;", "a", "1"},                          // the first of several
        {"device=serialport:COM1;junk;baud=19200", "baud", std::nullopt},
        {"device=serialport:COM1;junk;baud=19200", "junk;baud", "19200"},
        {"baud=9600;stop=1;junk", "junk", std::nullopt},  // a trailing piece without "=" is ignored
        {"baud=9600;stop=1;junk", "stop", "1"},
        {"Baud=9600;", "baud", std::nullopt},            // case-sensitive
        {"bau=9600;", "baud", std::nullopt},             // the whole key must match
        {"empty=;x=1", "empty", ""},
        {"v=a b c ;", "v", "a b c"},                     // blanks inside a value stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = OptFind(c.text, c.key);
        // Compares presence first, so the value is read below only when both sides have one.
        ASSERT_EQ(found.has_value(), c.value.has_value()) << c.key;
        if (found) {
            EXPECT_EQ(std::string(*found), *c.value);
        }
    }
}

// Follows one text through several takes: with the last argument true the pair is removed, with
// false the text is only read.
TEST(OptionText, TakeCutsThePairAndKeepsTheRest)
{
    std::string text = "access=rw; baud=9600; data=8;  ";
    std::string value;
    ASSERT_TRUE(OptTake(text, "baud", value, 16, true));
    EXPECT_EQ(value, "9600");
    // The blanks around the removed pair close up and those at the end go too, so the rest can be
    // compared exactly.
    EXPECT_EQ(text, "access=rw; data=8;");
    ASSERT_TRUE(OptTake(text, "data", value, 16, true));
    EXPECT_EQ(text, "access=rw;");

    // Without cut the text stays; the value is cut to the maximum.
    std::string long_text = "device=serialport:COM123;";
    ASSERT_TRUE(OptTake(long_text, "device", value, 5, false));
    // The first five characters of "serialport:COM123".
    EXPECT_EQ(value, "seria");
    EXPECT_EQ(long_text, "device=serialport:COM123;");

    EXPECT_FALSE(OptTake(long_text, "baud", value, 16, true));
    // A miss clears the output, which still held "seria" from the take before.
    EXPECT_EQ(value, "");

    // Taking every occurrence, one by one.
    std::string repeated = "a=1;b=2;a=3;";
    std::vector<std::string> values;
    // The loop ends because each take removes the pair it found; without the cut it would find the
    // first "a" for ever.
    while (OptTake(repeated, "a", value, 16, true))
        values.push_back(value);
    EXPECT_EQ(values, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(repeated, "b=2;");
}

// Parses the options that belong to the device layer into a flag word and two 16-bit sizes, and
// checks that a success removes them from the text.
TEST(OptionText, FlagsAndSizes)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t flags;
        uint16_t receive;
        uint16_t ring;
    };
    // Options that can stand together add their bits: access=r is 0x0001 and access=w 0x0002,
    // which gives 0x0003, the same as rw. Opposites such as byte and block are refused. For sizes,
    // 0 counts as not given, so 0 followed by 200 yields 200, while 100 followed by 200 is a
    // conflict; 65536 is one more than 16 bits hold.
    const Case cases[] = {
        {"access=rw;callback=enabled;read unit=block;read func=non-blocking;write func=blocking;", true, 0x1893, 0, 0},
        {"access=r;access=w;", true, 0x0003, 0, 0},
        {"role=client;", true, 0x0008, 0, 0},
        {"read unit=byte;read unit=byte;", true, 0x0040, 0, 0},
        {"read unit=byte;read unit=block;", false, 0, 0, 0},
        {"callback=enabled;callback=disabled;", false, 0, 0, 0},
        {"access=x;", false, 0, 0, 0},
        {"access=RW;", false, 0, 0, 0},
        {"rx buffer=100;rx buffer=200;", false, 0, 0, 0},
        {"rx buffer=0;rx buffer=200;", true, 0, 200, 0},
        {"rx buffer=65000;tx buffer=512;", true, 0, 65000, 512},
        {"rx buffer=65536;", false, 0, 0, 0},
        {"tx buffer=lots;", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case ends in ";", so the device pair can follow directly. It belongs to the driver
        // and has to survive the parse.
        std::string text = std::string(c.text) + "device=serialport:/dev/x;";
        uint32_t flags = 0;
        uint16_t receive = 0;
        uint16_t ring = 0;
        ASSERT_EQ(OptParseFlags(text, flags, receive, ring), c.ok);
        // After a refusal nothing is promised about the outputs, so they are not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(receive, c.receive);
        EXPECT_EQ(ring, c.ring);
        EXPECT_EQ(text, "device=serialport:/dev/x;");  // the layer's keys are gone
    }
}

// The reverse direction: flags to option text, with a limit on the length and a check for flags
// that contradict each other.
TEST(OptionText, FlagsToText)
{
    std::string text;
    EXPECT_EQ(DevOptionsFromFlags(0x1893, &text, 255), kDevOk);
    EXPECT_EQ(text, "access=rw;callback=enabled;read unit=block;read func=non-blocking;write func=blocking;");
    // The text for these flags is far longer than ten characters, and it is refused rather than
    // cut.
    EXPECT_EQ(DevOptionsFromFlags(0x1893, &text, 10), kDevErrNoRoom);
    EXPECT_EQ(DevOptionsFromFlags(0x0001, &text, 255), kDevOk);
    EXPECT_EQ(text, "access=r;");
    // Both roles may be named together, but 0x00C0 below asks for byte and block reads at once and
    // is an error.
    EXPECT_EQ(DevOptionsFromFlags(0x000C, &text, 255), kDevOk);
    EXPECT_EQ(text, "role=client;role=server;");
    EXPECT_EQ(DevOptionsFromFlags(0x00C0, &text, 255), kDevErrOptions);
    EXPECT_EQ(DevOptionsFromFlags(0x1893, nullptr, 255), kDevErrNullPointer);

    // What the text says parses back to the same flags.
    for (uint32_t flags : {0x1893u, 0x2061u, 0x0422u, 0x0003u}) {
        ASSERT_EQ(DevOptionsFromFlags(flags, &text, 255), kDevOk);
        uint32_t parsed = 0;
        uint16_t receive = 0;
        uint16_t ring = 0;
        ASSERT_TRUE(OptParseFlags(text, parsed, receive, ring)) << text;
        EXPECT_EQ(parsed, flags) << text;
    }
}

// Shows that open, read, write and close report a missing DevInit, while the conversion of flags
// to text works without it.
TEST(DeviceLayer, EntriesRefuseBeforeInit)
{
    // A fresh process, so that no other test has initialised the layer yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for this block, so neither earlier tests
    // nor this one's DevInit calls affect the other process. The exit code carries the result: 0
    // only if each check held. DevInit is called twice to show that a repeat does no harm, after
    // which closing handle 0 fails for the handle and no longer for the missing initialisation.
    EXPECT_EXIT(
        {
            uint8_t handle = 0;
            char buffer[4];
            uint16_t count = 0;
            std::string text;
            const bool refused = DevOpen(&handle, "device=serialport:/dev/null;", nullptr, nullptr) == kDevErrNotInit &&
                                 DevRead(0, buffer, 4, &count) == kDevErrNotInit &&
                                 DevWrite(0, buffer, 4) == kDevErrNotInit && DevClose(0) == kDevErrNotInit &&
                                 DevOptionsFromFlags(0x0003, &text, 255) == kDevOk;
            DevInit();
            DevInit();
            const bool afterInit = DevClose(0) == kDevErrHandle;
            std::exit(refused && afterInit ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Each group of mistakes has its own code: no device at all, an unknown driver name, or layer
// options that contradict each other or are incomplete.
TEST(DeviceLayer, OpenErrors)
{
    DevInit();
    // A real terminal stands behind the option cases, so a refusal there cannot come from a
    // missing device.
    test::Pty pty;
    struct Case {
        std::string options;
        int32_t code;
    };
    const std::string flags = test::kServerFlags;
    const Case cases[] = {
        {flags + "baud=9600;", kDevErrOpen},
        {flags + "device=modem:COM1;", kDevErrNoDriver},
        {"role=client;" + flags + "device=serialport:" + pty.Path() + ";", kDevErrOptions},
        {flags + "read unit=byte;device=serialport:" + pty.Path() + ";", kDevErrOptions},
        {"access=rw;callback=enabled;read unit=block;write func=blocking;device=serialport:" + pty.Path() + ";",
         kDevErrOptions},  // block reads need a read function
        {"callback=enabled;read unit=block;device=serialport:" + pty.Path() + ";", kDevErrOptions},  // no access
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        uint8_t handle = 0;
        EXPECT_EQ(DevOpen(&handle, c.options, nullptr, nullptr), c.code);
    }
    EXPECT_EQ(DevOpen(nullptr, pty.Options(), nullptr, nullptr), kDevErrNullPointer);
}

TEST(DeviceLayer, HandleArgumentsAreChecked)
{
    DevInit();
    char buffer[8];
    uint16_t count = 0;
    // No port is open at this point, so getting the pointer error shows that pointers are checked
    // before the handle.
    EXPECT_EQ(DevRead(0, nullptr, 8, &count), kDevErrNullPointer);
    EXPECT_EQ(DevRead(0, buffer, 8, nullptr), kDevErrNullPointer);
    EXPECT_EQ(DevWrite(0, nullptr, 8), kDevErrNullPointer);
    // Valid handles run from 0 to 15: 16 is the first one outside and 255 the largest the type
    // holds.
    for (uint8_t handle : {uint8_t{16}, uint8_t{255}}) {
        EXPECT_EQ(DevRead(handle, buffer, 8, &count), kDevErrHandle);
        EXPECT_EQ(DevWrite(handle, buffer, 8), kDevErrHandle);
        EXPECT_EQ(DevClose(handle), kDevErrHandle);
    }

    test::Pty pty;
    uint8_t handle = 0;
    ASSERT_EQ(DevOpen(&handle, pty.Options(), nullptr, nullptr), kDevOk);
    EXPECT_EQ(DevClose(handle), kDevOk);
    // A closed handle is refused like one that was never opened, also by a second close.
    EXPECT_EQ(DevWrite(handle, buffer, 8), kDevErrHandle);
    EXPECT_EQ(DevRead(handle, buffer, 8, &count), kDevErrHandle);
    EXPECT_EQ(DevClose(handle), kDevErrHandle);
}

// Fills the handle table, checks that one more open is refused, then frees it all and looks at the
// order in which handles are given out.
TEST(DeviceLayer, SixteenHandlesRoundRobin)
{
    DevInit();
    // The terminals must outlive the loop, because all ports stay open together; Pty cannot be
    // copied, hence the pointers.
    std::vector<std::unique_ptr<test::Pty>> ptys;
    std::vector<uint8_t> handles;
    for (int i = 0; i < kDevHandleCount; ++i) {
        ptys.push_back(std::make_unique<test::Pty>());
        uint8_t handle = 0;
        ASSERT_EQ(DevOpen(&handle, ptys.back()->Options(), nullptr, nullptr), kDevOk);
        handles.push_back(handle);
    }
    std::vector<uint8_t> sorted = handles;
    std::sort(sorted.begin(), sorted.end());
    // In a sorted list std::unique returns the end only when no value occurs twice.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

    test::Pty extra;
    uint8_t handle = 0;
    EXPECT_EQ(DevOpen(&handle, extra.Options(), nullptr, nullptr), kDevErrNoHandle);

    for (uint8_t h : handles)
        ASSERT_EQ(DevClose(h), kDevOk);

    // A freed handle is not handed out again at once: the next open takes the one after the last.
    uint8_t first = 0;
    ASSERT_EQ(DevOpen(&first, extra.Options(), nullptr, nullptr), kDevOk);
    ASSERT_EQ(DevClose(first), kDevOk);
    uint8_t second = 0;
    ASSERT_EQ(DevOpen(&second, extra.Options(), nullptr, nullptr), kDevOk);
    // Holds because all the handles were freed above, so the next one is available. The remainder
    // covers the wrap: after 15 comes 0.
    EXPECT_EQ(second, (first + 1) % kDevHandleCount);
    EXPECT_EQ(DevClose(second), kDevOk);
}

}  // namespace
}  // namespace wyx
