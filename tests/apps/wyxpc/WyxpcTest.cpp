// wyxpc as a person starts it: its debug lines stay off standard error unless WYX_DEBUG asks for
// them.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimProcess.h"
#include "platform/MemoryStream.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgramDir = WYX_PROGRAM_DIR;

// What the file holds so far; empty while it is not there.
std::string Slurp(const fs::path& file)
{
    std::string bytes;
    wyx::ReadFileBytes(file.string(), bytes);
    return bytes;
}

// True for a line that begins with a debug line's stamp, "hh:mm:ss:<ms> diff(".
bool IsDebugLine(const std::string& line)
{
    const std::string form = "99:99:99:9";
    if (line.size() < form.size())
        return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == '9' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != form[i])
            return false;
    const size_t after = line.find_first_not_of("0123456789", form.size());
    return after != std::string::npos && line.compare(after, 6, " diff(") == 0;
}

std::vector<std::string> DebugLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (IsDebugLine(line))
            lines.push_back(line);
    return lines;
}

class Wyxpc : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kProgramDir + "/wyxpc"))
            GTEST_SKIP() << "wyxpc is not built";
        std::string pattern = (fs::temp_directory_path() / "wyxpc-start-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!temp_.empty())
            fs::remove_all(temp_, ec);
    }

    // Starts wyxpc without a screen on a system file that is not there, with WYX_DEBUG as given,
    // and returns its standard error once it has told that the file is missing: by then the
    // start (main window, views, system) is behind it.
    std::string StartupErrors(const std::string& debug)
    {
        const fs::path errors = temp_ / "stderr.txt";
        wyx::sim::TSimProcess process(kProgramDir + "/wyxpc", {(temp_ / "gone.wqxd").string()},
                                 {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + (temp_ / "config").string(),
                                  "HOME=" + temp_.string(), "WYX_DEBUG=" + debug},
                                 0ms, errors.string());
        // The bound only keeps a program that hangs from holding the suite.
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (Slurp(errors).find("File not found: ") == std::string::npos && std::chrono::steady_clock::now() < end &&
               process.Wait(0ms) < 0)
            std::this_thread::sleep_for(20ms);
        process.Stop(SIGTERM);
        return Slurp(errors);
    }

    fs::path temp_;
};

}  // namespace

TEST_F(Wyxpc, StartsWithoutDebugLinesUnlessWyxDebugAsksForThem)
{
    for (const std::string off : {"", "0"}) {
        const std::string errors = StartupErrors(off);
        ASSERT_NE(errors.find("File not found: " + (temp_ / "gone.wqxd").string()), std::string::npos) << errors;
        EXPECT_EQ(DebugLines(errors), std::vector<std::string>{}) << "WYX_DEBUG=" << off;
    }

    const std::string errors = StartupErrors("1");
    ASSERT_NE(errors.find("File not found: "), std::string::npos) << errors;
    const std::vector<std::string> lines = DebugLines(errors);
    for (const char* expected : {"Graphical view constructor", "system created"}) {
        bool found = false;
        for (const std::string& line : lines)
            found = found || line.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << expected << " in:\n" << errors;
    }
}
