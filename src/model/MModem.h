#pragma once
// One radio modem of a network: its parameters as properties, role, icon position, terminal
// addresses, protocol filter set, connection and the state that says whether it must be saved or
// synchronised with the real modem.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filter/WYXFilterSet.h"
#include "model/MPropertyCollection.h"
#include "model/MSubject.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "protocol/WYXConnection.h"
#include "protocol/WYXProgressTracker.h"
#include "protocol/WYXValue.h"

namespace wyx {

class TMNetwork;
class TIniFile;
class TQVXMLNode;

// Role of a modem in its network, stored as a number in the system files.
enum TdModemRole : int32_t {
    roleSubstation = 0,
    roleMasterStation = 1,
    roleRepeater = 2,
    roleMobile = 3,
};

// "Substation", "Master Station", "Repeater", "Mobile"; "Substation" for any other number.
std::string ModemRoleText(int32_t role);

// The addresses a person may give a modem: 0 reaches the attached modem, 0xFFFE and 0xFFFF are
// broadcasts.
constexpr uint16_t kFirstModemAddress = 1;
constexpr uint16_t kLastModemAddress = 0xFFFD;
// A modem address the person typed in decimal. A text that is no integer raises EConvertError;
// one outside kFirstModemAddress..kLastModemAddress raises Exception with a message that names
// the range. Nothing is cut to 16 bits.
uint16_t ModemAddressFromText(const std::string& text);

// The filters among the set's first five (those that reach a modem's filter slots) whose name or
// Id no slot takes, one line each: "Filter 2 \"<name>\": " and why (TWYXFilter::ModemRefusal).
std::vector<std::string> UnwritableFilters(const TWYXFilterSet& set);

class TMModem : public TMSubject {
public:
    static constexpr const char* kUnknownIdReceivedText =
        "Unknown ID received from modem. Please update ZORVA WYX PC software!";
    static constexpr const char* kTooManyFiltersText =
        "Selected protocol filter set contains more than 5 filters. Only the first 5 will be used.";

    // A modem without a network: a new object ID and the empty address property.
    TMModem();
    // A modem of the network (its parent); nothing is created beyond the defaults.
    explicit TMModem(TMNetwork* network);
    // A copy for a prototype or a clone: same object ID and parent, no terminal addresses, no
    // views or observers (they watch the source), never synchronised, not modified.
    TMModem(const TMModem& source);
    TMModem& operator=(const TMModem&) = delete;
    ~TMModem() override;

    // A copy with a new object ID whose settings the person has still to look at; the network
    // reports a change. The caller owns it.
    std::unique_ptr<TMModem> Clone() const;

    // ---- identity, role, position ----
    std::string GetName();
    // Blanks and control characters around the name are removed; notifies, and the network
    // reports a change.
    void SetName(const std::string& name);
    std::string GetModel();
    void SetModel(const std::string& model);
    std::string GetSerial();
    // Taken as it stands: no save or sync mark, no notification.
    void SetSerial(const std::string& serial);
    // The serial-number ID of the modem's device model (the one the older files name).
    uint16_t GetSerialNumberId();
    // 0 for an empty or unreadable address.
    int GetAddress();
    void SetAddress(uint16_t address);
    TdModemRole GetRole() const { return Role; }
    void SetRole(TdModemRole role);
    std::string GetRoleText() const { return ModemRoleText(Role); }
    // Exact texts "Master Station", "Repeater", "Mobile"; anything else is a substation.
    void SetRoleText(const std::string& text);
    void SetX(int32_t x);
    void SetY(int32_t y);
    // The owning network; null for a modem outside a network.
    TMNetwork* GetNetwork() const;
    // True for its network's prototype: the default settings for new modems, which no modem
    // hardware stands behind.
    bool IsPrototype() const;

    // ---- terminal addresses ----
    void AddTerminal(uint32_t address);
    // An index at or beyond the count changes nothing.
    void DeleteTerminal(int index);
    void SetTerminal(int index, uint32_t address);
    // 0 for an index at or beyond the count.
    uint32_t GetTerminal(int index) const;
    int GetTerminalCount() const { return static_cast<int>(Terminals.size()); }
    int IndexOfTerminal(uint32_t address) const;
    // The addresses in the notation of the network's filter set, joined with ",".
    std::string GetTerminalsText(int mode) const;

    // ---- filter set and connection ----
    // Copies the set and writes its first five filters into the filter slot properties. A filter
    // no slot takes (UnwritableFilters) leaves its slot empty, so that the slot's name and
    // record stay one filter's, and the person is told which and why.
    void SetFilterSet(const TWYXFilterSet* set);
    TWYXFilterSet* GetFilterSet() const { return FilterSet.get(); }
    std::string GetFilterName() const { return FilterSet->Name; }
    bool SupportsFilterSet() const { return true; }
    void SetConnection(const TWYXConnection& connection);
    void SetConnectionMode(TdConnectionMode mode);
    // The modem's own settings in mode 1; the network's connection in any other mode (a mode
    // read from a file that the program never sets counts as 0). Null when the modem would use
    // the network's connection but has no network.
    TWYXConnection* GetConnection();
    const TWYXConnection* GetConnection() const;

    // ---- state ----
    // A change not saved yet: the modem's own, its connection's (see GetConnection) or a
    // property's.
    bool IsModified();
    // The same apart from the network's connection, which the network looks at once for all of
    // its modems.
    bool IsModifiedApartFromNetworkConnection();
    void SetModified(bool modified) { Modified = modified; }
    void ClearModified();
    bool IsSyncNeeded() const;
    void SetSyncNeeded(bool needed) { ForcedSyncNeeded = needed; }
    void UpdateSyncState();
    TDateTime GetLastSync() const { return LastSync; }
    void SetLastSync(TDateTime when) { LastSync = when; }
    bool IsSettingsUnchanged() const { return SettingsUnchanged; }
    void SetSettingsUnchanged(bool unchanged);
    void SetBroadcastTerminalAddress(uint32_t address) { BroadcastTerminalAddress = address; }
    void SetBroadcastRoute(bool broadcast) { BroadcastRoute = broadcast; }

    // ---- properties and values ----
    // Created when missing; null only for ID 0.
    TMProperty* GetProperty(WyxId id) { return Properties.GetProperty(id); }
    TMProperty* GetPropertyByName(const std::string& name) { return Properties.GetPropertyByName(name); }
    void SetProperties(const TMPropertyCollection& properties) { Properties.Assign(properties); }
    void CopyPropertiesFrom(const TMModem* source);
    void CopyPropertiesTo(TMModem& target) const;
    // Applies values the modem reported. Pairs without a property (ID 0) go to unknown (when
    // given) and make the call throw Exception after all pairs were applied, without the sync
    // stamp or a notification.
    void SetValues(const TdWYXValues& values, TdWYXValues* unknown, TWYXProgressTracker* progress);
    // Display names of the write-only IDs up to the group level, sorted; kept by the modem.
    const TStringList& GetWriteOnlyNames(int level);

    // ---- older file forms ----
    // Writes the modem's element of the older XML file: its attributes, then the children
    // "Terminals" and "Properties"; then MarkWQXSaved. Without a node only the modified mark is
    // cleared.
    void SaveToWQX(TQVXMLNode* node);
    // The element alone: nothing of the modem's saved state changes.
    void WriteWQX(TQVXMLNode* node);
    // The modem as written: not modified, every property saved, the connection's snapshot taken.
    void MarkWQXSaved();
    // Reads such an element quietly (no notification); a missing attribute keeps the current
    // value. A terminal address that is no unsigned 32-bit integer raises EConvertError and ends
    // the reading with the terminal addresses as they were.
    void LoadFromWQX(TQVXMLNode* node);
    // Reads a version-1.0 modem section, named by a modem object ID (which the modem takes) or
    // "MODEM"; any other name raises Exception "Invalid file" before anything is read.
    void LoadFromIni(const TIniFile& ini, const std::string& section);

    // ---- members, in the order the system files and views know them ----
    std::vector<uint32_t> Terminals;
    std::unique_ptr<TWYXFilterSet> FilterSet;
    TStringList WriteOnlyNames;
    TMPropertyCollection Properties;
    TWYXConnection Connection;
    TDateTime LastSync = 0.0;
    TdModemRole Role = roleSubstation;
    int32_t SyncState = 0;
    uint32_t BroadcastTerminalAddress = 0;
    int32_t X = -1;
    int32_t Y = -1;
    bool Modified = false;
    bool ForcedSyncNeeded = false;
    bool SettingsUnchanged = true;
    bool BroadcastRoute = false;

private:
    // Routing changed, modified, notify, network change: what every terminal edit does.
    void TerminalsChanged();
    void WriteFilterSlots();
};

}  // namespace wyx
