// Placeholders of action texts and the numeric reading of a monitoring result.

#include <gtest/gtest.h>

#include <string>

#include "ModelTestIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MAction.h"
#include "model/MLogEntry.h"
#include "model/MTrigger.h"

using namespace wyx;

namespace {

// Expands action texts against one fixed log entry, trigger and action, and compares the result
// letter by letter. SetUp fills all three with distinct values, so a placeholder that reads the
// wrong field is noticed. GoogleTest builds a new fixture for each test, so tests may overwrite
// single fields of the entry without disturbing the others. Number parsing is checked twice,
// through $NumValue$ and through GetNumericValue().
class PlaceholderTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::InstallModelTestIds();
        entry.Target.Name = "Hilltop";
        entry.Target.NetworkName = "North";
        entry.Partner.Name = "Valley";
        entry.WYXID = kIdRssi;
        entry.CommandType = kWyxCmdValue;
        // The leading blank is intended: $WyxValue$ must keep it, while $NumValue$ must skip it
        // and stop before the unit.
        entry.Value = " -87 dBm";
        // Single digits and 7 milliseconds show the zero padding: 09:05:03:007.
        entry.Time = EncodeDateTime(2008, 1, 12, 9, 5, 3, 7);
        trigger.Name = "Weak";
        trigger.Threshold = "-85";
        trigger.WYXID = kIdRssi;
        action.SetName("Page");
        action.SetCommand("/bin/page");
        action.SetParameters("x");
    }
    TMMLogEntry entry;
    TMTrigger trigger;
    TMShellAction action;
};

}  // namespace

TEST_F(PlaceholderTest, Expansions)
{
    struct Case {
        const char* text;
        std::string expanded;
    };
    // Text between two $ signs is taken as a name. An unknown name, one in the wrong case or an
    // empty one expands to nothing, while a $ without a partner stays as it is.
    const Case cases[] = {
        {"", ""},
        {"no placeholder at all", "no placeholder at all"},
        {"a $ModemName$ b $NetworkName$ c", "a Hilltop b North c"},
        {"$ModemName$$NetworkName$", "HilltopNorth"},
        {"ends with $unclosed word", "ends with $unclosed word"},
        {"one $ in the middle", "one $ in the middle"},
        {"$modemname$ in lower case", " in lower case"},
        {"two marks $$ name nothing", "two marks  name nothing"},
        {"$Unknown$", ""},
        {"$t$|$n$", "\t|\r\n"},
        {"$WyxID$", "4151"},
        {"$WyxName$", "Received level"},
        {"$WyxValue$", " -87 dBm"},
        {"$NumValue$", "-87"},
        {"$LogTime$", "09:05:03:007"},
        {"$LogDate$", "20080112"},
        {"$DashedDate$", "2008-01-12"},
        {"$TriggerName$", "Weak"},
        {"$TriggerDescription$", "Weak: Hilltop, Received level(1.55) is less than -85. Causes Alarm"},
        {"$ActionName$", "Page"},
        {"$ActionDescription$", "/bin/page x"},
        {"$Unit$", "dBm"},
        {"$OtherModem$", "Valley"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(action.ExpandPlaceholders(c.text, entry, trigger), c.expanded) << c.text;
}

TEST_F(PlaceholderTest, ValuesAreNotScannedAgain)
{
    // The inserted value holds a complete placeholder and a lone $. Both must come out unchanged,
    // so expansion is a single pass over the action text.
    entry.Value = "$ModemName$ and $";
    EXPECT_EQ(action.ExpandPlaceholders("[$WyxValue$]", entry, trigger), "[$ModemName$ and $]");
}

TEST_F(PlaceholderTest, NumericValues)
{
    struct Case {
        WyxId id;
        const char* value;
        const char* number;  // empty: not a number
    };
    // Three readings, chosen by ID: the voltages are divided by ten, so "123" gives 12.3. The
    // received level takes the leading number if a blank follows it, so "-87dBm" fails. Without an
    // ID the whole text must be an integer, so "1.5" fails.
    const Case cases[] = {
        {kIdVoltage, "123", "12.3"},
        {kIdInputVoltage, "-5", "-0.5"},
        {kIdVoltage, "12.5", "1.25"},
        {kWyxNoId, "12", "12"},
        {kWyxNoId, "-3", "-3"},
        {kWyxNoId, "", ""},
        {kWyxNoId, "n/a", ""},
        {kWyxNoId, "1.5", ""},
        {kIdRssi, " -87 dBm", "-87"},
        {kIdRssi, "  5 and more", "5"},
        {kIdRssi, "-87dBm", ""},
        {kIdRssi, "", ""},
    };
    for (const Case& c : cases) {
        entry.WYXID = c.id;
        entry.Value = c.value;
        EXPECT_EQ(action.ExpandPlaceholders("$NumValue$", entry, trigger), c.number) << c.value;
        // The same failure has two faces: the placeholder becomes empty text, while the direct
        // call throws.
        if (*c.number == '\0') {
            try {
                entry.GetNumericValue();
                ADD_FAILURE() << "no error for " << c.value;
            } catch (const NotANumberException& e) {
                EXPECT_STREQ(e.what(), "Not a numeric value");
            }
        }
    }
}

TEST_F(PlaceholderTest, TheOtherModemOnlyForALinkLevelAnswer)
{
    EXPECT_EQ(entry.GetOtherModem(), "Valley");
    entry.CommandType = kWyxCmdGetVal;
    EXPECT_EQ(entry.GetOtherModem(), "");
    // The command is put back so that only the ID is wrong in the next check: both conditions are
    // needed.
    entry.CommandType = kWyxCmdValue;
    entry.WYXID = kIdVoltage;
    EXPECT_EQ(entry.GetOtherModem(), "");
    EXPECT_EQ(action.ExpandPlaceholders("[$OtherModem$]", entry, trigger), "[]");
}

TEST_F(PlaceholderTest, LineExpansionKeepsValuesOnOneLine)
{
    entry.Target.Name = "Hill\rtop";
    entry.Value = "a\nb";
    trigger.Name = "Multi\r\nline";
    // Each line break character from a value becomes one blank, so "\r\n" in the trigger name
    // leaves two. The $n$ written in the action text itself still breaks the line.
    EXPECT_EQ(action.ExpandPlaceholdersInLine("$ModemName$|$WyxValue$|$TriggerName$$n$next", entry, trigger),
              "Hill top|a b|Multi  line\r\nnext");
    EXPECT_EQ(action.ExpandPlaceholders("$WyxValue$", entry, trigger), "a\nb");
}
