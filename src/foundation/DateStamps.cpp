// Date-time stamps.

#include "foundation/DateStamps.h"

#include <cstdio>

namespace wyx {

// Writes a moment as text and reads it back: FormatDateTimeStamp joins a date without separators
// and a time of day, and ParseDateTimeStamp scans that layout, giving 0 for text it cannot read.
std::string FormatTimeOfDay(TDateTime dt)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(dt, hour, min, sec, msec);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", hour, min, sec, msec);
    return buf;
}

std::string FormatDate(std::string_view separator, TDateTime dt)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dt, year, month, day);
    char y[16], m[8], d[8];
    std::snprintf(y, sizeof y, "%04d", year);
    std::snprintf(m, sizeof m, "%02d", month);
    std::snprintf(d, sizeof d, "%02d", day);
    std::string text = y;
    text += separator;
    text += m;
    text += separator;
    text += d;
    return text;
}

std::string FormatDateTimeStamp(TDateTime dt) { return FormatDate("", dt) + " " + FormatTimeOfDay(dt); }

TDateTime ParseDateTimeStamp(std::string_view text)
{
    // A full stamp has 21 characters, 8 for the date, a space and 12 for the time, so shorter text
    // is refused before scanning.
    if (text.size() <= 20)
        return 0.0;
    const std::string copy(text);  // NUL-terminated for sscanf
    unsigned short year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
    // The field widths split digits that have no separator: 20240307 gives 2024, 3 and 7.
    if (std::sscanf(copy.c_str(), "%04hu%02hu%02hu %02hu:%02hu:%02hu:%03hu", &year, &month, &day,
                    &hour, &min, &sec, &msec) != 7)
        return 0.0;
    TDateTime date = 0.0, time = 0.0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
        return 0.0;
    return date + time;
}

}  // namespace wyx
