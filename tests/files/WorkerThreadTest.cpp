// The worker thread that the GUI thread waits for: its GUI calls run in the GUI thread while it
// waits, and the wait ends when the work does.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "files/WorkerThread.h"
#include "foundation/GuiThread.h"

using namespace wyx;

namespace {

class GuiCallingWork : public TWorkerThread {
public:
    explicit GuiCallingWork(int calls, bool fail = false) : calls_(calls), fail_(fail) {}
    ~GuiCallingWork() override { Join(); }

    std::vector<std::thread::id> ranIn;
    std::thread::id workerThread;

protected:
    void Execute() override
    {
        workerThread = std::this_thread::get_id();
        for (int i = 0; i < calls_; ++i)
            Synchronize([this] { ranIn.push_back(std::this_thread::get_id()); });
        if (fail_)
            throw std::runtime_error("failed on purpose");
    }

private:
    int calls_;
    bool fail_;
};

}  // namespace

TEST(WorkerThread, GuiCallsRunInTheWaitingGuiThread)
{
    TManualGuiThread gui;
    TScopedGuiThread installed(&gui);
    for (bool fail : {false, true}) {
        GuiCallingWork work(25, fail);
        EXPECT_FALSE(work.IsFinished());
        work.WaitFor([&] { gui.ProcessPending(); });  // not started: returns at once
        work.Start();
        int pumps = 0;
        work.WaitFor([&] {
            ++pumps;
            gui.ProcessPending();
        });
        EXPECT_TRUE(work.IsFinished());
        ASSERT_EQ(work.ranIn.size(), 25u);
        for (const auto& id : work.ranIn)
            EXPECT_EQ(id, std::this_thread::get_id());
        EXPECT_NE(work.workerThread, std::this_thread::get_id());
        EXPECT_GE(pumps, 1);
    }
    gui.ProcessPending();
}

TEST(WorkerThread, DestroyingAFinishedOrNeverStartedThreadIsClean)
{
    { GuiCallingWork idle(0); }
    GuiCallingWork quick(0);
    quick.Start();
    quick.Start();  // a second start does nothing
    quick.WaitFor({});
    EXPECT_TRUE(quick.IsFinished());
}
