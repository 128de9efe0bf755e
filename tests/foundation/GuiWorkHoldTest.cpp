// The hold on other threads' GUI work: held callers wait, the admitted worker and the GUI
// thread pass, held posts arrive in order at the release.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GuiThread.h"
#include "foundation/GuiWorkHold.h"

using namespace wyx;

TEST(GuiWorkHold, OnlyTheAdmittedWorkerReachesTheGuiThreadUntilTheRelease)
{
    TManualGuiThread gui;
    TScopedGuiThread installed(&gui);
    std::vector<std::string> ran;  // GUI thread only
    std::atomic<bool> otherCalling{false};
    std::atomic<bool> workerDone{false};

    auto hold = std::make_unique<TGuiWorkHold>();
    Synchronize([&] { ran.push_back("gui"); });  // the GUI thread itself is never held

    std::thread other([&] {
        PostToGuiThread([&] { ran.push_back("post 1"); });
        PostToGuiThread([&] { ran.push_back("post 2"); });
        otherCalling = true;
        Synchronize([&] { ran.push_back("other"); });
    });
    std::thread worker([&] {
        hold->AdmitThisThread();
        Synchronize([&] { ran.push_back("worker"); });
        workerDone = true;
    });

    while (!workerDone || !otherCalling)
        gui.WaitAndProcess(10);
    // The held thread is blocked in Synchronize: give it every chance to get through.
    for (int i = 0; i < 10; ++i)
        gui.WaitAndProcess(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"gui", "worker"}));

    hold->Release();
    while (ran.size() < 5)
        gui.WaitAndProcess(10);
    other.join();
    worker.join();
    EXPECT_EQ(ran, (std::vector<std::string>{"gui", "worker", "post 1", "post 2", "other"}));

    // After the release nothing is held any more.
    hold.reset();
    std::thread late([&] { Synchronize([&] { ran.push_back("late"); }); });
    while (ran.size() < 6)
        gui.WaitAndProcess(10);
    late.join();
}

TEST(GuiWorkHold, WorkHandedOverBeforeTheHoldWaitsForTheReleaseToo)
{
    TManualGuiThread gui;
    TScopedGuiThread installed(&gui);
    std::vector<std::string> ran;  // GUI thread only

    std::thread other([&] {
        PostToGuiThread([&] { ran.push_back("post"); });
        Synchronize([&] { ran.push_back("other"); });
    });
    // Both are queued before the hold begins.
    while (gui.PendingCount() < 2)
        std::this_thread::yield();
    auto hold = std::make_unique<TGuiWorkHold>();
    for (int i = 0; i < 10; ++i)
        gui.WaitAndProcess(5);
    EXPECT_TRUE(ran.empty());

    hold->Release();
    while (ran.size() < 2)
        gui.WaitAndProcess(10);
    other.join();
    EXPECT_EQ(ran, (std::vector<std::string>{"post", "other"}));
}
