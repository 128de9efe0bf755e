#pragma once
// The background thread that keeps the to-do lists up to date: it waits for check requests and
// has the check run in the GUI thread. Requests that arrive while a check is pending or running
// collapse into one further check.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace wyx {

class TGuiCall;

class TMSystemThread {
public:
    // check runs in the GUI thread (through the installed IGuiThread), once per wake-up.
    explicit TMSystemThread(std::function<void()> check);
    // Stop().
    ~TMSystemThread();
    TMSystemThread(const TMSystemThread&) = delete;
    TMSystemThread& operator=(const TMSystemThread&) = delete;

    // Requests a check; the first request starts the thread. Any thread. Dropped while no GUI
    // thread is installed.
    void Request();
    // Ends the thread: wakes it, cancels a check it handed to the GUI thread that has not started,
    // and joins it. Called in the GUI thread (or with no GUI thread installed), never from the
    // check itself. Requests after a stop are ignored.
    void Stop();

    bool IsRunning() const;
    // Checks that ran to the end or raised, since construction.
    int CheckCount() const;
    // True while a check is asked for and has not run to its end yet (never after a stop).
    bool IsCheckPending() const;

private:
    void Execute();
    void RunCheck(std::unique_lock<std::mutex>& lock);

    std::function<void()> check_;
    mutable std::mutex lock_;  // guards every member below
    std::condition_variable wake_;
    bool signalled_ = false;
    bool stopping_ = false;
    int checks_ = 0;
    std::shared_ptr<TGuiCall> pending_;
    std::thread thread_;
};

}  // namespace wyx
