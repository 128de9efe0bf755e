// The day's log files: lines written across a faked midnight all arrive, each in the file of the
// day the clock showed when it was written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MonitorFixtures.h"
#include "foundation/WellKnownIds.h"
#include "monitoring/MLogWriter.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Returns the lines without their endings and checks that each ended in CR LF. Binary mode keeps
// the CR on platforms that would otherwise translate it. A file that cannot be opened gives an
// empty list, which the callers' size checks catch.
std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(LogWriter, ANewFileBeginsAtMidnightAndNoLineIsLost)
{
    ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    std::string pattern = (fs::temp_directory_path() / "wyxlogs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;

    TFakeClock clock(EncodeDateTime(2026, 12, 31, 23, 59, 59, 0));
    TMMonitoringSettings settings;
    settings.LogDir = dir.string() + "/";
    TMLogWriter writer(settings, clock);
    std::vector<std::string> written;
    // The stamps run 59.000, 59.400 and 59.800 seconds, then 0.200, 0.600 and 1.000 after
    // midnight, so three entries fall on each side.
    for (int i = 0; i < 6; ++i) {
        TMMLogEntry entry;
        entry.Time = clock.Now();
        entry.Target.Name = "M" + std::to_string(i);
        entry.CommandType = kWyxCmdValue;
        entry.WYXID = kIdVoltage;
        entry.Value = std::to_string(120 + i);
        // The returned text is the line as it stands in the file without its ending, which allows
        // the direct comparison below.
        written.push_back(writer.WriteResult(entry));
        writer.WriteLine(lkAlarm, "alarm " + std::to_string(i));
        clock.Advance(400ms);  // 23:59:59.000 to 00:00:01.000
    }
    const fs::path oldMain = dir / "zorvawyx_Main_20261231.log";
    const fs::path newMain = dir / "zorvawyx_Main_20270101.log";
    // The writer still exists here, so its lines must reach the files without waiting for its
    // destruction.
    const std::vector<std::string> before = Lines(oldMain), after = Lines(newMain);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(before[i], written[i]);
        EXPECT_EQ(after[i], written[i + 3]);
    }
    // The first 21 characters are the stamp down to the millisecond.
    EXPECT_EQ(before[2].substr(0, 21), "20261231 23:59:59:800");
    EXPECT_EQ(after[0].substr(0, 21), "20270101 00:00:00:200");
    EXPECT_EQ(Lines(dir / "alarms_alr_20261231.log"), (std::vector<std::string>{"alarm 0", "alarm 1", "alarm 2"}));
    EXPECT_EQ(Lines(dir / "alarms_alr_20270101.log"), (std::vector<std::string>{"alarm 3", "alarm 4", "alarm 5"}));

    // Every line reads back into the entry it was written from.
    for (size_t i = 0; i < written.size(); ++i) {
        TMMLogEntry read;
        ASSERT_TRUE(read.FromLogLine(i < 3 ? before[i] : after[i - 3]));
        EXPECT_EQ(read.Target.Name, "M" + std::to_string(i));
        EXPECT_EQ(read.Value, std::to_string(120 + i));
    }

    // A folder that cannot be written reports the file error and loses nothing already written.
    settings.LogDir = (dir / "missing" / "").string();
    TMMLogEntry entry;
    // The writer was built before the folder changed, so it has to consult the settings again when
    // it writes. The clock still shows the new day, which makes newMain the file to check
    // afterwards.
    EXPECT_THROW(writer.WriteResult(entry), Exception);
    EXPECT_EQ(Lines(newMain).size(), 3u);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace wyx::test
