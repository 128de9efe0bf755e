// Triggers: condition texts, the "Trigger" element, equality, clones and descriptions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestIds.h"
#include "foundation/WellKnownIds.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "model/MTrigger.h"
#include "platform/Convert.h"

using namespace wyx;

namespace {

class TriggerTest : public testing::Test {
protected:
    // The ID definitions are installed before each test because descriptions take the name of an
    // ID from them, such as "Received level" for 1.55.
    void SetUp() override { test::InstallModelTestIds(); }
};

// Loads the attributes into a copy of start and returns it. Passing a prepared trigger shows which
// fields a missing attribute leaves alone; without one, loading begins from a new trigger.
TMTrigger Read(const std::vector<std::pair<std::string, std::string>>& attributes, TMTrigger start = {})
{
    TQVXMLNode node;
    for (const auto& [name, value] : attributes)
        node.AddAttribute(name, value);
    start.LoadFromXML(&node);
    return start;
}

}  // namespace

TEST_F(TriggerTest, ConditionTexts)
{
    // The position in the array is the condition code, from 0 for "equals" to 8 for "link ok", so
    // the order here must follow the codes.
    const char* texts[] = {"equals",      "is less than", "is greater than", "not responding", "time",
                           "drops below", "raises above", "link breaks",     "link ok"};
    for (int code = 0; code < 9; ++code) {
        EXPECT_EQ(TriggerConditionToText(code), texts[code]);
        EXPECT_EQ(TextToTriggerCondition(texts[code]), code);
    }
    EXPECT_EQ(TriggerConditionToText(9), "");
    EXPECT_EQ(TriggerConditionToText(-1), "");
    // Texts are matched case by case, and one that is not known gives tcNone rather than an error.
    EXPECT_EQ(TextToTriggerCondition("Equals"), tcNone);
    EXPECT_EQ(TextToTriggerCondition(""), tcNone);
}

TEST_F(TriggerTest, ANewTriggerWritesItsElementAndReadsBackEqual)
{
    const TMTrigger trigger;
    EXPECT_TRUE(IsObjectIdOfType(trigger.ObjectId, kObjectTypeTrigger));
    TQVXMLNode node;
    trigger.SaveToXML(&node);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ID", trigger.ObjectId}, {"TargetID", ""},   {"Threshold", ""}, {"Condition", "is less than"},
        {"Name", "Trigger"},      {"WYXID", "15.4095"}, {"IsAlarm", "1"},
    };
    // The loop below reads as many attributes as are expected, so a different count has to end the
    // test here. The order of the attributes is checked along with their values.
    ASSERT_EQ(node.GetAttributeCount(), expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(node.GetAttribute(i)->Name, expected[i].first);
        EXPECT_EQ(node.GetAttribute(i)->Value, expected[i].second);
    }
    TMTrigger other;
    // Both are new and differ in their object ID. Loading takes over the ID as well, which makes
    // them equal.
    EXPECT_FALSE(other == trigger);
    other.LoadFromXML(&node);
    EXPECT_TRUE(other == trigger);
    // Both directions must accept a null node and return normally.
    trigger.SaveToXML(nullptr);
    other.LoadFromXML(nullptr);
}

TEST_F(TriggerTest, AFilledTriggerRoundTrips)
{
    TMTrigger trigger;
    trigger.TargetID = MakeObjectId(otNetwork);
    trigger.Name = "Weak link";
    trigger.Condition = tcNone;
    trigger.WYXID = kIdRssi;
    trigger.Threshold = "-90.5";
    trigger.IsAlarm = 0;
    TQVXMLNode node;
    trigger.SaveToXML(&node);
    // The fallback "?" tells an attribute that is present but empty from one that is missing.
    EXPECT_EQ(node.GetAttributeValue("Condition", "?"), "");
    TMTrigger read;
    read.LoadFromXML(&node);
    EXPECT_TRUE(read == trigger);
    EXPECT_EQ(read.Condition, tcNone);
}

TEST_F(TriggerTest, ReadingMissingAndOddAttributes)
{
    TMTrigger dropping;
    dropping.Condition = tcDropsBelow;
    // A missing attribute leaves the field as it was, whereas an unknown condition text overwrites
    // it with tcNone.
    EXPECT_EQ(Read({}, dropping).Condition, tcDropsBelow);
    EXPECT_EQ(Read({{"Condition", "Equals"}}).Condition, tcNone);
    EXPECT_EQ(Read({{"WYXID", "1.55"}}).WYXID, kIdRssi);
    // Text without a dot gives ID 0, while "a.b" below has the dot but no numbers and throws.
    EXPECT_EQ(Read({{"WYXID", "155"}}).WYXID, 0);
    EXPECT_EQ(Read({{"IsAlarm", "true"}}).IsAlarm, 0);
    EXPECT_EQ(Read({{"IsAlarm", "1"}}).IsAlarm, 1);

    TQVXMLNode node;
    node.AddAttribute("Name", "Half");
    node.AddAttribute("WYXID", "a.b");
    TMTrigger half;
    EXPECT_THROW(half.LoadFromXML(&node), EConvertError);
    // The name is taken over before the bad ID throws, so a failed load leaves the trigger partly
    // changed. Code that needs the old state must load into a copy.
    EXPECT_EQ(half.Name, "Half");
}

TEST_F(TriggerTest, EqualityClonesAndCopies)
{
    TMTrigger a;
    a.Name = "A";
    a.Threshold = "5";
    TMTrigger b = a;
    EXPECT_EQ(b.ObjectId, a.ObjectId);
    EXPECT_TRUE(b == a);

    // Each field takes part, texts byte for byte.
    const std::vector<void (*)(TMTrigger&)> changes = {
        [](TMTrigger& t) { t.TargetID = "x"; }, [](TMTrigger& t) { t.Threshold = "05"; },
        [](TMTrigger& t) { t.Condition = tcEquals; }, [](TMTrigger& t) { t.Name = "a"; },
        [](TMTrigger& t) { t.WYXID = 1; },      [](TMTrigger& t) { t.IsAlarm = 0; },
        [](TMTrigger& t) { t.ObjectId += "1"; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Each change starts from a fresh copy of a, so exactly one field differs and the failure
        // message names it.
        TMTrigger changed = a;
        changes[i](changed);
        EXPECT_FALSE(changed == a) << "change " << i;
    }

    // A copy keeps the object ID, but Clone gives a new one. With the ID set back below the two
    // are equal, so the other fields were all copied.
    const TMTrigger clone = a.Clone();
    EXPECT_FALSE(clone == a);
    EXPECT_TRUE(IsObjectIdOfType(clone.ObjectId, kObjectTypeTrigger));
    TMTrigger sameFields = clone;
    sameFields.ObjectId = a.ObjectId;
    EXPECT_TRUE(sameFields == a);
}

TEST_F(TriggerTest, Descriptions)
{
    TMTrigger t;
    t.Name = "Low";
    t.WYXID = kIdRssi;  // "Received level" in the test definitions
    t.Condition = tcLessThan;
    t.Threshold = "-90";
    EXPECT_EQ(t.GetDescription("Hilltop"), "Low: Hilltop, Received level(1.55) is less than -90. Causes Alarm");
    t.IsAlarm = 0;
    t.Condition = tcNone;
    // An empty target name and an empty condition text keep their places, hence the lone comma and
    // the two blanks before the threshold.
    EXPECT_EQ(t.GetDescription(""), "Low: , Received level(1.55)  -90. Does not cause Alarm");
    t.Condition = tcNotResponding;
    // For this condition the ID and the threshold are left out of the sentence, since they play no
    // part in it.
    EXPECT_EQ(t.GetDescription("Hilltop"), "Low: Hilltop is not responding. Does not cause Alarm");
}
