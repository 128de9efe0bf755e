// The network check: which to-do items a network gets, in which order.

#include <gtest/gtest.h>

#include <functional>

#include "NetworkFixture.h"
#include "filter/WYXFilter.h"
#include "model/MNetworkTopology.h"
#include "model/MTodoItems.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Runs the network check and turns its to-do list into one line of text, so that a single
// comparison covers the kind, target and order of the items. Settled meets the demands on the
// network as a whole, and Done those on a single modem. A test starts from these two, changes a
// few things and expects the words that follow from them. Linking modems brings a routes item, so
// tests that do not want it clear RoutingChanged after their last Connect.
class NetworkCheckTest : public NetworkTest {
protected:
    // The list as "Kind:target" words; the target is the modem's name or "net".
    std::string Check()
    {
        TMNetworkTopology& topology = *network->GetTopology();
        topology.CheckNetwork();
        // The lock is held for the whole walk, so the item pointers stay valid while their texts
        // are built.
        std::scoped_lock lock(topology.TodoLock);
        std::string text;
        for (TMTodoItem* item : topology.GetTodoList()) {
            // A target that is no modem is compared with the network's own ID. Anything else shows
            // as "?" and makes the comparison fail visibly.
            TMModem* modem = network->FindModem(item->TargetId);
            std::string target = modem ? modem->GetName() : item->TargetId == network->ObjectId ? "net" : "?";
            if (!text.empty())
                text += " ";
            text += Kind(item) + ":" + target;
            // An address item shows old and new value, as in "(5->2)". A terminal item shows just
            // the address.
            if (auto* fix = dynamic_cast<TMTodoFixAddress*>(item))
                text += "(" + fix->Address + (fix->IsTerminal ? "" : "->" + fix->NewValue) + ")";
        }
        return text;
    }

    static std::string Kind(TMTodoItem* item)
    {
        if (dynamic_cast<TMTodoNameNetwork*>(item)) return "Name";
        if (dynamic_cast<TMTodoAddModem*>(item)) return "AddModem";
        if (dynamic_cast<TMTodoNewModem*>(item)) return "NewModem";
        if (dynamic_cast<TMTodoNetID*>(item)) return "NetID";
        if (dynamic_cast<TMTodoProtocol*>(item)) return "Protocol";
        if (dynamic_cast<TMTodoShowSettingPage*>(item)) return "Settings";
        if (dynamic_cast<TMTodoTerminalAddress*>(item)) return "Terminal";
        if (auto* fix = dynamic_cast<TMTodoFixAddress*>(item)) return fix->IsTerminal ? "FixTerminal" : "FixAddress";
        if (dynamic_cast<TMTodoLink*>(item)) return "Link";
        if (dynamic_cast<TMTodoCheckRouting*>(item)) return "Routes";
        if (dynamic_cast<TMTodoSync*>(item)) return "Sync";
        // An item class not named above appears as "Other", so a new kind of item breaks a test
        // instead of going unnoticed.
        return "Other";
    }

    // A named network with a chosen ID and a master whose protocol has a filter.
    TMModem* Settled()
    {
        network->SetName("North");
        network->NetIDSelected = true;
        TMModem* m = AddModem("M", 1);
        network->SetMaster(m);
        m->SetRole(roleMasterStation);
        // Without a filter in the master's set the check asks for a protocol, as
        // EmptyAndSmallNetworks shows by clearing it.
        TWYXFilterSet set;
        set.AddFilter(std::make_unique<TWYXFilter>());
        m->SetFilterSet(&set);
        return m;
    }

    // Makes the modem need nothing of its own: synchronised, a terminal address, looked at.
    static void Done(TMModem* modem, uint32_t terminal)
    {
        // Zero stands for no terminal address, for modems that do not need one or get theirs from
        // the test.
        if (terminal)
            modem->Terminals.push_back(terminal);
        modem->SetValues({}, nullptr, nullptr);
        modem->Properties.ClearSaveNeeded();
        // A property still marked here would give the modem a "Sync" item.
        for (auto& [id, p] : modem->Properties.Properties)
            p->SetSyncNeeded(false);
        modem->SetValues({}, nullptr, nullptr);
        // While this flag is true, the check adds a "Settings" item for the modem.
        modem->SetSettingsUnchanged(false);
    }
};

TEST_F(NetworkCheckTest, EmptyAndSmallNetworks)
{
    EXPECT_EQ(Check(), "Name:net AddModem:net");

    TMModem* m = Settled();
    m->SetSettingsUnchanged(true);
    EXPECT_EQ(Check(), "Settings:M NewModem:net");
    m->SetSettingsUnchanged(false);
    EXPECT_EQ(Check(), "NewModem:net");
    network->NetIDSelected = false;
    m->GetFilterSet()->Clear();
    // Items for the network as a whole come first, and the offer of a further modem comes last.
    EXPECT_EQ(Check(), "NetID:net Protocol:net NewModem:net");
}

TEST_F(NetworkCheckTest, ItemsOfAGrowingNetworkInTheirOrder)
{
    TMModem* m = Settled();
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    Done(m, 0);
    Done(a, 0x10);
    Done(b, 0);
    b->SetRole(roleRepeater);  // a repeater needs no terminal address
    network->RoutingChanged = false;
    EXPECT_EQ(Check(), "Link:M Link:A Link:B");

    Connect(m, a);
    // The link satisfies both of its ends at once, so M and A leave the list together and B
    // remains.
    EXPECT_EQ(Check(), "Link:B Routes:net");
    Connect(a, b);
    a->SetRole(roleSubstation);
    a->Terminals.clear();
    a->SetSyncNeeded(true);
    b->SetSettingsUnchanged(true);
    // The order goes by kind and not by modem: A appears first for its terminal address and again
    // at the end for its synchronisation.
    EXPECT_EQ(Check(), "Terminal:A Settings:B Routes:net Sync:A");
}

TEST_F(NetworkCheckTest, DuplicateAddresses)
{
    TMModem* m = Settled();
    TMModem* a = AddModem("A", 5);
    TMModem* b = AddModem("B", 5);
    for (TMModem* x : {m, a, b})
        Done(x, 0);
    a->Terminals.push_back(0x20);
    b->Terminals.push_back(0x20);
    m->Terminals.push_back(0x30);
    m->Terminals.push_back(0x30);
    Connect(m, a);
    Connect(m, b);
    network->RoutingChanged = false;
    // A keeps address 5 and the later modem B has to move. Address 1 belongs to M, so 2 is the
    // first free one. Terminal addresses are shown in decimal, 0x20 as 32 and 0x30 as 48. The
    // second pair lies within M alone, so duplicates count inside one modem too.
    EXPECT_EQ(Check(), "FixAddress:B(5->2) FixTerminal:B(32) FixTerminal:M(48)");
}

TEST_F(NetworkCheckTest, UnsetAddressesAreFixedOneByOneAndOnceMore)
{
    Settled();
    TMModem* x = AddModem("X", 0);
    TMModem* y = AddModem("Y", 0);
    TMModem* z = AddModem("Z", 0);
    for (TMModem* modem : {x, y, z}) {
        Done(modem, 1);
        modem->Terminals.clear();
        modem->SetRole(roleRepeater);
    }
    Done(network->GetMaster(), 0);
    network->GetMaster()->SetRole(roleRepeater);
    Connect(network->GetMaster(), x);
    Connect(network->GetMaster(), y);
    Connect(network->GetMaster(), z);
    network->RoutingChanged = false;
    // Each proposed address counts as taken for the next modem: M has 1, so X, Y and Z get 2, 3
    // and 4. The last modem is then listed once more with 5, and the test holds the check to
    // exactly this list.
    EXPECT_EQ(Check(), "FixAddress:X(0->2) FixAddress:Y(0->3) FixAddress:Z(0->4) FixAddress:Z(0->5)");
}

TEST_F(NetworkCheckTest, FreeAddressesStartAtTwoAndRunOut)
{
    std::vector<uint16_t> all;
    // The counter is wider than an address. A 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t a = 0; a <= 0xFFFF; ++a)
        all.push_back(static_cast<uint16_t>(a));
    EXPECT_THROW(TMNetworkTopology::FindFreeAddress(all), Exception);
    // The vector holds every number at its own index, so removing this position frees exactly
    // address 0x1234.
    all.erase(all.begin() + 0x1234);
    EXPECT_EQ(TMNetworkTopology::FindFreeAddress(all), 0x1234);
    EXPECT_EQ(TMNetworkTopology::FindFreeAddress({1, 5}), 2);
    // Even with nothing in use the search starts at 2, so 0 and 1 are never handed out.
    EXPECT_EQ(TMNetworkTopology::FindFreeAddress({}), 2);
}

TEST_F(NetworkCheckTest, TheThreadHoldingTheListLockMayCheckAgain)
{
    Settled();
    AddModem("A", 2);
    TMNetworkTopology& topology = *network->GetTopology();
    topology.CheckNetwork();
    std::scoped_lock lock(topology.TodoLock);  // the same thread may check again under it
    // With a mutex that one thread cannot take twice, locking it again inside the check would hang
    // here.
    topology.CheckNetwork();
    EXPECT_FALSE(topology.GetTodoList().empty());
}

}  // namespace
