// Object IDs and date-time stamps.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/DateStamp.h"
#include "foundation/ObjectId.h"

using namespace wyx;

TEST(ObjectIds, TypesAndPrefixes)
{
    std::set<std::string> made;
    for (int type = 0; type <= 9; ++type) {
        const std::string id = MakeObjectId(type);
        EXPECT_EQ(GetObjectIdType(id), type);
        // The range runs one past the last type, so a number that is no type at all is also seen
        // to be refused.
        for (int other = 0; other <= 10; ++other)
            EXPECT_EQ(IsObjectIdOfType(id, other), other == type) << id << " " << other;
        made.insert(id);
    }
    // IDs made in a burst stay unique.
    for (int i = 0; i < 50000; ++i)
        made.insert(MakeObjectId(6));
    // 10 IDs from the type loop and 50000 from the burst. The set drops duplicates, so a single
    // repeat would lower the count.
    EXPECT_EQ(made.size(), 50010u);

    struct Case {
        const char* id;
        int type;
    };
    // Text without a type digit gives 0, which is also a real type. A result of 0 therefore does
    // not prove that the ID is well formed.
    const Case cases[] = {{"", 0}, {"TYPE", 0}, {"TYPEx123", 0}, {"TYPE7", 7}, {"type7abc", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(GetObjectIdType(c.id), c.type) << c.id;
    // This check is stricter than GetObjectIdType: the digit must be there and the prefix must be
    // in capitals, so "type6x" is refused here although reading the type ignores case.
    EXPECT_FALSE(IsObjectIdOfType("TYPE", 0));
    EXPECT_FALSE(IsObjectIdOfType("type6x", 6));
    EXPECT_TRUE(IsObjectIdOfType("TYPE6", 6));

    EXPECT_EQ(ObjectTypeName(0), "Modem");
    EXPECT_EQ(ObjectTypeName(6), "Property");
    EXPECT_EQ(ObjectTypeName(9), "Log");
    EXPECT_EQ(ObjectTypeName(10), "");
    EXPECT_EQ(ObjectTypeName(-1), "");
}

TEST(DateStamps, FormatAndParse)
{
    // The small values show the zero padding: month 3 becomes 03 and 7 milliseconds become 007.
    const TDateTime moment = EncodeDateTime(2024, 3, 7, 9, 5, 4, 7);
    EXPECT_EQ(FormatDateTimeStamp(moment), "20240307 09:05:04:007");
    EXPECT_EQ(FormatDate("-", moment), "2024-03-07");
    EXPECT_EQ(FormatTimeOfDay(moment), "09:05:04:007");
    EXPECT_DOUBLE_EQ(ParseDateTimeStamp(FormatDateTimeStamp(moment)), moment);
    // A stamp is 21 characters long and text after it is ignored, whereas 20 characters are too
    // few and give 0.
    EXPECT_DOUBLE_EQ(ParseDateTimeStamp("20240307 09:05:04:007 and more"), moment);

    const char* zero[] = {"",
                          "20240307 09:05:04:00",    // 20 characters
                          "20241307 09:05:04:007",   // month 13
                          "20240307 24:05:04:007",   // hour 24
                          "2024030x 09:05:04:007",
                          "abcdefgh ij:kl:mn:opq"};
    // Bad input does not throw but gives 0.0, so callers have to test for that value.
    for (const char* text : zero)
        EXPECT_EQ(ParseDateTimeStamp(text), 0.0) << text;
}
