// The worker thread that the GUI thread waits for.

#include "files/WorkerThread.h"

#include <chrono>
#include <exception>

#include "foundation/DebugLog.h"
#include "foundation/GuiThread.h"

namespace wyx {

TWorkerThread::~TWorkerThread() { Join(); }

void TWorkerThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void TWorkerThread::Start()
{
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
        lock.unlock();
        if (processMessages)
            processMessages();
        lock.lock();
        ended_.wait_for(lock, std::chrono::milliseconds(10), [this] { return finished_; });
    }
}

}  // namespace wyx
