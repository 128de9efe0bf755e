#pragma once
// One rule of the monitoring settings: what it watches (the system, a network or a modem), a WYX
// ID, a condition with its threshold, and whether its firing is an alarm.

#include <cstdint>
#include <string>

#include "foundation/WYXIds.h"
#include "model/MSubject.h"

namespace wyx {

class TMMLogEntry;
class TQVXMLNode;

// Object type of triggers in object IDs.
constexpr int kObjectTypeTrigger = 7;  // otTrigger

// Condition codes; the texts are what the trigger dialog lists and the element stores.
enum TdTriggerCondition : int32_t {
    tcEquals = 0,
    tcLessThan = 1,
    tcGreaterThan = 2,
    tcNotResponding = 3,
    tcTime = 4,
    tcDropsBelow = 5,
    tcRaisesAbove = 6,
    tcLinkBreaks = 7,
    tcLinkOk = 8,
    tcNone = 9,  // what any other text reads as
};

// The text of a code 0 to 8; "" for every other code.
std::string TriggerConditionToText(int32_t condition);
// Exact, case-sensitive match with the nine texts; tcNone when none matches.
TdTriggerCondition TextToTriggerCondition(const std::string& text);
// Whether the condition compares the polled value with the threshold (equals, less, greater,
// drops below, raises above); the response conditions read no threshold.
bool ConditionComparesThreshold(int32_t condition);

// A value type: the monitoring settings keep triggers by value, and copies keep the object ID.
// No operation of the trigger notifies.
class TMTrigger : public TMSubject {
public:
    // Named "Trigger", "is less than", no ID, an alarm, with a new object ID of type 7.
    TMTrigger();
    TMTrigger(const TMTrigger& other) = default;
    TMTrigger& operator=(const TMTrigger& other) = default;
    ~TMTrigger() override;

    // A copy with a new object ID: never equal to this trigger.
    TMTrigger Clone() const;
    // All six fields and the object ID equal (texts byte for byte).
    bool operator==(const TMTrigger& other) const;

    // "<Name>: <target>" and either " is not responding" or ", <ID name>(<group.number>)
    // <condition> <threshold>", then ". Causes Alarm" or ". Does not cause Alarm".
    std::string GetDescription(const std::string& target) const;

    // Whether the result fires the trigger: a result of its target (a modem by ID, the modems of
    // a network, or every result for the system) that meets the condition. The response
    // conditions read the previous result's command, "drops below" and "raises above" the
    // previous value of the same ID. A value or threshold that is no number fires nothing.
    bool Evaluate(const TMMLogEntry& result, const TMMLogEntry& previousResult,
                  const TMMLogEntry& previousValue) const;
    // The threshold as a decimal number, "." or "," before the decimals. Throws EConvertError.
    double GetThresholdValue() const;
    // Whether GetThresholdValue reads the threshold.
    bool HasNumericThreshold() const;

    // The attributes of the "Trigger" element on a node the caller made; null does nothing.
    void SaveToXML(TQVXMLNode* node) const;
    // Missing attributes leave their fields as they are. A "WYXID" in group.number form whose
    // parts are no integers throws EConvertError (the fields read before stay set).
    void LoadFromXML(TQVXMLNode* node);

    // The system, a network or a modem (object ID) whose modems the trigger watches.
    std::string TargetID;
    std::string Name = "Trigger";
    int32_t Condition = tcLessThan;
    WyxId WYXID = kWyxNoId;
    // As the person entered it; the monitoring program reads it when it compares.
    std::string Threshold;
    uint8_t IsAlarm = 1;
};

}  // namespace wyx
