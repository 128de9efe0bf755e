// Progress sessions and their reports, carried to the progress window in the GUI thread.

#include "model/MProgress.h"

#include <atomic>
#include <functional>

#include "foundation/DebugLog.h"
#include "foundation/GuiThread.h"

namespace wyx {

namespace {

std::atomic<IProgressWindow*> g_window{nullptr};
// Touched in the GUI thread only; atomic so that ActiveSessions may be read anywhere.
std::atomic<int> g_sessions{0};

bool InGuiThread()
{
    IGuiThread* gui = GetGuiThread();
    return !gui || gui->IsGuiThread();
}

// Runs fn on the window in the GUI thread: at once in the GUI thread, else through the GUI
// thread and waiting for it. With no window installed nothing runs. After a shut-down of the
// GUI thread the report is dropped.
void OnWindow(const std::function<void(IProgressWindow&)>& fn)
{
    auto call = [&fn] {
        if (IProgressWindow* window = g_window.load())
            fn(*window);
    };
    if (InGuiThread())
        call();
    else
        Synchronize(call);
}

// A step repaints only when the GUI thread may pump its events here; a worker's report is
// painted by the GUI thread's own loop, which is running while it waits for the worker.
void StepAndPump(const std::function<void(IProgressWindow&)>& step)
{
    const bool direct = InGuiThread();
    OnWindow([&](IProgressWindow& w) {
        step(w);
        if (direct)
            w.ProcessMessages();
    });
}

}  // namespace

void SetProgressWindow(IProgressWindow* window) { g_window.store(window); }

IProgressWindow* GetProgressWindow() { return g_window.load(); }

TScopedProgressWindow::TScopedProgressWindow(IProgressWindow* window)
    : previous_(GetProgressWindow())
{
    SetProgressWindow(window);
}

TScopedProgressWindow::~TScopedProgressWindow() { SetProgressWindow(previous_); }

TMProgress::TMProgress(int maximum, const std::string& caption)
{
    OnWindow([&](IProgressWindow& w) {
        ++g_sessions;
        w.SetMainWindowEnabled(false);
        w.Start(maximum, caption);
        w.ShowWindow();
    });
}

TMProgress::~TMProgress()
{
    try {
        OnWindow([](IProgressWindow& w) {
            const bool outermost = --g_sessions <= 0;
            if (outermost) {
                g_sessions = 0;
                w.SetMainWindowEnabled(true);
            }
            w.Done();
            if (outermost)
                w.HideWindow();
        });
    } catch (const std::exception& e) {
        DebugLog(std::string("TMProgress::~TMProgress: ") + e.what());
    }
}

int TMProgress::GetPosition()
{
    int position = 0;
    OnWindow([&](IProgressWindow& w) { position = w.GetPosition(); });
    return position;
}

void TMProgress::Step(const std::string& text)
{
    StepAndPump([&](IProgressWindow& w) { w.StepWithText(text); });
}

void TMProgress::Step()
{
    StepAndPump([](IProgressWindow& w) { w.Step(); });
}

void TMProgress::SetPosition(int position, const std::string& text)
{
    OnWindow([&](IProgressWindow& w) { w.SetPosition(position, text); });
}

void TMProgress::SetMax(int maximum)
{
    OnWindow([&](IProgressWindow& w) { w.SetMax(maximum); });
}

void TMProgress::ShowInfo(const std::string& text)
{
    OnWindow([&](IProgressWindow& w) {
        w.ShowInfo(text);
        w.WaitForOk();
    });
}

void TMProgress::Reset()
{
    OnWindow([](IProgressWindow& w) { w.Reset(); });
}

void TMProgress::Start(int maximum, const std::string& text)
{
    OnWindow([&](IProgressWindow& w) { w.Start(maximum, text); });
}

void TMProgress::Complete(const std::string& text)
{
    OnWindow([&](IProgressWindow& w) { w.Complete(text); });
}

int TMProgress::ActiveSessions() { return g_sessions.load(); }

}  // namespace wyx
