// Date, time-of-day and date-time stamp texts.

#include "foundation/DateStamp.h"

#include <cstdio>

namespace wyx {

std::string FormatTimeOfDay(TDateTime dt)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(dt, h, m, s, ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", h, m, s, ms);
    return buf;
}

std::string FormatDate(std::string_view separator, TDateTime dt)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // The date of the moment after rounding to the millisecond, as the time part is rounded.
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    char year[16], month[8], day[8];
    std::snprintf(year, sizeof year, "%04d", y);
    std::snprintf(month, sizeof month, "%02d", mo);
    std::snprintf(day, sizeof day, "%02d", d);
    std::string out = year;
    out += separator;
    out += month;
    out += separator;
    out += day;
    return out;
}

std::string FormatDateTimeStamp(TDateTime dt)
{
    return FormatDate("", dt) + " " + FormatTimeOfDay(dt);
}

TDateTime ParseDateTimeStamp(std::string_view text)
{
    if (text.size() <= 20)
        return 0;
    const std::string s(text);  // NUL-terminated; an embedded NUL simply ends the scan
    unsigned short y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    if (std::sscanf(s.c_str(), "%04hu%02hu%02hu %02hu:%02hu:%02hu:%03hu", &y, &mo, &d, &h, &mi,
                    &sec, &ms) != 7)
        return 0;
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, sec, ms, time))
        return 0;
    return date >= 0 ? date + time : date - time;
}

}  // namespace wyx
