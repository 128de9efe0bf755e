// A process killed in the middle of saving a system file leaves the previous file complete and
// loadable, wherever the kill lands.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "../foundation/TempFolder.h"
#include "files/XMLUtility.h"

extern char** environ;

using namespace wyx;

namespace {

// The saving child, its stdout read line by line.
class SaveLoop {
public:
    SaveLoop(const std::string& path, size_t size)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string program = std::string(WYX_PROGRAM_DIR) + "/wyx_save_loop";
        const std::string sizeText = std::to_string(size);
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
    test::TempFolder dir;
    const std::string path = dir.File("big.wqxd");
    // Kill points: right after a save completed, and a little later each time, so that kills
    // land while compressing, while writing the temporary file and around the rename.
    const int delaysMs[] = {0, 2, 8, 25, 60, 150};
    for (int delay : delaysMs) {
        SaveLoop child(path, 4 * 1024 * 1024);
        ASSERT_TRUE(child.Running());
        ASSERT_TRUE(child.NextSave()) << "the child never saved";
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        child.Kill();

        std::string text;
        ASSERT_NO_THROW(text = XMLUtility::readProtectedFile(path)) << "killed after " << delay << " ms";
        pugi::xml_document document;
        ASSERT_NO_THROW(XMLUtility::parseDocument(document, text)) << "killed after " << delay << " ms";
        const std::string version = document.child("zorvaXml").attribute("version").value();
        EXPECT_TRUE(version == "0" || version == "1") << version;
        EXPECT_GT(text.size(), 4u * 1024 * 1024);
    }
}
