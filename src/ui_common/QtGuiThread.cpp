// Queued calls into the GUI thread with cancellation at shutdown.

#include "ui_common/QtGuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <exception>

namespace wyx {

struct TQtGuiThread::TCall {
    std::function<void()> fn;
    bool waited = false;
    std::mutex m;  // guards the fields below
    std::condition_variable cv;
    bool started = false;
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;

    // Claims the call for running; false when it was cancelled first.
    bool Start()
    {
        std::lock_guard<std::mutex> g(m);
        if (finished)
            return false;
        started = true;
        return true;
    }
    void Finish(bool didRun, std::exception_ptr e)
    {
        std::lock_guard<std::mutex> g(m);
        finished = true;
        ran = didRun;
        error = e;
        cv.notify_all();
    }
    // Cancels a call that has not started; a running call is left to finish.
    void Cancel()
    {
        std::lock_guard<std::mutex> g(m);
        if (started || finished)
            return;
        finished = true;
        cv.notify_all();
    }
};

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

bool TQtGuiThread::Enqueue(const std::shared_ptr<TCall>& call)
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

void TQtGuiThread::Run(const std::shared_ptr<TCall>& call)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        pending_.erase(call);
    }
    if (!call->Start())
        return;
    std::exception_ptr error;
    try {
        call->fn();
    } catch (...) {
        if (call->waited)
            error = std::current_exception();
    }
    call->Finish(true, error);
}

bool TQtGuiThread::Synchronize(std::function<void()> fn)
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
    if (!Enqueue(call))
        return false;
    std::unique_lock<std::mutex> g(call->m);
    call->cv.wait(g, [&] { return call->finished; });
    if (call->error)
        std::rethrow_exception(call->error);
    return call->ran;
}

bool TQtGuiThread::Post(std::function<void()> fn)
{
    auto call = std::make_shared<TCall>();
    call->fn = std::move(fn);
    return Enqueue(call);
}

void TQtGuiThread::Shutdown()
{
    std::set<std::shared_ptr<TCall>> cancelled;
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
