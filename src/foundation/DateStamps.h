#pragma once
// The fixed date and time texts of stored values: "yyyymmdd hh:mm:ss:zzz" stamps.

#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace wyx {

// "%02d:%02d:%02d:%03d" of the time of day.
std::string FormatTimeOfDay(TDateTime dt);
// Year "%04d", separator, month "%02d", separator, day "%02d".
std::string FormatDate(std::string_view separator, TDateTime dt);
// FormatDate with no separator, a blank, FormatTimeOfDay: 21 characters.
std::string FormatDateTimeStamp(TDateTime dt);
// The date-time of a stamp; 0 for a text of 20 characters or fewer, one whose seven numbers do
// not all read, or numbers that form no valid date or time. Characters after the stamp are
// ignored.
TDateTime ParseDateTimeStamp(std::string_view text);

}  // namespace wyx
