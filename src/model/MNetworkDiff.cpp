// Comparing the settings of a network's modems.

#include "model/MNetworkDiff.h"

#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

// Builds a table of the settings on which a network's modems disagree. The non-null modems are
// collected once, so that the header and the rows share one column order. The walk over the
// definitions then compares each modem's value text with the first one found for that ID, and a
// row is kept only if some value differs.
TNetworkDiff DiffModemSettings(TMNetwork& network, TWYXProgressTracker* progress)
{
    std::vector<TMModem*> modems;
    for (const auto& modem : network.GetModems())
        if (modem)
            modems.push_back(modem.get());
    TNetworkDiff diff;
    diff.Header.push_back("Property");
    for (TMModem* modem : modems)
        diff.Header.push_back(modem->GetName());

    const int count = TWYXIdentifiers::GetCount();
    if (progress)
        progress->SetMax(count);
    for (int j = 0; j < count; ++j) {
        const _WyxParameterInfo definition = TWYXIdentifiers::GetDefinition(static_cast<size_t>(j));
        std::vector<std::string> row{definition.Name()};
        // Modems without the ID do not count: the ID differs when the others do not all agree.
        std::string first;
        // Set by the first modem that holds the ID, so an empty text also counts as a value.
        // Values 3, <null>, 3 give no row; 3, <null>, 4 give one.
        bool seen = false;
        bool differs = false;
        for (TMModem* modem : modems) {
            if (!modem->Properties.Contains(definition.id)) {
                row.push_back("<null>");
                continue;
            }
            const std::string value = modem->GetProperty(definition.id)->GetValue();
            if (!seen)
                first = value;
            else if (value != first)
                differs = true;
            seen = true;
            row.push_back(value);
        }
        if (differs)
            diff.Rows.push_back(std::move(row));
        if (progress)
            progress->Step();
    }
    return diff;
}

}  // namespace wyx
