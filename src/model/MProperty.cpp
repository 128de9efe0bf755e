// Property values, marks and texts; its older XML element and its version-1.0 INI section.

#include "model/MProperty.h"

#include <cstdio>

#include "foundation/DateStamp.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WellKnownIds.h"
#include "model/MCryptoKeys.h"
#include "model/MOlderForms.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"

namespace wyx {

namespace {

// Keeps one parameter value with its undo text, marks and reception data, and moves that state to
// and from XML attributes and INI keys. A local change goes through SetValue, which lets
// ApplyUndoRule capture the old text before the parameter is altered and then sets both marks;
// LoadValue applies the same undo rule but leaves the marks alone. Typed text is first tried on a
// scratch parameter, so a refused text does not reach the property. Both loaders set the value
// first, then the save mark, then the undo text, because clearing the save mark overwrites the
// undo text.
std::string IntText(int value)
{
    // The longest text, "-2147483648", takes 11 characters and the terminator, so 16 bytes hold
    // every 32-bit value.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%i", value);
    return buf;
}

}  // namespace

void CheckTypedValue(WyxId id, const std::string& text)
{
    // The scratch parameter gets the same ID, hence the same value type, and is dropped
    // afterwards. The promise in the message that the setting keeps its value holds only if the
    // caller checks before it stores.
    TWYXParameter converted;
    converted.SetID(id);
    if (converted.SetValue(text))
        return;
    const std::string name = TWYXIdentifiers::GetName(id);
    throw EInvalidValue("Invalid value \"" + ShownValueText(id, text) + "\" for " + WyxIdToString(id) +
                        (name.empty() ? std::string() : " (" + name + ")") + ": enter " +
                        converted.AcceptedForm() + ". The setting keeps its value.");
}

TMProperty::TMProperty() : TMSubject(MakeObjectId(kObjectTypeProperty)) {}

TMProperty::~TMProperty() = default;

std::unique_ptr<TMProperty> TMProperty::Create(WyxId id)
{
    if (id == 0)
        return nullptr;
    auto property = std::make_unique<TMProperty>();
    property->Parameter.SetID(id);
    return property;
}

// Copies the fields directly instead of calling SetValue, so the marks and the undo text arrive as
// they are in the source and the undo rule does not run.
TMProperty& TMProperty::Assign(const TMProperty& source)
{
    if (this == &source)
        return *this;
    ObjectId = source.ObjectId;
    UndoValue = source.UndoValue;
    LastSeen = source.LastSeen;
    SaveNeeded = source.SaveNeeded;
    SyncNeeded = source.SyncNeeded;
    AlarmCount = source.AlarmCount;
    ReceivedCount = source.ReceivedCount;
    Parameter.Assign(source.Parameter);
    return *this;
}

std::string TMProperty::GetValue() { return Parameter.GetValue(); }

// Between two saves the undo value keeps the value from before the first local change.
void TMProperty::ApplyUndoRule()
{
    // Must run before the parameter changes. With "5" saved, setting "7" stores "5" as undo text
    // and sets the mark; setting "9" next finds the mark set and leaves "5" in place.
    if (!SaveNeeded)
        UndoValue = GetValue();
}

void TMProperty::SetValue(const std::string& text)
{
    if (text == GetValue())
        return;
    ApplyUndoRule();
    Parameter.SetValue(text);
    SaveNeeded = 1;
    SyncNeeded = 1;
}

void TMProperty::SetTypedValue(const std::string& text)
{
    // Text equal to the current value returns before the check, so confirming an editor without a
    // change raises nothing.
    if (text == GetValue())
        return;
    CheckTypedValue(GetWyxId(), text);
    SetValue(text);
}

void TMProperty::LoadValue(const std::string& text)
{
    ApplyUndoRule();
    Parameter.SetValue(text);
}

void TMProperty::SetRawValue(const std::string& bytes)
{
    // Compares bytes, not texts: two byte forms that read as the same text still count as a
    // change.
    if (bytes == Parameter.GetValueBytes())
        return;
    SaveNeeded = 1;
    SyncNeeded = 1;
    Parameter.SetValueBytes(bytes);
}

void TMProperty::SetReceivedValue(const std::string& text)
{
    // Goes first because it may fill the undo text and set both marks; the lines below then take
    // back the undo text and the sync mark. The save mark stays, so a newly reported value still
    // counts as unsaved. If the text is unchanged, SetValue does nothing, yet the count and the
    // time still advance.
    SetValue(text);
    UndoValue.clear();
    ++ReceivedCount;
    LastSeen = Now();
    SyncNeeded = 0;
}

void TMProperty::SetSaveNeeded(bool needed)
{
    SaveNeeded = needed ? 1 : 0;
    // Overwrites the undo text, so code that restores a stored one has to assign it after this
    // call.
    if (!needed)
        UndoValue = GetValue();
}

_WyxParameterInfo TMProperty::GetDefinition() const
{
    const WyxId id = GetWyxId();
    _WyxParameterInfo info = TWYXIdentifiers::GetDefinitionByID(id);
    // A lookup without a match is recognised by the differing ID in the returned record.
    if (info.id != id) {
        info.id = id;
        info.SetName("[Unknown ID]");
    }
    return info;
}

std::string TMProperty::GetDisplayText()
{
    // The parent is the modem; a modem's parent is its network: the RSSI of a networked modem is marked.
    if (GetWyxId() == kIdRssi && Parent && Parent->GetParent())
        return Parameter.GetName() + " !";
    std::string name = Parameter.GetName();
    return name.empty() ? "*** Unknown ID" : name;
}

std::string TMProperty::GetTypeName() { return Parameter.GetValueTypeName(); }

std::string TMProperty::GetAccessText() const
{
    const _WyxParameterInfo info = GetDefinition();
    std::string text;
    if (info.readable)
        text += 'R';
    if (info.writable)
        text += 'W';
    return text;
}

bool TMProperty::IsAddressProperty() const { return GetWyxId() == kIdModemAddress; }

const TStringList& TMProperty::GetChoices() { return Parameter.GetChoiceDescriptions(); }

void TMProperty::SetChoiceIndex(int index)
{
    const TStringList& choices = GetChoices();
    if (index >= choices.Count())
        return;
    const std::string text = choices[index];  // a negative index throws here
    SetValue(text);
}

int TMProperty::GetChoiceIndex()
{
    const std::string value = GetValue();
    return GetChoices().IndexOf(value);
}

// Rebuilds the one list the property owns, so a reference from an earlier call shows the new
// contents. With choice values 0, 1, 2, 3 and no bounds, low is 0 and high is 3 and each text is
// listed; a minimum property of value 2 leaves the texts of 2 and 3.
const TStringList& TMProperty::GetValueList(TMProperty* minimum, TMProperty* maximum)
{
    if (!ValueList)
        ValueList = std::make_unique<TStringList>();
    ValueList->Clear();
    const TWyxStaticChoiceList choices = TWYXIdentifiers::GetStaticChoices(GetWyxId());
    // Also protects front() and back() below, which must not be called on an empty list.
    if (choices.empty())
        return *ValueList;
    std::string lowText = choices.front().second;
    std::string highText = choices.back().second;
    if (minimum)
        lowText = FloatToStr(minimum->Parameter.GetNumericValue());
    if (maximum)
        highText = FloatToStr(maximum->Parameter.GetNumericValue());
    // A bound or choice value that is no integer (12.5) counts as 0.
    const int32_t low = StrToIntDef(lowText, 0);
    const int32_t high = StrToIntDef(highText, 0);
    for (const auto& [text, value] : choices) {
        const int32_t v = StrToIntDef(value, 0);
        if (v >= low && v <= high)
            ValueList->Add(text);
    }
    return *ValueList;
}

void TMProperty::SaveToWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    // Written before the mark is cleared, so the element records the save mark and undo text as
    // they stood.
    WriteWQX(node);
    SetSaveNeeded(false);
}

void TMProperty::WriteWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    node->AddAttribute("ID", ObjectId);
    node->AddAttribute("WYXID", Parameter.GetIDText());
    node->AddAttribute("Value", GetValue());
    node->AddAttribute("SaveNeeded", IntText(SaveNeeded));
    node->AddAttribute("SyncNeeded", IntText(SyncNeeded));
    node->AddAttribute("LastSeen", FormatDateTimeStamp(LastSeen));
    node->AddAttribute("UndoValue", UndoValue);
    node->AddAttribute("ReceivedCount", IntText(ReceivedCount));
}

void TMProperty::LoadFromWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    // The WYXID attribute is not read here; the collection uses it to choose the property before
    // calling this.
    ObjectId = node->GetAttributeValue("ID", ObjectId);
    LoadValue(node->GetAttributeValue("Value", GetValue()));
    SetSaveNeeded(false);
    SyncNeeded = StrToIntDef(node->GetAttributeValue("SyncNeeded", IntText(SyncNeeded)), 0) > 0;
    LastSeen = ParseDateTimeStamp(node->GetAttributeValue("LastSeen", FormatDateTimeStamp(LastSeen)));
    // Has to follow SetSaveNeeded(false), which has just made the loaded value the undo text. That
    // value is also what remains when the attribute is missing.
    UndoValue = node->GetAttributeValue("UndoValue", UndoValue);
    ReceivedCount =
        StrToIntDef(node->GetAttributeValue("ReceivedCount", IntText(ReceivedCount)), ReceivedCount);
}

void TMProperty::LoadFromIni(const TIniFile& ini, const std::string& section)
{
    // A file of one modem names its section "MODEM"; its values are keyed by ID text all the
    // same.
    if (IsModemSectionName(section)) {
        LoadValue(ini.ReadString(section, Parameter.GetIDText(), ""));
        return;
    }
    if (!IsObjectIdOfType(section, kObjectTypeProperty))
        return;
    // The ID comes before the value, because the ID's value type decides how the text is
    // converted.
    Parameter.SetIDText(ini.ReadString(section, "WYXID", ""));
    if (ini.ValueExists(section, "Value"))
        LoadValue(ini.ReadString(section, "Value", ""));
    SetSaveNeeded(ini.ReadBool(section, "SaveNeeded", false));
    LastSeen = ini.ReadFloat(section, "LastSeen", 0.0);
    ReceivedCount = ini.ReadInteger(section, "ReceivedCount", 0);
    AlarmCount = ini.ReadInteger(section, "AlarmCount", 0);
    // Comes after SetSaveNeeded, which may have replaced the undo text; a missing key leaves it
    // empty.
    UndoValue = ini.ReadString(section, "UndoValue", "");
}

}  // namespace wyx
