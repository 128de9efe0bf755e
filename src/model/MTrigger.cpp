// Trigger fields, condition texts, description and the "Trigger" element.

#include "model/MTrigger.h"

#include <array>

#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

// The index is the condition code, so the order must follow TdTriggerCondition. The texts are also
// stored in saved elements: after a change of wording, an element with the old text would read as
// tcNone.
constexpr std::array<const char*, 9> kConditionTexts = {
    "equals",      "is less than", "is greater than", "not responding", "time",
    "drops below", "raises above", "link breaks",     "link ok",
};

std::string FlagText(uint8_t flag)
{
    return std::to_string(static_cast<int>(flag));
}

}  // namespace

std::string TriggerConditionToText(int32_t condition)
{
    // The range is tested on the signed code, before the cast, so negative codes are caught too.
    // tcNone is 9, the size of the table, and gives the empty text.
    if (condition < 0 || condition >= static_cast<int32_t>(kConditionTexts.size()))
        return {};
    return kConditionTexts[static_cast<size_t>(condition)];
}

TdTriggerCondition TextToTriggerCondition(const std::string& text)
{
    for (size_t i = 0; i < kConditionTexts.size(); ++i)
        if (text == kConditionTexts[i])
            return static_cast<TdTriggerCondition>(i);
    // The empty text matches no entry, so a tcNone condition survives saving and loading: it is
    // written as "" and read back as tcNone.
    return tcNone;
}

TMTrigger::TMTrigger() : TMSubject(MakeObjectId(kObjectTypeTrigger)) {}

TMTrigger::~TMTrigger() = default;

TMTrigger TMTrigger::Clone() const
{
    TMTrigger copy(*this);
    // The copy constructor keeps the object ID, so it is replaced here; without that, the clone
    // would compare equal to its source.
    copy.ObjectId = MakeObjectId(kObjectTypeTrigger);
    return copy;
}

bool TMTrigger::operator==(const TMTrigger& other) const
{
    // The threshold is compared as text and not as a number: "5" and "5.0" make two triggers
    // different.
    return TargetID == other.TargetID && Threshold == other.Threshold &&
           Condition == other.Condition && Name == other.Name && WYXID == other.WYXID &&
           IsAlarm == other.IsAlarm && ObjectId == other.ObjectId;
}

std::string TMTrigger::GetDescription(const std::string& target) const
{
    std::string text = Name + ": " + target;
    if (Condition == tcNotResponding) {
        text += " is not responding";
    } else {
        // With the default name, condition and alarm flag, target "Pump" and threshold "5", the
        // result is "Trigger: Pump, ", the ID's name and number, then " is less than 5. Causes
        // Alarm".
        text += ", " + TWYXIdentifiers::GetName(WYXID) + "(" + WyxIdToString(WYXID) + ") " +
                TriggerConditionToText(Condition) + " " + Threshold;
    }
    text += IsAlarm != 0 ? ". Causes Alarm" : ". Does not cause Alarm";
    return text;
}

void TMTrigger::SaveToXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    node->AddAttribute("ID", ObjectId);
    node->AddAttribute("TargetID", TargetID);
    node->AddAttribute("Threshold", Threshold);
    node->AddAttribute("Condition", TriggerConditionToText(Condition));
    node->AddAttribute("Name", Name);
    node->AddAttribute("WYXID", WyxIdToString(WYXID));
    node->AddAttribute("IsAlarm", FlagText(IsAlarm));
}

void TMTrigger::LoadFromXML(TQVXMLNode* node)
{
    if (!node)
        return;
    // Each read passes the field's present value as the default, in the same text form SaveToXML
    // writes. A missing attribute thus goes through the same conversion and gives the field back.
    ObjectId = node->GetAttributeValue("ID", ObjectId);
    TargetID = node->GetAttributeValue("TargetID", TargetID);
    Threshold = node->GetAttributeValue("Threshold", Threshold);
    Name = node->GetAttributeValue("Name", Name);
    Condition = TextToTriggerCondition(
        node->GetAttributeValue("Condition", TriggerConditionToText(Condition)));
    // This conversion can throw, and the alarm flag is read after it, so the flag keeps its old
    // value when the ID is malformed.
    WYXID = StringToWyxId(node->GetAttributeValue("WYXID", WyxIdToString(WYXID)));
    // Only the exact text "1" sets the flag; any other text that is present, such as "true",
    // clears it.
    IsAlarm = node->GetAttributeValue("IsAlarm", FlagText(IsAlarm)) == "1" ? 1 : 0;
}

}  // namespace wyx
