#pragma once
// The root of the model in the set-up tool: one system of radio-modem networks with its name,
// file name and modified state, its monitoring settings, lookups by object ID across the
// networks, and the system's to-do list that the network check keeps up to date.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/WYXIds.h"
#include "model/MMonitoringSettings.h"
#include "model/MSubject.h"
#include "model/MSystemThread.h"
#include "model/MTodoItem.h"

namespace wyx {

class TIniFile;
class TMModem;
class TMNetwork;
class TMProperty;
class TXMLFile;

// Object type of systems in object IDs.
constexpr int kObjectTypeSystem = 2;  // otSystem

// While a to-do item runs (it may open a modal dialog, whose event loop delivers the check
// thread's queued checks), the to-do lists it was taken from stay as they are: every check that
// comes meanwhile is held, and each system that asked runs one check when the last hold ends.
// GUI thread only.
class TMTodoRunHold {
public:
    TMTodoRunHold();
    ~TMTodoRunHold();
    TMTodoRunHold(const TMTodoRunHold&) = delete;
    TMTodoRunHold& operator=(const TMTodoRunHold&) = delete;
    static bool Active();
};

class TMSystem : public TMSubject {
public:
    using TNetworkList = std::deque<std::unique_ptr<TMNetwork>>;

    static constexpr const char* kUnnamedSystem = "Unnamed system";

    // "Unnamed system", no networks, cleared monitoring settings, a new object ID of type 2.
    TMSystem();
    // A system read from a file: it takes the networks (in their order) and the settings, and
    // starts unmodified.
    TMSystem(std::string objectId, std::string name, std::unique_ptr<TMMonitoringSettings> settings,
             TNetworkList networks);
    ~TMSystem() override;
    TMSystem(const TMSystem&) = delete;
    TMSystem& operator=(const TMSystem&) = delete;

    // ---- networks ----
    // A new network with its defaults, appended; notifies the system when asked.
    TMNetwork* AddNetwork(bool notify = true);
    TMNetwork* FindNetwork(const std::string& objectId) const;
    // Null when the index is not below the number of networks.
    TMNetwork* GetNetwork(unsigned index) const;
    // -1 when no network has the ID.
    int IndexOfNetwork(const std::string& objectId) const;
    uint32_t GetNetworkCount() const { return static_cast<uint32_t>(Networks.size()); }
    // Deletes the network, marks the system modified, requests a check and notifies.
    void DeleteNetwork(const std::string& objectId);
    // Deletes every network, without notification or modified mark.
    void DeleteNetworks();

    // ---- lookups across networks ----
    // The modem (a network's prototype included) with the ID; its network goes to *network.
    TMModem* FindModem(const std::string& objectId, TMNetwork** network = nullptr) const;
    // The property with the ID among every modem's and prototype's properties.
    TMProperty* FindProperty(const std::string& objectId, TMNetwork** network = nullptr,
                             TMModem** modem = nullptr) const;
    // Modems of every network, prototypes not counted.
    int GetModemCount() const;

    // ---- modified state, name and file ----
    // The system's own changes, the monitoring settings' or any network's.
    bool IsModified() const;
    void ResetModified();
    // Sets the system's own mark, then runs the network check.
    void SetModified(bool modified);
    // Marks the system modified even for the same name; callers check IsValidName first.
    void SetName(const std::string& name);
    const std::string& GetName() const { return Name; }
    void SetFileName(const std::string& fileName) { FileName = fileName; }
    const std::string& GetFileName() const { return FileName; }
    bool IsSettingsShown() const;
    void SetSettingsShown(bool shown);
    TMMonitoringSettings* GetMonitoringSettings() const { return MonitoringSettings.get(); }
    // An empty system again: no networks, no to-do items, cleared monitoring settings, no file,
    // "Unnamed system", not modified, settings page counted as shown. The object ID stays;
    // notifications end switched on, without a notification.
    void Clear();
    // A name has at least one character and none of < > \ | / : and the double quote.
    static bool IsValidName(const std::string& name);

    // Every modem (default modems too) whose object ID an earlier one in network order already
    // has gets a fresh one; the links of its network that named it by the old ID follow, unless
    // the earlier modem is of the same network (the links cannot tell the two apart then). One
    // report line per repair: "<network>-<modem> had the same ID as <network>-<modem>\r\n".
    std::string RepairDuplicateModemIds();

    // ---- the older file forms ----
    // Adds the "FileInfo" and "System" top-level nodes for this system and clears the modified
    // flag.
    void SaveToWQX(TXMLFile& file);
    // The same nodes alone: nothing of the system's saved state changes. MarkWQXSaved then
    // clears it as SaveToWQX does (networks, modems and properties included).
    void WriteWQX(TXMLFile& file);
    void MarkWQXSaved();
    // Reads the "System" node of a parsed older XML file into this (cleared) system; a file
    // without one changes nothing.
    void LoadFromWQX(TXMLFile& file);
    // Reads section "SYSTEM" of a version-1.0 file and the networks it lists.
    void LoadFromIni(const TIniFile& ini);

    // ---- the network check and the system's to-do list ----
    // Asks for a check of every network; requests that come while one is pending make one check.
    void RequestNetworkCheck();
    // Runs every network's check and notifies the networks (not while notifications are off).
    void CheckNetworks();
    // Rebuilds the system's own to-do items.
    void BuildTodoList();
    // Deletes every item of the system's to-do list, under TodoLock.
    void ClearTodoList();
    // A copy of the item pointers; readers hold TodoLock while they read the items.
    std::vector<TMTodoItem*> GetTodoList() const;
    // True when the check must wait for the end of a to-do item's run (TMTodoRunHold); the
    // system then has its check run once when the last hold ends.
    bool HoldCheck();

    // ---- the monitoring poll list ----
    // Empties the poll list and builds it from every polled ID with every network and every modem
    // or link, in that order. Nothing is notified.
    void RebuildPollList();
    // Appends one poll item for the modem of the network.
    void CreatePollItem(WyxId id, int32_t command, const std::string& value, TMNetwork& network,
                        TMModem& modem);

    // ---- members ----
    TNetworkList Networks;
    // Never null.
    std::unique_ptr<TMMonitoringSettings> MonitoringSettings;
    std::vector<std::unique_ptr<TMTodoItem>> TodoList;
    // Guards TodoList; the builder takes it again while it holds it.
    mutable std::recursive_mutex TodoLock;
    std::string FileName;
    std::string Name = kUnnamedSystem;
    // The system's own unsaved changes: its name, deleted networks.
    bool Modified = false;
    // Waits for check requests and has each check run in the GUI thread; stopped first when the
    // system goes.
    std::unique_ptr<TMSystemThread> CheckThread;

private:
    friend class TMTodoRunHold;
    // A system that goes is no longer waiting for a held check.
    void ForgetHeldCheck();
    std::unique_ptr<TMSystemThread> MakeCheckThread();
    // The network's change callback: a check of this system.
    void Adopt(TMNetwork& network);
    // Link levels are measured per link, from both ends; a link with an end that is gone is left
    // out.
    void AddLinkPollItems(TMNetwork& network);
    void AddModemPollItems(WyxId id, TMNetwork& network, bool anycast);
};

}  // namespace wyx
