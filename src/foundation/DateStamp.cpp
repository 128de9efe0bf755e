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

namespace {

// Writes value as count decimal digits, with leading zeros.
char* PutDigits(char* out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

// The value of count decimal digits at text, or -1 when one of them is not a digit.
int GetDigits(const char* text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string FormatDateTimeStamp(TDateTime dt)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    if (y < 0 || y > 9999)
        return FormatDate("", dt) + " " + FormatTimeOfDay(dt);
    // System files hold two stamps per value: made without the formatting machinery.
    char buffer[21];
    char* p = PutDigits(buffer, y, 4);
    p = PutDigits(p, mo, 2);
    p = PutDigits(p, d, 2);
    *p++ = ' ';
    p = PutDigits(p, h, 2);
    *p++ = ':';
    p = PutDigits(p, mi, 2);
    *p++ = ':';
    p = PutDigits(p, s, 2);
    *p++ = ':';
    p = PutDigits(p, ms, 3);
    return std::string(buffer, p);
}

TDateTime ParseDateTimeStamp(std::string_view text)
{
    if (text.size() <= 20)
        return 0;
    unsigned short y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    const char* t = text.data();
    if (text.size() == 21 && t[8] == ' ' && t[11] == ':' && t[14] == ':' && t[17] == ':' &&
        GetDigits(t, 8) >= 0 && GetDigits(t + 9, 2) >= 0 && GetDigits(t + 12, 2) >= 0 &&
        GetDigits(t + 15, 2) >= 0 && GetDigits(t + 18, 3) >= 0) {
        // The form every stamp is written in, read without the scanning machinery.
        y = static_cast<unsigned short>(GetDigits(t, 4));
        mo = static_cast<unsigned short>(GetDigits(t + 4, 2));
        d = static_cast<unsigned short>(GetDigits(t + 6, 2));
        h = static_cast<unsigned short>(GetDigits(t + 9, 2));
        mi = static_cast<unsigned short>(GetDigits(t + 12, 2));
        sec = static_cast<unsigned short>(GetDigits(t + 15, 2));
        ms = static_cast<unsigned short>(GetDigits(t + 18, 3));
    } else {
        const std::string s(text);  // NUL-terminated; an embedded NUL simply ends the scan
        if (std::sscanf(s.c_str(), "%04hu%02hu%02hu %02hu:%02hu:%02hu:%03hu", &y, &mo, &d, &h, &mi,
                        &sec, &ms) != 7)
            return 0;
    }
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, sec, ms, time))
        return 0;
    return date >= 0 ? date + time : date - time;
}

}  // namespace wyx
