#pragma once
// One parameter of one modem in the model: WYX ID and value, the save and sync marks, the value
// before the pending local change, and how often and when the modem reported it.

#include <cstdint>
#include <memory>
#include <string>

#include "model/MSubject.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXParameter.h"

namespace wyx {

class TIniFile;
class TQVXMLNode;

// Object type of properties in object IDs.
constexpr int kObjectTypeProperty = 6;  // otProperty

// A value a person typed that the ID's value type cannot take.
class EInvalidValue : public Exception {
public:
    using Exception::Exception;
};

// Converts the typed text as the codec will convert it for the ID. A text that does not convert
// (out of range, of the wrong form, too long for its type) raises EInvalidValue, whose message
// names the ID and what it takes; a key's text never appears in it.
void CheckTypedValue(WyxId id, const std::string& text);

// A property's parent is its modem, whose parent is its network. No operation of the property
// notifies: whoever changed properties notifies the modem or the network when done.
class TMProperty : public TMSubject {
public:
    // No parameter ID yet (0xFFFF), a new object ID of type 6, no parent.
    TMProperty();
    ~TMProperty() override;
    TMProperty(const TMProperty&) = delete;
    TMProperty& operator=(const TMProperty&) = delete;

    // Null for ID 0; an ID without a definition is accepted.
    static std::unique_ptr<TMProperty> Create(WyxId id);
    // Object ID, undo value, last seen, both marks, both counters and the parameter; parent,
    // listeners, the switch and the value list stay.
    TMProperty& Assign(const TMProperty& source);

    WyxId GetWyxId() const { return Parameter.GetID(); }
    // The value bytes as text by the ID's value type.
    std::string GetValue();
    // A local change: nothing when the text equals the value text; else the undo rule, the new
    // value, and both marks set.
    void SetValue(const std::string& text);
    // A value a person typed: SetValue, once the text has passed CheckTypedValue; a text that does
    // not convert raises EInvalidValue and the value stays as it was.
    void SetTypedValue(const std::string& text);
    // A value from a file or taken over: the undo rule and the value; the marks stay.
    void LoadValue(const std::string& text);
    // New value bytes set both marks; the undo value stays.
    void SetRawValue(const std::string& bytes);
    // A value the modem reported: SetValue, then undo value emptied, one more reception, last
    // seen now, no sync needed.
    void SetReceivedValue(const std::string& text);
    // False makes the current value the undo value.
    void SetSaveNeeded(bool needed);
    bool IsSaveNeeded() const { return SaveNeeded != 0; }
    void SetSyncNeeded(bool needed) { SyncNeeded = needed ? 1 : 0; }
    bool IsSyncNeeded() const { return SyncNeeded != 0; }

    // The ID's definition; for an ID without one, a record with this ID named "[Unknown ID]".
    _WyxParameterInfo GetDefinition() const;
    std::string GetDisplayText();
    std::string GetTypeName();
    // "R", "W", "RW" or empty.
    std::string GetAccessText() const;
    // True for the modem address (1.398): its editor accepts up to four hex digits.
    bool IsAddressProperty() const;

    // The texts of the ID's static choices (owned by the parameter).
    const TStringList& GetChoices();
    // An index at or beyond the number of choices does nothing; a negative one throws.
    void SetChoiceIndex(int index);
    // Case-insensitive position of the value among the choice texts; -1 when absent.
    int GetChoiceIndex();
    // The choice texts whose numeric values lie between the bounds (the first and last choice
    // value, or the numeric values of the given properties), both included.
    const TStringList& GetValueList(TMProperty* minimum, TMProperty* maximum);

    // The older XML element: attributes written in a fixed order; writing clears SaveNeeded.
    void SaveToWQX(TQVXMLNode* node);
    // The same attributes without clearing SaveNeeded.
    void WriteWQX(TQVXMLNode* node);
    // Missing attributes keep the current state; SaveNeeded ends false.
    void LoadFromWQX(TQVXMLNode* node);
    // A version-1.0 modem section (its key named by the ID text) or property section.
    void LoadFromIni(const TIniFile& ini, const std::string& section);

    uint8_t SaveNeeded = 0;
    uint8_t SyncNeeded = 0;
    int32_t AlarmCount = 0;
    int32_t ReceivedCount = 0;
    std::string UndoValue;
    TDateTime LastSeen = 0.0;
    TWYXParameter Parameter;
    std::unique_ptr<TStringList> ValueList;

private:
    void ApplyUndoRule();
};

}  // namespace wyx
