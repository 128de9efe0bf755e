// The check thread: an auto-reset wake-up local to the process, the hand-over to the GUI thread
// and a stop that never waits for a GUI thread that is busy stopping it.

#include "model/MSystemThread.h"

#include <chrono>
#include <exception>

#include "foundation/DebugLog.h"
#include "foundation/GuiThread.h"

namespace wyx {

namespace {

// The longest wait between two looks at the stop request.
constexpr std::chrono::milliseconds kWaitSlice{1000};

}  // namespace

TMSystemThread::TMSystemThread(std::function<void()> check) : check_(std::move(check)) {}

TMSystemThread::~TMSystemThread() { Stop(); }

void TMSystemThread::Request()
{
    std::scoped_lock lock(lock_);
    // Without a GUI thread nobody could run the check but the check thread itself, beside the
    // code that changes the model: the request is dropped.
    if (stopping_ || !GetGuiThread())
        return;
    signalled_ = true;
    if (!thread_.joinable())
        thread_ = std::thread([this] { Execute(); });
    wake_.notify_one();
}

void TMSystemThread::Stop()
{
    {
        std::scoped_lock lock(lock_);
        stopping_ = true;
        if (pending_)
            pending_->Cancel();
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool TMSystemThread::IsRunning() const
{
    std::scoped_lock lock(lock_);
    return thread_.joinable() && !stopping_;
}

int TMSystemThread::CheckCount() const
{
    std::scoped_lock lock(lock_);
    return checks_;
}

bool TMSystemThread::IsCheckPending() const
{
    std::scoped_lock lock(lock_);
    return !stopping_ && (signalled_ || pending_ != nullptr);
}

void TMSystemThread::Execute()
{
    std::unique_lock lock(lock_);
    while (!stopping_) {
        wake_.wait_for(lock, kWaitSlice, [this] { return signalled_ || stopping_; });
        if (stopping_ || !signalled_)
            continue;
        signalled_ = false;
        RunCheck(lock);
    }
}

// Hands the check to the GUI thread and waits for it without holding the lock, so that requests
// made meanwhile (by the check itself, too) only set the signal again. A stop cancels the
// hand-over if the GUI thread has not begun it.
void TMSystemThread::RunCheck(std::unique_lock<std::mutex>& lock)
{
    auto call = std::make_shared<TGuiCall>(check_, true);
    pending_ = call;
    lock.unlock();
    try {
        if (!PostToGuiThread([call] { call->Run(); }))
            call->Cancel();
        call->Wait();
    } catch (const std::exception& e) {
        DebugLog(std::string("TMSystemThread: the check failed: ") + e.what());
    } catch (...) {
        DebugLog("TMSystemThread: the check failed with an unknown error");
    }
    lock.lock();
    pending_.reset();
    ++checks_;
}

}  // namespace wyx
