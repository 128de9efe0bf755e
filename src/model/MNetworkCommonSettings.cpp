// The common-settings run of "Calculate routes": common values, address repair, the master
// check, link orientation, roles and their settings, then the routing tables, with its progress,
// its findings and the offer to synchronise the master.

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProgress.h"
#include "model/MProperty.h"
#include "model/MServices.h"

namespace wyx {

namespace {

// Brings a network into a state from which routes can be computed, then computes them.
// ApplyCommonSettings drives the run: RunChecks repairs and collects findings as text lines, and
// only if it succeeds are the routing tables generated. The steps of RunChecks build on each
// other: roles follow from the direction of the links, and role-dependent settings follow from the
// roles. An error in one step does not stop the later ones; it only makes the result false. The
// findings end up in Report, and the network notifies once at the end.
constexpr int kRunSteps = 5;
constexpr const char* kRunCaption = "Applying common settings";
// TWYXFilterSet::AddressToText in the notation the set's protocol enters addresses in.
constexpr int kAddressAsEntered = 3;
// The repair stops moving modems once this many addresses are in use.
constexpr size_t kMaxUsedAddresses = 0xFFF0;
constexpr uint16_t kUnsetAddress = 0;
constexpr uint16_t kFirstAddress = 1;
// 0xFFFE and 0xFFFF are no modem addresses: the repair never hands them out.
constexpr uint16_t kLastAddress = 0xFFFD;
constexpr uint16_t kBroadcastAddress = 0xFFFF;

// Role-dependent settings, written as the choice at the index.
constexpr int kStationRoleMaster = 1;
constexpr int kStationRoleRemote = 0;
constexpr int kNodeTypeMaster = 3;
constexpr int kNodeTypeSubstation = 4;
constexpr int kFilteringMaster = 1;
constexpr int kFilteringOther = 0;

// The cast shows an address as the unsigned 16-bit value: -1 becomes "65535".
std::string AddressText(int address) { return std::to_string(static_cast<uint16_t>(address)); }

// The next address of the repair: one up, past the addresses that are no modem addresses.
uint16_t NextAddress(uint16_t address)
{
    // The addresses form a ring without 0, 0xFFFE and 0xFFFF: 5 leads to 6, 0xFFFD back to 1.
    return address >= kLastAddress ? kFirstAddress : static_cast<uint16_t>(address + 1);
}

// A choice of the ID's definition, by index; an index the definition does not have writes
// nothing.
void SetChoice(TMModem& modem, WyxId id, int index)
{
    TMProperty* property = modem.GetProperty(id);
    if (!property)
        return;
    const TStringList& choices = property->GetChoices();
    if (index < choices.Count())
        property->SetValue(choices[index]);
}

// Switches a subject's notifications off for a scope.
class TQuietSubject {
public:
    // Remembers the earlier state instead of assuming it was on, so scopes can be nested: the
    // inner one leaves the subject quiet for the outer one.
    explicit TQuietSubject(TMSubject& subject) : subject_(subject), was_(subject.IsNotifyEnabled())
    {
        subject_.SetNotifyEnabled(false);
    }
    ~TQuietSubject() { subject_.SetNotifyEnabled(was_); }
    // A copy would restore the state a second time, possibly before the outer scope has ended.
    TQuietSubject(const TQuietSubject&) = delete;
    TQuietSubject& operator=(const TQuietSubject&) = delete;

private:
    TMSubject& subject_;
    bool was_;
};

// Splits a text of several lines so that each becomes an entry of its own among the findings;
// empty lines are dropped.
void AddLines(TStringList& list, const std::string& text)
{
    TStringList lines;
    lines.SetText(text);
    for (const std::string& line : lines.Items())
        if (!line.empty())
            list.Add(line);
}

}  // namespace

bool TMNetworkTopology::ApplyToMaster() { return ApplyCommonSettings(Network->GetMaster()); }

// Returns true only if the checks passed and the tables were generated. Failed return routes and a
// declined synchronisation do not change the result.
bool TMNetworkTopology::ApplyCommonSettings(TMModem* master)
{
    // Returns before anything is changed, with no progress shown and no notification sent.
    if (!master) {
        Report = kNoMasterReport;
        return false;
    }
    TStringList lines;
    bool ok = false;
    {
        TMProgress progress(kRunSteps, kRunCaption);
        ok = RunChecks(&lines, progress);
        if (ok) {
            // A table the links do not fit into is refused, and the run says so instead of
            // reporting the routes as up to date.
            Report.clear();
            // A refusal leaves its reason in Report. Report was cleared just before, so an empty
            // one here means that the modem is not the network's master, which can happen because
            // RunChecks may have made the modem with the master station role the master.
            if (!GenerateRoutingTables(master, progress)) {
                if (Report.empty())
                    lines.Add("ERROR: Routing tables were not generated: " + master->GetName() +
                              " is not the master of the network");
                else
                    AddLines(lines, Report);
                ok = false;
            }
        }
        if (!ok) {
            progress.ShowInfo(lines.Text());
        } else {
            // Cleared only after complete success; after a failure the flag stays, and the network
            // check goes on listing the routing item.
            Network->SetRoutingChanged(false);
            if (Settings[kReturnRoutesKey] == "true") {
                // The master is passed to GenerateReturnRoute like the others, but a failure for
                // it is not reported.
                for (const auto& modem : Network->GetModems())
                    if (!GenerateReturnRoute(modem.get(), master) && modem.get() != master)
                        lines.Add("Failed to generate return route for modem " + modem->GetName());
            }
            // Asked after the tables and return routes are written, so that the answer takes them
            // into account.
            if (master->IsSyncNeeded()) {
                progress.ShowInfo("Routing tables of the master modem (" + master->GetName() + ") have been updated.\r\n" +
                                  "The master modem must be Synchronized to apply the new settings.\r\n");
                if (ConfirmYesNo("Do you wish Synchronize the master now?")) {
                    // There may be no operations service; then the confirmed synchronisation does
                    // nothing.
                    if (INetworkOperations* operations = GetServices().Operations)
                        operations->SynchronizeModem(master);
                }
            } else {
                progress.ShowInfo("Routing tables of the master modem (" + master->GetName() + ") are up to date");
            }
            Network->Changed();
        }
        // Replaces whatever the table generation left in Report; its lines were copied into the
        // findings above. The progress object is gone by now, as its scope has ended.
        Report = lines.Text();
        Network->Notify();
    }
    return ok;
}

bool TMNetworkTopology::RunChecks(TStringList* list, TWYXProgressTracker& progress)
{
    bool result = true;
    // Findings are gathered here first, so the checks can run with a null list and still return
    // their result.
    TStringList own;
    // The five Step calls of this method are the count that kRunSteps gives the progress.
    progress.Step("Applying common settings");
    Network->ApplyCommonValues();
    progress.Step("Checking addresses");
    if (!CheckAddresses(own, progress))
        result = false;
    if (!CheckMasterStations(own))
        result = false;
    progress.Step("Adjusting link direction");
    // Must come before the roles are adjusted: AdjustRolesByLinks tells a repeater from a
    // substation by its outgoing links, which this step may turn round.
    OrientLinks(own, progress);
    progress.Step("Adjusting link direction");
    AdjustRolesByLinks(own, progress);
    progress.Step("Adjusting modem roles");
    SetRoleProperties(own, progress);
    SetFilteringProperty(own);
    // Read only now, because SetRoleProperties may have changed the master.
    TMModem* master = Network->GetMaster();
    if (master && master->GetFilterSet()->GetCount() == 0) {
        own.Add("ERROR: Network Protocol has not been selected!");
        result = false;
    }
    if (list)
        for (const std::string& line : own.Items())
            list->Add(line);
    return result;
}

// Modems are handled in network order and the first holder of an address keeps it. A move can push
// later modems on: addresses 7, 7 and 8 become 7, 8 and 9, since the second modem takes 8 before
// the third is reached.
bool TMNetworkTopology::CheckAddresses(TStringList& list, TWYXProgressTracker&)
{
    bool result = true;
    std::vector<bool> used(0x10000, false);
    size_t usedCount = 0;
    std::set<uint32_t> usedTerminals;
    for (const auto& entry : Network->GetModems()) {
        TMModem& modem = *entry;
        auto address = static_cast<uint16_t>(modem.GetAddress());
        // Goes to 1 first; if 1 is taken, the search below moves the modem on, and the findings
        // then get two lines for it.
        if (address == kBroadcastAddress) {
            address = kFirstAddress;
            modem.SetAddress(address);
            list.Add(modem.GetName() + ": Address changed to " + AddressText(address));
        }
        bool moved = false;
        // The search ends because free addresses remain: it runs only while fewer than 0xFFF0
        // (65520) modems are counted, and the ring has 65533 addresses.
        while ((address == kUnsetAddress || address > kLastAddress || used[address]) &&
               usedCount < kMaxUsedAddresses) {
            address = NextAddress(address);
            moved = true;
        }
        if (moved) {
            modem.SetAddress(address);
            list.Add(modem.GetName() + ": Address changed to " + AddressText(address));
        }
        used[address] = true;
        ++usedCount;

        // The index advances only past a terminal that is kept; after a deletion the next one has
        // moved into the same place.
        for (int index = 0; index < modem.GetTerminalCount();) {
            const uint32_t terminal = modem.GetTerminal(index);
            if (!usedTerminals.insert(terminal).second) {
                const std::string text = Network->GetFilterSet()->AddressToText(terminal, kAddressAsEntered);
                modem.DeleteTerminal(index);
                list.Add("Deleted duplicate terminal address: " + text + " from modem " + modem.GetName());
            } else {
                ++index;
            }
        }
        // Tested after the duplicates are gone, so a substation whose only terminal address
        // belonged to an earlier modem fails here.
        if (modem.GetTerminalCount() == 0 && modem.GetRole() == roleSubstation) {
            list.Add("ERROR: No Terminal addresses defined in modem " + modem.GetName() + " !");
            result = false;
        }
    }
    return result;
}

// Demands exactly one modem with the master station role. It judges the roles alone and does not
// compare them with the network's current master.
bool TMNetworkTopology::CheckMasterStations(TStringList& list)
{
    std::vector<TMModem*> masters;
    for (const auto& modem : Network->GetModems())
        if (modem->GetRole() == roleMasterStation)
            masters.push_back(modem.get());
    if (masters.size() >= 2) {
        std::string line = "ERROR: Too many Master Stations: ";
        for (TMModem* modem : masters)
            line += " " + modem->GetName();
        list.Add(line);
        return false;
    }
    if (masters.empty()) {
        list.Add("ERROR: No Master Station defined!");
        return false;
    }
    return true;
}

// Breadth first from the master. A modem that several links lead to has its turn once, so
// every modem reachable from the master is visited, however the links are drawn.
void TMNetworkTopology::OrientLinks(TStringList&, TWYXProgressTracker&)
{
    // Marks left by an earlier run would keep links from being turned.
    for (const auto& link : Network->GetLinks())
        link->Visited = false;
    TMModem* current = Network->GetMaster();
    std::set<TMModem*> done;
    std::deque<TMModem*> queue;
    while (current) {
        done.insert(current);
        const std::vector<TMLink*> incoming = Network->GetLinksOfModem(current->ObjectId, ldIncoming);
        for (auto it = incoming.rbegin(); it != incoming.rend(); ++it) {
            // A visited link was already followed from a modem nearer the master and points the
            // right way. An unvisited one still points towards the master: with A -> master, the
            // link is turned to master -> A.
            if ((*it)->Visited)
                continue;
            (*it)->Reverse();
            (*it)->Visited = true;
        }
        // Asked after the reversal, so the links just turned are among them and their far ends
        // join the queue.
        const std::vector<TMLink*> outgoing = Network->GetLinksOfModem(current->ObjectId, ldOutgoing);
        for (auto it = outgoing.rbegin(); it != outgoing.rend(); ++it) {
            (*it)->Visited = true;
            if (TMModem* next = (*it)->GetModem2())
                queue.push_back(next);
        }
        current = nullptr;
        while (!current && !queue.empty()) {
            TMModem* next = queue.front();
            queue.pop_front();
            // A modem can be queued by several links before its turn comes; later entries are
            // dropped here, which also ends the walk in a ring.
            if (!done.count(next))
                current = next;
        }
    }
}

// A modem with outgoing links becomes a repeater unless it is a master station; one without
// becomes a substation unless it is the network's master. The master is therefore not demoted
// while it has no links yet.
void TMNetworkTopology::AdjustRolesByLinks(TStringList& list, TWYXProgressTracker&)
{
    TMModem* master = Network->GetMaster();
    for (const auto& entry : Network->GetModems()) {
        TMModem& modem = *entry;
        TQuietSubject quiet(modem);
        // GetLinkIDs returns a list the network refills on every call, so the answer is taken at
        // once and no reference is kept.
        const bool outgoing = !Network->GetLinkIDs(modem.ObjectId, ldOutgoing).Empty();
        const TdModemRole role = modem.GetRole();
        if (outgoing && role != roleMasterStation && role != roleRepeater) {
            modem.SetRole(roleRepeater);
            list.Add(modem.GetName() + ": Role changed to Repeater due to Outgoing Links");
        }
        if (!outgoing && &modem != master && role != roleSubstation) {
            modem.SetRole(roleSubstation);
            list.Add(modem.GetName() + ": Role changed to Substation due to No Outgoing Links");
        }
        if (Network->GetLinkIDs(modem.ObjectId, ldBoth).Empty())
            list.Add("WARNING: " + modem.GetName() + ": No links defined!");
    }
}

// The master station becomes the network's master together with the connection's target
// address, so that requests go to the modem the routes start at.
bool TMNetworkTopology::SetRoleProperties(TStringList&, TWYXProgressTracker&)
{
    for (const auto& entry : Network->GetModems()) {
        TMModem& modem = *entry;
        modem.SetRole(modem.GetRole());
        if (modem.GetRole() == roleMasterStation) {
            SetChoice(modem, kIdStationRole, kStationRoleMaster);
            Network->SetMasterQuiet(&modem);
        } else {
            SetChoice(modem, kIdStationRole, kStationRoleRemote);
            if (TMModem* master = Network->GetMaster())
                modem.GetProperty(kIdMasterAddress)->SetValue(AddressText(master->GetAddress()));
        }
        // Two values only: choice 3 for the master station and choice 4 for the rest, repeaters
        // included.
        SetChoice(modem, kIdNodeType, modem.GetRole() == roleMasterStation ? kNodeTypeMaster : kNodeTypeSubstation);
    }
    return true;
}

// Reads the roles, so it belongs after AdjustRolesByLinks. The master station gets choice 1 and
// all others choice 0.
void TMNetworkTopology::SetFilteringProperty(TStringList&)
{
    for (const auto& modem : Network->GetModems())
        SetChoice(*modem, kIdPacketFiltering, modem->GetRole() == roleMasterStation ? kFilteringMaster : kFilteringOther);
}

}  // namespace wyx
