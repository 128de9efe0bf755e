// Routes: the master's route table from the network's links, a modem's return route, and the
// clearing of the master's routes.

#include <algorithm>
#include <cstdio>
#include <set>

#include "foundation/DebugLog.h"
#include "foundation/VersionInfo.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MRoute.h"

namespace wyx {

namespace {

// The firmware from which a modem keeps a return route.
constexpr const char* kReturnRouteFirmware = "4.0.13.32";
// Bounds the walk of a densely linked network: far more ways than any table can hold.
constexpr size_t kMaxWalkedRoutes = 65536;

// Switches the network's notifications off for the scope; on again (and one notification) at
// the end, also when a property throws.
class TQuietNetwork {
public:
    explicit TQuietNetwork(TMNetwork& network) : network_(network) { network_.SetNotifyEnabled(false); }
    ~TQuietNetwork() { network_.SetNotifyEnabled(true); }
    TQuietNetwork(const TQuietNetwork&) = delete;
    TQuietNetwork& operator=(const TQuietNetwork&) = delete;

private:
    TMNetwork& network_;
};

// A route on the walk with the modems it passes, so that no way visits a modem twice.
struct TWalkedRoute {
    TMRoute route;
    std::vector<const TMModem*> path;
};

bool OnPath(const TWalkedRoute& walked, const TMModem* modem)
{
    return std::find(walked.path.begin(), walked.path.end(), modem) != walked.path.end();
}

WyxId RouteEntryId(int index) { return static_cast<WyxId>(kIdRouteTableFirst + index); }

}  // namespace

std::string TMRoute::ToText() const
{
    std::string text;
    char buf[16];
    for (size_t i = 0; i < Hops.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%04X" : ",%04X", Hops[i]);
        text += buf;
    }
    std::snprintf(buf, sizeof buf, ":%08X", TerminalAddress);
    return text + buf;
}

// Walks the links forward from the master: each way to a modem gives a route per terminal
// address of that modem, and a modem with a broadcast route one more. A way never passes a
// modem twice, so rings of links end. A table that would need more than its 100 entries is
// not written at all: the entries after it belong to other settings.
bool TMNetworkTopology::GenerateRoutingTables(TMModem* master, TWYXProgressTracker& progress)
{
    if (!master || master != Network->GetMaster())
        return false;
    bool written = false;
    {
        TQuietNetwork quiet(*Network);
        progress.Step("Generating routing tables");

        std::vector<TWalkedRoute> routes{{TMRoute(), {master}}};
        size_t terminalRoutes = 0;
        TMModem* current = master;
        for (size_t i = 0; i < routes.size(); ++i) {
            if (routes.size() > kMaxWalkedRoutes || terminalRoutes > kRouteTableSize)
                break;
            if (routes[i].route.IsTerminalRoute)
                continue;
            const TWalkedRoute walked = routes[i];  // the list grows below
            if (!walked.route.Hops.empty())
                current = Network->FindModemByValue(kIdModemAddress, std::to_string(walked.route.GetLastHop()));
            if (!current)
                continue;
            for (TMLink* link : Network->GetLinksOfModem(current->ObjectId, ldOutgoing)) {
                TMModem* next = link->GetModem2();
                if (!next || next == current || OnPath(walked, next))
                    continue;
                TWalkedRoute way = walked;
                way.route.Hops.push_back(static_cast<uint16_t>(next->GetAddress()));
                way.path.push_back(next);
                routes.push_back(way);
                for (uint32_t terminal : next->Terminals) {
                    TWalkedRoute entry = way;
                    entry.route.TerminalAddress = terminal;
                    entry.route.IsTerminalRoute = true;
                    routes.push_back(std::move(entry));
                    ++terminalRoutes;
                }
            }
            if (current->BroadcastRoute) {
                TWalkedRoute entry = walked;
                entry.route.Hops.push_back(kBroadcastHop);
                entry.route.TerminalAddress = current->BroadcastTerminalAddress;
                entry.route.IsTerminalRoute = true;
                routes.push_back(std::move(entry));
                ++terminalRoutes;
            }
        }

        if (terminalRoutes > kRouteTableSize || routes.size() > kMaxWalkedRoutes) {
            Report += "The links give more routes than the route table of the master holds (" +
                      std::to_string(kRouteTableSize) + "); the route table was not changed.\n";
            DebugLog("GenerateRoutingTables: too many routes, table left unchanged");
        } else {
            int count = 0;
            for (const TWalkedRoute& walked : routes)
                if (walked.route.IsTerminalRoute)
                    master->GetProperty(RouteEntryId(count++))->SetValue(walked.route.ToText());
            master->GetProperty(kIdRouteCount)->SetValue(std::to_string(count));
            if (count < kRouteTableSize)
                master->GetProperty(RouteEntryId(count))->LoadValue("");
            written = true;
        }
    }
    Network->Notify();
    return written;
}

bool TMNetworkTopology::CalculateRoutes(TMModem* master)
{
    TWYXDummyProgress progress;
    return GenerateRoutingTables(master, progress);
}

bool TMNetworkTopology::GenerateReturnRoute(TMModem* modem, TMModem* master)
{
    if (!modem || modem == master)
        return false;
    if (!IsVersionAtLeast(kReturnRouteFirmware, modem->GetProperty(kIdFirmware)->GetValue()))
        return false;
    TMRoute route;
    std::set<const TMModem*> visited{modem};
    TMModem* current = modem;
    for (;;) {
        const std::vector<TMLink*> incoming = Network->GetLinksOfModem(current->ObjectId, ldIncoming);
        if (incoming.size() != 1)
            break;
        TMModem* parent = incoming.front()->GetOtherModem(current);
        if (!parent || !visited.insert(parent).second)
            break;
        current = parent;
        route.Hops.push_back(static_cast<uint16_t>(current->GetAddress()));
    }
    route.IsTerminalRoute = true;
    modem->Properties.SetValues({{kIdRouteTableFirst, route.ToText()}, {kIdRouteCount, "1"}});
    return true;
}

void TMNetworkTopology::ClearMasterRoutes(bool quiet)
{
    TMModem* master = Network ? Network->GetMaster() : nullptr;
    if (!master)
        return;
    master->GetProperty(kIdRouteCount)->SetValue("0");
    for (int i = 0; i < kRouteTableSize; ++i) {
        TMProperty* entry = master->GetProperty(RouteEntryId(i));
        if (quiet)
            entry->LoadValue("");
        else
            entry->SetValue("");
    }
}

}  // namespace wyx
