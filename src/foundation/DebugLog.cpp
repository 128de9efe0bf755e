// Debug lines with elapsed-time stamps.

#include "foundation/DebugLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace wyx {

namespace {

// Stamps debug lines, writes them to standard error and decides whether they are wanted. DebugLog
// asks TrafficDebugEnabled first, then takes its stamp from ElapsedTimeText, which under this lock
// replaces the previous line's time with the current one. The on/off state is a separate atomic,
// filled from the environment on first use unless SetTrafficDebug came earlier.
std::mutex& PreviousLock()
{
    static std::mutex lock;
    return lock;
}

// Time of the previous debug line; date-time zero before the first.
TDateTime& Previous()
{
    static TDateTime previous = 0.0;
    return previous;
}

}  // namespace

std::string FormatElapsedTimeText(TDateTime now, TDateTime previous)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(now, hour, min, sec, msec);
    TDateTime diff = now - previous;
    // The negated test also turns a NaN difference into 0, besides a clock that was set back.
    if (!(diff > 0.0))
        diff = 0.0;
    int dh = 0, dm = 0, ds = 0, dms = 0;
    DecodeTime(diff, dh, dm, ds, dms);  // keeps the time-of-day part only
    char buf[96];
    // A gap of 1 minute 2.5 seconds gives dm 1, ds 2, dms 500 and prints diff(62:500).
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%d diff(%d:%d)", hour, min, sec, msec,
                  dh * 3600 + dm * 60 + ds, dms);
    return buf;
}

std::string ElapsedTimeText()
{
    TDateTime now = Now();
    TDateTime previous;
    {
        std::lock_guard<std::mutex> guard(PreviousLock());
        previous = Previous();
        Previous() = now;
    }
    return FormatElapsedTimeText(now, previous);
}

void DebugLog(std::string_view message)
{
    if (!TrafficDebugEnabled())
        return;
    std::string line = ElapsedTimeText();
    line += ' ';
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

namespace {

// -1 until the environment was read, then 0 or 1.
std::atomic<int>& TrafficDebugState()
{
    static std::atomic<int> state{-1};
    return state;
}

}  // namespace

bool TrafficDebugEnabled()
{
    int state = TrafficDebugState().load(std::memory_order_relaxed);
    if (state < 0) {
        const char* text = std::getenv("WYX_DEBUG");
        state = text && *text && std::strcmp(text, "0") != 0 ? 1 : 0;
        int expected = -1;
        // Succeeds only while the state is still -1, so a concurrent SetTrafficDebug wins over the
        // environment, and the reload picks up its value.
        TrafficDebugState().compare_exchange_strong(expected, state, std::memory_order_relaxed);
        state = TrafficDebugState().load(std::memory_order_relaxed);
    }
    return state == 1;
}

void SetTrafficDebug(bool on)
{
    TrafficDebugState().store(on ? 1 : 0, std::memory_order_relaxed);
}

bool TDebugLogLimit::Allow(Clock::time_point now, uint64_t& heldBack)
{
    std::lock_guard<std::mutex> guard(lock_);
    heldBack = 0;
    if (!started_ || now - windowStart_ >= period_) {
        started_ = true;
        windowStart_ = now;
        used_ = 0;
    }
    if (used_ >= burst_) {
        // held_ outlasts the window: with burst 2, a refused third call is reported as heldBack 1
        // by the next call let through.
        ++held_;
        return false;
    }
    ++used_;
    heldBack = held_;
    held_ = 0;
    return true;
}

}  // namespace wyx
