// The monitored WYX ID selection.

#include "operations/MSelectWyxID.h"

#include <algorithm>

#include "foundation/WellKnownIds.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

// The array fixes its size at six, so adding an ID means changing the header's declaration too.
// Its order never reaches the user, because the names are sorted afterwards.
const std::array<WyxId, 6> kSelectableMonitoredIds = {kIdRssi,     kIdInputVoltage, kIdTemperature,
                                                        kIdLocalRssi, kIdSetAnswer,   kIdLocalNoise};

std::vector<std::string> SelectableMonitoredIdNames()
{
    std::vector<std::string> names;
    for (const WyxId id : kSelectableMonitoredIds)
        names.push_back(TWYXIdentifiers::GetName(id));
    // The dialog preselects the first line, so sorting also decides which name is preselected.
    std::sort(names.begin(), names.end());
    return names;
}

std::string SelectWyxID(ISelectStringDialog& dialog)
{
    std::string lines;
    for (const std::string& name : SelectableMonitoredIdNames())
        lines += name + "\n";
    dialog.SetCaption("Select WYX ID");
    dialog.SetStringList(lines);
    dialog.SetAdvanced(true);
    // The dialog keeps its last text between uses, so a cancelled run must not read it.
    const std::string result = dialog.Execute() ? dialog.GetSelectedText() : std::string();
    dialog.SetAdvanced(true);
    return result;
}

}  // namespace wyx
