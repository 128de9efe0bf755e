// Whether a result fires a trigger: a table of targets, conditions, thresholds and the earlier
// results the rules read.

#include <gtest/gtest.h>

#include "foundation/WellKnownIds.h"
#include "model/MLogEntry.h"
#include "model/MTrigger.h"
#include "platform/Convert.h"
#include "protocol/WYXPacket.h"

namespace wyx {
namespace {

// The digit after TYPE decides how a trigger matches a result: 0 compares the modem, 1 the
// network, and 2 takes every result.
const char* const kModem = "TYPE0-2026-01-01 00:00:001";
const char* const kOtherModem = "TYPE0-2026-01-01 00:00:002";
const char* const kNetwork = "TYPE1-2026-01-01 00:00:003";
const char* const kSystem = "TYPE2-2026-01-01 00:00:004";

// A result of the modem (or of another target) with a command, an ID and a value.
TMMLogEntry Result(int command, WyxId id, const std::string& value, const std::string& modem = kModem)
{
    TMMLogEntry e;
    e.Target.ID = modem;
    // Each entry belongs to kNetwork, even when its modem is another one. That is why a trigger on
    // the network fires for kOtherModem while one on kModem does not.
    e.Target.NetworkID = kNetwork;
    e.CommandType = command;
    e.WYXID = id;
    e.Value = value;
    return e;
}

TMMLogEntry Value(WyxId id, const std::string& value, const std::string& modem = kModem)
{
    return Result(kWyxCmdValue, id, value, modem);
}

// The error stands under the voltage ID although the response rows watch kLevel. They fire all the
// same, which shows that these conditions do not compare the ID.
TMMLogEntry Error(const std::string& text = "Timeout")
{
    return Result(kWyxCmdError, kIdVoltage, text);
}

TEST(TriggerEvaluation, FiresAsTheConditionTableSays)
{
    const WyxId kLevel = kIdModemName;  // any ID whose values are plain integers
    // A request is neither a VALUE nor an ERROR, so it serves as the earlier entry in the rows
    // whose outcome does not depend on one.
    const TMMLogEntry none = Result(kWyxCmdGetVal, kWyxNoId, "");
    struct Case {
        const char* what;
        const char* target;
        int condition;
        WyxId id;
        // Kept as text, since part of the table is about thresholds that cannot be read: with ""
        // or "high" a value condition does not fire, and Evaluate returns false instead of
        // throwing.
        const char* threshold;
        TMMLogEntry result;
        // The result just before this one. Link breaks needs a VALUE here and link ok an ERROR, so
        // they fire on the change and not again while the state lasts. Only the command counts: a
        // VALUE with the text "no response" is still a VALUE.
        TMMLogEntry previousResult;
        // The earlier value, read by the two crossing conditions. With a threshold of 50 and a new
        // value of 40, drops below fires after 60 but not after 45 or 50: the earlier value must
        // lie strictly on the other side. An earlier value such as "?" that is not a number stops
        // it from firing.
        TMMLogEntry previousValue;
        bool fires;
    };
    // Voltages arrive in tenths and are scaled before the comparison, while the threshold is in
    // volts: 123 is 12.3, which is less than 12.5, and 127 is 12.7, which is not. The row with 0.3
    // guards equality after scaling, because 3 * 0.1 in doubles is 0.30000000000000004 and not
    // 0.3. Of a received level such as "-81 dBm, From 7" the leading number counts, so -81 lies
    // below -80.5 and -80 does not.
    const Case cases[] = {
        // Targets.
        {"modem target, its result", kModem, tcLessThan, kLevel, "50", Value(kLevel, "40"), none, none, true},
        {"modem target, another modem of the network", kModem, tcLessThan, kLevel, "50",
         Value(kLevel, "40", kOtherModem), none, none, false},
        {"network target, any modem of it", kNetwork, tcLessThan, kLevel, "50", Value(kLevel, "40", kOtherModem), none,
         none, true},
        {"system target, every result", kSystem, tcLessThan, kLevel, "50", Value(kLevel, "40", "elsewhere"), none,
         none, true},
        {"link target type fires nothing", "TYPE4-x", tcNotResponding, kLevel, "", Error(), none, none, false},
        {"no digit: a modem ID", "", tcNotResponding, kLevel, "", Result(kWyxCmdError, 0, "switch", ""), none, none,
         true},
        // Response conditions ignore ID and threshold.
        {"not responding: an ERROR", kModem, tcNotResponding, kLevel, "x", Error(), none, none, true},
        {"not responding: a VALUE telling of a time-out", kModem, tcNotResponding, kLevel, "",
         Value(kIdRssi, "TIMEOUT waiting"), none, none, true},
        {"not responding: an answer", kModem, tcNotResponding, kLevel, "", Value(kLevel, "1"), none, none, false},
        {"link breaks after a VALUE", kModem, tcLinkBreaks, kLevel, "", Error(), Value(kLevel, "1"), none, true},
        {"link breaks after a VALUE saying no response", kModem, tcLinkBreaks, kLevel, "", Error(),
         Value(kLevel, "no response"), none, true},
        {"link breaks after an ERROR", kModem, tcLinkBreaks, kLevel, "", Error(), Error(), none, false},
        {"link ok after an ERROR", kModem, tcLinkOk, kLevel, "", Value(kLevel, "1"), Error(), none, true},
        {"link ok after a VALUE", kModem, tcLinkOk, kLevel, "", Value(kLevel, "1"), Value(kLevel, "1"), none, false},
        // Value conditions.
        {"another ID", kModem, tcLessThan, kLevel, "50", Value(kIdVoltage, "1"), none, none, false},
        {"equals", kModem, tcEquals, kLevel, "5", Value(kLevel, "5"), none, none, true},
        {"equals, scaled voltage", kModem, tcEquals, kIdVoltage, "5", Value(kIdVoltage, "50"), none, none, true},
        {"equals, scaled tenths", kModem, tcEquals, kIdVoltage, "0.3", Value(kIdVoltage, "3"), none, none, true},
        {"equals, other value", kModem, tcEquals, kLevel, "5", Value(kLevel, "6"), none, none, false},
        {"12.5 V threshold, 12.3 V", kModem, tcLessThan, kIdVoltage, "12.5", Value(kIdVoltage, "123"), none, none, true},
        {"12.5 V threshold, 12.7 V", kModem, tcLessThan, kIdVoltage, "12.5", Value(kIdVoltage, "127"), none, none,
         false},
        {"12,5 with a comma", kModem, tcGreaterThan, kIdInputVoltage, "12,5", Value(kIdInputVoltage, "126"), none, none,
         true},
        {"12 V threshold", kModem, tcLessThan, kIdVoltage, "12", Value(kIdVoltage, "119"), none, none, true},
        {"two decimals", kModem, tcGreaterThan, kIdVoltage, "12.55", Value(kIdVoltage, "126"), none, none, true},
        {"two decimals, below", kModem, tcGreaterThan, kIdVoltage, "12.55", Value(kIdVoltage, "125"), none, none,
         false},
        {"negative decimal level", kModem, tcLessThan, kIdRssi, "-80.5", Value(kIdRssi, "-81 dBm, From 7"), none,
         none, true},
        {"negative decimal level, above", kModem, tcLessThan, kIdRssi, "-80.5", Value(kIdRssi, "-80 dBm, From 7"),
         none, none, false},
        {"equal is not less", kModem, tcLessThan, kLevel, "50", Value(kLevel, "50"), none, none, false},
        {"equal is not greater", kModem, tcGreaterThan, kLevel, "50", Value(kLevel, "50"), none, none, false},
        {"drops below: 60 then 40", kModem, tcDropsBelow, kLevel, "50", Value(kLevel, "40"), none, Value(kLevel, "60"),
         true},
        {"drops below: 45 then 40", kModem, tcDropsBelow, kLevel, "50", Value(kLevel, "40"), none, Value(kLevel, "45"),
         false},
        {"drops below: 50 then 40", kModem, tcDropsBelow, kLevel, "50", Value(kLevel, "40"), none, Value(kLevel, "50"),
         false},
        {"drops below: first value", kModem, tcDropsBelow, kLevel, "50", Value(kLevel, "40"), none,
         Value(kIdVoltage, "600"), true},
        {"raises above: 40 then 60", kModem, tcRaisesAbove, kLevel, "50", Value(kLevel, "60"), none,
         Value(kLevel, "40"), true},
        {"raises above: 55 then 60", kModem, tcRaisesAbove, kLevel, "50", Value(kLevel, "60"), none,
         Value(kLevel, "55"), false},
        {"time never fires", kModem, tcTime, kLevel, "50", Value(kLevel, "40"), none, none, false},
        {"unknown condition", kModem, 42, kLevel, "50", Value(kLevel, "40"), none, none, false},
        // Numbers that are not there.
        {"error text under the ID", kModem, tcLessThan, kIdVoltage, "50", Result(kWyxCmdError, kIdVoltage, "Timeout"),
         none, none, false},
        {"empty threshold", kModem, tcLessThan, kLevel, "", Value(kLevel, "40"), none, none, false},
        {"threshold not a number", kModem, tcGreaterThan, kLevel, "high", Value(kLevel, "40"), none, none, false},
        {"previous value not a number", kModem, tcDropsBelow, kLevel, "50", Value(kLevel, "40"), none,
         Value(kLevel, "?"), false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows share the one expectation below.
        SCOPED_TRACE(c.what);
        // A new trigger for each row, so that no field is carried over from the row before.
        TMTrigger trigger;
        trigger.TargetID = c.target;
        trigger.Condition = c.condition;
        trigger.WYXID = c.id;
        trigger.Threshold = c.threshold;
        // The two earlier entries have the same type, so swapping them would compile. The order is
        // the previous result, then the previous value.
        EXPECT_EQ(trigger.Evaluate(c.result, c.previousResult, c.previousValue), c.fires);
    }
}

// A comma counts as the decimal sign, and blanks around the number are ignored.
TEST(TriggerEvaluation, ThresholdsReadAsDecimalNumbers)
{
    struct Case {
        const char* threshold;
        double value;
    };
    const Case cases[] = {{"12", 12}, {"12.5", 12.5}, {"12,5", 12.5}, {"12.55", 12.55}, {"-80.5", -80.5},
                          {" 7 ", 7}};
    for (const Case& c : cases) {
        TMTrigger trigger;
        // Values of this ID are scaled but the threshold is not: "12" reads as 12, not as 120 or
        // 1.2.
        trigger.WYXID = kIdVoltage;
        trigger.Threshold = c.threshold;
        EXPECT_DOUBLE_EQ(trigger.GetThresholdValue(), c.value) << c.threshold;
    }
    TMTrigger trigger;
    trigger.Threshold = "twelve";
    // GetThresholdValue itself throws on text that is no number, unlike Evaluate, so code that
    // calls it directly has to expect EConvertError.
    EXPECT_THROW(trigger.GetThresholdValue(), EConvertError);
}

}  // namespace
}  // namespace wyx
