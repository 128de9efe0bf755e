// The property collection of a modem.

#include "model/MPropertyCollection.h"

#include <cmath>
#include <set>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/QVXMLNode.h"
#include "foundation/TextHelpers.h"
#include "foundation/WYXIds.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"

namespace wyx {

// Keeps a modem's properties in a multimap ordered by ID and creates them on demand in
// GetProperty, which gives them the owner as parent. The bulk setters, the loaders and Assign
// reach properties through GetProperty and so can add some, while Contains, GetValuesOf and the
// state queries only look. The map owns the properties, so pointers handed out end when Clear,
// Assign, LoadFromIni or DeleteUnsupported removes them. First and Next share a single cursor,
// which must not be left on a removed entry.
TMPropertyCollection::TMPropertyCollection(TMSubject* owner) : Cursor(Properties.end()), Owner(owner)
{
}

TMPropertyCollection::~TMPropertyCollection() { Clear(); }

void TMPropertyCollection::Clear()
{
    Properties.clear();
    // The cursor may have pointed at an entry that is now gone; the end position is valid for an
    // empty map.
    Cursor = Properties.end();
}

TMPropertyCollection& TMPropertyCollection::Assign(const TMPropertyCollection& source)
{
    if (this == &source)
        return *this;
    Clear();
    for (const auto& [id, property] : source.Properties)
        if (TMProperty* mine = GetProperty(id))
            mine->Assign(*property);
    return *this;
}

// Because a missing property is created, code that only wants to know whether one exists has to
// use Contains. If Add has placed several under one ID, find may return any of them.
TMProperty* TMPropertyCollection::GetProperty(WyxId id)
{
    auto it = Properties.find(id);
    if (it != Properties.end())
        return it->second.get();
    std::unique_ptr<TMProperty> created = TMProperty::Create(id);
    if (!created)
        return nullptr;
    // The raw pointer is taken before the move, which leaves created empty.
    TMProperty* property = created.get();
    Properties.emplace(id, std::move(created));
    property->SetParent(Owner);
    return property;
}

bool TMPropertyCollection::Contains(WyxId id) const { return Properties.count(id) > 0; }

TMProperty* TMPropertyCollection::GetPropertyByName(const std::string& name)
{
    return GetProperty(TWYXIdentifiers::FindDefinitionByName(name).id);
}

TMProperty* TMPropertyCollection::FindByObjectId(const std::string& objectId) const
{
    // A linear search, since the map is ordered by WYX ID and not by object ID.
    for (const auto& entry : Properties)
        if (entry.second->ObjectId == objectId)
            return entry.second.get();
    return nullptr;
}

void TMPropertyCollection::Add(std::unique_ptr<TMProperty> property)
{
    if (!property)
        return;
    // The ID is read first because the property pointer is empty after the move. A multimap
    // accepts equal keys, so an existing property of that ID stays beside the new one. The parent
    // is not set here, unlike in GetProperty.
    const WyxId id = property->GetWyxId();
    Properties.emplace(id, std::move(property));
}

TMProperty* TMPropertyCollection::First()
{
    Cursor = Properties.begin();
    return Cursor == Properties.end() ? nullptr : Cursor->second.get();
}

TMProperty* TMPropertyCollection::Next()
{
    // The end position must not be incremented; the cursor stands there after Clear.
    if (Cursor != Properties.end())
        ++Cursor;
    if (Cursor == Properties.end()) {
        First();
        return nullptr;
    }
    return Cursor->second.get();
}

void TMPropertyCollection::GetValues(TdWYXValues& values)
{
    for (auto& [id, property] : Properties)
        values.emplace_back(id, property->GetValue());
}

TdWYXValues TMPropertyCollection::GetValues()
{
    TdWYXValues values;
    GetValues(values);
    return values;
}

TdWYXValues TMPropertyCollection::GetValuesOf(const TdWYXValues& ids)
{
    // The set drops repeats and gives ID order: a list of 5, 3, 5 yields 3, then 5. Only the IDs
    // of the list matter, not its values.
    std::set<WyxId> wanted;
    for (const TWYXValue& v : ids)
        wanted.insert(v.ID);
    TdWYXValues values;
    for (WyxId id : wanted) {
        auto it = Properties.find(id);
        if (it != Properties.end())
            values.emplace_back(id, it->second->GetValue());
    }
    return values;
}

void TMPropertyCollection::SetValues(const TdWYXValues& values)
{
    // If an ID occurs twice in the list, its later value wins.
    for (const TWYXValue& v : values)
        if (TMProperty* property = GetProperty(v.ID))
            property->SetValue(v.Value);
}

void TMPropertyCollection::LoadValues(const TdWYXValues& values)
{
    for (const TWYXValue& v : values)
        if (TMProperty* property = GetProperty(v.ID))
            property->LoadValue(v.Value);
}

void TMPropertyCollection::LoadUnchangedValues(const TdWYXValues& values)
{
    for (const TWYXValue& v : values) {
        TMProperty* property = GetProperty(v.ID);
        // Only the save mark protects a value; one that merely waits for sync is overwritten. A
        // property just created here has no save mark and takes the value.
        if (property && !property->IsSaveNeeded())
            property->LoadValue(v.Value);
    }
}

void TMPropertyCollection::MarkWritableForSync()
{
    for (auto& entry : Properties)
        if (entry.second->GetDefinition().writable)
            entry.second->SetSyncNeeded(true);
}

void TMPropertyCollection::ClearSaveNeeded()
{
    // Clearing the mark also makes the current value the undo text of each property.
    for (auto& entry : Properties)
        entry.second->SetSaveNeeded(false);
}

bool TMPropertyCollection::IsModified() const
{
    for (const auto& entry : Properties)
        if (entry.second->IsSaveNeeded())
            return true;
    return false;
}

bool TMPropertyCollection::IsSyncNeeded() const
{
    for (const auto& entry : Properties)
        if (entry.second->IsSyncNeeded())
            return true;
    return false;
}

std::string TMPropertyCollection::GetSyncNeededText()
{
    std::string text;
    for (auto& entry : Properties) {
        TMProperty& p = *entry.second;
        if (!p.IsSyncNeeded())
            continue;
        std::string value = p.GetValue();
        // Encryption keys never appear in clear in a text a person or a log may see.
        if (IsCryptoKeyId(p.GetWyxId()) && !value.empty())
            value = kMaskedValueText;
        text += p.GetDisplayText() + " = " + value + "\r\n";
    }
    return text;
}

void TMPropertyCollection::GetWriteOnlyNames(TStringList* list, int maxGroup)
{
    if (!list)
        return;
    list->Clear();
    for (auto& [id, property] : Properties) {
        const _WyxParameterInfo info = property->GetDefinition();
        if (info.writable && !info.readable && WyxIdGroup(id) <= maxGroup)
            list->Add(property->GetDisplayText());
    }
}

namespace {

// A piece of a supported-ID block as an ID; 0 for a piece that is no ID text ("", "abc", "1.x").
WyxId SupportedIdOf(const std::string& piece)
{
    try {
        return StringToWyxId(piece);
    } catch (const EConvertError&) {
        return 0;
    }
}

// The block count as an integer, truncated toward zero; 0 for a value out of the int range.
int BlockCountOf(double value)
{
    // Written as a negated comparison so that NaN, for which each comparison is false, also gives
    // 0. The test precedes the cast because converting a double outside the int range is
    // undefined. 2.9 gives 2.
    if (!(std::fabs(value) < 2147483647.0))
        return 0;
    return static_cast<int>(value);
}

}  // namespace

// Works in three stages: check that the counted blocks are present, collect the IDs they list,
// then erase what is not listed. The two early returns come before any change, so they leave the
// collection as it was and do not notify the owner.
std::string TMPropertyCollection::DeleteUnsupported()
{
    auto countIt = Properties.find(kIdSupportedBlockCount);
    if (countIt == Properties.end())
        return "Cannot delete unsupported properties - block count WYXID not found";
    const int blocks = BlockCountOf(countIt->second->Parameter.GetNumericValue());
    // A count of 3 ends at the first block plus 2; a count of 0 ends one before the first block,
    // so the loop checks nothing.
    const WyxId lastBlock = static_cast<WyxId>(kIdSupportedFirstBlock + blocks - 1);
    // The 32-bit counter can step past a last block of 0xFFFF, which a 16-bit one could not.
    for (uint32_t id = kIdSupportedFirstBlock; id <= lastBlock; ++id)
        if (!Contains(static_cast<WyxId>(id)))
            return "Cannot delete unsupported properties - block WYXID not found";

    // A piece that is no ID text is ignored: taken as ID 0 it would make the set non-empty
    // without naming any real ID, and every property would then be removed.
    std::set<WyxId> supported;
    // Reads each block present up to the last possible block ID, not just the counted ones.
    for (auto it = Properties.lower_bound(kIdSupportedFirstBlock);
         it != Properties.end() && it->first <= kIdSupportedLastBlock; ++it)
        for (const std::string& piece : SplitTextToVector(it->second->GetValue(), ","))
            if (WyxId id = SupportedIdOf(piece); id != 0)
                supported.insert(id);

    std::set<WyxId> removed;
    // With no ID read there is nothing to compare against, so nothing is removed; the report then
    // says 0 and the owner is still notified.
    if (!supported.empty()) {
        for (auto it = Properties.begin(); it != Properties.end();) {
            if (supported.count(it->first)) {
                ++it;
                continue;
            }
            removed.insert(it->first);
            // erase returns the following entry; the old iterator is invalid and must not be
            // advanced. The property is destroyed here, so pointers to it end.
            it = Properties.erase(it);
        }
        Cursor = Properties.end();
    }

    // The set holds IDs, so two removed properties of one ID count once.
    std::string report = "Removed " + std::to_string(removed.size()) + " unsupported WYXIDs (";
    for (WyxId id : removed)
        report += WyxIdToString(id) + ", ";
    report += ")";
    DebugLog(report);
    // Last, so that listeners see the reduced collection.
    if (Owner)
        Owner->Notify();
    return report;
}

void TMPropertyCollection::SaveToWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    // The elements have to be written before the marks are cleared, because they record the save
    // marks and undo texts.
    WriteWQX(node);
    ClearSaveNeeded();
}

void TMPropertyCollection::WriteWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    for (auto& entry : Properties)
        entry.second->WriteWQX(node->AddChild("Property"));
}

void TMPropertyCollection::LoadFromWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) {
        TQVXMLNode* child = node->GetChild(i);
        // Children are matched by WYX ID, so a known property is updated in place and those
        // without a child stay untouched.
        if (TMProperty* property = GetProperty(StringToWyxId(child->GetAttributeValue("WYXID", ""))))
            property->LoadFromWQX(child);
    }
}

void TMPropertyCollection::LoadFromIni(const TIniFile& ini, const std::string& section)
{
    Clear();
    TStringList parameters, sections;
    // A version-1.0 modem section can carry properties in two ways: "Parameters" lists IDs whose
    // values stand in this same section, and "ParameterSectionList" names a separate section for
    // each property.
    parameters.SetCommaText(ini.ReadString(section, "Parameters", ""));
    sections.SetCommaText(ini.ReadString(section, "ParameterSectionList", ""));

    for (const std::string& item : parameters.Items()) {
        if (item.find('.') == std::string::npos) {
            ShowErrorBox("Invalid file format");
            // Ends only the first list; what was read so far stays and the property sections below
            // are still loaded.
            break;
        }
        TMProperty* property = GetProperty(StringToWyxId(item));
        if (!property) {
            DebugLog("Unknown parameter ID " + item + " in " + ini.FileName());
            continue;
        }
        property->LoadFromIni(ini, section);
    }

    for (const std::string& name : sections.Items()) {
        // The ID is known only after the section has been read, so it is loaded into a temporary
        // and then copied to the property of that ID. This overrides a value that the first list
        // gave for the same ID.
        TMProperty loaded;
        loaded.LoadFromIni(ini, name);
        if (TMProperty* property = GetProperty(loaded.GetWyxId()))
            property->Assign(loaded);
    }
}

}  // namespace wyx
