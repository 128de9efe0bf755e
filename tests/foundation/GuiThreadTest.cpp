// Work handed to the GUI thread: waiting, posting, errors and shutdown with callers waiting.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/GuiThread.h"

using namespace wyx;

TEST(GuiThread, WithoutImplementationWorkRunsAtOnce)
{
    ASSERT_EQ(GetGuiThread(), nullptr);
    int ran = 0;
    // Both calls run the work before they return, in the calling thread, so a plain `int` is
    // enough and the work may refer to locals.
    EXPECT_TRUE(Synchronize([&] { ++ran; }));
    EXPECT_TRUE(PostToGuiThread([&] { ++ran; }));
    EXPECT_EQ(ran, 2);
}

TEST(GuiThread, SynchronizeRunsInTheGuiThreadAndWaits)
{
    TManualGuiThread gui;
    // Declared after `gui`, so it is destroyed first and the implementation is uninstalled while
    // it still exists.
    TScopedGuiThread scope(&gui);
    const auto guiId = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_TRUE(Synchronize([&] { ranOn = std::this_thread::get_id(); }));
        returned = true;
    });
    // The worker stays blocked until this thread processes its call. Joining before this loop
    // would leave the two waiting for each other for ever.
    while (!returned)
        gui.WaitAndProcess(50);
    worker.join();
    EXPECT_EQ(ranOn, guiId);
}

TEST(GuiThread, PostedWorkRunsInOrderAndErrorsReachTheWaiter)
{
    TManualGuiThread gui;
    TScopedGuiThread scope(&gui);
    std::vector<int> order;
    std::thread poster([&] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(PostToGuiThread([&order, i] { order.push_back(i); }));
        EXPECT_TRUE(PostToGuiThread([] { throw std::runtime_error("dropped"); }));
    });
    // Joining first works here because posting does not wait; all six pieces of work are queued by
    // then.
    poster.join();
    // The throwing piece counts as processed too. Nobody waits for its result, so its exception is
    // dropped and does not come out of `ProcessPending`.
    EXPECT_EQ(gui.ProcessPending(), 6);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));

    std::atomic<bool> caught{false};
    std::thread waiter([&] {
        try {
            // The exception crosses back into the waiting thread with its type and text; the
            // thread that processes the work does not see it.
            Synchronize([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error& e) {
            caught = std::string(e.what()) == "boom";
        }
    });
    // Repeats until one call has been processed, since the waiter may not have queued it yet.
    while (gui.WaitAndProcess(50) == 0) {
    }
    waiter.join();
    EXPECT_TRUE(caught);
}

TEST(GuiThread, ShutdownReleasesWaitingCallersAndRefusesNewWork)
{
    TManualGuiThread gui;
    TScopedGuiThread scope(&gui);
    constexpr int kWorkers = 4;
    std::atomic<int> ran{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&] {
            // False means the work did not run, so each worker adds to exactly one of the two
            // counters.
            if (!Synchronize([&] { ++ran; }))
                ++refused;
        });
    // Shut down while every call waits in the queue: every worker must come back.
    while (gui.PendingCount() < kWorkers)
        std::this_thread::yield();
    // Queued work is discarded, not run: `ran` stays 0 and all 4 callers return with false. Later
    // posts are refused as well.
    gui.Shutdown();
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(refused.load(), kWorkers);
    EXPECT_FALSE(PostToGuiThread([&] { ++ran; }));
    EXPECT_EQ(gui.ProcessPending(), 0);
    EXPECT_EQ(ran.load(), 0);
}
