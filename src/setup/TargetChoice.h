#pragma once
// The target lists of the poll item and trigger dialogs: the current system's networks, and the
// modems or links of the chosen network, each list with the edited target selected.

#include <QComboBox>
#include <string>

#include "ui_common/QtText.h"

namespace wyx {

class TMNetwork;

// Fills list with the current system's networks and selects the one whose object ID is targetId
// (the first when none is; nothing when there is no network).
void FillNetworkChoice(QComboBox* list, const std::string& targetId);
// The current system's network at the list's current index; null when none is chosen.
TMNetwork* NetworkOfChoice(const QComboBox* list);

// Fills list with the names of items (pointers to objects with GetName and ObjectId) and selects
// the one whose object ID is targetId, the first when none is.
template <class Items>
void FillNamedChoice(QComboBox* list, const Items& items, const std::string& targetId)
{
    list->clear();
    int selected = 0;
    int index = 0;
    for (const auto& item : items) {
        list->addItem(ToQString(item->GetName()));
        if (item->ObjectId == targetId)
            selected = index;
        ++index;
    }
    list->setCurrentIndex(list->count() > 0 ? selected : -1);
}

}  // namespace wyx
