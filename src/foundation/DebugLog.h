#pragma once
// Debug lines on standard error, each stamped with the time of day and the time since the
// previous debug line. They stand for a debugger's output, which nobody sees unless they ask:
// they are written only when debug output is on (see TrafficDebugEnabled).

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace wyx {

// "hh:mm:ss:<ms> diff(<seconds>:<ms>)" for the current time, with the time elapsed since the
// previous call (process-wide; the first call measures from midnight). Replaces the stored time.
std::string ElapsedTimeText();
// The same text for given times; whole days of the difference are ignored and a negative
// difference counts as none.
std::string FormatElapsedTimeText(TDateTime now, TDateTime previous);
// When debug output is on, writes ElapsedTimeText(), a blank and message as one line to
// standard error; otherwise does nothing.
void DebugLog(std::string_view message);

// Debug output is off unless asked for, so that a program started or left running does not fill
// its standard error: the environment variable WYX_DEBUG set to anything but "" or "0" turns it
// on, and so does SetTrafficDebug(true). The test is one atomic load, so that a caller with a
// costly line (the comm module's traffic: every connection, request and answer) asks before it
// builds the line.
bool TrafficDebugEnabled();
void SetTrafficDebug(bool on);

// Keeps a noisy debug line from flooding standard error: at most burst lines are let through in
// each period; the lines held back are counted, and the count is handed to the next line let
// through. Safe to share between threads. Ask before building the line, so that a line held back
// costs nothing.
class TDebugLogLimit {
public:
    using Clock = std::chrono::steady_clock;

    TDebugLogLimit(unsigned burst, Clock::duration period) : burst_(burst), period_(period) {}

    // True when a line may be written now; heldBack gets the number of lines refused since the
    // last one let through.
    bool Allow(uint64_t& heldBack) { return Allow(Clock::now(), heldBack); }
    bool Allow(Clock::time_point now, uint64_t& heldBack);

private:
    std::mutex lock_;
    const unsigned burst_;
    const Clock::duration period_;
    Clock::time_point windowStart_{};
    bool started_ = false;
    unsigned used_ = 0;
    uint64_t held_ = 0;
};

}  // namespace wyx
