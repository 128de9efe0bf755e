#pragma once
// The thread that polls one poll group until it is told to stop: one poll through its strategy,
// then the pause the strategy asks for, which ends at once when the thread is stopped.

#include <atomic>
#include <thread>

#include "monitoring/MClock.h"
#include "monitoring/MPollStrategies.h"

namespace wyx {

class PollingThread {
public:
    // Takes the strategy over and starts at once.
    PollingThread(TdPollStrategyPtr strategy, IMClock& clock);
    // Stops and joins the thread.
    ~PollingThread();
    PollingThread(const PollingThread&) = delete;
    PollingThread& operator=(const PollingThread&) = delete;

    // Asks the thread to end: a pause ends at once, a request in flight is finished and
    // reported first.
    void Terminate();
    bool IsTerminated() const { return stop_.IsStopped(); }
    bool IsFinished() const { return finished_.load(); }
    // Waits for the end of the thread (Terminate first, or it never comes).
    void WaitFor();

    const MPollingDefaultStrategy& GetStrategy() const { return *Strategy; }

private:
    void Execute();

    TdPollStrategyPtr Strategy;
    IMClock& clock_;
    TMStopSignal stop_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace wyx
