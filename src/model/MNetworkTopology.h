#pragma once
// The part of a network that knows how the network works as a whole: its master, device model,
// routing protocol, topology settings and to-do list; the network check, the routes and the
// comparison of a modem's values with the network's.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/MDeviceModel.h"
#include "model/MTodoItem.h"
#include "platform/StringList.h"
#include "protocol/WYXProgressTracker.h"
#include "protocol/WYXValue.h"

namespace wyx {

class TMModem;
class TMNetwork;
class TMProperty;

// Hardware compatibility of a modem with its network beyond equal values: the modem's value at
// least the network's (lower limits) or at most it (upper limits).
constexpr uint16_t kIdsCompatibilityMinimum[] = {0x5107, 0x5109, 0x9129, 0x912B};  // 5.263 ...
constexpr uint16_t kIdsCompatibilityMaximum[] = {0x5108, 0x510A, 0x912A, 0x912C};  // 5.264 ...

// The topology settings: keys compared exactly, kept in ascending order.
using TMTopologySettings = std::map<std::string, std::string>;

// "key=value" pairs in key order joined with ","; pairs with an empty key or value are left
// out. No escaping: keys with "=" and texts with "," do not survive a round trip.
std::string TopologySettingsToText(const TMTopologySettings& settings);
// Adds the pairs of the text to the map (which is not emptied first); an item without "=" gives
// an empty key.
void TopologySettingsFromText(TMTopologySettings& settings, const std::string& text);

class TMNetworkTopology {
public:
    static constexpr const char* kDeviceModelKey = "DeviceModel";
    static constexpr const char* kReturnRoutesKey = "ReturnRoutes";
    static constexpr const char* kNoRoutingProtocol = "Not selected";
    static constexpr const char* kNoMasterReport = "Master Modem not selected";

    explicit TMNetworkTopology(TMNetwork* network);
    virtual ~TMNetworkTopology();
    TMNetworkTopology(const TMNetworkTopology&) = delete;
    TMNetworkTopology& operator=(const TMNetworkTopology&) = delete;

    virtual bool IsValid() const { return true; }
    // Whether the common-settings run may write the property into the modem.
    virtual bool IsSettingApplicable(TMProperty* property, TMModem* modem);
    virtual bool IsModemCompatible(TMModem* modem);
    virtual void SetMaster(TMModem* modem) { Master = modem; }
    virtual TMModem* GetMaster() const { return Master; }
    // Rebuilds the network's to-do list.
    virtual void CheckNetwork();
    // The "Calculate routes" command: the common-settings run on the network's master.
    virtual bool ApplyToMaster();
    // Brings the network into one consistent state: common values, addresses, links oriented
    // away from the master, roles and their settings, then the routes, with the progress window
    // showing the run. False when a check failed; its findings are then shown and no routes are
    // made. Report keeps the findings of every run.
    virtual bool ApplyCommonSettings(TMModem* master);
    // The route table of the master, with a progress that shows nothing.
    virtual bool CalculateRoutes(TMModem* master);
    // The device model's settings common to all modems of a network, and those of one modem.
    virtual TdWYXValues GetCommonIds();
    virtual TdWYXValues GetModemIds();
    // The values of the list that do not fit the modem (see the compatibility IDs); a limit that
    // is not a number counts as a conflict unless both texts are equal.
    virtual TdWYXValues GetValuesForModem(TMModem* modem, const TdWYXValues& values);
    // Empties the master's route table; quiet leaves the entries without save or sync marks.
    virtual void ClearMasterRoutes(bool quiet);

    // Rebuilt when the "DeviceModel" setting names another model than the one held; pointers
    // returned earlier are then invalid.
    TMDeviceModel* GetDeviceModel();
    void SetDeviceModel(std::unique_ptr<TMDeviceModel> model);
    const std::string& GetRoutingProtocol() const { return RoutingProtocol; }
    void SetRoutingProtocol(const std::string& protocol) { RoutingProtocol = protocol; }

    // Appends an item (null is ignored); the caller holds TodoLock.
    void AddTodo(std::unique_ptr<TMTodoItem> item);
    void ClearTodoList();
    // A copy of the item pointers; the caller holds TodoLock while it reads the items.
    std::vector<TMTodoItem*> GetTodoList() const;

    // The master's route table from the links: every terminal address reachable from the master
    // along the links, and the broadcast routes. False when the modem is not the network's master
    // or the routes do not fit the table (Report then says so and the table stays as it was).
    bool GenerateRoutingTables(TMModem* master, TWYXProgressTracker& progress);
    // The route from the modem's parent up to the master as the modem's one route-table entry;
    // false for the master and for firmware older than the return routes.
    bool GenerateReturnRoute(TMModem* modem, TMModem* master);

    // The steps of the common-settings run; each appends its findings to the list.
    // Every step runs even when an earlier one failed; lines go to list when one is given.
    bool RunChecks(TStringList* list, TWYXProgressTracker& progress);
    // Moves modems off unusable and repeated addresses and deletes repeated terminal addresses;
    // false when a substation is left without a terminal address.
    bool CheckAddresses(TStringList& list, TWYXProgressTracker& progress);
    // True for exactly one modem in the role of master station.
    bool CheckMasterStations(TStringList& list);
    // Turns every link that can be reached from the master away from it.
    void OrientLinks(TStringList& list, TWYXProgressTracker& progress);
    // Modems with outgoing links become repeaters, others substations.
    void AdjustRolesByLinks(TStringList& list, TWYXProgressTracker& progress);
    // The settings that follow from each modem's role; the master station becomes the master.
    bool SetRoleProperties(TStringList& list, TWYXProgressTracker& progress);
    void SetFilteringProperty(TStringList& list);

    // The smallest address from 2 to 0xFFFD the list does not hold; throws Exception when all are.
    static uint16_t FindFreeAddress(const std::vector<uint16_t>& used);
    void AddFixAddressTodo(const std::string& modemId, const std::string& proposed,
                           const std::string& address, bool isTerminal);


    TMModem* Master = nullptr;
    // Findings of the last common-settings run.
    std::string Report;
    std::vector<std::unique_ptr<TMTodoItem>> TodoList;
    // Guards TodoList between the check, the clearing and the to-do view.
    mutable std::recursive_mutex TodoLock;
    TMNetwork* Network;
    std::unique_ptr<TMDeviceModel> DeviceModel;
    std::string RoutingProtocol = kNoRoutingProtocol;
    TMTopologySettings Settings;

private:
    void BuildTodoList();
};

}  // namespace wyx
