// A process killed in the middle of saving a system file leaves the previous file complete and
// loadable, wherever the kill lands.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "../foundation/TempFolder.h"
#include "SystemFixture.h"
#include "files/XMLUtility.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MSystem.h"

extern char** environ;

using namespace wyx;

namespace {

// The saving child, its stdout read line by line.
class SaveLoop {
public:
    SaveLoop(const std::string& path, int modems)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string program = std::string(WYX_PROGRAM_DIR) + "/wyx_save_loop";
        const std::string sizeText = std::to_string(modems);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                        const_cast<char*>(sizeText.c_str()), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~SaveLoop()
    {
        Kill();
        if (out_)
            fclose(out_);
    }
    bool Running() const { return pid_ > 0 && out_; }
    // Blocks until the child reports a completed save; false when it ended instead.
    bool NextSave()
    {
        char line[64];
        return fgets(line, sizeof line, out_) != nullptr;
    }
    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

}  // namespace

TEST(InterruptedSave, KilledAtAnyPointTheOldFileStaysLoadable)
{
    ASSERT_TRUE(test::UseShippedIdDefinitions());
    TScriptedDialogs dialogs;
    test::TempFolder dir;
    const std::string path = dir.File("big.wqxd");
    constexpr int kModems = 600;

    // How long one save (writing the text, packing, the file) takes here.
    double period = 0;
    {
        SaveLoop child(path, kModems);
        ASSERT_TRUE(child.Running());
        ASSERT_TRUE(child.NextSave()) << "the child never saved";
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(child.NextSave());
        ASSERT_TRUE(child.NextSave());
        period = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 2;
    }
    // Kill points spread over one save, from writing the text to the rename, right after a
    // completed save included.
    for (double fraction : {0.0, 0.1, 0.35, 0.6, 0.8, 0.9, 0.97}) {
        SaveLoop child(path, kModems);
        ASSERT_TRUE(child.Running());
        ASSERT_TRUE(child.NextSave()) << "the child never saved";
        if (fraction > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(period * fraction));
        child.Kill();

        std::unique_ptr<TMSystem> loaded;
        ASSERT_NO_THROW(loaded = XMLUtility::loadSystemFile(path, nullptr))
            << "killed after " << fraction << " of a save";
        EXPECT_TRUE(loaded->GetName() == "version 0" || loaded->GetName() == "version 1")
            << loaded->GetName();
        EXPECT_EQ(loaded->GetModemCount(), kModems);
    }
    EXPECT_EQ(dialogs.Count(), 0u);
}
