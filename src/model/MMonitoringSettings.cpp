// Monitoring settings: setters, the poll, trigger and action lists, the trigger-to-action map,
// running a trigger's actions and the log file names.

#include "model/MMonitoringSettings.h"

#include <exception>
#include <utility>

#include "foundation/DateStamp.h"
#include "foundation/Dialogs.h"
#include "model/MActionHost.h"
#include "model/MLogEntry.h"
#include "platform/DateTime.h"

namespace wyx {

// Keeps the monitoring settings in memory and runs the actions of a fired trigger. Triggers and
// actions live in separate lists and are joined only by object ID through TriggerToActionMap, so a
// lookup goes from a trigger's ID to action IDs and from there to ActionList. Setters do not
// record a change: IsModified writes the whole element again and compares it with Snapshot, which
// Clear and TakeSnapshot renew.
const char* const kLogWordMain = "Main";
const char* const kLogWordAlarm = "alr";
const char* const kLogWordTrigger = "tri";
const char* const kLogWordAction = "act";

const char* const kInvalidFileNameText =
    "Filename contains invalid characters\nDo not use following chars:\n/, \\, :, *, ?, <, >, |";

namespace {

template <typename T, typename V>
void Assign(T& field, V value)
{
    if (field != static_cast<T>(value))
        field = static_cast<T>(value);
}

// Flags are kept as 0 and 1 because the element stores them as numbers and a load takes only 1 as
// set.
uint8_t Flag(bool value)
{
    return value ? 1 : 0;
}

}  // namespace

TMMonitoringSettings::TMMonitoringSettings()
{
    Clear();
}

TMMonitoringSettings::~TMMonitoringSettings()
{
    Clear();
}

// Anycast, Advanced, RetryCount, DataCacheSize, the prefixes and the other settings not touched
// here survive, so a load into a used object starts from their previous values.
void TMMonitoringSettings::Clear()
{
    SetCycleDelay(1);
    SetMsgDelay(3);
    Online = 0;
    LogDir.clear();
    PollList.clear();
    TriggerToActionMap.clear();
    TriggerList.clear();
    ActionList.clear();
    PolledIDs.clear();
    // Has to come last: the snapshot must describe the cleared state, or IsModified could report a
    // change right after construction.
    Snapshot = ToXMLText();
}

void TMMonitoringSettings::TakeSnapshot()
{
    Snapshot = ToXMLText();
}

// Each call writes the full element. A value changed and changed back counts as unmodified, and
// SettingsShown never counts because the element does not hold it.
bool TMMonitoringSettings::IsModified() const
{
    return ToXMLText() != Snapshot;
}

void TMMonitoringSettings::SetAdvanced(bool value) { Assign(Advanced, Flag(value)); }
void TMMonitoringSettings::SetRetryCount(uint16_t value) { Assign(RetryCount, value); }
void TMMonitoringSettings::SetCycleDelay(int32_t value) { Assign(CycleDelay, value); }
void TMMonitoringSettings::SetMsgDelay(int32_t value) { Assign(MsgDelay, value); }
void TMMonitoringSettings::SetDataCacheSize(int32_t value) { Assign(DataCacheSize, value); }
void TMMonitoringSettings::SetLogDir(const std::string& value) { Assign(LogDir, value); }
void TMMonitoringSettings::SetOnline(bool value) { Assign(Online, Flag(value)); }
void TMMonitoringSettings::SetAnycast(bool value) { Assign(Anycast, Flag(value)); }
void TMMonitoringSettings::SetPreferredCommandMode(int32_t value) { Assign(PreferredCommandMode, value); }
void TMMonitoringSettings::SetUseCustomConnections(bool value) { Assign(UseCustomConnections, Flag(value)); }

// Poll items

void TMMonitoringSettings::AddPollItem(const TMPollItem& item)
{
    PollList.push_back(item);
}

void TMMonitoringSettings::DeletePollItem(uint32_t index)
{
    if (index < PollList.size())
        PollList.erase(PollList.begin() + index);
}

TMPollItem TMMonitoringSettings::GetPollItem(uint32_t index) const
{
    return index < PollList.size() ? PollList[index] : TMPollItem();
}

void TMMonitoringSettings::SetPollItem(uint32_t index, const TMPollItem& item)
{
    if (index < PollList.size())
        PollList[index] = item;
}

// Actions

TMAction* TMMonitoringSettings::AddAction(std::unique_ptr<TMAction> action)
{
    if (!action)
        return nullptr;
    ActionList.push_back(std::move(action));
    return ActionList.back().get();
}

TMAction* TMMonitoringSettings::CloneAction(const TMAction* source)
{
    if (!source)
        return nullptr;
    TMAction* copy = AddAction(CreateAction(source->GetType()));
    // AddAction hands back null when CreateAction gives no action. The copy stands at the end of
    // the list and is mapped to no trigger yet.
    if (copy)
        copy->Assign(source);
    return copy;
}

TMAction* TMMonitoringSettings::GetAction(uint32_t index) const
{
    return index < ActionList.size() ? ActionList[index].get() : nullptr;
}

void TMMonitoringSettings::DeleteAction(uint32_t index)
{
    if (index >= ActionList.size())
        return;
    // The pairs go first because the erase destroys the action and with it the ObjectId they are
    // found by. Pointers to this action handed out earlier become invalid at the erase.
    RemoveMapItemsOfAction(ActionList[index]->ObjectId);
    ActionList.erase(ActionList.begin() + index);
}

// Triggers

void TMMonitoringSettings::AddTrigger(const TMTrigger& trigger)
{
    TriggerList.push_back(trigger);
}

void TMMonitoringSettings::SetTrigger(uint32_t index, const TMTrigger& trigger)
{
    if (index < TriggerList.size() && !(TriggerList[index] == trigger))
        TriggerList[index] = trigger;
}

void TMMonitoringSettings::DeleteTrigger(uint32_t index)
{
    if (index >= TriggerList.size())
        return;
    RemoveMapItemsOfTrigger(TriggerList[index].ObjectId);
    TriggerList.erase(TriggerList.begin() + index);
}

// Only the list positions change. The map refers to object IDs, which move with the triggers, so
// each trigger keeps its actions.
void TMMonitoringSettings::SwapTriggers(uint32_t a, uint32_t b)
{
    if (a >= TriggerList.size() || b >= TriggerList.size() || a == b)
        return;
    const TMTrigger aside = TriggerList[a];
    TriggerList[a] = TriggerList[b];
    TriggerList[b] = aside;
}

// Trigger-to-action map

void TMMonitoringSettings::AddMapItem(const std::string& triggerId, const std::string& actionId)
{
    // A multimap puts a new pair after the pairs with the same key.
    TriggerToActionMap.emplace(triggerId, actionId);
}

// The index is used only for the lookup. The pair stores the object ID, so later deletions that
// shift the list do not redirect it.
TMAction* TMMonitoringSettings::AddActionToTrigger(const std::string& triggerId, uint32_t actionIndex)
{
    TMAction* action = GetAction(actionIndex);
    if (action)
        AddMapItem(triggerId, action->ObjectId);
    return action;
}

// The outer loop walks the trigger's pairs, so the result follows the map and not ActionList:
// pairs to B, A with a list A, B give B, A. An ID that matches no action is skipped. ActionList
// keeps ownership of the returned pointers.
std::vector<TMAction*> TMMonitoringSettings::GetActionsOfTrigger(const std::string& triggerId) const
{
    std::vector<TMAction*> actions;
    const auto [first, last] = TriggerToActionMap.equal_range(triggerId);
    for (auto pair = first; pair != last; ++pair)
        for (const auto& action : ActionList)
            if (action->ObjectId == pair->second)
                actions.push_back(action.get());
    return actions;
}

std::string TMMonitoringSettings::GetActionNamesOfTrigger(const std::string& triggerId) const
{
    std::string names;
    for (const TMAction* action : GetActionsOfTrigger(triggerId))
        names += action->GetName() + ":";
    return names;
}

void TMMonitoringSettings::CopyTriggerActions(const std::string& sourceId, const std::string& targetId)
{
    // Collected before the first insertion, so the loop ends even when source and target are the
    // same trigger. Source actions A, B, C are added as C, B, A behind the pairs the target
    // already has.
    const std::vector<TMAction*> actions = GetActionsOfTrigger(sourceId);
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
        AddMapItem(targetId, (*action)->ObjectId);
}

void TMMonitoringSettings::RemoveMapItemsOfTrigger(const std::string& triggerId)
{
    TriggerToActionMap.erase(triggerId);
}

void TMMonitoringSettings::RemoveMapItemsOfAction(const std::string& actionId)
{
    std::erase_if(TriggerToActionMap, [&](const auto& pair) { return pair.second == actionId; });
}

std::vector<TMActionRun> TMMonitoringSettings::ExecuteActionsOfTrigger(const TMTrigger& trigger,
                                                                       const TMMLogEntry& entry,
                                                                       IActionHost& host)
{
    std::vector<TMActionRun> runs;
    for (TMAction* action : GetActionsOfTrigger(trigger.ObjectId)) {
        // Starts as false, and an exception from Execute skips the assignment below, so a throwing
        // action is reported as not carried out, with the reason in its status.
        TMActionRun run{action, false};
        try {
            run.CarriedOut = action->Execute(entry, trigger, host);
        } catch (const std::exception& e) {
            action->SetStatus(std::string("Failed: ") + e.what());
        }
        runs.push_back(run);
    }
    return runs;
}

// Log files

std::string& TMMonitoringSettings::PrefixOfKind(int kind)
{
    switch (kind) {
    case lkAlarm:
        return AlarmPrefix;
    case lkTrigger:
        return TriggerPrefix;
    case lkAction:
        return ActionPrefix;
    default:
        return CommPrefix;
    }
}

void TMMonitoringSettings::SetLogPrefix(int kind, const std::string& text)
{
    if (!IsValidFileName(text))
        return;
    Assign(PrefixOfKind(kind), text);
}

void TMMonitoringSettings::SetLogFile(int kind, const std::string& path)
{
    const size_t slash = path.rfind('/');
    // For "logs/day" the slash is at 4, so the split at 5 gives "logs/" and "day". Without a slash
    // the folder is empty, which clears LogDir.
    const size_t split = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = path.substr(0, split);
    const std::string name = path.substr(split);
    // Checked before SetLogDir so that a refused name leaves the folder unchanged too; the check
    // inside SetLogPrefix would come too late for that.
    if (!IsValidFileName(name))
        return;
    SetLogDir(folder);
    SetLogPrefix(kind, name);
}

// Shows the message itself, so a caller only has to stop on false. An empty text passes.
bool TMMonitoringSettings::IsValidFileName(const std::string& text)
{
    if (text.find_first_of("/\\:*?\"<>|") == std::string::npos)
        return true;
    ShowInfoBox(kInvalidFileNameText);
    return false;
}

std::string TMMonitoringSettings::GetDateStamp()
{
    return FormatDate("", Now());
}

}  // namespace wyx
