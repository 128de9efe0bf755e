// Networks: change state, network-wide values, connection, master, prototype, filter set and
// the modem list.

#include "model/MNetwork.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "foundation/Dialogs.h"
#include "foundation/ObjectId.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"

namespace wyx {

// Keeps a network's modems, prototype, connection, filter set and topology in step while their
// values change. The network owns all of them and hands out plain pointers. Setters report in up
// to three ways: the modified mark, the Changed callback and Notify for the observers; which of
// them apply differs from setter to setter. Network-wide values are stored in each modem and in
// the prototype, but read back from the prototype alone. The master is kept by the topology, and
// the connection's target address follows it.
TMNetwork::TMNetwork()
    : TMSubject(MakeObjectId(otNetwork)),
      Prototype(std::make_unique<TMModem>(this)),
      Comm(std::make_unique<TWYXCommModule>()),
      FilterSet(std::make_unique<TWYXFilterSet>())
{
    // Made in the body because the topology is handed the network itself: by now the prototype,
    // the connection and the filter set exist.
    Topology = std::make_unique<TMNetworkTopology>(this);
}

// Links before modems, so that no link outlives the modems it names; the topology before the
// prototype and the modems it may point at are gone only after it.
TMNetwork::~TMNetwork()
{
    Links.clear();
    Topology.reset();
    Modems.clear();
    FilterSet.reset();
    Comm.reset();
    Prototype.reset();
}

// ---- change state ----

void TMNetwork::Changed()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (OnChange)
        OnChange();
}

bool TMNetwork::IsModified()
{
    if (Modified || Comm->IsModified())
        return true;
    // The modems that go through the network's connection would each compare it again.
    return std::any_of(Modems.begin(), Modems.end(),
                       [](auto& modem) { return modem->IsModifiedApartFromNetworkConnection(); });
}

void TMNetwork::ResetModified()
{
    Modified = false;
    for (auto& modem : Modems)
        modem->ClearModified();
    Prototype->ClearModified();
}

// ---- name, flags ----

void TMNetwork::SetName(const std::string& name)
{
    if (name == Name)
        return;
    Name = name;
    Changed();
    SetModified(true);
}

void TMNetwork::SetRedundantNetID(const std::string& id)
{
    if (id == RedundantNetID)
        return;
    RedundantNetID = id;
    SetModified(true);
    Notify();
}

void TMNetwork::SetRoutingMode(const std::string& mode)
{
    RoutingMode = mode;
    SetModified(true);
}

void TMNetwork::SetRoutingChanged(bool changed)
{
    RoutingChanged = changed;
    Changed();
}

// Only showing the settings asks for a new check; hiding them just stores the flag.
void TMNetwork::SetSettingsShown(bool shown)
{
    SettingsShown = shown;
    if (shown)
        Changed();
}

// ---- network-wide values ----

namespace {

// Writes one value with the property's notifications off, so a network-wide write does not set off
// one notification per modem. A modem without the property is passed over.
void SetQuietly(TMModem& modem, WyxId id, const std::string& text)
{
    TMProperty* property = modem.GetProperty(id);
    if (!property)
        return;
    property->SetNotifyEnabled(false);
    property->SetValue(text);
    property->SetNotifyEnabled(true);
}

}  // namespace

// The prototype must be written along with the modems: GetNetID, GetFrequency and IsNetIDImproved
// read only the prototype. Neither the modified mark nor Notify is handled here; a caller that
// needs them adds them.
void TMNetwork::SetValueOnAll(WyxId id, const std::string& text)
{
    for (auto& modem : Modems)
        SetQuietly(*modem, id, text);
    SetQuietly(*Prototype, id, text);
    Changed();
}

void TMNetwork::SetParameterOnAll(TWYXParameter* parameter)
{
    if (parameter)
        SetValueOnAll(parameter->GetID(), parameter->GetValue());
}

void TMNetwork::SetPropertyOnAll(TMProperty* property)
{
    if (property)
        SetParameterOnAll(&property->Parameter);
}

std::string TMNetwork::GetNetID()
{
    TMProperty* id = Prototype->GetProperty(kIdNetworkId);
    return id ? id->GetValue() : kNetIdNotSet;
}

// Three cases. A new ID is written to all modems and marks the network modified. Confirming the
// default unchanged, "ZorvaNet" over "ZorvaNet", only marks the ID as selected. Any other
// unchanged ID returns without a report.
void TMNetwork::SetNetID(const std::string& id)
{
    if (id != GetNetID()) {
        SetValueOnAll(kIdNetworkId, id);
        SetNetIDSelected(true);
        SetModified(true);
    } else if (id == kDefaultNetId) {
        SetNetIDSelected(true);
    } else {
        return;
    }
    // SetValueOnAll has called Changed already, but before the ID was marked as selected; this
    // call lets a check see the mark.
    Changed();
    Notify();
}

std::string TMNetwork::GetFrequency()
{
    TMProperty* frequency = Prototype->GetProperty(kIdFrequency);
    return frequency ? frequency->GetValue() : kFrequencyNotSet;
}

void TMNetwork::SetFrequency(const std::string& frequency)
{
    SetValueOnAll(kIdFrequency, frequency);
    SetValueOnAll(kIdSecondFrequency, frequency);
    Notify();
}

void TMNetwork::SetNetIDImproved(bool improved) { SetValueOnAll(kIdNetworkIdLevel, improved ? "1" : "0"); }

bool TMNetwork::IsNetIDImproved()
{
    TMProperty* level = Prototype->GetProperty(kIdNetworkIdLevel);
    return level && level->Parameter.GetNumericValue() != 0;
}

// ---- connection ----

void TMNetwork::SetOnline(bool online)
{
    if (online == IsOnline())
        return;
    SetModified(true);
    Comm->Online = online;
    Notify();
}

// Walks the single incoming links up to the master. The rules allow a ring of links that does
// not pass the master, so the walk also stops at a modem it has seen before.
int TMNetwork::GetModemTimeout(const std::string& modemId)
{
    const int timeout = Comm->Timeout;
    TMModem* modem = FindModem(modemId);
    if (!modem)
        return timeout;
    // Online, one time-out serves every known modem, whatever its distance from the master. An
    // unknown ID has already returned the plain time-out above.
    if (IsOnline())
        return Comm->OnlineTimeout;
    TMModem* master = GetMaster();
    std::set<TMModem*> visited{modem};
    int hops = 0;
    while (modem != master) {
        // Only a modem with exactly one incoming link has a clear way up. Without a master the
        // walk ends here too, at the first modem with no incoming link, and gives the plain
        // time-out.
        std::vector<TMLink*> incoming = GetLinksOfModem(modem->ObjectId, ldIncoming);
        if (incoming.size() != 1)
            return timeout;
        modem = incoming.front()->GetOtherModem(modem);
        if (!modem || !visited.insert(modem).second)
            return timeout;
        ++hops;
    }
    if (hops == 0)
        return timeout;
    // A time-out read from a file may be as large as the type allows: the product is held at
    // the type's limits.
    const int64_t product = static_cast<int64_t>(timeout) * hops;
    // A time-out of 2000 over 3 hops gives 6000. The product is formed in 64 bits, so 2000000000
    // over 2 hops is cut to 2147483647 instead of overflowing.
    return static_cast<int>(std::clamp<int64_t>(product, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// ---- master, prototype, filter set ----

TMModem* TMNetwork::GetMaster() const { return Topology ? Topology->GetMaster() : nullptr; }

void TMNetwork::SetMaster(TMModem* modem)
{
    if (!Topology || !modem)
        return;
    SetMasterQuiet(modem);
    SetModified(true);
}

// Changes the master and the connection's target address together; setting the master directly on
// the topology would leave requests addressed to the former one.
void TMNetwork::SetMasterQuiet(TMModem* modem)
{
    if (!Topology || !modem)
        return;
    Topology->SetMaster(modem);
    Comm->ModemAddress = static_cast<uint16_t>(modem->GetAddress());
}

void TMNetwork::SetPrototype(const TMModem* modem)
{
    if (!modem)
        return;
    // Copied as a string, because the prototype that holds the ID is destroyed by the assignment
    // below. The modem is also copied before that, so passing the current prototype works.
    const std::string id = Prototype->ObjectId;
    auto copy = std::make_unique<TMModem>(*modem);
    copy->SetParent(this);
    Prototype = std::move(copy);
    Prototype->ObjectId = id;
    Prototype->SetName("");
    Prototype->SetSerial("");
    SetModified(true);
}

// The XML text before and after shows whether the assignment changed anything, so assigning an
// equal set leaves the network unmodified. The master receives the set in either case.
void TMNetwork::SetFilterSet(const TWYXFilterSet* set)
{
    if (!set)
        return;
    const std::string before = FilterSet->ToXMLText();
    FilterSet->Assign(set);
    if (FilterSet->ToXMLText() != before)
        SetModified(true);
    if (TMModem* master = GetMaster())
        master->SetFilterSet(set);
}

// ---- modems ----

TMModem* TMNetwork::GetModem(unsigned index) const
{
    return index < Modems.size() ? Modems[index].get() : nullptr;
}

unsigned TMNetwork::IndexOfModem(const std::string& modemId) const
{
    auto it = std::find_if(Modems.begin(), Modems.end(), IdIs(modemId));
    return static_cast<unsigned>(it - Modems.begin());
}

// Relies on IndexOfModem returning the modem count for an unknown ID: with 5 modems that is 5,
// which GetModem turns into a null pointer.
TMModem* TMNetwork::FindModem(const std::string& modemId) const { return GetModem(IndexOfModem(modemId)); }

TMModem* TMNetwork::FindModemBySerial(const std::string& serial) const
{
    for (auto& modem : Modems)
        if (modem->GetSerial() == serial)
            return modem.get();
    return nullptr;
}

TMModem* TMNetwork::FindModemByValue(WyxId id, const std::string& value) const
{
    for (auto& modem : Modems) {
        TMProperty* property = modem->GetProperty(id);
        if (property && property->GetValue() == value)
            return modem.get();
    }
    return nullptr;
}

TMModem* TMNetwork::AddModem(std::unique_ptr<TMModem> modem)
{
    if (!modem)
        return nullptr;
    modem->SetParent(this);
    // The list holds pointers to the modems, so growing it moves the pointers only, and modem
    // addresses given out earlier stay valid.
    Modems.push_back(std::move(modem));
    return Modems.back().get();
}

TMModem* TMNetwork::CopyModem(const TMModem& modem)
{
    std::unique_ptr<TMModem> clone = modem.Clone();
    clone->SetParent(this);
    Modems.push_back(std::move(clone));
    ++ModemNumber;
    Notify();
    return Modems.back().get();
}

bool TMNetwork::DeleteModem(const std::string& modemIdRef)
{
    const std::string modemId = modemIdRef;  // callers pass the modem's own ID
    TMModem* modem = FindModem(modemId);
    if (!modem)
        return false;
    // The master is refused before anything is touched, so its links stay too, and the topology is
    // not left pointing at a deleted modem.
    if (modem == GetMaster()) {
        ShowInfoBox("Modem " + modem->GetName() +
                    " is the master modem.\n New master must be set before deleting this modem ");
        return false;
    }
    // The search starts afresh after each deletion, because removing a link from the list
    // invalidates the iterator. DeleteLink has to take the found link out of the list, or the loop
    // would not end.
    for (;;) {
        auto it = std::find_if(Links.begin(), Links.end(), [modem](auto& link) {
            return link->GetModem1() == modem || link->GetModem2() == modem;
        });
        if (it == Links.end())
            break;
        DeleteLink((*it)->ObjectId);
    }
    Modems.erase(Modems.begin() + IndexOfModem(modemId));
    SetModified(true);
    Notify();
    return true;
}

}  // namespace wyx
