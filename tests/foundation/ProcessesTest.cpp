// Starting programs of the program folder with argument vectors, and finding running ones.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TempFolder.h"
#include "foundation/Paths.h"
#include "foundation/Processes.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"

using namespace wyx;
namespace fs = std::filesystem;

namespace {

// Waits for the probe's record (it writes it whole with a rename) and returns its lines:
// working folder first, then its arguments.
std::vector<std::string> ReadRecord(const std::string& path)
{
    // The bound is for a probe that never writes; a started one writes at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    TStringList lines;
    lines.SetText(bytes);
    return lines.Items();
}

int WaitExit(int pid)
{
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Processes, ProgramFileStartsInTheProgramFolderWithItsArgumentsVerbatim)
{
    test::TempFolder tmp;
    const std::string record = tmp.File("record");
    // Nothing here may reach a shell: quotes, semicolons and globs stay as they are.
    const std::vector<std::string> args = {record, "two words", "a;b", "$(id)", "*", "\"q\"", ""};
    int pid = 0;
    ASSERT_TRUE(StartProgramFile("wyx_spawn_probe", args, TShowMode::smNormal, &pid));
    const std::vector<std::string> lines = ReadRecord(record);
    EXPECT_EQ(WaitExit(pid), 0);
    ASSERT_EQ(lines.size(), 1 + args.size());
    EXPECT_TRUE(fs::equivalent(lines[0], GetProgramDirectory()));
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(lines[i + 1], args[i]);
}

TEST(Processes, MinimisedBecomesAnArgumentAndParameterTextsSplitLikeACommandLine)
{
    test::TempFolder tmp;
    const std::string record = tmp.File("record min");
    int pid = 0;
    ASSERT_TRUE(ShellOpenProgramFile("wyx_spawn_probe",
                                     "\"" + record + "\" \"C:/my systems/net.wqxd\" x",
                                     TShowMode::smMinimized, &pid));
    const std::vector<std::string> lines = ReadRecord(record);
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{lines.at(0), "--minimized", record,
                                               "C:/my systems/net.wqxd", "x"}));
}

TEST(Processes, StartFailuresAreReportedByTheResult)
{
    EXPECT_FALSE(StartProgramFile("no_such_program", {}));
    EXPECT_FALSE(ShellOpenProgramFile("", ""));
    // Only files of the program folder: no path may be slipped in through the name.
    EXPECT_FALSE(StartProgramFile("../bin/wyx_spawn_probe", {}));
    EXPECT_FALSE(StartProgram("/nonexistent/program", {}, {}));
    EXPECT_FALSE(StartProgram(GetProgramDirectory() + "wyx_spawn_probe", {}, "/nonexistent/dir"));
    EXPECT_FALSE(ShellOpen("", ""));
}

TEST(Processes, SplitCommandLine)
{
    struct Case {
        const char* text;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"\"C:/a b/sys.wqxd\"", {"C:/a b/sys.wqxd"}},
        {"\"\"", {""}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"unterminated arg", {"unterminated arg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

TEST(Processes, QuotedArgumentsSplitIntoTheSameArguments)
{
    struct Case {
        std::vector<std::string> args;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"a", "b"}, "a b"},
        {{""}, "\"\""},
        {{"a b", "c\td"}, "\"a b\" \"c\td\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"$5", "cost$", "$ModemName$"}, "$5 cost$ $ModemName$"},
        {{"line\r\nbreak"}, "\"line\r\nbreak\""},
        {{"\""}, "\"\"\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteArguments(c.args), c.text) << c.text;
        EXPECT_EQ(SplitCommandLine(QuoteArguments(c.args)), c.args) << c.text;
    }
}

TEST(Processes, RunningProgramIsFoundByAnyPartOfItsNameInAnyCase)
{
    test::TempFolder tmp;
    const std::string record = tmp.File("record");
    { std::ofstream(record + ".hold") << "x"; }
    int pid = 0;
    ASSERT_TRUE(StartProgramFile("wyx_spawn_probe", {record}, TShowMode::smNormal, &pid));
    ReadRecord(record);  // it runs now and waits for the hold file to go
    EXPECT_TRUE(IsProcessRunning("wyx_spawn_probe"));
    EXPECT_TRUE(IsProcessRunning("SPAWN_PROBE"));
    EXPECT_TRUE(IsProcessRunning("foundation_tests"));  // this program itself
    EXPECT_FALSE(IsProcessRunning("no-such-program-4711"));
    fs::remove(record + ".hold");
    EXPECT_EQ(WaitExit(pid), 0);
}
