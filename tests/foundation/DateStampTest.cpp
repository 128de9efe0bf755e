// Date, time-of-day and date-time stamp texts, and reading stamps back.

#include <gtest/gtest.h>

#include "foundation/DateStamp.h"

using namespace wyx;

TEST(DateStamp, FormatsPadEveryField)
{
    const TDateTime dt = EncodeDateTime(2024, 3, 7, 4, 5, 6, 7);
    EXPECT_EQ(FormatTimeOfDay(dt), "04:05:06:007");
    EXPECT_EQ(FormatDate("-", dt), "2024-03-07");
    EXPECT_EQ(FormatDate("", dt), "20240307");
    EXPECT_EQ(FormatDateTimeStamp(dt), "20240307 04:05:06:007");
    EXPECT_EQ(FormatDateTimeStamp(EncodeDateTime(1999, 12, 31, 23, 59, 59, 999)),
              "19991231 23:59:59:999");
}

TEST(DateStamp, EveryWrittenStampReadsBackToTheMillisecond)
{
    const TDateTime moments[] = {
        EncodeDateTime(2024, 3, 7, 4, 5, 6, 7),   EncodeDateTime(1900, 1, 1, 0, 0, 0, 0),
        EncodeDateTime(2000, 2, 29, 12, 0, 0, 1), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999),
        EncodeDateTime(1970, 6, 15, 8, 30, 15, 500),
    };
    for (TDateTime dt : moments) {
        const std::string stamp = FormatDateTimeStamp(dt);
        ASSERT_EQ(stamp.size(), 21u) << stamp;
        const TDateTime back = ParseDateTimeStamp(stamp);
        EXPECT_NEAR(back, dt, 0.5 / kMSecsPerDay) << stamp;
        EXPECT_EQ(FormatDateTimeStamp(back), stamp);
    }
}

TEST(DateStamp, ParseRefusesShortMalformedAndImpossibleStamps)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"20240307 04:05:06:007", true},
        {"20240307 04:05:06:007 trailing text", true},  // text after the milliseconds is ignored
        {"20240307\t04:05:06:007", true},               // any white space between date and time
        {"20240307 04:05:06:07", false},   // 20 characters: refused even though it would scan
        {"", false},
        {"20241307 04:05:06:007", false},  // month 13
        {"20240230 04:05:06:007", false},  // 30 February
        {"20240307 24:05:06:007", false},  // hour 24
        {"20240307 04:60:06:007", false},
        {"20240307 04-05-06-007xx", false},  // separators do not match
        {"2024030704:05:06:007xx", true},    // the pattern's blank also matches no white space
        {"abcdefgh 04:05:06:007", false},
    };
    for (const Case& c : cases) {
        if (c.valid)
            EXPECT_NE(ParseDateTimeStamp(c.text), 0) << c.text;
        else
            EXPECT_EQ(ParseDateTimeStamp(c.text), 0) << c.text;
    }
    // An embedded NUL byte ends the scan rather than being read past.
    EXPECT_EQ(ParseDateTimeStamp(std::string("2024\0" "0307 04:05:06:007", 21)), 0);
}
