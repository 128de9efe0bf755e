#pragma once
// What the monitoring program reads of a current-format system file: the monitoring settings and,
// for every network, its ID, name, master, link-map background, modems and links, and the
// redundancy of the networks' connections. Nothing else of the system is built.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"

namespace wyx {

// Where a modem is found by the address a link measurement names: its network's ID and its
// address, kept apart so that no network and address can pass for another (network "N1" with
// address 23 and network "N12" with address 3).
using TMNetworkAddress = std::pair<std::string, uint16_t>;
using TMModemsByNetworkAddress = std::map<TMNetworkAddress, TMMTinyModem>;

// The link-map background of one network.
struct netBackgroundSettings {
    std::string FileName;
    int Width = 0;
    int Height = 0;
    bool KeepAspect = true;

    bool operator==(const netBackgroundSettings&) const = default;
};

// One system file's monitoring view. MasterIDs, NetworkNames, NetworkIDs and MapBackgrounds have
// one entry per network, in file order, so one index names the same network in all four.
struct WYXMonitoringData {
    std::unique_ptr<TMMonitoringSettings> Settings;
    std::map<std::string, TMMTinyModem> ModemsByID;
    std::vector<std::string> MasterIDs;
    std::vector<std::string> NetworkNames;
    std::vector<std::string> NetworkIDs;
    std::vector<netBackgroundSettings> MapBackgrounds;
    // Connection description of a network to that of its redundant network.
    std::map<std::string, std::string> RedundantMasterPorts;
    std::vector<std::pair<std::string, std::string>> Links;
    // Every modem by its network's ID and its address; of two with the same, the later one.
    TMModemsByNetworkAddress ModemsByNetworkAddress;
};

namespace WYXMonitoring {

// Reads the XML text of a current-format system file. Raises Exception with the parser's
// message for text that is not well-formed, the missing-node message for a missing required
// element, and EConvertError for a modem's coordinate or address that is no integer.
std::unique_ptr<WYXMonitoringData> parseMonitoringData(std::string_view text);
// The packed file's text, read as above.
std::unique_ptr<WYXMonitoringData> readMonitoringFile(const std::string& fileName);

}  // namespace WYXMonitoring

}  // namespace wyx
