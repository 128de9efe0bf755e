// Process-wide access to the GUI thread and the event-loop-free implementation.

#include "foundation/GuiThread.h"

#include <atomic>
#include <chrono>
#include <exception>

namespace wyx {

namespace {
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
    return gui->Synchronize(std::move(fn));
}

bool PostToGuiThread(std::function<void()> fn)
{
    IGuiThread* gui = g_gui.load();
    if (!gui) {
        fn();
        return true;
    }
    return gui->Post(std::move(fn));
}

TScopedGuiThread::TScopedGuiThread(IGuiThread* gui) : previous_(g_gui.exchange(gui)) {}

TScopedGuiThread::~TScopedGuiThread()
{
    g_gui.store(previous_);
}

// One queued piece of work. A waiting caller owns a share of it and sleeps on done.
struct TManualGuiThread::TCall {
    std::function<void()> fn;
    bool waited = false;
    std::mutex m;  // guards the fields below
    std::condition_variable cv;
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;

    void Finish(bool didRun, std::exception_ptr e)
    {
        std::lock_guard<std::mutex> g(m);
        finished = true;
        ran = didRun;
        error = e;
        cv.notify_all();
    }
};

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
    if (IsGuiThread()) {
        if (IsShutDown())
            return false;
        fn();
        return true;
    }
    auto call = std::make_shared<TCall>();
    call->fn = std::move(fn);
    call->waited = true;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (shutDown_)
            return false;
        queue_.push_back(call);
    }
    arrived_.notify_all();
    std::unique_lock<std::mutex> g(call->m);
    call->cv.wait(g, [&] { return call->finished; });
    if (call->error)
        std::rethrow_exception(call->error);
    return call->ran;
}

bool TManualGuiThread::Post(std::function<void()> fn)
{
    auto call = std::make_shared<TCall>();
    call->fn = std::move(fn);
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
    std::deque<std::shared_ptr<TCall>> batch;
    {
        std::lock_guard<std::mutex> g(lock_);
        batch.swap(queue_);
    }
    int count = 0;
    for (auto& call : batch) {
        std::exception_ptr error;
        try {
            call->fn();
        } catch (...) {
            // A posted call has nobody to report to; a waiting caller gets its exception.
            if (call->waited)
                error = std::current_exception();
        }
        call->Finish(true, error);
        ++count;
    }
    return count;
}

int TManualGuiThread::WaitAndProcess(int timeoutMs)
{
    {
        std::unique_lock<std::mutex> g(lock_);
        arrived_.wait_for(g, std::chrono::milliseconds(timeoutMs),
                          [&] { return !queue_.empty() || shutDown_; });
    }
    return ProcessPending();
}

void TManualGuiThread::Shutdown()
{
    std::deque<std::shared_ptr<TCall>> cancelled;
    {
        std::lock_guard<std::mutex> g(lock_);
        shutDown_ = true;
        cancelled.swap(queue_);
    }
    arrived_.notify_all();
    for (auto& call : cancelled)
        call->Finish(false, nullptr);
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
