#pragma once
// All properties of one modem, keyed by WYX ID and created on first request; value lists for
// sending and saving, the modem's save and sync state, the removal of unsupported IDs, and the
// older XML and version-1.0 forms.

#include <map>
#include <memory>
#include <string>

#include "foundation/WellKnownIds.h"
#include "model/MProperty.h"
#include "protocol/WYXValue.h"

namespace wyx {

class TIniFile;
class TQVXMLNode;

class TMPropertyCollection {
public:
    // owner: the modem that embeds the collection (may be null); it becomes the parent of every
    // property the collection creates and is notified after unsupported IDs were removed.
    explicit TMPropertyCollection(TMSubject* owner = nullptr);
    ~TMPropertyCollection();
    TMPropertyCollection(const TMPropertyCollection&) = delete;
    TMPropertyCollection& operator=(const TMPropertyCollection&) = delete;

    void Clear();
    // Clear, then a copy of every source property (same object IDs) with this owner as parent.
    TMPropertyCollection& Assign(const TMPropertyCollection& source);

    // The property of the ID, created (owner as parent, nobody notified) when absent. Null only
    // for ID 0.
    TMProperty* GetProperty(WyxId id);
    bool Contains(WyxId id) const;
    // By definition name, in any letter case; an unknown name gives the property of 0xFFFF.
    TMProperty* GetPropertyByName(const std::string& name);
    // The first property in ID order with exactly that object ID; null when none has it.
    TMProperty* FindByObjectId(const std::string& objectId) const;
    // Takes the property as it is, under its WYX ID, even beside one of the same ID.
    void Add(std::unique_ptr<TMProperty> property);
    int GetCount() const { return static_cast<int>(Properties.size()); }
    // A walk in ID order: First, then Next until null (Next then starts over at the first).
    TMProperty* First();
    TMProperty* Next();

    // (value text, WYX ID) of every property in ID order, appended.
    void GetValues(TdWYXValues& values);
    TdWYXValues GetValues();
    // The values of the listed IDs that are present, each once, in ID order; creates nothing.
    TdWYXValues GetValuesOf(const TdWYXValues& ids);
    // In list order, creating missing properties: a local change (SetValue) ...
    void SetValues(const TdWYXValues& values);
    // ... values from elsewhere (LoadValue) ...
    void LoadValues(const TdWYXValues& values);
    // ... or from elsewhere, but never over a local change that is not saved yet.
    void LoadUnchangedValues(const TdWYXValues& values);

    // Sync needed on every property whose ID is writable.
    void MarkWritableForSync();
    void ClearSaveNeeded();
    bool IsModified() const;
    bool IsSyncNeeded() const;

    // "<display text> = <value>" CR LF per property that needs sync, in ID order.
    std::string GetSyncNeededText();
    // Display texts of the write-only IDs up to the group maxGroup; null list: nothing.
    void GetWriteOnlyNames(TStringList* list, int maxGroup);

    // Removes every property whose ID the modem's supported-ID blocks do not list; returns the
    // report ("Removed <n> unsupported WYXIDs (<id>, ...)") or why nothing was removed.
    std::string DeleteUnsupported();

    // The properties as "Property" children of node, in ID order; each property's save mark is
    // cleared. WriteWQX writes the same and clears nothing.
    void SaveToWQX(TQVXMLNode* node);
    void WriteWQX(TQVXMLNode* node);
    // Adds to or updates the collection from the children of node (null: nothing).
    void LoadFromWQX(TQVXMLNode* node);
    // Replaces the properties by those of a version-1.0 modem section.
    void LoadFromIni(const TIniFile& ini, const std::string& section);

    TMSubject* GetOwner() const { return Owner; }

    std::multimap<WyxId, std::unique_ptr<TMProperty>> Properties;

private:
    using TIterator = std::multimap<WyxId, std::unique_ptr<TMProperty>>::iterator;
    TIterator Cursor;
    TMSubject* Owner;
};

}  // namespace wyx
