/*
 * Fills a combo box with the current system's networks and turns its selection back into a
 * network. The two functions are tied by position: row i stands for network i, so the list must
 * not be sorted or given extra rows. Without a current system the list ends up empty and the
 * choice is null.
 */
#include "setup/TargetChoice.h"

#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSystem.h"

namespace wyx {

void FillNetworkChoice(QComboBox* list, const std::string& targetId)
{
    list->clear();
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return;
    int selected = 0;
    for (unsigned i = 0; i < system->GetNetworkCount(); ++i) {
        TMNetwork* network = system->GetNetwork(i);
        list->addItem(ToQString(network->GetName()));
        if (network->ObjectId == targetId)
            selected = static_cast<int>(i);
    }
    list->setCurrentIndex(list->count() > 0 ? selected : -1);
}

TMNetwork* NetworkOfChoice(const QComboBox* list)
{
    TMSystem* system = GetCurrentSystem();
    const int index = list->currentIndex();
    // The count is checked again because networks may have been removed since the list was filled.
    if (!system || index < 0 || static_cast<unsigned>(index) >= system->GetNetworkCount())
        return nullptr;
    return system->GetNetwork(static_cast<unsigned>(index));
}

}  // namespace wyx
