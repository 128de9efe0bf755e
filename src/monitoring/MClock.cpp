/*
 * Pauses a polling thread on a condition variable rather than in a plain sleep, so that a stop set
 * from another thread ends the wait at once.
 */
#include "monitoring/MClock.h"

namespace wyx {

void TMStopSignal::Stop()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool TMStopSignal::IsStopped() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return stopped_;
}

bool TMStopSignal::WaitUntil(TMTicks until)
{
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate is tested before waiting, so an earlier stop returns false immediately.
    return !changed_.wait_until(guard, until, [this] { return stopped_; });
}

TDateTime TMSystemClock::Now()
{
    return wyx::Now();
}

TMTicks TMSystemClock::Ticks()
{
    return std::chrono::steady_clock::now();
}

bool TMSystemClock::SleepUntil(TMTicks until, TMStopSignal& stop)
{
    return stop.WaitUntil(until);
}

IMClock& SystemClock()
{
    static TMSystemClock clock;
    return clock;
}

}  // namespace wyx
