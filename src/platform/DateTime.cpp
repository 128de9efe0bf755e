// Date-time arithmetic in days since 1899-12-30.

#include "platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <sys/time.h>

namespace wyx {

namespace {

const int kDaysBefore1900 = 693593;  // days from 0001-01-01 to 1899-12-30

int64_t DaysFromCivil(int y, int m, int d)
{
    // Days since 0001-01-01 (proleptic Gregorian) for a valid date.
    int64_t yy = y - 1;
    static const int kCum[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Counts the whole years before y with their leap days, then the days before the month in a
    // common year. For 1899-12-30 this is 692770 + 474 - 18 + 4 + 334 + 29 = 693593, the constant
    // above.
    int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + kCum[m - 1] + (d - 1);
    // The month table has no leap day, so it is added once February is past.
    if (m > 2 && IsLeapYear(y))
        ++days;
    return days;
}

}  // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range gives 0 days, and keeps the index inside the table.
    if (month < 1 || month > 12)
        return 0;
    return kDays[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

// On failure out keeps its value. 1900-01-01 gives 693595 - 693593 = 2.
bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    out = static_cast<double>(DaysFromCivil(year, month, day) - kDaysBefore1900);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // The 60.0 makes the whole sum a double; 18:00 gives 64800000 / 86400000 = 0.75.
    out = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / kMSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d = 0;
    return TryEncodeDate(year, month, day, d) ? d : 0;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime t = 0;
    return TryEncodeTime(hour, min, sec, msec, t) ? t : 0;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    TDateTime d = EncodeDate(year, month, day);
    TDateTime t = EncodeTime(hour, min, sec, msec);
    // The fraction counts away from zero, so before day 0 the time is subtracted: 06:00 on
    // 1899-12-29 is -1 - 0.25 = -1.25. TotalMSecs undoes this.
    return d >= 0 ? d + t : d - t;
}

// Gives whole milliseconds with the day and time parts under the same sign: -1.25 becomes
// -(86400000 + 21600000). DecodeDate and DecodeTime both start from this value, so they agree on
// the rounding.
static int64_t TotalMSecs(TDateTime dt)
{
    // Days and time of day in the platform's sense: negative dates keep a positive time part.
    double days = std::floor(dt);
    double frac = std::fabs(dt - std::trunc(dt));
    int64_t ms = static_cast<int64_t>(std::llround(frac * kMSecsPerDay));
    int64_t d = static_cast<int64_t>(dt < 0 ? std::ceil(dt) : days);
    // Rounding can fill up a day: 1.9999999999 has a time part of 86400000 ms and becomes midnight
    // of day 2.
    if (ms >= 86400000) {
        ms -= 86400000;
        d += dt < 0 ? -1 : 1;
    }
    return d * 86400000 + (dt < 0 ? -ms : ms);
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    int64_t total = TotalMSecs(dt);
    int64_t days = total >= 0 ? total / 86400000 : -((-total) / 86400000);
    int64_t n = days + kDaysBefore1900;  // days since 0001-01-01
    // Days before 0001-01-01 have no civil date here and are reported as all zeros.
    if (n < 0) {
        year = month = day = 0;
        return;
    }
    // Civil from days (0001-01-01 based).
    int64_t y400 = n / 146097;
    // Peels off cycles of 400, 100, 4 and 1 years. For dt = 2, n is 693595: 4 cycles leave 109207,
    // 2 centuries leave 36159, 24 four-year groups leave 1095, and 3 years leave 0, hence 1600 +
    // 200 + 96 + 3 + 1 = 1900, January 1.
    n %= 146097;
    int64_t y100 = n / 36524;
    // The last day of a 400-year cycle divides to 4 (146096 / 36524), though it still belongs to
    // the fourth century, index 3. The last day of a leap year needs the same correction for y1
    // below.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n %= 1461;
    int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    month = 1;
    while (n >= DaysInMonth(year, month)) {
        n -= DaysInMonth(year, month);
        ++month;
    }
    day = static_cast<int>(n) + 1;
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec)
{
    int64_t total = TotalMSecs(dt);
    int64_t ms = total % 86400000;
    // The remainder takes the sign of total, and only its size is the time of day.
    if (ms < 0) ms = -ms;
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec)
{
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

int DayOfWeek(TDateTime dt)
{
    int64_t days = static_cast<int64_t>(std::floor(dt));
    // 1899-12-30 was a Saturday (7).
    int64_t w = ((days % 7) + 7 + 6) % 7;  // 0 = Sunday
    // Day 0 gives 13 % 7 = 6 and so 7, and day 1 gives 0 and so 1, a Sunday. The added 7 keeps the
    // remainder of negative days from going below zero.
    return static_cast<int>(w) + 1;
}

TDateTime UnixToLocalDateTime(int64_t unixSeconds)
{
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm lt {};
    localtime_r(&t, &lt);
    // struct tm counts years from 1900 and months from 0, hence the two corrections.
    return EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, 0);
}

TDateTime Now()
{
    struct timeval tv {};
    gettimeofday(&tv, nullptr);
    struct tm lt {};
    time_t t = tv.tv_sec;
    localtime_r(&t, &lt);
    return EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
                          static_cast<int>(tv.tv_usec / 1000));
}

TDateTime Date()
{
    return std::floor(Now());
}

uint64_t GetTickCount64()
{
    using namespace std::chrono;
    // The clock's starting point is arbitrary, so only differences between two calls mean
    // anything.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace wyx
