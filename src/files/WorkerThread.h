#pragma once
// A thread that runs one piece of work while the GUI thread waits for it, keeping the GUI
// responsive: the GUI thread processes its events between checks and is woken when the work
// ends.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/WYXProgressTracker.h"

namespace wyx {

class TWorkerThread {
public:
    TWorkerThread() = default;
    // Waits for a started thread to end. Destroy the object only after IsFinished (or WaitFor):
    // a worker that waits for the GUI thread cannot end while the GUI thread sits here.
    virtual ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Starts Execute in a new thread; a second call does nothing.
    void Start();
    bool IsStarted() const;
    // True once Execute has returned; the work's results may then be read.
    bool IsFinished() const;
    // GUI thread: until the work has ended, runs processMessages (the GUI's event processing)
    // and waits up to 10 ms for the end between two runs. Returns at once when not started.
    void WaitFor(const std::function<void()>& processMessages);

protected:
    // The work. An exception that escapes is caught and logged: the thread still finishes.
    virtual void Execute() = 0;
    // Makes the derived class's destructor wait before its members go.
    void Join();

private:
    void Run();

    std::thread thread_;
    mutable std::mutex lock_;  // guards finished_
    std::condition_variable ended_;
    bool finished_ = false;
};

// Progress reports of a worker's work held for the GUI thread: the worker reports here without
// waiting, and the GUI thread passes on what came meanwhile (Deliver) whenever it looks, which
// the wait for the worker does between its checks. Reports reach the target in their order; of
// a run of positions with no other report between them only the last one does, since the
// window would show no other: it repaints only when the GUI thread gets to its events.
class TProgressRelay final : public TWYXProgressTracker {
public:
    // target: the tracker the GUI thread reports to (kept by the caller).
    explicit TProgressRelay(TWYXProgressTracker* target) : target_(target) {}

    // Any thread. GetPosition asks the target in the GUI thread, after what came before it.
    int GetPosition() override;
    void Step(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void SetMax(int maximum) override;

    // GUI thread: passes every report held so far on to the target, in order.
    void Deliver();

private:
    enum class TKind { Position, Max, Step, StepWithText };
    struct TReport {
        TKind kind;
        int value;
        std::string text;
    };
    void Hold(TKind kind, int value, const std::string& text);

    TWYXProgressTracker* target_;
    std::mutex lock_;  // guards held_
    std::vector<TReport> held_;
};

}  // namespace wyx
