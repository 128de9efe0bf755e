// Fresh object IDs for a copied network, and the repair of modems that share one object ID.

#include <map>
#include <string>
#include <vector>

#include "foundation/ObjectId.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSystem.h"

namespace wyx {

namespace {

// Old ID to new ID of the objects renamed so far.
using TRenamed = std::map<std::string, std::string>;

// Gives the modem and its properties new IDs and notes each old one in the map. Modem and property
// IDs share one map because a link refers to both kinds: its two ends name modems, its label names
// a property.
void RenewModem(TMModem& modem, TRenamed& renamed)
{
    const std::string fresh = MakeObjectId(otModem);
    // The old ID serves as the key here, so this has to come before the assignment that overwrites
    // it.
    renamed[modem.ObjectId] = fresh;
    modem.ObjectId = fresh;
    for (auto& entry : modem.Properties.Properties) {
        const std::string property = MakeObjectId(otProperty);
        renamed[entry.second->ObjectId] = property;
        entry.second->ObjectId = property;
    }
}

// An ID that is not in the map stays as it is, so a link end or label that names nothing renamed
// in this run keeps its text.
void Follow(std::string& id, const TRenamed& renamed)
{
    auto it = renamed.find(id);
    if (it != renamed.end())
        id = it->second;
}

}  // namespace

// The modems come before the links, because a link can only be followed once the map holds the new
// IDs. If two modems carry the same old ID, the one renamed later replaces the map entry and the
// links go to it; the prototype is renamed first, so a listed modem wins over it.
void TMNetwork::RenewObjectIds()
{
    ObjectId = MakeObjectId(otNetwork);
    TRenamed renamed;
    if (Prototype)
        RenewModem(*Prototype, renamed);
    for (auto& modem : Modems)
        RenewModem(*modem, renamed);
    for (auto& link : Links) {
        link->ObjectId = MakeObjectId(otLink);
        Follow(link->Modem1, renamed);
        Follow(link->Modem2, renamed);
        Follow(link->LabelProperty, renamed);
    }
}

// Compares every modem, prototypes included, with every other across all networks. The one listed
// first keeps its ID and later ones get a new one: with three modems sharing an ID, the first pass
// of the outer loop renames the second and third. The returned text has one line per renamed modem
// and is empty when there was nothing to repair.
std::string TMSystem::RepairDuplicateModemIds()
{
    struct Entry {
        TMNetwork* network;
        TMModem* modem;
    };
    std::vector<Entry> modems;
    for (auto& network : Networks) {
        for (auto& modem : network->Modems)
            modems.push_back({network.get(), modem.get()});
        if (TMModem* prototype = network->GetPrototype())
            modems.push_back({network.get(), prototype});
    }

    std::string report;
    for (size_t a = 0; a < modems.size(); ++a) {
        for (size_t b = 0; b < modems.size(); ++b) {
            if (a == b || modems[a].modem->ObjectId != modems[b].modem->ObjectId)
                continue;
            const Entry& first = modems[a];
            const Entry& repaired = modems[b];
            report += first.network->GetName() + "-" + first.modem->GetName() + " had the same ID as " +
                      repaired.network->GetName() + "-" + repaired.modem->GetName() + "\r\n";
            // The links below are matched against the shared ID, so it is copied before the modem
            // loses it.
            const std::string old = repaired.modem->ObjectId;
            repaired.modem->ObjectId = MakeObjectId(otModem);
            // Within one network a link cannot tell which of the two modems it meant, so it stays
            // with the one that keeps the ID. In another network the links belong to that
            // network's own modem and follow it to the new ID.
            if (first.network == repaired.network)
                continue;
            for (auto& link : repaired.network->Links) {
                if (link->Modem1 == old)
                    link->Modem1 = repaired.modem->ObjectId;
                if (link->Modem2 == old)
                    link->Modem2 = repaired.modem->ObjectId;
            }
        }
    }
    return report;
}

}  // namespace wyx
