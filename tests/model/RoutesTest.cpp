// Route texts, the master's route table generated from the links, return routes and clearing.

#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"
#include "model/MRoute.h"

using namespace wyx;
using namespace wyx::test;

namespace {

TEST(Route, Text)
{
    // Hops are four hex digits each, joined by commas; a colon and the terminal address in eight
    // digits follow. {2, 3} with 0xFF gives 0002,0003:000000FF, and a route without hops starts
    // with the colon.
    const struct {
        std::vector<uint16_t> hops;
        uint32_t terminal;
        const char* text;
    } cases[] = {
        {{2, 3}, 0xFF, "0002,0003:000000FF"},
        {{kBroadcastHop}, 0xFF, "FFFF:000000FF"},
        {{}, 0, ":00000000"},
        {{0xABCD}, 0x12345678, "ABCD:12345678"},
    };
    for (const auto& c : cases) {
        TMRoute route;
        route.Hops = c.hops;
        route.TerminalAddress = c.terminal;
        EXPECT_EQ(route.ToText(), c.text);
    }
}

class RoutesTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        master = AddModem("M", 1);
        network->SetMaster(master);
        topology = network->GetTopology();
    }

    std::string Entry(int i) { return master->GetProperty(kIdRouteTableFirst + i)->GetValue(); }
    // What an emptied entry reads as: the route codec shows no route as ":00000000".
    static std::string Emptied()
    {
        auto entry = TMProperty::Create(kIdRouteTableFirst);
        entry->LoadValue("");
        return entry->GetValue();
    }
    std::string Count() { return master->GetProperty(kIdRouteCount)->GetValue(); }
    // Reads only as many entries as the count property says, so leftovers behind the last route
    // don't show here.
    std::vector<std::string> Table()
    {
        std::vector<std::string> entries;
        const int count = std::stoi(Count());
        for (int i = 0; i < count; ++i)
            entries.push_back(Entry(i));
        return entries;
    }

    TMModem* master = nullptr;
    TMNetworkTopology* topology = nullptr;
};

TEST_F(RoutesTest, TableOfATreeWithTerminalAddresses)
{
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    a->AddTerminal(0x10);
    a->AddTerminal(0x11);
    b->AddTerminal(0x20);
    Connect(master, a);
    Connect(a, b);
    // Index 3 is the first slot behind the three routes expected below, so this stale route must
    // be emptied.
    master->GetProperty(kIdRouteTableFirst + 3)->LoadValue("0009:00000001");
    ResetCounts();

    ASSERT_TRUE(topology->CalculateRoutes(master));
    // The hops are the modems on the way down from the master, the master itself left out: A at
    // address 2 is one hop, B behind it gives 0002,0003. Each terminal address gets its own entry.
    EXPECT_EQ(Table(), (std::vector<std::string>{"0002:00000010", "0002:00000011", "0002,0003:00000020"}));
    EXPECT_EQ(Count(), "3");
    TMProperty* after = master->GetProperty(kIdRouteTableFirst + 3);
    EXPECT_EQ(after->GetValue(), Emptied());  // without marks
    EXPECT_FALSE(after->IsSyncNeeded());
    EXPECT_TRUE(master->GetProperty(kIdRouteTableFirst)->IsSyncNeeded());
    EXPECT_EQ(networkFrame.updates, 1);  // one notification for the whole table
    EXPECT_TRUE(network->IsNotifyEnabled());

    master->SetBroadcastRoute(true);
    master->SetBroadcastTerminalAddress(0xFF);
    ASSERT_TRUE(topology->CalculateRoutes(master));
    // One entry is added, FFFF with the broadcast terminal address; here it lands behind A's
    // routes and ahead of B's longer one.
    EXPECT_EQ(Table(), (std::vector<std::string>{"0002:00000010", "0002:00000011", "FFFF:000000FF",
                                                 "0002,0003:00000020"}));
}

TEST_F(RoutesTest, MasterWithoutLinks)
{
    master->GetProperty(kIdRouteTableFirst)->LoadValue("0002:00000001");
    ASSERT_TRUE(topology->CalculateRoutes(master));
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(Entry(0), Emptied());
    EXPECT_FALSE(master->GetProperty(kIdRouteTableFirst)->IsSyncNeeded());
}

TEST_F(RoutesTest, OnlyTheNetworksMasterGetsATable)
{
    TMModem* a = AddModem("A", 2);
    EXPECT_FALSE(topology->CalculateRoutes(a));
    EXPECT_FALSE(topology->CalculateRoutes(nullptr));
    // A refusal leaves no trace: not even the count property has been added.
    EXPECT_FALSE(a->Properties.Contains(kIdRouteCount));
}

TEST_F(RoutesTest, AModemOnTwoWaysGetsTheEntriesOfBoth)
{
    // Links a file may hold although the drawing rules refuse them: C has two incoming links.
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    TMModem* c = AddModem("C", 4);
    c->AddTerminal(0x40);
    Connect(master, a);
    Connect(master, b);
    Connect(a, c);
    // Put together by hand, not with Connect, because C already has its incoming link from A.
    TMLink* bc = network->CreateLink();
    bc->SetModem1(b);
    bc->SetModem2(c);
    ASSERT_TRUE(topology->CalculateRoutes(master));
    EXPECT_EQ(Table(), (std::vector<std::string>{"0002,0004:00000040", "0003,0004:00000040"}));
}

TEST_F(RoutesTest, RingsOfLinksEndWithAClearTable)
{
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    TMModem* c = AddModem("C", 4);
    a->AddTerminal(0xA);
    b->AddTerminal(0xB);
    c->AddTerminal(0xC);
    Connect(master, a);
    Connect(a, b);
    Connect(b, c);
    // c -> a and c -> master close two rings; a file can hold them.
    for (TMModem* to : {a, master}) {
        TMLink* link = network->CreateLink();
        link->SetModem1(c);
        link->SetModem2(to);
    }
    ASSERT_TRUE(topology->CalculateRoutes(master));
    // The table is that of the plain chain: a way ends where it would reach a modem already on it,
    // so 2, 3, 4 doesn't go back to 2. Merely having been seen isn't enough to end it, as the test
    // before shows with C.
    EXPECT_EQ(Table(), (std::vector<std::string>{"0002:0000000A", "0002,0003:0000000B", "0002,0003,0004:0000000C"}));
}

TEST_F(RoutesTest, MoreTerminalRoutesThanTheTableHoldsAreRefused)
{
    TMModem* a = AddModem("A", 2);
    for (uint32_t t = 1; t <= kRouteTableSize + 1; ++t)
        a->AddTerminal(t);
    Connect(master, a);
    // An old table of one route, which has to survive the refusal unchanged.
    master->GetProperty(kIdRouteCount)->LoadValue("1");
    master->GetProperty(kIdRouteTableFirst)->LoadValue("0002:00000001");
    // The first ID behind the table; its value is read back after loading, since the text read may
    // differ from the text loaded.
    const WyxId afterTable = kIdRouteTableLast + 1;
    master->GetProperty(afterTable)->LoadValue("");
    const std::string before = master->GetProperty(afterTable)->GetValue();
    topology->Report.clear();
    ResetCounts();

    EXPECT_FALSE(topology->CalculateRoutes(master));
    // Nothing is written in part: count and first route are the old ones, although the first
    // hundred routes would have fitted.
    EXPECT_EQ(Count(), "1");
    EXPECT_EQ(Entry(0), "0002:00000001");
    EXPECT_EQ(master->GetProperty(afterTable)->GetValue(), before);
    EXPECT_NE(topology->Report.find("route table"), std::string::npos);
    EXPECT_TRUE(network->IsNotifyEnabled());

    a->DeleteTerminal(0);  // exactly 100 fit
    EXPECT_TRUE(topology->CalculateRoutes(master));
    EXPECT_EQ(Count(), "100");
    // Terminal address 1 is gone, so 2 to 101 remain and the last entry, index 99, holds 101 =
    // 0x65.
    EXPECT_EQ(Entry(99), "0002:00000065");
}

TEST_F(RoutesTest, ReturnRouteNeedsTheFirmwareAndWalksUpToTheMaster)
{
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    TMModem* lone = AddModem("L", 9);
    Connect(master, a);
    Connect(a, b);
    b->GetProperty(kIdFirmware)->LoadValue("4.0.13.31");
    EXPECT_FALSE(topology->GenerateReturnRoute(b, master));
    EXPECT_FALSE(b->Properties.Contains(kIdRouteCount));
    EXPECT_FALSE(topology->GenerateReturnRoute(master, master));

    for (TMModem* m : {a, b, lone})
        m->GetProperty(kIdFirmware)->LoadValue("4.0.13.32");
    // The hops go upwards and include the master: from B first A at 2, then the master at 1. A
    // modem without an incoming link still gets one entry, with no hops.
    const struct {
        TMModem* modem;
        const char* route;
    } cases[] = {{a, "0001:00000000"}, {b, "0002,0001:00000000"}, {lone, ":00000000"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(topology->GenerateReturnRoute(c.modem, master));
        EXPECT_EQ(c.modem->GetProperty(kIdRouteTableFirst)->GetValue(), c.route);
        EXPECT_EQ(c.modem->GetProperty(kIdRouteCount)->GetValue(), "1");
        EXPECT_TRUE(c.modem->GetProperty(kIdRouteTableFirst)->IsSyncNeeded());
    }
}

TEST_F(RoutesTest, ReturnRouteEndsOnARing)
{
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    Connect(a, b);
    TMLink* back = network->CreateLink();  // a ring a file can hold
    back->SetModem1(b);
    back->SetModem2(a);
    a->GetProperty(kIdFirmware)->LoadValue("5.0.0.0");
    ASSERT_TRUE(topology->GenerateReturnRoute(a, master));
    // The walk goes from A up to B at 3 and stops where A would come again; the master isn't on
    // the ring, so its address doesn't appear, and the call still succeeds.
    EXPECT_EQ(a->GetProperty(kIdRouteTableFirst)->GetValue(), "0003:00000000");
}

TEST_F(RoutesTest, ClearingTheMastersRoutes)
{
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        for (int i = 0; i < kRouteTableSize; ++i)
            master->GetProperty(kIdRouteTableFirst + i)->LoadValue("0002:00000001");
        // LoadValue leaves marks as they are, so both kinds are cleared by hand; an old sync mark
        // would otherwise pass for one set by ClearMasterRoutes.
        master->Properties.ClearSaveNeeded();
        for (int i = 0; i < kRouteTableSize; ++i)
            master->GetProperty(kIdRouteTableFirst + i)->SetSyncNeeded(false);
        topology->ClearMasterRoutes(quiet);
        EXPECT_EQ(Count(), "0");
        for (int i = 0; i < kRouteTableSize; ++i) {
            TMProperty* entry = master->GetProperty(kIdRouteTableFirst + i);
            EXPECT_EQ(entry->GetValue(), Emptied());
            // The quiet flag only decides about the sync marks; the values are emptied either way.
            EXPECT_EQ(entry->IsSyncNeeded(), !quiet);
        }
    }
}

}  // namespace
