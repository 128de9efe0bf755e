#pragma once
// The platform's date-time value: days since 1899-12-30 with the time of day as the fraction.

#include <cstdint>

namespace wyx {

using TDateTime = double;

constexpr double kMSecsPerDay = 86400000.0;

bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// Fails (returns 0) on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
// Rounds to the nearest millisecond first, as the platform does.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday … 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Local wall-clock time now, to the millisecond.
TDateTime Now();
TDateTime Date();  // today at midnight
// Milliseconds of a monotonic clock (the platform's tick count).
uint64_t GetTickCount64();

// Unix time (seconds, UTC) and local date-time.
TDateTime UnixToLocalDateTime(int64_t unixSeconds);

}  // namespace wyx
