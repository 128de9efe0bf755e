#pragma once
// One source route of a route table: the modem addresses from the master to a terminal address,
// and its text form as route-table entries hold it.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WellKnownIds.h"

namespace wyx {

// Entries of a modem's route table.
constexpr int kRouteTableSize = kIdRouteTableLast - kIdRouteTableFirst + 1;
// The last hop of a broadcast route.
constexpr uint16_t kBroadcastHop = 0xFFFF;

class TMRoute {
public:
    // The last hop; 0 for a route without hops.
    uint16_t GetLastHop() const { return Hops.empty() ? 0 : Hops.back(); }
    // Hops as four upper-case hex digits joined with ",", then ":" and the terminal address as
    // eight: 0002,0003:000000FF.
    std::string ToText() const;

    std::vector<uint16_t> Hops;
    uint32_t TerminalAddress = 0;
    // An entry of a table (terminal, broadcast or return route), not a way to a modem only.
    bool IsTerminalRoute = false;
};

}  // namespace wyx
