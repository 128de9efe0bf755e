#pragma once
// Debug lines on standard error, each stamped with the time of day and the time since the
// previous debug line.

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
// Writes ElapsedTimeText(), a blank and message as one line to standard error.
void DebugLog(std::string_view message);

}  // namespace wyx
