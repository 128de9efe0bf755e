// The worker thread that the GUI thread waits for.

#include "files/WorkerThread.h"

#include <chrono>
#include <exception>

#include "foundation/DebugLog.h"
#include "foundation/GuiThread.h"

namespace wyx {

// Start launches Run on a thread of its own; Run calls Execute, sets finished_ under lock_ and
// signals ended_, while WaitFor alternates between the GUI's events and short waits on that flag.
// The relay queues a worker's reports under its own mutex, and Deliver replays them on the target.
// Neither mutex is held while processMessages or the target runs, so those may call back into
// these objects.
TWorkerThread::~TWorkerThread() { Join(); }

void TWorkerThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void TWorkerThread::Start()
{
    // The thread stays joinable after its work has ended, so a finished worker is not started
    // again either.
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] { Run(); });
}

bool TWorkerThread::IsStarted() const { return thread_.joinable(); }

bool TWorkerThread::IsFinished() const
{
    std::scoped_lock lock(lock_);
    return finished_;
}

void TWorkerThread::Run()
{
    // An exception leaving a thread's function would terminate the process. Catching it here also
    // lets finished_ be set, without which WaitFor would loop forever.
    try {
        Execute();
    } catch (const std::exception& e) {
        DebugLog(std::string("TWorkerThread: the work ended with an exception: ") + e.what());
    } catch (...) {
        DebugLog("TWorkerThread: the work ended with an unknown exception");
    }
    {
        std::scoped_lock lock(lock_);
        finished_ = true;
    }
    ended_.notify_all();
    // Wakes a GUI thread that waits for its events rather than on ended_.
    PostToGuiThread([] {});
}

void TWorkerThread::WaitFor(const std::function<void()>& processMessages)
{
    if (!IsStarted())
        return;
    std::unique_lock lock(lock_);
    while (!finished_) {
        // Run needs lock_ to set finished_, and an event handler may call IsFinished, which would
        // deadlock on a mutex this thread already held.
        lock.unlock();
        if (processMessages)
            processMessages();
        lock.lock();
        ended_.wait_for(lock, std::chrono::milliseconds(10), [this] { return finished_; });
    }
}

// ---- progress relay ----

void TProgressRelay::Hold(TKind kind, int value, const std::string& text)
{
    std::scoped_lock lock(lock_);
    // Positions 10, 20, a maximum of 50, then position 30 are held as 20, 50, 30.
    if (kind == TKind::Position && !held_.empty() && held_.back().kind == TKind::Position) {
        held_.back().value = value;
        held_.back().text = text;
        return;
    }
    held_.push_back({kind, value, text});
}

void TProgressRelay::Step(const std::string& text) { Hold(TKind::StepWithText, 0, text); }

void TProgressRelay::Step() { Hold(TKind::Step, 0, {}); }

void TProgressRelay::SetPosition(int position, const std::string& text) { Hold(TKind::Position, position, text); }

void TProgressRelay::SetMax(int maximum) { Hold(TKind::Max, maximum, {}); }

int TProgressRelay::GetPosition()
{
    int position = 0;
    Synchronize([&] {
        Deliver();
        position = target_ ? target_->GetPosition() : 0;
    });
    return position;
}

void TProgressRelay::Deliver()
{
    std::vector<TReport> reports;
    {
        std::scoped_lock lock(lock_);
        reports.swap(held_);
    }
    if (!target_)
        return;
    for (const TReport& report : reports) {
        switch (report.kind) {
        case TKind::Position:
            target_->SetPosition(report.value, report.text);
            break;
        case TKind::Max:
            target_->SetMax(report.value);
            break;
        case TKind::Step:
            target_->Step();
            break;
        case TKind::StepWithText:
            target_->Step(report.text);
            break;
        }
    }
}

}  // namespace wyx
