#pragma once
// The differences between the settings of a network's modems: one row per WYX ID definition on
// which two modems that hold the ID hold different values.

#include <string>
#include <vector>

namespace wyx {

class TMNetwork;
class TWYXProgressTracker;

struct TNetworkDiff {
    // "Property", then each modem's name.
    std::vector<std::string> Header;
    // The definition's name, then each modem's value text or "<null>" when it lacks the ID.
    std::vector<std::vector<std::string>> Rows;
};

// Walks every WYX ID definition in order, stepping the progress (may be null) once for each;
// its maximum becomes the number of definitions.
TNetworkDiff DiffModemSettings(TMNetwork& network, TWYXProgressTracker* progress);

}  // namespace wyx
