// The common-settings run: address repair, the master check, link orientation, roles and their
// settings, the routes, and what the run shows, asks and reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetworkFixture.h"
#include "ProgressRecorder.h"
#include "ServicesRecorder.h"
#include "filter/WYXFilter.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"

using namespace wyx;
using namespace wyx::test;

namespace {

using Lines = std::vector<std::string>;

// Each test builds a small network from the helpers below, hands it to one step of the topology
// and compares the changed modems or links and the lines the step collected. Steps called directly
// take the line list and mostly a progress object from the test; the whole run is left to the
// derived fixture further down.
class CommonSettingsTest : public NetworkTest {
protected:
    void SetUp() override
    {
        // The base fixture has to go first, because the two lines below already use its network.
        // The topology belongs to that network and is not freed here.
        NetworkTest::SetUp();
        network->SetName("North");
        topology = network->GetTopology();
    }

    // A modem with a terminal address, so that the address checks find nothing else about it.
    TMModem* Station(const std::string& name, uint16_t address, TdModemRole role = roleSubstation)
    {
        TMModem* modem = AddModem(name, address);
        // The modem count serves as a running number, so stations added one after another do not
        // share a terminal address. A shared one would be deleted as a duplicate and add a line
        // that the tests do not expect.
        modem->Terminals.push_back(0x1000u + network->GetModemCount());
        modem->Role = role;
        return modem;
    }

    // The master station of the network, with a protocol.
    TMModem* Master(const std::string& name = "M", uint16_t address = 1)
    {
        // The role and the network's master are two separate settings: CheckMasterStations goes by
        // the roles, while SetMaster names the modem the run works on. SettingsOfTheRoles lets the
        // two differ on purpose.
        TMModem* modem = Station(name, address, roleMasterStation);
        network->SetMaster(modem);
        TWYXFilterSet set;
        // One filter is enough for a protocol to count as selected.
        // FailedChecksAreShownAndMakeNoRoutes clears the set again to get the protocol error.
        set.AddFilter(std::make_unique<TWYXFilter>());
        modem->SetFilterSet(&set);
        return modem;
    }

    // A link drawn without the network's rules, as a loaded file may hold it.
    TMLink* RawLink(TMModem* from, TMModem* to)
    {
        // The first argument becomes end 1, so RawLink(b, m) gives a link that points at the
        // master, just what OrientLinks has to turn.
        TMLink* link = network->CreateLink();
        link->SetModem1(from);
        link->SetModem2(to);
        return link;
    }

    // Leaves the modem as a finished synchronisation would, with no property waiting to be sent,
    // so that a second run can find the master up to date.
    static void Synchronised(TMModem* modem)
    {
        for (auto& [id, p] : modem->Properties.Properties)
            p->SetSyncNeeded(false);
        modem->SetValues({}, nullptr, nullptr);
    }

    // The addresses come in the network's own order of modems, so a result can be compared
    // position by position with the order in which the stations were added.
    std::vector<uint16_t> Addresses() const
    {
        std::vector<uint16_t> addresses;
        for (auto& modem : network->GetModems())
            addresses.push_back(static_cast<uint16_t>(modem->GetAddress()));
        return addresses;
    }

    static Lines LinesOf(const TStringList& list) { return list.Items(); }

    TMNetworkTopology* topology = nullptr;
    // Goes to the steps that a test calls directly, where progress is of no interest; the run
    // tests look at it through a ProgressRecorder.
    TWYXDummyProgress quiet;
};

// The repair goes through the modems in order and an earlier modem keeps its address. With 5, 5, 6
// the second modem moves to 6, which makes the third one's 6 a repeat, so that one moves on to 7.
TEST_F(CommonSettingsTest, AddressRepair)
{
    const struct {
        const char* name;
        std::vector<uint16_t> before;
        std::vector<uint16_t> after;
        // There is one line for each change, not for each modem. A broadcast address is first
        // replaced by 1, and as S0 already holds 1, a second change to 2 follows, which gives S1
        // two lines.
        Lines lines;
    } cases[] = {
        {"repeated addresses move up", {5, 5, 6}, {5, 6, 7}, {"S1: Address changed to 6", "S2: Address changed to 7"}},
        {"broadcast address, then taken", {1, 0xFFFF}, {1, 2}, {"S1: Address changed to 1", "S1: Address changed to 2"}},
        {"no address", {0, 1}, {1, 2}, {"S0: Address changed to 1", "S1: Address changed to 2"}},
        // The repair never hands out 0xFFFE or 0xFFFF: past 0xFFFD it starts again at 1.
        {"top of the range", {0xFFFD, 0xFFFD, 1}, {0xFFFD, 1, 2}, {"S1: Address changed to 1", "S2: Address changed to 2"}},
        {"the address below broadcast", {0xFFFE, 3}, {1, 3}, {"S0: Address changed to 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty network, otherwise stations of the case before would
        // count as holders of their addresses. Links refer to modems, so they go first.
        network->Links.clear();
        network->Modems.clear();
        for (size_t i = 0; i < c.before.size(); ++i)
            Station("S" + std::to_string(i), c.before[i]);
        TStringList lines;
        // A repaired address is no failure: the check returns true although every case here
        // changes something.
        EXPECT_TRUE(topology->CheckAddresses(lines, quiet));
        EXPECT_EQ(Addresses(), c.after);
        EXPECT_EQ(LinesOf(lines), c.lines);
    }
}

// The first holder of a terminal address keeps it. B's copy of A's address goes, and so does the
// second of its two 0x20 entries, which leaves B a single 0x20.
TEST_F(CommonSettingsTest, RepeatedTerminalAddressesAndSubstationsWithoutOne)
{
    TMModem* a = Station("A", 2);
    TMModem* b = Station("B", 3);
    // This replaces the address that Station gave B, so the list holds one repeat across modems
    // and one within the same modem.
    b->Terminals = {a->Terminals[0], 0x20, 0x20};
    const uint32_t shared = a->Terminals[0];
    TMModem* relay = AddModem("R", 4);
    // A repeater may do without terminal addresses: R gets no line, while C, which is just as
    // bare, gets the error.
    relay->Role = roleRepeater;
    TMModem* bare = AddModem("C", 5);

    TStringList lines;
    EXPECT_FALSE(topology->CheckAddresses(lines, quiet));
    EXPECT_EQ(a->Terminals, (std::vector<uint32_t>{shared}));
    EXPECT_EQ(b->Terminals, (std::vector<uint32_t>{0x20}));
    // The expected texts come from the network's own filter set, so the test does not depend on
    // how the protocol writes an address.
    const std::string first = network->GetFilterSet()->AddressToText(shared, 3);
    const std::string second = network->GetFilterSet()->AddressToText(0x20, 3);
    EXPECT_EQ(LinesOf(lines), (Lines{"Deleted duplicate terminal address: " + first + " from modem B",
                                     "Deleted duplicate terminal address: " + second + " from modem B",
                                     "ERROR: No Terminal addresses defined in modem " + bare->GetName() + " !"}));
    (void)relay;
}

// The three calls share one list: no master gives the first line, two masters the second, which
// names both with a blank before each name.
TEST_F(CommonSettingsTest, MasterStations)
{
    TStringList lines;
    Station("A", 2);
    EXPECT_FALSE(topology->CheckMasterStations(lines));
    Station("B", 3, roleMasterStation);
    Station("C", 4, roleMasterStation);
    EXPECT_FALSE(topology->CheckMasterStations(lines));
    EXPECT_EQ(LinesOf(lines), (Lines{"ERROR: No Master Station defined!", "ERROR: Too many Master Stations:  B C"}));
    // Takes the master role from one of the two, so that exactly one is left and the check passes.
    network->GetModem(2)->Role = roleSubstation;
    EXPECT_TRUE(topology->CheckMasterStations(lines));
}

TEST_F(CommonSettingsTest, LinksTurnAwayFromTheMaster)
{
    TMModem* m = Master();
    TMModem* b = Station("B", 2);
    TMModem* c = Station("C", 3);
    RawLink(b, m);
    Connect(m, c);
    TStringList lines;
    // Only the direction of the first link changes. The links keep their places in the list, and
    // turning one adds no line for the user.
    topology->OrientLinks(lines, quiet);
    EXPECT_EQ(LinksText(), "M>B M>C");
    EXPECT_TRUE(lines.Empty());
}

// Several links into one modem put it in the queue several times; it still has one turn, so the
// modems behind it are reached too, however many modems the network has.
TEST_F(CommonSettingsTest, EveryReachableModemHasItsTurn)
{
    TMModem* m = Master();
    TMModem* a = Station("A", 2);
    TMModem* b = Station("B", 3);
    TMModem* c = Station("C", 4);
    TMModem* d = Station("D", 5);
    TMModem* e = Station("E", 6);
    RawLink(m, b);
    RawLink(m, c);
    RawLink(m, a);
    // This link and the next are drawn towards A and must end up pointing away from it, as A>B and
    // A>C.
    RawLink(b, a);
    RawLink(c, a);
    RawLink(c, d);
    // Drawn the wrong way round, and only D leads to E. The expected D>E therefore shows that D
    // had its turn, although A was queued by several links before it.
    RawLink(e, d);
    TStringList lines;
    topology->OrientLinks(lines, quiet);
    EXPECT_EQ(LinksText(), "M>B M>C M>A A>B A>C C>D D>E");
}

// An outgoing link decides between repeater and substation: Sub has one to Leaf and becomes a
// repeater, Relay and Mobile have none and become substations. The master keeps its role in spite
// of its outgoing links, and Leaf already fits, so neither of them gets a line.
TEST_F(CommonSettingsTest, RolesFollowTheLinks)
{
    TMModem* m = Master();
    TMModem* sub = Station("Sub", 2);
    TMModem* leaf = Station("Leaf", 3);
    TMModem* relay = Station("Relay", 4, roleRepeater);
    TMModem* mobile = Station("Mobile", 5, roleMobile);
    // Left without a link on purpose: it gets a warning instead of a role change.
    TMModem* alone = Station("Alone", 6);
    Connect(m, sub);
    Connect(sub, leaf);
    Connect(m, relay);
    Connect(m, mobile);
    TStringList lines;
    topology->AdjustRolesByLinks(lines, quiet);
    EXPECT_EQ(sub->GetRole(), roleRepeater);
    EXPECT_EQ(relay->GetRole(), roleSubstation);
    EXPECT_EQ(mobile->GetRole(), roleSubstation);
    EXPECT_EQ(leaf->GetRole(), roleSubstation);
    EXPECT_EQ(m->GetRole(), roleMasterStation);
    EXPECT_EQ(LinesOf(lines), (Lines{"Sub: Role changed to Repeater due to Outgoing Links",
                                     "Relay: Role changed to Substation due to No Outgoing Links",
                                     "Mobile: Role changed to Substation due to No Outgoing Links",
                                     "WARNING: Alone: No links defined!"}));
    // A modem that only drew a warning must still send its notifications after the step.
    EXPECT_TRUE(alone->IsNotifyEnabled());
}

TEST_F(CommonSettingsTest, SettingsOfTheRoles)
{
    TMModem* old = Master("Old", 1);
    // From here the roles and the network disagree: Old is still the network's master but no
    // longer has the role, and Station has the role without being the network's master.
    old->Role = roleSubstation;
    TMModem* station = Station("Station", 9, roleMasterStation);
    TStringList lines;
    // The role wins: the step makes Station the network's master and moves the communication
    // address to 9 with it.
    EXPECT_TRUE(topology->SetRoleProperties(lines, quiet));
    // Packet filtering is set by a step of its own, enabled for the master station and disabled
    // for the other modem.
    topology->SetFilteringProperty(lines);
    EXPECT_EQ(network->GetMaster(), station);
    EXPECT_EQ(network->GetComm()->ModemAddress, 9);
    EXPECT_EQ(station->GetProperty(kIdStationRole)->GetValue(), "Master Station");
    EXPECT_EQ(station->GetProperty(kIdNodeType)->GetValue(), "Master Station");
    EXPECT_EQ(station->GetProperty(kIdPacketFiltering)->GetValue(), "Enabled");
    EXPECT_EQ(old->GetProperty(kIdStationRole)->GetValue(), "Remote Station");
    EXPECT_EQ(old->GetProperty(kIdNodeType)->GetValue(), "Substation");
    EXPECT_EQ(old->GetProperty(kIdPacketFiltering)->GetValue(), "Disabled");
    // The old modem came first, while the old master was still the master.
    EXPECT_EQ(old->GetProperty(kIdMasterAddress)->GetValue(), "1");
    EXPECT_TRUE(lines.Empty());
}

// Tests of the whole run through ApplyToMaster, with recorders for what it shows and for the
// services it calls.
class CommonSettingsRunTest : public CommonSettingsTest {
protected:
    void SetUp() override
    {
        CommonSettingsTest::SetUp();
        // The recorder needs the network, which exists only after the base SetUp; that is why it
        // is held by pointer and made here.
        services = std::make_unique<ServicesRecorder>(network.get());
    }

    ProgressRecorder progress;
    std::unique_ptr<ServicesRecorder> services;
};

TEST_F(CommonSettingsRunTest, WithoutAMasterNothingIsShown)
{
    // The run stops before any progress window appears, so the reason can be read only from
    // Report.
    EXPECT_FALSE(topology->ApplyToMaster());
    EXPECT_EQ(topology->Report, "Master Modem not selected");
    EXPECT_EQ(progress.shown, 0);
}

TEST_F(CommonSettingsRunTest, FailedChecksAreShownAndMakeNoRoutes)
{
    TMModem* m = Master();
    m->GetFilterSet()->Clear();
    // The same address as the master, so the run has a repair to report besides the protocol
    // error.
    TMModem* a = Station("A", 1);
    Connect(m, a);
    // Set beforehand, so that finding it still set after the run shows that no routes were made;
    // the route count is compared for the same reason.
    network->SetRoutingChanged(true);
    const std::string count = m->GetProperty(kIdRouteCount)->GetValue();

    EXPECT_FALSE(topology->ApplyToMaster());
    EXPECT_EQ(progress.starts, (Lines{"Applying common settings"}));
    // All lines go into one message, each ended by CR LF, the last one too.
    const std::string expected = "A: Address changed to 2\r\nERROR: Network Protocol has not been selected!\r\n";
    EXPECT_EQ(progress.infos, (Lines{expected}));
    EXPECT_EQ(progress.oks, 1);
    EXPECT_EQ(topology->Report, expected);
    EXPECT_TRUE(network->IsRoutingChanged());
    EXPECT_EQ(m->GetProperty(kIdRouteCount)->GetValue(), count);
}

TEST_F(CommonSettingsRunTest, ASuccessfulRunMakesTheRoutesAndOffersToSynchroniseTheMaster)
{
    TMModem* m = Master();
    TMModem* a = Station("A", 2);
    // The address repeats that of A, so this run also has a line for Report: B moves to 3.
    TMModem* b = Station("B", 2);
    RawLink(a, m);
    Connect(m, b);
    network->SetRoutingChanged(true);
    // The answer must be waiting before the run starts, because the question comes up inside
    // ApplyToMaster.
    dialogs.QueueResult(mrYes);
    // Forgets the changes made while building the network, so the counts checked below belong to
    // the run alone.
    ResetCounts();

    EXPECT_TRUE(topology->ApplyToMaster());
    EXPECT_EQ(progress.steps, (Lines{"Applying common settings", "Checking addresses", "Adjusting link direction",
                                     "Adjusting link direction", "Adjusting modem roles", "Generating routing tables"}));
    EXPECT_EQ(LinksText(), "M>A M>B");
    EXPECT_EQ(m->GetProperty(kIdRouteCount)->GetValue(), "2");
    EXPECT_FALSE(network->IsRoutingChanged());
    EXPECT_EQ(progress.infos, (Lines{"Routing tables of the master modem (M) have been updated.\r\n"
                                     "The master modem must be Synchronized to apply the new settings.\r\n"}));
    EXPECT_EQ(dialogs.Last().text, "Do you wish Synchronize the master now?");
    EXPECT_EQ(services->calls, (Lines{"sync M"}));
    // The lines of a successful run are kept, not shown.
    EXPECT_EQ(topology->Report, "B: Address changed to 3\r\n");
    EXPECT_GE(changes, 1);
    EXPECT_GE(networkFrame.updates, 1);

    // Nothing changed since, and the master was synchronised: up to date, no question.
    Synchronised(m);
    progress.Clear();
    services->calls.clear();
    const size_t asked = dialogs.Count();
    EXPECT_TRUE(topology->ApplyToMaster());
    EXPECT_EQ(progress.infos, (Lines{"Routing tables of the master modem (M) are up to date"}));
    EXPECT_EQ(dialogs.Count(), asked);
    EXPECT_TRUE(services->calls.empty());
    // Report starts afresh with each run: the line about B is gone because its address was already
    // repaired.
    EXPECT_EQ(topology->Report, "");
}

TEST_F(CommonSettingsRunTest, ReturnRoutesOnlyWhenAskedForExactly)
{
    TMModem* m = Master();
    TMModem* a = Station("A", 2);
    Connect(m, a);
    // Only the exact text "true" turns return routes on; a capital letter or an empty setting
    // counts as no. The empty report shows that none was tried.
    for (const char* setting : {"", "True", "false"}) {
        topology->Settings[TMNetworkTopology::kReturnRoutesKey] = setting;
        EXPECT_TRUE(topology->ApplyToMaster()) << setting;
        EXPECT_EQ(topology->Report, "") << setting;
    }
    // The modem's firmware keeps no return route: the run says so and still succeeds.
    topology->Settings[TMNetworkTopology::kReturnRoutesKey] = "true";
    EXPECT_TRUE(topology->ApplyToMaster());
    EXPECT_EQ(topology->Report, "Failed to generate return route for modem A\r\n");
}

// A table the links do not fit is not written, and the run does not call the routes up to date.
TEST_F(CommonSettingsRunTest, ARouteTableThatOverflowsIsReported)
{
    TMModem* m = Master();
    TMModem* a = Station("A", 2);
    // Station already gave A one terminal address, so with these 101 it has 102, more than the 100
    // entries of the master's table.
    for (uint32_t t = 0; t < 101; ++t)
        a->Terminals.push_back(0x5000 + t);
    Connect(m, a);
    network->SetRoutingChanged(true);

    EXPECT_FALSE(topology->ApplyToMaster());
    // Stops the test here if nothing was shown, since the lines below read the first message.
    ASSERT_EQ(progress.infos.size(), 1u);
    EXPECT_NE(progress.infos[0].find("route table of the master holds (100)"), std::string::npos) << progress.infos[0];
    EXPECT_EQ(topology->Report, progress.infos[0]);
    EXPECT_TRUE(network->IsRoutingChanged());
}

}  // namespace
