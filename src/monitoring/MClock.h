#pragma once
// Time as the monitoring engine sees it: the wall clock that stamps results and dates the log
// files, the monotonic clock that paces the polls, and pauses that end at once when polling
// stops. Tests give a clock of their own.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/DateTime.h"

namespace wyx {

using TMTicks = std::chrono::steady_clock::time_point;

// Set once to end a polling thread; every pause of that thread ends when it is set.
class TMStopSignal {
public:
    void Stop();
    bool IsStopped() const;
    // Waits until the time or the stop; true when the time came without a stop.
    bool WaitUntil(TMTicks until);

private:
    mutable std::mutex lock_;  // guards stopped_
    std::condition_variable changed_;
    bool stopped_ = false;
};

class IMClock {
public:
    virtual ~IMClock() = default;
    // Local wall-clock time.
    virtual TDateTime Now() = 0;
    // The monotonic clock of the pacing.
    virtual TMTicks Ticks() = 0;
    // Pauses until the time; false, at once, when the stop is or becomes set.
    virtual bool SleepUntil(TMTicks until, TMStopSignal& stop) = 0;
};

// The real clocks.
class TMSystemClock : public IMClock {
public:
    TDateTime Now() override;
    TMTicks Ticks() override;
    bool SleepUntil(TMTicks until, TMStopSignal& stop) override;
};

// The process's one real clock.
IMClock& SystemClock();

}  // namespace wyx
