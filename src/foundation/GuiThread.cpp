// Process-wide access to the GUI thread and the event-loop-free implementation.

#include "foundation/GuiThread.h"

#include "foundation/GuiWorkHold.h"

#include <atomic>
#include <chrono>
#include <exception>

namespace wyx {

namespace {
// Hands work from any thread to the installed GUI thread, or runs it at once in the caller when
// none is installed. The free functions also respect a hold on GUI work: Synchronize waits for its
// end, while PostToGuiThread leaves the work with the hold. TManualGuiThread is an implementation
// without an event loop: callers queue TGuiCall objects, and its owner runs them through
// ProcessPending or WaitAndProcess. Each TGuiCall carries the result, or the exception, back to a
// waiting caller.
std::atomic<IGuiThread*> g_gui{nullptr};
}

void SetGuiThread(IGuiThread* gui)
{
    g_gui.store(gui);
}

IGuiThread* GetGuiThread()
{
    return g_gui.load();
}

bool Synchronize(std::function<void()> fn)
{
    IGuiThread* gui = g_gui.load();
    if (!gui) {
        fn();
        return true;
    }
    if (!GuiWorkHoldDetail::IsOutsideCaller()) {
        // Callers that are not outside callers wait once and are not checked again on the GUI
        // thread.
        GuiWorkHoldDetail::WaitWhileHeld();
        return gui->Synchronize(std::move(fn));
    }
    // A hold that begins while the call waits in the GUI thread's queue sends it back here to
    // wait for the release.
    for (;;) {
        GuiWorkHoldDetail::WaitWhileHeld();
        bool deferred = false;
        // The hold is tested again on the GUI thread, since one may begin after the wait above.
        // Capturing by reference works because Synchronize blocks until the lambda has run or been
        // cancelled; a cancelled call leaves deferred false, which ends the loop with false.
        const bool ran = gui->Synchronize([&] {
            if (GuiWorkHoldDetail::IsActive()) {
                deferred = true;
                return;
            }
            fn();
        });
        if (!deferred)
            return ran;
    }
}

bool PostToGuiThread(std::function<void()> fn)
{
    IGuiThread* gui = g_gui.load();
    if (!gui) {
        fn();
        return true;
    }
    if (GuiWorkHoldDetail::QueueIfHeld(fn))
        return true;
    if (!GuiWorkHoldDetail::IsOutsideCaller())
        return gui->Post(std::move(fn));
    // A hold that begins while the work waits in the GUI thread's queue keeps it for the release.
    return gui->Post([work = std::move(fn)]() mutable {
        if (!GuiWorkHoldDetail::DeferWhileActive(work))
            work();
    });
}

TScopedGuiThread::TScopedGuiThread(IGuiThread* gui) : previous_(g_gui.exchange(gui)) {}

TScopedGuiThread::~TScopedGuiThread()
{
    g_gui.store(previous_);
}

// started_ is set under the lock but fn_ runs outside it, so Cancel can return at once during the
// run and leave the outcome to this method.
void TGuiCall::Run()
{
    {
        std::lock_guard<std::mutex> g(m_);
        if (finished_)
            return;
        started_ = true;
    }
    std::exception_ptr error;
    try {
        fn_();
    } catch (...) {
        // With nobody waiting there is no one to rethrow to, so the exception of a posted call is
        // dropped.
        if (waited_)
            error = std::current_exception();
    }
    std::lock_guard<std::mutex> g(m_);
    finished_ = true;
    ran_ = true;
    error_ = error;
    cv_.notify_all();
}

void TGuiCall::Cancel()
{
    std::lock_guard<std::mutex> g(m_);
    if (started_ || finished_)
        return;
    finished_ = true;
    cv_.notify_all();
}

// Returns false for a call cancelled before it started; an exception from the work is rethrown
// here, in the waiting thread.
bool TGuiCall::Wait()
{
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [&] { return finished_; });
    if (error_)
        std::rethrow_exception(error_);
    return ran_;
}

TManualGuiThread::TManualGuiThread() : owner_(std::this_thread::get_id()) {}

TManualGuiThread::~TManualGuiThread()
{
    Shutdown();
}

bool TManualGuiThread::IsGuiThread() const
{
    return std::this_thread::get_id() == owner_;
}

bool TManualGuiThread::Synchronize(std::function<void()> fn)
{
    // The owner runs the work directly: queued, it would wait for a queue that only the owner
    // empties.
    if (IsGuiThread()) {
        if (IsShutDown())
            return false;
        fn();
        return true;
    }
    auto call = std::make_shared<TGuiCall>(std::move(fn), true);
    {
        std::lock_guard<std::mutex> g(lock_);
        if (shutDown_)
            return false;
        queue_.push_back(call);
    }
    arrived_.notify_all();
    return call->Wait();
}

bool TManualGuiThread::Post(std::function<void()> fn)
{
    auto call = std::make_shared<TGuiCall>(std::move(fn), false);
    {
        std::lock_guard<std::mutex> g(lock_);
        if (shutDown_)
            return false;
        queue_.push_back(call);
    }
    arrived_.notify_all();
    return true;
}

int TManualGuiThread::ProcessPending()
{
    std::deque<std::shared_ptr<TGuiCall>> batch;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Taking the whole queue lets the calls run without the lock, so they may post more work;
        // that work waits for the next ProcessPending.
        batch.swap(queue_);
    }
    int count = 0;
    for (auto& call : batch) {
        call->Run();
        ++count;
    }
    return count;
}

int TManualGuiThread::WaitAndProcess(int timeoutMs)
{
    {
        std::unique_lock<std::mutex> g(lock_);
        // Shutdown ends the wait early too, and ProcessPending then finds an empty queue and
        // returns 0.
        arrived_.wait_for(g, std::chrono::milliseconds(timeoutMs),
                          [&] { return !queue_.empty() || shutDown_; });
    }
    return ProcessPending();
}

void TManualGuiThread::Shutdown()
{
    std::deque<std::shared_ptr<TGuiCall>> cancelled;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Setting the flag and emptying the queue under one lock means no call can slip in
        // afterwards and leave its caller waiting for ever. Calls already taken by ProcessPending
        // are not cancelled and still run.
        shutDown_ = true;
        cancelled.swap(queue_);
    }
    arrived_.notify_all();
    for (auto& call : cancelled)
        call->Cancel();
}

size_t TManualGuiThread::PendingCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return queue_.size();
}

bool TManualGuiThread::IsShutDown() const
{
    std::lock_guard<std::mutex> g(lock_);
    return shutDown_;
}

}  // namespace wyx
