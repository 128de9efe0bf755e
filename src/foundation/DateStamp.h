#pragma once
// Date and time texts, among them the date-time stamp stored in the system files:
// "yyyymmdd hh:mm:ss:zzz".

#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace wyx {

// "%02d:%02d:%02d:%03d" of the time of day.
std::string FormatTimeOfDay(TDateTime dt);
// Year "%04d", separator, month "%02d", separator, day "%02d".
std::string FormatDate(std::string_view separator, TDateTime dt);
// FormatDate("") + " " + FormatTimeOfDay: 21 characters for the years 1000 to 9999.
std::string FormatDateTimeStamp(TDateTime dt);
// The date-time of a stamp; 0 for a text of 20 characters or fewer, one that does not scan into
// all seven numbers, or numbers that form no valid date or time. Text after the milliseconds
// is ignored.
TDateTime ParseDateTimeStamp(std::string_view text);

}  // namespace wyx
