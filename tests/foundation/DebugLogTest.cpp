// Debug line stamps and the line written to standard error.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DebugOutputOn.h"
#include "foundation/DebugLog.h"

using namespace wyx;

namespace {

// Reads "hh:mm:ss:ms diff(s:ms)" at the start of text; rest gets what follows it.
bool ParseStamp(const std::string& text, int& diffSeconds, std::string& rest)
{
    // `%n` does not add to the count `sscanf` returns. A text that lacks the closing bracket still
    // yields 6 numbers but leaves `used` at 0, so both are tested.
    int h = 0, m = 0, s = 0, ms = 0, dms = 0, used = 0;
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d:%3d diff(%d:%3d)%n", &h, &m, &s, &ms, &diffSeconds,
                    &dms, &used) != 6 || used == 0)
        return false;
    // `%2d` would also take a one-digit hour, so the hour is rebuilt with its padding and
    // compared: 9 gives "109", then "09:", which "9:05" fails to match. Minutes, seconds and
    // milliseconds are checked for range only.
    if (text.compare(0, 3, std::to_string(100 + h).substr(1) + ":") != 0 || h > 23 || m > 59 ||
        s > 59 || ms > 999 || dms > 999)
        return false;
    // `used` is the number of characters scanned, so `rest` starts right behind the bracket and
    // keeps any blank or NUL byte that follows.
    rest = text.substr(static_cast<size_t>(used));
    return true;
}

}  // namespace

TEST(DebugLog, StampFormat)
{
    const TDateTime day = EncodeDate(2024, 3, 1);
    struct Case {
        TDateTime now;
        TDateTime previous;
        const char* text;
    };
    // Milliseconds are written without padding on both sides. In the first case 3.007 s minus
    // 1.500 s is 1.507 s, hence ":7" and "1:507"; in the second the gap of 3600.010 s gives
    // "3600:10", since the difference is not split into minutes or hours.
    const Case cases[] = {
        {day + EncodeTime(9, 5, 3, 7), day + EncodeTime(9, 5, 1, 500), "09:05:03:7 diff(1:507)"},
        {day + EncodeTime(14, 0, 0, 0), day + EncodeTime(12, 59, 59, 990), "14:00:00:0 diff(3600:10)"},
        // Before the first line the previous time is date-time zero: whole days are ignored.
        {day + EncodeTime(1, 2, 3, 40), 0.0, "01:02:03:40 diff(3723:40)"},
        // A clock that went back reports no elapsed time.
        {day + EncodeTime(8, 0, 0, 0), day + EncodeTime(8, 0, 1, 0), "08:00:00:0 diff(0:0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatElapsedTimeText(c.now, c.previous), c.text);
    int diff = 0;
    std::string rest;
    // The live clock decides these digits, so only the shape is checked. Nothing may follow the
    // bracket: the blank before a message belongs to the log line, not to the stamp.
    const std::string now = ElapsedTimeText();
    EXPECT_TRUE(ParseStamp(now, diff, rest)) << now;
    EXPECT_EQ(rest, "");
}

TEST(DebugLog, OneLineOnStandardErrorWhileDebugOutputIsOn)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep test runs that overlap from writing to the same file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        (std::string("wyx-debuglog-") + std::to_string(::getpid()) + "-" + info->name() + ".txt");
    // Text still buffered for the real standard error has to leave before descriptor 2 points to
    // the file.
    std::fflush(stderr);
    // This duplicate is the only way back to the original standard error after `dup2` replaces
    // descriptor 2.
    int saved = ::dup(2);
    ASSERT_GE(saved, 0);
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    ::close(fd);
    {
        // Lives in an inner scope so that the earlier debug setting is back before standard error
        // is restored. The line logged while the setting is off must leave no trace: the file has
        // to begin with "first".
        const test::TDebugOutputOn debug;
        SetTrafficDebug(false);
        DebugLog("not asked for");
        SetTrafficDebug(true);
        DebugLog("first");
        DebugLog(std::string("with\0nul", 8));
    }
    // Flushed while descriptor 2 still leads to the file; later the text would go to the real
    // standard error.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);

    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::filesystem::remove(path);
    const std::string text = content.str();
    // Only the first line is cut off. The second part keeps its line end, so the comparison below
    // also proves that nothing follows it: one blank, 8 message bytes and one newline make 10.
    const size_t firstEnd = text.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string first = text.substr(0, firstEnd);
    const std::string second = text.substr(firstEnd + 1);
    int diff = 0;
    std::string rest;
    // The difference of the first line is left unchecked because it depends on what the process
    // logged earlier.
    ASSERT_TRUE(ParseStamp(first, diff, rest)) << first;
    EXPECT_EQ(rest, " first");
    ASSERT_TRUE(ParseStamp(second, diff, rest)) << second;
    EXPECT_EQ(rest, std::string(" with\0nul\n", 10));
    EXPECT_LE(diff, 5);  // measured from the first line, not from midnight
}

// A burst per period gets through; what is refused meanwhile is counted and handed to the next
// line let through, once.
TEST(DebugLog, LimitLetsABurstThroughAndCountsTheRest)
{
    using namespace std::chrono_literals;
    TDebugLogLimit limit(3, 1000ms);
    const auto t0 = TDebugLogLimit::Clock::time_point{} + 5s;
    // No step expects 99, so a call that lets a line through must really write `held`.
    uint64_t held = 99;
    struct Step {
        std::chrono::milliseconds at;
        bool allowed;
        uint64_t held;
    };
    // Refusals at 3 ms and 999 ms are handed over as 2 at 1000 ms, where a new period starts. The
    // one at 1003 ms comes out as 1 at 5000 ms, however long the pause was.
    const Step steps[] = {
        {0ms, true, 0},    {1ms, true, 0},    {2ms, true, 0},     {3ms, false, 0}, {999ms, false, 0},
        {1000ms, true, 2}, {1001ms, true, 0}, {1002ms, true, 0},  {1003ms, false, 0},
        {5000ms, true, 1}, {5001ms, true, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(limit.Allow(t0 + s.at, held), s.allowed) << s.at.count();
        // After a refusal `held` is not compared; the zeros in those rows carry no meaning.
        if (s.allowed) {
            EXPECT_EQ(held, s.held) << s.at.count();
        }
    }
}
