// The check thread: one check per wake-up however many requests came, checks in the GUI thread,
// a failing check that does not end the thread, and a stop while a check waits for the GUI.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "foundation/GuiThread.h"
#include "model/MSystemThread.h"

using namespace wyx;

namespace {

constexpr int kGenerousMs = 20000;

class SystemThreadTest : public ::testing::Test {
protected:
    // Runs GUI work until pred holds or the generous limit passes.
    template <typename Pred>
    bool ProcessUntil(Pred pred)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
        while (!pred() && std::chrono::steady_clock::now() < end)
            gui.WaitAndProcess(50);
        return pred();
    }

    TManualGuiThread gui;
    TScopedGuiThread scoped{&gui};
};

TEST_F(SystemThreadTest, FirstRequestStartsTheThreadAndChecksOnceInTheGuiThread)
{
    int checks = 0;
    bool inGui = false;
    TMSystemThread thread([&] {
        ++checks;
        inGui = gui.IsGuiThread();
    });
    EXPECT_FALSE(thread.IsRunning());
    thread.Request();
    EXPECT_TRUE(thread.IsRunning());
    ASSERT_TRUE(ProcessUntil([&] { return thread.CheckCount() == 1; }));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(inGui);
}

TEST_F(SystemThreadTest, ABurstOfRequestsDuringACheckGivesExactlyOneMore)
{
    int checks = 0;
    TMSystemThread* self = nullptr;
    TMSystemThread thread([&] {
        if (++checks == 1)
            for (int i = 0; i < 50; ++i)
                self->Request();
    });
    self = &thread;
    thread.Request();
    ASSERT_TRUE(ProcessUntil([&] { return thread.CheckCount() == 2; }));
    // The thread waits again; nothing more reaches the GUI thread.
    EXPECT_EQ(gui.WaitAndProcess(300), 0);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(thread.CheckCount(), 2);
}

TEST_F(SystemThreadTest, AFailingCheckDoesNotEndTheThread)
{
    int checks = 0;
    TMSystemThread thread([&] {
        if (++checks == 1)
            throw std::runtime_error("check failed");
    });
    thread.Request();
    ASSERT_TRUE(ProcessUntil([&] { return thread.CheckCount() == 1; }));
    thread.Request();
    ASSERT_TRUE(ProcessUntil([&] { return thread.CheckCount() == 2; }));
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(thread.IsRunning());
}

TEST_F(SystemThreadTest, DestroyedWhileItsCheckWaitsForTheGuiThread)
{
    auto state = std::make_unique<int>(0);
    int* watched = state.get();
    auto thread = std::make_unique<TMSystemThread>([watched] { ++*watched; });
    thread->Request();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (gui.PendingCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(gui.PendingCount(), 1u);

    thread.reset();  // stops, cancels the hand-over and joins, in the GUI thread
    state.reset();
    EXPECT_EQ(gui.ProcessPending(), 1);  // the cancelled hand-over runs nothing
}

TEST_F(SystemThreadTest, StoppedThreadIgnoresRequests)
{
    std::atomic<int> checks{0};
    TMSystemThread thread([&] { ++checks; });
    thread.Stop();
    thread.Request();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(gui.WaitAndProcess(200), 0);
    EXPECT_EQ(checks, 0);
}

TEST_F(SystemThreadTest, StopsPromptlyWhileWaitingForRequests)
{
    TMSystemThread thread([] {});
    thread.Request();
    ASSERT_TRUE(ProcessUntil([&] { return thread.CheckCount() == 1; }));
    thread.Stop();  // wakes the wait at once; no fixed pause
    EXPECT_FALSE(thread.IsRunning());
}

TEST(SystemThreadWithoutGui, RequestsAreDroppedWithoutAGuiThread)
{
    int checks = 0;
    TMSystemThread thread([&] { ++checks; });
    thread.Request();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(checks, 0);
}

}  // namespace
