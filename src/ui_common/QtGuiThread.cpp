// Queued calls into the GUI thread with cancellation at shutdown.

#include "ui_common/QtGuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace wyx {

// Carries work from other threads into the thread this object lives in. Enqueue records a call in
// pending_ and queues Run, which takes it out of the set and executes it; Synchronize also waits
// for the outcome, Post does not. Shutdown refuses new calls and cancels those still in the set.
TQtGuiThread::TQtGuiThread(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TQtGuiThread::Shutdown);
}

TQtGuiThread::~TQtGuiThread()
{
    Shutdown();
}

bool TQtGuiThread::IsGuiThread() const
{
    return QThread::currentThread() == thread();
}

bool TQtGuiThread::Enqueue(const std::shared_ptr<TGuiCall>& call)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (shutDown_)
            return false;
        pending_.insert(call);
    }
    QMetaObject::invokeMethod(this, [this, call] { Run(call); }, Qt::QueuedConnection);
    return true;
}

void TQtGuiThread::Run(const std::shared_ptr<TGuiCall>& call)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        pending_.erase(call);
    }
    // Runs without lock_, which is not recursive, so the called function may itself use Post or
    // Synchronize.
    call->Run();
}

bool TQtGuiThread::Synchronize(std::function<void()> fn)
{
    // Waiting here would block the very thread that has to run the call, so it runs in place.
    if (IsGuiThread()) {
        if (IsShutDown())
            return false;
        fn();
        return true;
    }
    auto call = std::make_shared<TGuiCall>(std::move(fn), true);
    if (!Enqueue(call))
        return false;
    return call->Wait();
}

bool TQtGuiThread::Post(std::function<void()> fn)
{
    return Enqueue(std::make_shared<TGuiCall>(std::move(fn), false));
}

void TQtGuiThread::Shutdown()
{
    std::set<std::shared_ptr<TGuiCall>> cancelled;
    {
        std::lock_guard<std::mutex> g(lock_);
        shutDown_ = true;
        cancelled.swap(pending_);
    }
    for (const auto& call : cancelled)
        call->Cancel();
}

bool TQtGuiThread::IsShutDown() const
{
    std::lock_guard<std::mutex> g(lock_);
    return shutDown_;
}

}  // namespace wyx
