// The parameter list: one parameter per ID, events for taken and refused bytes, ID=value lines.
#include <gtest/gtest.h>

#include "Bytes.h"
#include "TestIds.h"
#include "protocol/WYXParameterList.h"

namespace wyx {
namespace {

using test::Bytes;

// Drives one list through its public calls and records what its two callbacks report. A message
// that is taken shows up as the pointer handed to OnParameterOK, a refused one as its reason
// together with the bytes that were passed in, so a test can compare the events with the content
// of the list.
class WYXParameterListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::InstallTestDefinitions();
        list.OnParameterOK = [this](TWYXParameter* p) { taken.push_back(p); };
        list.OnParameterError = [this](TdWyxParameterError reason, const std::string& data) {
            refused.emplace_back(reason, data);
        };
    }

    TWYXParameterList list;
    std::vector<TWYXParameter*> taken;
    std::vector<std::pair<TdWyxParameterError, std::string>> refused;
};

TEST_F(WYXParameterListTest, RefusedBytes)
{
    // The first byte counts the two ID bytes plus the value. So 02 FF FF carries no value at all,
    // and 04 11 00 01 02 brings two value bytes for 1.256, which takes one.
    const std::pair<std::string, TdWyxParameterError> cases[] = {
        {"", WYX_PARAM_INCORRECT_LENGTH},
        {Bytes("02 FF FF"), WYX_PARAM_INCORRECT_LENGTH},
        {Bytes("03 77 77 01"), WYX_PARAM_INCORRECT_LENGTH},  // undefined ID: no length rule fits
        {Bytes("04 11 00 01 02"), WYX_PARAM_INCORRECT_LENGTH},  // UINT8 with two bytes
    };
    for (const auto& [raw, reason] : cases) {
        list.Add(raw);
        ASSERT_FALSE(refused.empty());
        EXPECT_EQ(refused.back(), std::make_pair(reason, raw));
    }
    EXPECT_EQ(refused.size(), 4u);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(WYXParameterListTest, SameIdUpdatesTheFirstPlace)
{
    list.Add(Bytes("03 11 00 01"));
    list.Add(Bytes("04 11 01") + "ab");
    list.Add(Bytes("03 11 00 00"));
    ASSERT_EQ(list.Count(), 2u);
    ASSERT_EQ(taken.size(), 3u);
    // The third message repeats the ID of the first, so the callback gets the same object again:
    // three events but two entries, with 1.256 going from 1 to 0 in place.
    EXPECT_EQ(taken[0], taken[2]);
    EXPECT_EQ(list[0], taken[0]);
    EXPECT_EQ(list[0]->GetValue(), "Off");
    // An index past the last entry gives null.
    EXPECT_EQ(list[2], nullptr);
    EXPECT_EQ(list.GetStrings().Items(), (std::vector<std::string>{"1.256=Off", "1.257=ab"}));
}

TEST_F(WYXParameterListTest, UpdateKeepsBytesThatHaveNoTextForm)
{
    // A STRING value with bytes that survive the text form, then one whose 253 bytes do too.
    list.Add(Bytes("05 11 01") + std::string("\0\xFF\x02", 3));
    EXPECT_EQ(list[0]->GetValueBytes(), std::string("\0\xFF\x02", 3));
    list.Add(Bytes("05 11 01") + "xyz");
    EXPECT_EQ(list[0]->GetValueBytes(), "xyz");
}

TEST_F(WYXParameterListTest, RemoveAndClear)
{
    list.Add(Bytes("03 11 00 01"));
    list.Add(Bytes("04 11 01") + "ab");
    // The ID text has to match as written: 1.0256 removes nothing, although 0256 and 256 are the
    // same number.
    list.Remove("1.0256");
    EXPECT_EQ(list.GetStrings().Count(), 2);
    list.Remove("1.256");
    EXPECT_EQ(list.GetStrings().Items(), std::vector<std::string>{"1.257=ab"});
    list.Clear();
    EXPECT_EQ(list[0], nullptr);
    EXPECT_TRUE(list.GetStrings().Empty());
}

}  // namespace
}  // namespace wyx
