// Queued calls into the Qt GUI thread, and shutdown while worker threads wait on it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "ui_common/QtGuiThread.h"

using namespace wyx;

namespace {
QApplication& App()
{
    static int argc = 1;
    static char name[] = "ui_common_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
}  // namespace

TEST(QtGuiThread, WorkersRunTheirCallsInTheGuiThread)
{
    App();
    TQtGuiThread gui;
    QThread* guiThread = QThread::currentThread();
    std::atomic<int> onGui{0};
    std::atomic<int> posted{0};
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            EXPECT_FALSE(gui.IsGuiThread());
            for (int k = 0; k < 25; ++k)
                EXPECT_TRUE(gui.Synchronize([&] { onGui += QThread::currentThread() == guiThread; }));
            EXPECT_TRUE(gui.Post([&] { ++posted; }));
            ++done;
        });
    while (done < 4 || posted < 4)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(onGui.load(), 100);
}

TEST(QtGuiThread, ShutdownNeverLeavesAWaitingWorkerHanging)
{
    App();
    auto gui = std::make_unique<TQtGuiThread>();
    std::atomic<int> ran{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, g = gui.get()] {
            if (!g->Synchronize([&] { ++ran; }))
                ++refused;
        });
    // The GUI thread never processes events here: it shuts down as a closing program does and
    // then joins its workers, which must all come back.
    gui->Shutdown();
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(ran.load() + refused.load(), 4);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(gui->Post([] {}));
    gui.reset();
    QApplication::processEvents();  // calls queued for the destroyed object are dropped
    EXPECT_EQ(ran.load(), 0);
}
