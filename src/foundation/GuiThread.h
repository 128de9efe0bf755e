#pragma once
// Running work in the GUI thread from any thread: wait for it (Synchronize) or post it.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace wyx {

// One piece of work handed to the GUI thread. A waiting caller keeps a share of it and sleeps
// in Wait until the GUI thread ran it or a shutdown cancelled it.
class TGuiCall {
public:
    TGuiCall(std::function<void()> fn, bool waited) : fn_(std::move(fn)), waited_(waited) {}

    // Runs the work unless it was cancelled first; a waiting caller gets its exception, a posted
    // call has nobody to report to.
    void Run();
    // Cancels the call if it has not started; a running call is left to finish.
    void Cancel();
    // Waits until the call ran or was cancelled; rethrows what the work threw. True when it ran.
    bool Wait();

private:
    std::function<void()> fn_;
    const bool waited_;
    std::mutex m_;  // guards the fields below
    std::condition_variable cv_;
    bool started_ = false;
    bool finished_ = false;
    bool ran_ = false;
    std::exception_ptr error_;
};

// What a program implements with its event loop (Qt: queued invocation on a GUI object).
// A shut-down implementation refuses new work and releases every waiting caller, so a worker
// that synchronises while the program closes never deadlocks against it.
class IGuiThread {
public:
    virtual ~IGuiThread() = default;
    virtual bool IsGuiThread() const = 0;
    // Runs fn in the GUI thread and waits until it returned. False when it did not run (shut
    // down before it could). An exception of fn reaches the caller.
    virtual bool Synchronize(std::function<void()> fn) = 0;
    // Queues fn for the GUI thread and returns at once; false when shut down.
    virtual bool Post(std::function<void()> fn) = 0;
};

// The process-wide implementation (caller keeps ownership; nullptr removes it). Without one,
// the calling thread is the GUI thread: both functions below run fn at once.
void SetGuiThread(IGuiThread* gui);
IGuiThread* GetGuiThread();

bool Synchronize(std::function<void()> fn);
bool PostToGuiThread(std::function<void()> fn);

class TScopedGuiThread {
public:
    explicit TScopedGuiThread(IGuiThread* gui);
    ~TScopedGuiThread();
    TScopedGuiThread(const TScopedGuiThread&) = delete;
    TScopedGuiThread& operator=(const TScopedGuiThread&) = delete;

private:
    IGuiThread* previous_;
};

// A GUI thread without an event loop: the thread that created it is the GUI thread, and work
// runs when that thread calls ProcessPending. For tests of worker threads and for programs
// without windows. Shutdown (also done by the destructor) cancels what is still queued.
class TManualGuiThread : public IGuiThread {
public:
    TManualGuiThread();
    ~TManualGuiThread() override;
    TManualGuiThread(const TManualGuiThread&) = delete;
    TManualGuiThread& operator=(const TManualGuiThread&) = delete;

    bool IsGuiThread() const override;
    bool Synchronize(std::function<void()> fn) override;
    bool Post(std::function<void()> fn) override;

    // Runs everything queued so far, in order; returns how many ran. GUI thread only.
    int ProcessPending();
    // Waits up to timeoutMs for work to arrive, then runs it; returns how many ran.
    int WaitAndProcess(int timeoutMs);
    size_t PendingCount() const;
    void Shutdown();
    bool IsShutDown() const;

private:
    std::thread::id owner_;
    mutable std::mutex lock_;  // guards queue_ and shutDown_
    std::condition_variable arrived_;
    std::deque<std::shared_ptr<TGuiCall>> queue_;
    bool shutDown_ = false;
};

}  // namespace wyx
