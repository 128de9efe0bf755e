#pragma once
// Current-format system files for the monitoring program's tests: the monitoring settings of a
// test and a few networks with their modems and links, packed as the set-up tool packs them.

#include <string>
#include <utility>
#include <vector>

namespace wyx {
class TMMonitoringSettings;
}

namespace wyx::test {

struct TMonModem {
    std::string id;
    std::string name;
    int address = 0;
    int x = 0;
    int y = 0;
};

struct TMonNetwork {
    std::string id;
    std::string name;
    std::string netId;
    std::string masterId;
    std::string redundantNetId;
    // The connection's description ("127.0.0.1:55555:COM1"); empty writes no connection.
    std::string connection;
    int masterAddress = 1;
    std::vector<TMonModem> modems;
    std::vector<std::pair<std::string, std::string>> links;
    bool withLinks = true;  // false leaves the required links element out
    // The link map's background picture and its size there; no file name writes none.
    std::string backgroundFile = {};
    int backgroundWidth = 0;
    int backgroundHeight = 0;
};

// The XML text of a system file holding the settings and the networks.
std::string MonitoringSystemXml(const TMMonitoringSettings& settings, const std::vector<TMonNetwork>& networks);
// Writes it packed; returns the path.
std::string WriteMonitoringSystem(const std::string& path, const TMMonitoringSettings& settings,
                                  const std::vector<TMonNetwork>& networks);

}  // namespace wyx::test
