#pragma once
// What the monitoring program needs to know of a system besides its networks: what it polls and
// how, where it logs, and which triggers run which actions. Stored as the "MonitoringSettings"
// element; modified while that element's text differs from its snapshot.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WYXIds.h"
#include "model/MAction.h"
#include "model/MPollItem.h"
#include "model/MTrigger.h"
#include "platform/DateTime.h"

namespace wyx {

class IActionHost;
class TMMLogEntry;
class TQVXMLNode;

// The logs of the monitoring program, named by kind.
enum TdMonitorLogKind : int {
    lkMain = 0,
    lkAlarm = 1,
    lkTrigger = 2,
    lkAction = 3,
};

// The word of each log kind in its file names.
extern const char* const kLogWordMain;
extern const char* const kLogWordAlarm;
extern const char* const kLogWordTrigger;
extern const char* const kLogWordAction;

// The message of a file name prefix with a character that no file name may hold.
extern const char* const kInvalidFileNameText;

// One action run for a fired trigger: the action (its status says what it did) and whether it
// was carried out.
struct TMActionRun {
    TMAction* Action = nullptr;
    bool CarriedOut = false;
};

class TMMonitoringSettings {
public:
    TMMonitoringSettings();
    ~TMMonitoringSettings();
    TMMonitoringSettings(const TMMonitoringSettings&) = delete;
    TMMonitoringSettings& operator=(const TMMonitoringSettings&) = delete;

    // Delays 1 and 3, offline, no log folder, every list and the map emptied (the actions
    // deleted), then the snapshot. The other settings stay.
    void Clear();

    // The element's text: what the snapshot holds and IsModified compares.
    std::string ToXMLText() const;
    void TakeSnapshot();
    bool IsModified() const;

    // Appends the element's attributes and children to the node; null does nothing.
    void WriteXML(TQVXMLNode* node) const;
    // Writes into a node named "MonitoringSettings", else into a new child of that name, and
    // takes that text as the snapshot. Null does nothing.
    void SaveToXML(TQVXMLNode* node);
    // Replaces the settings by the content of a "MonitoringSettings" node. Prefixes and a log
    // folder that would lead out of the log folder are refused: they keep their values and
    // GetLoadWarnings says why. A WYX ID in group.number form whose parts are no integers throws
    // EConvertError; what was read up to then stays and the snapshot is not taken.
    void LoadFromXML(TQVXMLNode* node);
    // The refusals of the last load (LoadFromXML or a system file reader), one message each.
    const std::vector<std::string>& GetLoadWarnings() const { return LoadWarnings; }
    // A reader refused the log folder, or a log file prefix, that the file gave.
    void NoteRefusedLogFolder(const std::string& folder);
    void NoteRefusedLogPrefix(const std::string& prefix);

    // Each setter changes only a different value and notifies nothing.
    void SetAdvanced(bool value);
    void SetRetryCount(uint16_t value);
    void SetCycleDelay(int32_t value);
    void SetMsgDelay(int32_t value);
    void SetDataCacheSize(int32_t value);
    void SetLogDir(const std::string& value);
    void SetOnline(bool value);
    void SetAnycast(bool value);
    void SetPreferredCommandMode(int32_t value);
    void SetUseCustomConnections(bool value);
    void SetSettingsShown(bool value) { SettingsShown = value ? 1 : 0; }
    bool GetSettingsShown() const { return SettingsShown != 0; }

    // Lists. An index at or above the list's count is out of range: nothing happens, or null or
    // a default poll item comes back.
    void AddPollItem(const TMPollItem& item);
    void DeletePollItem(uint32_t index);
    std::vector<TMPollItem>& GetPollList() { return PollList; }
    const std::vector<TMPollItem>& GetPollList() const { return PollList; }
    TMPollItem GetPollItem(uint32_t index) const;
    void SetPollItem(uint32_t index, const TMPollItem& item);

    // Takes the action over and returns it; null adds nothing.
    TMAction* AddAction(std::unique_ptr<TMAction> action);
    // A new action of the same kind, with the source's name and fields and its own object ID.
    TMAction* CloneAction(const TMAction* source);
    TMAction* GetAction(uint32_t index) const;
    uint32_t GetActionCount() const { return static_cast<uint32_t>(ActionList.size()); }
    // Removes the action's map pairs and deletes it.
    void DeleteAction(uint32_t index);

    // A copy, object ID included.
    void AddTrigger(const TMTrigger& trigger);
    // Replaces the trigger at the index by a copy (object ID included) unless they are equal.
    void SetTrigger(uint32_t index, const TMTrigger& trigger);
    // Removes the trigger's map pairs and the trigger.
    void DeleteTrigger(uint32_t index);
    // Exchanges two different triggers in range, object IDs and all.
    void SwapTriggers(uint32_t a, uint32_t b);

    // Trigger-to-action map, by object IDs; nothing is checked.
    void AddMapItem(const std::string& triggerId, const std::string& actionId);
    // Maps the trigger to the action at the index; returns that action, or null.
    TMAction* AddActionToTrigger(const std::string& triggerId, uint32_t actionIndex);
    // The mapped actions in map order; a pair stored twice gives its action twice.
    std::vector<TMAction*> GetActionsOfTrigger(const std::string& triggerId) const;
    // Each mapped action's name followed by ":".
    std::string GetActionNamesOfTrigger(const std::string& triggerId) const;
    // Maps the source's actions to the target, last first.
    void CopyTriggerActions(const std::string& sourceId, const std::string& targetId);
    void RemoveMapItemsOfTrigger(const std::string& triggerId);
    void RemoveMapItemsOfAction(const std::string& actionId);

    // Runs every action mapped to the trigger for the poll result, in map order. An action that
    // fails does not stop the others: each comes back with whether it was carried out.
    std::vector<TMActionRun> ExecuteActionsOfTrigger(const TMTrigger& trigger,
                                                     const TMMLogEntry& entry, IActionHost& host);

    // Sets the prefix of the kind (kind 0 and every unknown kind: the main log) when the text is
    // a valid file name; otherwise the person is told and nothing changes.
    void SetLogPrefix(int kind, const std::string& text);
    // Splits a path at its last "/" into the log folder (with the "/") and the kind's prefix.
    void SetLogFile(int kind, const std::string& path);
    // A log folder read from a file: false when it has a ".." step, which could lead out of it.
    static bool IsSafeLogFolder(const std::string& path);
    // A log file prefix read from a file names a file in the log folder: no "/", "\" or "..".
    static bool IsSafeLogPrefix(const std::string& prefix);
    // False, after telling the person, when the text holds / \ : * ? " < > or |.
    static bool IsValidFileName(const std::string& text);
    // Today as yyyymmdd.
    static std::string GetDateStamp();
    // The file of a log kind for the day: LogDir, the kind's prefix, "_", the kind's word and
    // "_", with the day's eight-digit date before the first ".log" of that name, or followed by
    // the date and ".log" when it holds none. LogDir is used as it stands (it ends with "/").
    std::string GetLogFileName(int kind, TDateTime day) const;
    std::string GetLogFileName(int kind) const { return GetLogFileName(kind, Now()); }

    std::string AlarmPrefix = "alarms";
    std::string TriggerPrefix = "triggers";
    std::string ActionPrefix = "actions";
    std::string CommPrefix = "zorvawyx";
    std::string Snapshot;
    uint8_t Online = 0;
    uint8_t Anycast = 0;
    // The poll list is edited by hand instead of being rebuilt from the polled IDs.
    uint8_t Advanced = 0;
    uint8_t SettingsShown = 0;
    uint8_t UseCustomConnections = 0;
    // Seconds between poll cycles and between poll messages.
    int32_t CycleDelay = 0;
    int32_t MsgDelay = 3;
    // Graph points kept per graph.
    int32_t DataCacheSize = 600;
    uint16_t RetryCount = 5;
    std::string LogDir;
    std::vector<TMPollItem> PollList;
    std::vector<TMTrigger> TriggerList;
    std::vector<std::unique_ptr<TMAction>> ActionList;
    // Trigger object ID to action object ID, in byte order of the trigger IDs; pairs of one
    // trigger in the order they were added.
    std::multimap<std::string, std::string> TriggerToActionMap;
    // A TdCommCommandMode: 0 raw packets, 1 text commands.
    int32_t PreferredCommandMode = 0;
    std::vector<WyxId> PolledIDs;

private:
    void ReadAttributes(const TQVXMLNode& node);
    void ReadLists(TQVXMLNode& node);
    std::string& PrefixOfKind(int kind);

    std::vector<std::string> LoadWarnings;
};

}  // namespace wyx
