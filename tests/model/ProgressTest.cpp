// Progress sessions: the window calls they make, nesting, and reports from a worker thread.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GuiThread.h"
#include "model/MProgress.h"

using namespace wyx;

namespace {

using Calls = std::vector<std::string>;

// Records every call with a small bar model, and which thread made it.
class RecordingWindow : public IProgressWindow {
public:
    // Position returns to 0 while max keeps its value, so a Complete straight after a Reset would
    // still fill the bar to the old maximum.
    void Reset() override { position = 0; Record("Reset"); }
    void Start(int maximum, const std::string& text) override
    {
        position = 0;
        max = maximum;
        Record("Start " + std::to_string(maximum) + " " + text);
    }
    // Steps are not clamped to max: after SetMax(3) and SetPosition(3), one more step gives 4, the
    // value the worker test expects.
    void StepWithText(const std::string& text) override { ++position; Record("StepWithText " + text); }
    void Step() override { ++position; Record("Step"); }
    void SetPosition(int p, const std::string& text) override
    {
        position = p;
        Record("SetPosition " + std::to_string(p) + " " + text);
    }
    void Complete(const std::string& text) override
    {
        // Jumping to max lets a test see which maximum was in force: after SetMax(9), Complete
        // leaves the position at 9.
        position = max;
        Record("Complete " + text);
    }
    void SetMax(int maximum) override { max = maximum; Record("SetMax " + std::to_string(maximum)); }
    // Reads are recorded like writes, so a position query appears in the expected call lists and
    // its thread is checked too.
    int GetPosition() override { Record("GetPosition"); return position; }
    void ShowInfo(const std::string& text) override { Record("ShowInfo " + text); }
    void WaitForOk() override { Record("WaitForOk"); }
    void Done() override { Record("Done"); }
    void ShowWindow() override { Record("Show"); }
    void HideWindow() override { Record("Hide"); }
    void SetMainWindowEnabled(bool enabled) override
    {
        Record(enabled ? "EnableMain" : "DisableMain");
    }
    void ProcessMessages() override { Record("ProcessMessages"); }

    // Entry i of calls and entry i of threads belong to the same call. No lock guards the two
    // lists, so the window relies on being called from one thread at a time.
    void Record(const std::string& call)
    {
        calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
    }

    Calls calls;
    std::vector<std::thread::id> threads;
    int position = 0;
    int max = 0;
};

}  // namespace

TEST(Progress, SessionDrivesTheWindowInOrder)
{
    RecordingWindow window;
    // The window is declared first because locals are destroyed in reverse order: the installation
    // ends before the window it points to is gone.
    TScopedProgressWindow installed(&window);
    int positionAfterSteps = -1;
    {
        // The session has its own block because EnableMain, Done and Hide are recorded only when
        // it is destroyed, and the expected list below includes them.
        TMProgress progress(5, "Loading system");
        progress.Step("Network 1");
        progress.Step();
        positionAfterSteps = progress.GetPosition();
        progress.SetPosition(3, "Modems");
        progress.SetMax(9);
        progress.Complete("Done loading");
        EXPECT_EQ(progress.GetPosition(), 9);
        progress.Reset();
        progress.Start(2, "Again");
        progress.ShowInfo("2 modems were not reached");
        EXPECT_EQ(TMProgress::ActiveSessions(), 1);
    }
    EXPECT_EQ(positionAfterSteps, 2);
    EXPECT_EQ(TMProgress::ActiveSessions(), 0);
    // Each step is followed by ProcessMessages, while SetPosition, SetMax and Complete are not.
    // ShowInfo brings a WaitForOk with it. The second Start neither disables the main window nor
    // shows the progress window again, since the session already holds both.
    EXPECT_EQ(window.calls,
              (Calls{"DisableMain", "Start 5 Loading system", "Show", "StepWithText Network 1",
                     "ProcessMessages", "Step", "ProcessMessages", "GetPosition",
                     "SetPosition 3 Modems", "SetMax 9", "Complete Done loading", "GetPosition",
                     "Reset", "Start 2 Again", "ShowInfo 2 modems were not reached", "WaitForOk",
                     "EnableMain", "Done", "Hide"}));
}

TEST(Progress, NestedSessionsKeepTheWindowUpUntilTheOutermostEnds)
{
    RecordingWindow window;
    TScopedProgressWindow installed(&window);
    {
        TMProgress outer(3, "Synchronise network");
        try {
            TMProgress inner(4, "Read modem");
            EXPECT_EQ(TMProgress::ActiveSessions(), 2);
            // The throw destroys inner by stack unwinding, so the count must fall from 2 to 1
            // without any explicit end of the session.
            throw std::runtime_error("no answer");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(TMProgress::ActiveSessions(), 1);
        outer.Step("next modem");
    }
    // The inner session repeats DisableMain, Start and Show, but its end records only Done.
    // EnableMain and Hide wait for the outer session, whose step still reaches the window in
    // between.
    EXPECT_EQ(window.calls,
              (Calls{"DisableMain", "Start 3 Synchronise network", "Show", "DisableMain",
                     "Start 4 Read modem", "Show", "Done", "StepWithText next modem",
                     "ProcessMessages", "EnableMain", "Done", "Hide"}));
}

TEST(Progress, WithoutAWindowReportsAreDropped)
{
    TScopedProgressWindow none(nullptr);
    TMProgress progress(10, "Nothing shown");
    progress.Step("x");
    progress.SetPosition(4, "y");
    // With no window to ask, the position reads as 0 even after SetPosition(4).
    EXPECT_EQ(progress.GetPosition(), 0);
}

// A worker thread (the system-file loader) reports while the GUI thread waits for it, running
// what arrives: every window call happens in the GUI thread, in the order the worker made it.
TEST(Progress, WorkerThreadReportsRunInTheGuiThread)
{
    TManualGuiThread gui;
    TScopedGuiThread guiInstalled(&gui);
    RecordingWindow window;
    TScopedProgressWindow installed(&window);
    const std::thread::id guiId = std::this_thread::get_id();

    // Held by pointer so that the test can end the session at a chosen point, in this thread,
    // after the worker has been joined.
    auto progress = std::make_unique<TMProgress>(0, "Loading system file");
    std::atomic<bool> finished{false};
    // A plain int is enough here: the worker writes it before it ends, and this thread reads it
    // only after join.
    int seenByWorker = -1;
    std::thread worker([&] {
        progress->SetMax(3);
        for (int i = 1; i <= 3; ++i)
            progress->SetPosition(i, "Network " + std::to_string(i));
        progress->Step("Monitoring settings");
        // This call needs an answer from the GUI thread, so it can return only while the loop
        // below is processing calls.
        seenByWorker = progress->GetPosition();
        finished = true;
    });
    // Joining at once would deadlock: the worker would wait for its position while this thread
    // waited for the worker. The loop therefore keeps running calls until the flag is set.
    while (!finished)
        gui.WaitAndProcess(50);
    worker.join();
    // Reports still queued when the loop ends are run here, so they come before the EnableMain,
    // Done and Hide of the session's end.
    gui.ProcessPending();
    progress.reset();

    EXPECT_EQ(seenByWorker, 4);
    // The worker's step is not followed by ProcessMessages, unlike a step made in the GUI thread.
    EXPECT_EQ(window.calls,
              (Calls{"DisableMain", "Start 0 Loading system file", "Show", "SetMax 3",
                     "SetPosition 1 Network 1", "SetPosition 2 Network 2",
                     "SetPosition 3 Network 3", "StepWithText Monitoring settings",
                     "GetPosition", "EnableMain", "Done", "Hide"}));
    for (std::thread::id id : window.threads)
        EXPECT_EQ(id, guiId);
}

TEST(Progress, ASessionIsTheTrackerOfAModemOperation)
{
    RecordingWindow window;
    TScopedProgressWindow installed(&window);
    TMProgress progress(2, "Read modems");
    // The calls go through the base reference and must still reach the window. The step gives 1,
    // and SetPosition(2) then sets the position rather than adding to it, so the result is 2 and
    // not 3.
    TWYXProgressTracker& tracker = progress;
    tracker.Step("Modem 1");
    tracker.SetPosition(2, "Modem 2");
    EXPECT_EQ(tracker.GetPosition(), 2);
    EXPECT_EQ(window.position, 2);
}
