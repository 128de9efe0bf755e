#pragma once
// One radio network of a system: its modems, the directed links between them, the prototype
// that holds the network's default settings, the master, the connection to the serial-port
// server, the protocol filter set, the topology and the settings of the network's views.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filter/WYXFilterSet.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MSubject.h"
#include "platform/StringList.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXParameter.h"

namespace wyx {

class TMNetworkTopology;

// Results of TMNetwork::ConnectModems and TMNetwork::ReverseLink.
enum TdConnectResult : int {
    crMissingModem = -2,   // an end modem does not exist: no link is made
    crNoLink = -1,         // ReverseLink without a link
    crConnected = 0,
    crDuplicateLink = 1,   // a link between the two modems exists, in either direction
    crMasterIncoming = 2,  // the target is the master
    crSecondIncoming = 3,  // the target has an incoming link already
};

// The message the design view and the main window show for a refused link.
std::string ConnectResultText(int result);

// Which links of a modem the link queries choose.
enum TdLinkDirection : int {
    ldBoth = 0,      // links that start or end at the modem
    ldOutgoing = 1,  // links that start at it
    ldIncoming = 2,  // links that end at it
};

// Matches a link by its exact object ID.
class LinkIDIs {
public:
    explicit LinkIDIs(std::string id) : id_(std::move(id)) {}
    bool operator()(const std::unique_ptr<TMLink>& link) const { return link->ObjectId == id_; }

private:
    std::string id_;
};

// Matches a modem by its exact object ID.
class IdIs {
public:
    explicit IdIs(std::string id) : id_(std::move(id)) {}
    bool operator()(const std::unique_ptr<TMModem>& modem) const { return modem->ObjectId == id_; }

private:
    std::string id_;
};

class TMNetwork : public TMSubject {
public:
    using TModemList = std::vector<std::unique_ptr<TMModem>>;
    using TLinkList = std::vector<std::unique_ptr<TMLink>>;

    static constexpr const char* kDefaultName = "Unnamed Network";
    static constexpr const char* kNetIdNotSet = "<NetworkID not set>";
    static constexpr const char* kFrequencyNotSet = "<frequency not set>";
    // The network ID that counts as chosen when the person confirms it unchanged.
    static constexpr const char* kDefaultNetId = "ZorvaNet";
    // The serial number of a modem whose hardware is not bound to it yet.
    static constexpr const char* kUnknownSerial = "[unknown]";

    TMNetwork();
    ~TMNetwork() override;
    TMNetwork(const TMNetwork&) = delete;
    TMNetwork& operator=(const TMNetwork&) = delete;

    // ---- change state ----
    // Calls the change callback (the system's check request); no notification.
    void Changed();
    void SetOnChange(std::function<void()> onChange) { OnChange = std::move(onChange); }
    bool IsModified();
    void SetModified(bool modified) { Modified = modified; }
    void ResetModified();

    // ---- name, file, flags, view settings ----
    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name);
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& fileName) { FileName = fileName; }
    const std::string& GetRedundantNetID() const { return RedundantNetID; }
    void SetRedundantNetID(const std::string& id);
    const std::string& GetRoutingMode() const { return RoutingMode; }
    void SetRoutingMode(const std::string& mode);
    bool IsRoutingChanged() const { return RoutingChanged; }
    void SetRoutingChanged(bool changed);
    bool IsSettingsShown() const { return SettingsShown; }
    void SetSettingsShown(bool shown);
    bool IsNetIDSelected() const { return NetIDSelected; }
    void SetNetIDSelected(bool selected) { NetIDSelected = selected; }
    bool IsSettingsImported() const { return SettingsImported; }
    void SetSettingsImported(bool imported) { SettingsImported = imported; }
    int32_t GetIconSize() const { return IconSize; }
    void SetIconSize(int32_t size) { IconSize = size; }
    int32_t GetModemNumber() const { return ModemNumber; }
    void SetModemNumber(int32_t number) { ModemNumber = number; }

    // ---- network-wide values, kept in every modem and in the prototype ----
    void SetValueOnAll(WyxId id, const std::string& text);
    void SetParameterOnAll(TWYXParameter* parameter);
    void SetPropertyOnAll(TMProperty* property);
    std::string GetNetID();
    void SetNetID(const std::string& id);
    std::string GetFrequency();
    void SetFrequency(const std::string& frequency);
    void SetNetIDImproved(bool improved);
    bool IsNetIDImproved();

    // ---- connection ----
    TWYXCommModule* GetComm() const { return Comm.get(); }
    bool IsOnline() const { return Comm->Online; }
    void SetOnline(bool online);
    // How long to wait for an answer of the modem: the time-out per hop times its hops below
    // the master, or the online time-out.
    int GetModemTimeout(const std::string& modemId);
    int GetTimeout() const { return Comm->Timeout; }
    int GetHopTimeout() const { return Comm->Timeout; }
    int GetOnlineModeTimeout() const { return Comm->OnlineTimeout; }

    // ---- master, prototype, filter set ----
    TMModem* GetMaster() const;
    void SetMaster(TMModem* modem);
    // The same without the modified mark (loaders, the first modem of a network).
    void SetMasterQuiet(TMModem* modem);
    TMModem* GetPrototype() const { return Prototype.get(); }
    // The prototype becomes a copy of the modem, keeping its object ID, with no name and no
    // serial number.
    void SetPrototype(const TMModem* modem);
    TWYXFilterSet* GetFilterSet() const { return FilterSet.get(); }
    void SetFilterSet(const TWYXFilterSet* set);
    TMNetworkTopology* GetTopology() const { return Topology.get(); }

    // ---- modems, in the order they were added ----
    uint16_t GetModemCount() const { return static_cast<uint16_t>(Modems.size()); }
    TModemList::const_iterator ModemsBegin() const { return Modems.begin(); }
    TModemList::const_iterator ModemsEnd() const { return Modems.end(); }
    const TModemList& GetModems() const { return Modems; }
    TMModem* GetModem(unsigned index) const;
    // The modem count when no modem has the ID.
    unsigned IndexOfModem(const std::string& modemId) const;
    TMModem* FindModem(const std::string& modemId) const;
    TMModem* FindModemBySerial(const std::string& serial) const;
    // Creates the property of the ID in every modem it asks.
    TMModem* FindModemByValue(WyxId id, const std::string& value) const;
    // Takes the modem into the network (its parent becomes the network); no notification.
    TMModem* AddModem(std::unique_ptr<TMModem> modem);
    // Appends a clone of the modem (see TMModem::Clone) and counts one more modem number.
    TMModem* CopyModem(const TMModem& modem);
    // Deletes the modem and its links; refused (with a message) for the master.
    bool DeleteModem(const std::string& modemId);

    // ---- new modems and the network's common settings ----
    // A new default modem. With notify: the first modem without a master becomes the master
    // station, and the network notifies and reports a change; without, it is only added.
    TMModem* CreateModem(bool notify);
    // A new default modem, only added (loaders).
    TMModem* AddNewModem();
    // A modem with the prototype's settings, a default name, role, address and position, and
    // the serial number of hardware not yet bound to it; the first modem becomes the master.
    TMModem* CreateModemFromPrototype();
    // Default name, role, address and position for a modem just added.
    void InitNewModem(TMModem* modem);
    std::string GetDefaultModemName() const;
    TdModemRole GetDefaultModemRole() const;
    uint16_t GetDefaultModemAddress() const;
    // Places the modem 16 right of and below the last placed one (kept in the prototype).
    void PlaceNewModem(TMModem* modem);
    // Writes the device model's network-wide settings into every modem, then removes from each
    // modem the properties its ID blocks do not list.
    void ApplyCommonValues();
    // The prototype takes the modem's values of the network-wide settings, where it has no
    // unsaved change of its own.
    void ImportSettings(TMModem* modem);

    // ---- links ----
    uint16_t GetLinkCount() const { return static_cast<uint16_t>(Links.size()); }
    TLinkList::const_iterator LinksBegin() const { return Links.begin(); }
    TLinkList::const_iterator LinksEnd() const { return Links.end(); }
    const TLinkList& GetLinks() const { return Links; }
    // A link without ends, for loaders; the network reports a change.
    TMLink* CreateLink();
    TMLink* AddLink(std::unique_ptr<TMLink> link);
    // Draws a link from one modem to another under the network's link rules (TdConnectResult).
    int ConnectModems(TMModem* from, TMModem* to, TMLink** link);
    int ConnectModemsByID(const std::string& fromId, const std::string& toId, TMLink** link);
    // Turns the link round when the rules allow the reversed link; a refused reversal keeps
    // the link as it was.
    int ReverseLink(TMLink* link);
    std::vector<TMLink*> GetLinksOfModem(const std::string& modemId, int direction) const;
    // The IDs of the modem's links; the list is the network's and is refilled by every call.
    const TStringList& GetLinkIDs(const std::string& modemId, int direction);
    TMLink* FindLink(const std::string& fromId, const std::string& toId) const;
    TMLink* FindLinkByID(const std::string& linkId) const;
    bool DeleteLink(const std::string& linkId);
    bool DeleteLinkBetween(const std::string& fromId, const std::string& toId);

    // Gives the network, its modems (the default modem too), their properties and its links
    // fresh object IDs; every link's ends and label follow their objects. A copy made from the
    // older XML element then shares no object ID with its source.
    void RenewObjectIds();

    // ---- older file forms ----
    // Writes the network's element of the older XML file: its attributes, then one child
    // "Prototype", one "Modem" per modem and one "Link" per link; then MarkWQXSaved. A null node
    // changes nothing.
    void SaveToWQX(TQVXMLNode* node);
    // The element alone: nothing of the network's saved state (nor its modems') changes.
    void WriteWQX(TQVXMLNode* node);
    // The network as written: not modified, its connection's snapshot taken, its prototype and
    // modems marked as written (TMModem::MarkWQXSaved).
    void MarkWQXSaved();
    // Reads such an element into a network that was just created, keeping the object IDs of
    // the network, its modems and links; the progress steps once per modem. A null node changes
    // nothing.
    void LoadFromWQX(TQVXMLNode* node, TWYXProgressTracker* progress);
    void LoadFromWQX(TQVXMLNode* node);
    // Reads a version-1.0 network section (named by a network object ID or "NETWORK") and the
    // prototype, modem and link sections it names. A section name of the wrong kind, for the
    // network or a modem it names, raises Exception "Invalid file" before anything is read.
    void LoadFromIni(const TIniFile& ini, const std::string& section);

    // ---- members ----
    TModemList Modems;
    TLinkList Links;
    std::unique_ptr<TMModem> Prototype;
    std::unique_ptr<TWYXCommModule> Comm;
    TStringList LinkIDList;
    std::unique_ptr<TWYXFilterSet> FilterSet;
    std::unique_ptr<TMNetworkTopology> Topology;
    std::string FileName;
    std::string Name = kDefaultName;
    std::string RedundantNetID;
    int32_t ModemNumber = 1;
    int32_t IconSize = 1;
    bool Modified = false;
    bool SettingsImported = false;
    bool RoutingChanged = false;
    bool NetIDSelected = false;
    bool SettingsShown = true;
    std::function<void()> OnChange;
    std::string RoutingMode = "Source Routing";
    // Set and read by the graphical view and the system files only.
    std::string BackgroundFilename;
    int32_t BackgroundWidth = 0;
    int32_t BackgroundHeight = 0;
    bool BackgroundAspectRatio = true;
    std::string TopologyType = "Topology";

private:
    // The link rules of ConnectModems without making the link.
    int CheckNewLink(TMModem* from, TMModem* to) const;
};

}  // namespace wyx
