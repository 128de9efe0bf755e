#pragma once
// A thread that runs one piece of work while the GUI thread waits for it, keeping the GUI
// responsive: the GUI thread processes its events between checks and is woken when the work
// ends.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

}  // namespace wyx
