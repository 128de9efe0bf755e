// The network check: rebuilds the network's to-do list from its name, modems, addresses,
// terminal addresses and links. It repairs nothing; the items do.

#include <algorithm>
#include <exception>
#include <map>
#include <string_view>
#include <vector>

#include "foundation/DebugLog.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MTodoItems.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// Turns the present state of a network into to-do items, each aimed at its target by object ID
// rather than by pointer. CheckNetwork clears the old list and runs BuildTodoList, which adds
// items in the order of its tests. How far it goes depends on the modem count: an empty network
// and one with a single modem return early with the next thing to do, and only from two modems on
// are addresses, terminals, links and synchronisation looked at. FindFreeAddress supplies the
// proposals for address items.
constexpr uint16_t kFirstFreeAddress = 2;
constexpr uint16_t kLastFreeAddress = 0xFFFD;
constexpr uint16_t kUnsetAddress = 0;
constexpr uint16_t kBroadcastAddress = 0xFFFF;
// TWYXFilterSet::AddressToText in the notation the set's protocol enters addresses in.
constexpr int kAddressAsEntered = 3;

// Builds the items that need no more than a target and returns them as the base type AddTodo is
// given; address items carry more fields and go through AddFixAddressTodo.
template <typename Item>
std::unique_ptr<TMTodoItem> Make(const std::string& targetId)
{
    return std::make_unique<Item>(targetId);
}

}  // namespace

// Returns the lowest address not in use: with 2, 3 and 5 taken it gives 4. The table has 0x10000
// entries, so any 16-bit address can index it. When the whole range is taken it throws, which ends
// the check.
uint16_t TMNetworkTopology::FindFreeAddress(const std::vector<uint16_t>& used)
{
    std::vector<bool> taken(0x10000, false);
    for (uint16_t address : used)
        taken[address] = true;
    for (uint32_t candidate = kFirstFreeAddress; candidate <= kLastFreeAddress; ++candidate)
        if (!taken[candidate])
            return static_cast<uint16_t>(candidate);
    throw Exception("No free addresses in network.");
}

void TMNetworkTopology::AddFixAddressTodo(const std::string& modemId, const std::string& proposed,
                                          const std::string& address, bool isTerminal)
{
    auto item = std::make_unique<TMTodoFixAddress>(modemId);
    item->NewValue = proposed;
    item->Address = address;
    item->IsTerminal = isTerminal;
    AddTodo(std::move(item));
}

// A failure while the list is built (no free address left, among others) ends the check with
// the items made so far; the view then shows them.
void TMNetworkTopology::CheckNetwork()
{
    ClearTodoList();
    std::scoped_lock lock(TodoLock);
    try {
        BuildTodoList();
    } catch (const std::exception& e) {
        DebugLog(std::string("CheckNetwork ended early: ") + e.what());
    }
}

void TMNetworkTopology::BuildTodoList()
{
    TMNetwork& network = *Network;
    const std::string& networkId = network.ObjectId;
    if (network.GetName() == TMNetwork::kDefaultName)
        AddTodo(Make<TMTodoNameNetwork>(networkId));
    if (network.GetModemCount() == 0) {
        AddTodo(Make<TMTodoAddModem>(networkId));
        return;
    }
    if (!network.NetIDSelected)
        AddTodo(Make<TMTodoNetID>(networkId));
    // Looks at the master's own filter set, not the network's; without a master no protocol item
    // is made.
    if (TMModem* master = network.GetMaster(); master && master->GetFilterSet()->GetCount() == 0)
        AddTodo(Make<TMTodoProtocol>(networkId));
    if (network.GetModemCount() == 1) {
        TMModem* only = network.GetModem(0);
        if (only->IsSettingsUnchanged())
            AddTodo(Make<TMTodoShowSettingPage>(only->ObjectId));
        AddTodo(Make<TMTodoNewModem>(networkId));
        return;
    }

    std::vector<uint16_t> addresses;
    // Equal keys keep the order in which they were inserted, so within one address the modems
    // stand in network order. Both maps hold the current values, not the proposed ones.
    std::multimap<uint16_t, TMModem*> byAddress;
    std::multimap<uint32_t, TMModem*> byTerminal;
    for (auto& held : network.GetModems()) {
        TMModem* modem = held.get();
        const auto address = static_cast<uint16_t>(modem->GetAddress());
        byAddress.emplace(address, modem);
        addresses.push_back(address);
        if (address == kUnsetAddress || address == kBroadcastAddress) {
            const uint16_t proposed = FindFreeAddress(addresses);
            // The proposal counts as used from here on, so two items of one check do not propose
            // the same address.
            addresses.push_back(proposed);
            AddFixAddressTodo(modem->ObjectId, std::to_string(proposed), std::to_string(address), false);
        }
        for (uint32_t terminal : modem->Terminals)
            byTerminal.emplace(terminal, modem);
        if (modem->GetTerminalCount() == 0 && modem->GetRole() == roleSubstation)
            AddTodo(Make<TMTodoTerminalAddress>(modem->ObjectId));
    }
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());

    for (auto it = byAddress.begin(); it != byAddress.end();) {
        auto last = byAddress.upper_bound(it->first);
        if (std::distance(it, last) >= 2) {
            // The modem added last is the one asked to move. Three modems at address 7 give one
            // item per check, for the third; the second gets its turn in a check after that is
            // repaired.
            TMModem* later = std::prev(last)->second;
            const uint16_t proposed = FindFreeAddress(addresses);
            addresses.push_back(proposed);
            AddFixAddressTodo(later->ObjectId, std::to_string(proposed), std::to_string(it->first), false);
        }
        it = last;
    }
    for (auto it = byTerminal.begin(); it != byTerminal.end();) {
        auto last = byTerminal.upper_bound(it->first);
        // A terminal address entered twice in one modem counts as a duplicate as well. The
        // proposal stays empty, as no free terminal address is worked out here.
        if (std::distance(it, last) >= 2)
            AddFixAddressTodo(std::prev(last)->second->ObjectId, "",
                              network.GetFilterSet()->AddressToText(it->first, kAddressAsEntered), true);
        it = last;
    }

    // The ends of every link, gathered once and sorted: a search of the links per modem takes
    // long in a network of a thousand modems.
    std::vector<std::string_view> linked;
    linked.reserve(network.Links.size() * 2);
    for (const auto& link : network.Links) {
        linked.push_back(link->Modem1);
        linked.push_back(link->Modem2);
    }
    // The binary search below needs the sorted order; an ID that occurs several times does no
    // harm.
    std::sort(linked.begin(), linked.end());
    for (auto& modem : network.GetModems()) {
        if (modem->IsSettingsUnchanged())
            AddTodo(Make<TMTodoShowSettingPage>(modem->ObjectId));
        if (!std::binary_search(linked.begin(), linked.end(), std::string_view(modem->ObjectId)))
            AddTodo(Make<TMTodoLink>(modem->ObjectId));
    }
    if (network.RoutingChanged)
        AddTodo(Make<TMTodoCheckRouting>(networkId));
    // A loop of its own, so that the synchronisation items come last in the list.
    for (auto& modem : network.GetModems())
        if (modem->IsSyncNeeded())
            AddTodo(Make<TMTodoSync>(modem->ObjectId));
}

}  // namespace wyx
