// The monitoring poll list built from the polled IDs and the system's networks, modems and links.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetworkFixture.h"
#include "foundation/GuiThread.h"
#include "foundation/WellKnownIds.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "protocol/WYXIdentifiers.h"

using namespace wyx;

namespace {

// Builds a system with one network, North, of a master M and two modems A and B, and checks the
// list RebuildPollList makes of it. Tests choose the polled IDs and switches in the monitoring
// settings, rebuild, and compare the items in order. Items() reduces each item to command, target
// and value, and other fields are checked singly where they matter. The list does not follow the
// settings by itself here, so each change needs another rebuild.
class PollListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UseShippedIds();
        network = system.AddNetwork(false);
        network->SetName("North");
        // The two time-outs are far apart, so an item's value tells which one was used.
        network->Comm->Timeout = 700;
        network->Comm->OnlineTimeout = 9000;
        master = AddModem("M", 1);
        // Having a master matters to the lists below: some IDs are not polled at it.
        network->SetMasterQuiet(master);
        a = AddModem("A", 2);
        b = AddModem("B", 3);
        settings = system.GetMonitoringSettings();
    }

    TMModem* AddModem(const std::string& name, uint16_t address)
    {
        // The network takes ownership; the returned pointer is only a reference for the test.
        TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
        modem->SetName(name);
        modem->SetAddress(address);
        return modem;
    }

    // "<command name>:<target name>:<value>" per item.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (const TMPollItem& item : settings->PollList) {
            // The item holds just the target's ID. One that no longer leads to a modem shows as
            // "?" instead of being followed.
            TMModem* target = system.FindModem(item.TargetID);
            items.push_back(TWYXIdentifiers::CommandToText(static_cast<char>(item.CommandType)) + ":" +
                            (target ? target->GetName() : "?") + ":" + item.Value);
        }
        return items;
    }

    // Checks that changes request wait here until a test runs them; none does.
    TManualGuiThread gui;
    // Members are destroyed in reverse order, so the system goes first, while this scope and the
    // thread object it points to still exist.
    TScopedGuiThread guiScope{&gui};
    TMSystem system;
    TMNetwork* network = nullptr;
    TMModem* master = nullptr;
    TMModem* a = nullptr;
    TMModem* b = nullptr;
    TMMonitoringSettings* settings = nullptr;
};

}  // namespace

TEST_F(PollListTest, NothingPolledOrNoNetworksGiveNoItems)
{
    // A leftover item shows that a rebuild empties the list even when nothing is polled.
    settings->AddPollItem(TMPollItem());
    system.RebuildPollList();
    EXPECT_TRUE(settings->PollList.empty());

    // The opposite case: an ID to poll, but no network to poll it in.
    TMSystem empty;
    empty.GetMonitoringSettings()->PolledIDs = {kIdVoltage};
    empty.RebuildPollList();
    EXPECT_TRUE(empty.GetMonitoringSettings()->PollList.empty());
}

TEST_F(PollListTest, EveryModemOfEveryNetworkPerPolledId)
{
    TMNetwork* south = system.AddNetwork(false);
    south->SetName("South");
    TMModem* s = south->AddModem(std::make_unique<TMModem>(south));
    s->SetName("S");
    settings->PolledIDs = {kIdVoltage, kIdLocalRssi};
    settings->SetRetryCount(9);
    system.RebuildPollList();
    // IDs form the outer loop, networks and modems the inner ones. The voltage goes to all four
    // modems. The local level leaves out M, the master of North, but includes S, whose network has
    // no master, which makes 4 + 3 = 7 items.
    const std::vector<std::string> expected = {"GETVAL:M:", "GETVAL:A:", "GETVAL:B:", "GETVAL:S:", "GETVAL:A:", "GETVAL:B:", "GETVAL:S:"};
    EXPECT_EQ(Items(), expected);
    const TMPollItem& first = settings->PollList[0];
    EXPECT_EQ(first.WYXID, kIdVoltage);
    EXPECT_EQ(first.NetworkName, "North");
    EXPECT_EQ(first.NetworkID, network->GetNetID());
    EXPECT_EQ(first.RetryCount, 9);
    EXPECT_EQ(first.MasterPort, network->Comm->GetDescription());
    EXPECT_EQ(first.Timeout, static_cast<uint32_t>(network->GetModemTimeout(master->ObjectId)));
    // A poll item starts with 1 here, so the rebuild has to clear it for targets reached through
    // the network's connection.
    EXPECT_EQ(first.DirectIP, 0);
    EXPECT_EQ(settings->PollList[3].NetworkName, "South");
}

TEST_F(PollListTest, LinkLevelsArePolledAtBothEndsOfEveryLink)
{
    TMLink* link = nullptr;
    ASSERT_EQ(network->ConnectModems(master, a, &link), crConnected);
    // Both IDs lead to the same list: the level is obtained by a SETVAL of kIdSetAnswer, whichever
    // of the two was chosen.
    for (const WyxId id : {kIdRssi, kIdSetAnswer}) {
        settings->PolledIDs = {id};
        system.RebuildPollList();
        // Each end is sent the address of the other: A, at address 2, gets the value 1, and M, at
        // address 1, gets 2.
        const std::vector<std::string> expected = {"SETVAL:A:1", "SETVAL:M:2"};
        EXPECT_EQ(Items(), expected);
        for (const TMPollItem& item : settings->PollList)
            EXPECT_EQ(item.WYXID, kIdSetAnswer);
    }
    // A link whose end is gone measures nothing.
    ASSERT_EQ(network->ConnectModems(a, b, &link), crConnected);
    link->Modem2 = "TYPE0gone";
    system.RebuildPollList();
    // The polled ID is still the one from the last pass. Only the link between M and A contributes
    // its two items; the damaged one adds none, not even for the end that still exists.
    EXPECT_EQ(Items().size(), 2u);
}

TEST_F(PollListTest, AnycastTargets)
{
    a->AddTerminal(100);
    // The master gets a terminal too, to show that it is still polled with GETVAL.
    master->AddTerminal(101);
    struct Case {
        const char* name;
        bool online, anycast;
        const char* model;
        std::vector<std::string> items;
    };
    // Anycast needs both switches, a suitable device model and a terminal at the modem. In the
    // first row only A meets them all and gets two items, while B has no terminal and keeps
    // GETVAL.
    const Case cases[] = {
        {"online anycast", true, true, "", {"GETVAL:M:", "ANYCAST:A:", "ANYCAST:A:", "GETVAL:B:"}},
        {"anycast offline", false, true, "", {"GETVAL:M:", "GETVAL:A:", "GETVAL:B:"}},
        {"online without anycast", true, false, "", {"GETVAL:M:", "GETVAL:A:", "GETVAL:B:"}},
        {"a model without anycast polling", true, true, "ZORVAMAX VQ", {"GETVAL:M:", "GETVAL:A:", "GETVAL:B:"}},
    };
    settings->PolledIDs = {kIdVoltage};
    for (const Case& c : cases) {
        // Sets the online state of monitoring, not that of the network.
        settings->SetOnline(c.online);
        settings->SetAnycast(c.anycast);
        network->GetTopology()->Settings[TMNetworkTopology::kDeviceModelKey] = c.model;
        system.RebuildPollList();
        EXPECT_EQ(Items(), c.items) << c.name;
    }
}

TEST_F(PollListTest, OnlineTimeoutsAndCustomConnections)
{
    settings->PolledIDs = {kIdVoltage};
    settings->SetOnline(true);
    system.RebuildPollList();
    // Online, the network's OnlineTimeout applies to all targets.
    for (const TMPollItem& item : settings->PollList)
        EXPECT_EQ(item.Timeout, 9000u);

    TWYXConnection own;
    own.Address = "127.0.0.9";
    own.IPPort = 4001;
    own.ConnectionStyle = csRawPort;
    // Marks the connection as B's own; the others keep using the network's.
    own.ConnectionMode = cmOwn;
    b->SetConnection(own);
    settings->SetUseCustomConnections(true);
    system.RebuildPollList();
    // Asserted, since the items are then read by position, B being the third.
    ASSERT_EQ(settings->PollList.size(), 3u);
    EXPECT_EQ(settings->PollList[2].MasterPort, own.GetDescription());
    // The flag goes with the modem's own connection, while A, without one, stays on the network's
    // port.
    EXPECT_EQ(settings->PollList[2].DirectIP, 1);
    EXPECT_EQ(settings->PollList[1].MasterPort, network->Comm->GetDescription());

    // B still has its own connection, but with the switch off it is ignored and the network's port
    // is used again.
    settings->SetUseCustomConnections(false);
    system.RebuildPollList();
    EXPECT_EQ(settings->PollList[2].MasterPort, network->Comm->GetDescription());
}
