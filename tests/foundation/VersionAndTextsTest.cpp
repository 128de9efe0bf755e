// The version block and firmware versions, frequency texts and object identifiers.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "WyxVersion.h"
#include "foundation/FrequencyText.h"
#include "foundation/ObjectId.h"
#include "foundation/VersionInfo.h"

using namespace wyx;

// Checks three small text services by feeding them literal input and comparing with literal
// results. The version tests start from the block read for the running test program, then hand
// made-up blocks and version pairs to the formatter and the comparison. Frequency texts are run in
// both directions, digits to display and back. Object identifiers are made first and then parsed,
// and the last test lets several threads make them at once and counts the distinct ones after all
// threads are joined.
TEST(VersionInfo, BlockComesFromTheGeneratedHeaderAndTheProgramFile)
{
    const TVersionInfo info = ReadVersionInfo();
    // Stops the test here when the key is absent, because at() below would throw instead of
    // reporting a failure.
    ASSERT_TRUE(info.count("FileVersion"));
    EXPECT_EQ(info.at("FileVersion"), WYX_VERSION_FILE_VERSION);
    EXPECT_EQ(info.at("InternalName"), "foundation_tests");
    EXPECT_EQ(info.at("OriginalFileName"), "foundation_tests");
    for (const auto& [key, value] : info) {
        EXPECT_FALSE(value.empty()) << key;  // keys without a value are absent
        // Checks the other direction too: a key that is not in the fixed list fails, so the block
        // cannot gain unlisted entries unnoticed.
        EXPECT_NE(std::find(std::begin(kVersionInfoKeys), std::end(kVersionInfoKeys), key),
                  std::end(kVersionInfoKeys))
            << key;
    }
    // Four numbers, so firmware-style comparisons work on it too.
    EXPECT_TRUE(IsVersionAtLeast("0.0.0.0", info.at("FileVersion")));
}

TEST(VersionInfo, ProgramVersionTextMarksPrivateBuilds)
{
    EXPECT_EQ(FormatProgramVersionText({}), "");
    EXPECT_EQ(FormatProgramVersionText({{"FileVersion", "1.0.0.7"}}), "1.0.0.7");
    EXPECT_EQ(FormatProgramVersionText({{"FileVersion", "1.0.0.7"}, {"PrivateBuild", ""}}),
              "1.0.0.7");
    EXPECT_EQ(FormatProgramVersionText({{"FileVersion", "1.0.0.7"}, {"PrivateBuild", "jk"}}),
              "1.0.0.7 DEVELOPMENT VERSION jk - NOT FOR PUBLIC RELEASE");
    // Without a file version the result stays empty, even though a private build is named.
    EXPECT_EQ(FormatProgramVersionText({{"PrivateBuild", "jk"}}), "");
}

TEST(VersionInfo, IsVersionAtLeast)
{
    struct Case {
        const char* minimum;
        const char* actual;
        bool atLeast;
    };
    const Case cases[] = {
        {"4.0.13.29f", "4.0.13.32", true},
        {"4.0.13.29f", "4.0.13.29", false},
        {"4.0.13.29f", "4.0.13.29f", true},
        {"4.0.13.29f", "4.0.13.29G", true},  // letters count regardless of case
        {"4.0.13.29F", "4.0.13.29e", false},
        {"4.0.13.32", "4.0.13.32", true},
        {"4.0.13.32", "4.0.13.31z", false},  // the letter counts only after all four numbers
        {"4.0.13.32", "4.0.14.0", true},
        {"4.0.13.32", "3.9.99.99", false},
        {"4.0.13.32", "10.0.0.0", true},     // numbers, not texts
        {"4.0.13.32", "4_0_13_33", true},    // "_" separates as "." does
        {"4.0.13.32", "", false},
        {"", "4.0.13.32", false},
        {"4.0.13.32", "4.0.x.40", false},    // not a number
        {"4.0.13.32", "4..13.40", false},    // an empty number
        {"4.0.13.32", "v4.0.13.40", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionAtLeast(c.minimum, c.actual), c.atLeast)
            << c.minimum << " <= " << c.actual;
}

TEST(FrequencyText, DisplayAndDigitsRoundTrip)
{
    struct Case {
        const char* digits;
        const char* display;
    };
    const Case cases[] = {
        {"433125000", "433.125000 MHz"},
        {"43312500", "43.312500 MHz"},
        {"4331250", "4.331250 MHz"},
        {"100000", "100.000 MHz"},
        {"99999", "99.999 kHz"},
        {"12500", "12.500 kHz"},
        {"500", ".500 kHz"},
        {"5", "5. kHz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFrequencyText(c.digits), c.display) << c.digits;
        // The way back drops the point and the unit and keeps the digits as they stood: "12.500
        // kHz" gives 12500 again.
        EXPECT_EQ(FrequencyTextToDigits(c.display), c.digits) << c.display;
    }
    EXPECT_EQ(FrequencyTextToDigits(" 433.125 000 MHz "), "433125000");
    EXPECT_EQ(FormatFrequencyText(""), ". kHz");
    EXPECT_EQ(FormatFrequencyText("abc"), ".abc kHz");  // not digits: the value counts as 0
}

TEST(ObjectId, TypesNamesAndParsing)
{
    const char* names[] = {"Modem",    "Network", "System", "Event",  "Link",
                           "Command",  "Property", "Trigger", "Action", "Log"};
    for (int t = 0; t < 10; ++t) {
        EXPECT_EQ(ObjectTypeName(t), names[t]);
        const std::string id = MakeObjectId(t);
        EXPECT_EQ(GetObjectIdType(id), t) << id;
        EXPECT_TRUE(IsObjectIdOfType(id, t)) << id;
        // The next type number, with 9 wrapping to 0, is a valid type but the wrong one for this
        // identifier.
        EXPECT_FALSE(IsObjectIdOfType(id, (t + 1) % 10)) << id;
    }
    EXPECT_EQ(ObjectTypeName(10), "");
    EXPECT_EQ(ObjectTypeName(-1), "");
    EXPECT_FALSE(IsObjectIdOfType(MakeObjectId(10), 10));  // only one digit is compared
    // A missing or unreadable type digit gives 0, which is also the number of "Modem", so a 0
    // alone does not prove a well-formed identifier.
    EXPECT_EQ(GetObjectIdType("TYPE"), 0);
    EXPECT_EQ(GetObjectIdType("TYPEx123"), 0);
    EXPECT_EQ(GetObjectIdType("TYPE7"), 7);

    for (int index : {0, 1, 2, 4, 5})
        EXPECT_EQ(ExtensionOfFilterIndex(index), ".wqxd");
    EXPECT_EQ(ExtensionOfFilterIndex(3), ".wqx");
}

TEST(ObjectId, ThousandsMadeAtOnceOnSeveralThreadsAreAllDifferent)
{
    const std::string id = MakeObjectId(otModem);
    // "TYPE0" + "yyyy-mm-dd hh:nn:ss" + a number.
    ASSERT_GT(id.size(), 5u + 19u);
    // "TYPE0" fills positions 0 to 4 and the year 5 to 8, which puts the first dash at 9, the
    // blank before the time at 15 and the trailing number at 24.
    EXPECT_EQ(id[9], '-');
    EXPECT_EQ(id[15], ' ');
    EXPECT_EQ(id.substr(24).find_first_not_of("0123456789"), std::string::npos) << id;

    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    // The outer vector gets its full size before any thread starts, and each thread appends to its
    // own inner list, so no lock is needed.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    // The thread number is captured by value, since the loop changes t while earlier threads are
    // already running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                made[static_cast<size_t>(t)].push_back(MakeObjectId(otProperty));
        });
    // Joining must come before the lists are read, and before the thread objects are destroyed,
    // which would end the program.
    for (auto& th : threads)
        th.join();
    std::set<std::string> unique;
    for (const auto& list : made)
        unique.insert(list.begin(), list.end());
    // A set drops repeats, so 4 threads with 5000 identifiers each must leave 20000 entries.
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kEach));
}
