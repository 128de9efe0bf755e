// Networks: defaults, change requests and notifications, network-wide values, master and
// prototype, the modem list, deletion rules and time-outs by hop count.

#include <gtest/gtest.h>

#include <functional>

#include "NetworkFixture.h"
#include "filter/WYXFilter.h"
#include "foundation/ObjectId.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Exercises one TMNetwork through its setters, lookups and deletion, and judges each call by what
// it leaves behind. Three effects are watched: change requests counted in changes, notifications
// counted by a CountingFrame, and the Modified flag. Most tests first build a small tree with
// AddModem and Connect, then call ResetCounts or clear Modified just before the call under test,
// so that setup does not leak into the result. Tests that need a clean start for each row create a
// new network instead.
TEST_F(NetworkTest, NewNetwork)
{
    EXPECT_EQ(network->GetName(), "Unnamed Network");
    EXPECT_TRUE(IsObjectIdOfType(network->ObjectId, otNetwork));
    ASSERT_NE(network->GetPrototype(), nullptr);
    EXPECT_EQ(network->GetPrototype()->GetNetwork(), network.get());
    EXPECT_EQ(network->GetModemCount(), 0);
    EXPECT_EQ(network->GetLinkCount(), 0);
    EXPECT_FALSE(network->IsModified());
    EXPECT_TRUE(network->IsSettingsShown());
    EXPECT_NE(network->GetTopology(), nullptr);
    EXPECT_EQ(network->GetMaster(), nullptr);
    // With no modems present the network ID is read back from the prototype's property, so loading
    // a value there is enough to change GetNetID().
    network->GetPrototype()->GetProperty(kIdNetworkId)->LoadValue("Net7");
    EXPECT_EQ(network->GetNetID(), "Net7");
}

TEST_F(NetworkTest, SettersSendTheSignalsTheyOwe)
{
    // Each step: what it does, then the change requests and notifications it adds and
    // whether the network ends modified.
    const struct {
        const char* what;
        std::function<void(TMNetwork&)> step;
        int changes;
        int updates;
        // Compared with the Modified field alone. IsModified() also takes the modems and the
        // connection into account, which is why the frequency row can expect false here.
        bool modified;
    } cases[] = {
        {"same name", [](TMNetwork& n) { n.SetName("Unnamed Network"); }, 0, 0, false},
        {"new name", [](TMNetwork& n) { n.SetName("North"); }, 1, 0, true},
        {"redundant ID", [](TMNetwork& n) { n.SetRedundantNetID("R"); }, 0, 1, true},
        {"same redundant ID", [](TMNetwork& n) { n.SetRedundantNetID(""); }, 0, 0, false},
        {"routing mode", [](TMNetwork& n) { n.SetRoutingMode("X"); }, 0, 0, true},
        {"routing changed", [](TMNetwork& n) { n.SetRoutingChanged(true); }, 1, 0, false},
        {"settings shown", [](TMNetwork& n) { n.SetSettingsShown(true); }, 1, 0, false},
        {"settings not shown", [](TMNetwork& n) { n.SetSettingsShown(false); }, 0, 0, false},
        {"online", [](TMNetwork& n) { n.SetOnline(true); }, 0, 1, true},
        {"offline already", [](TMNetwork& n) { n.SetOnline(false); }, 0, 0, false},
        {"frequency", [](TMNetwork& n) { n.SetFrequency("869.5"); }, 2, 1, false},
        {"ID level", [](TMNetwork& n) { n.SetNetIDImproved(true); }, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new network per row keeps the rows independent. After "redundant ID" has stored "R",
        // for example, setting "" would be a real change and the next row would fail.
        auto fresh = std::make_unique<TMNetwork>();
        int changes = 0;
        CountingFrame frame;
        fresh->SetOnChange([&] { ++changes; });
        // The counters run from here and are not reset before the step, so the rows expecting 0, 0
        // also require that Attach and Save signal nothing.
        fresh->Attach(&frame);
        fresh->GetComm()->Save();
        c.step(*fresh);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(frame.updates, c.updates);
        EXPECT_EQ(fresh->Modified, c.modified);
    }
}

TEST_F(NetworkTest, NetworkIdIsSpreadAndTheDefaultCountsAsChosen)
{
    TMModem* a = AddModem("A", 1);
    network->SetNetID("ZorvaNet");
    EXPECT_EQ(a->GetProperty(kIdNetworkId)->GetValue(), "ZorvaNet");
    EXPECT_TRUE(network->NetIDSelected);
    EXPECT_TRUE(network->Modified);

    // Clearing both flags recreates the state in which the ID has its default value but nobody has
    // chosen it yet.
    network->Modified = false;
    network->NetIDSelected = false;
    ResetCounts();
    network->SetNetID("ZorvaNet");  // unchanged, but the default confirmed
    EXPECT_TRUE(network->NetIDSelected);
    EXPECT_FALSE(network->Modified);
    // Only the step from not selected to selected is signalled: one change request and one
    // notification, while the network stays unmodified because its ID is the same text.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(networkFrame.updates, 1);

    // The flag is cleared again, but now the ID is moved away from the default first, and the
    // counts are reset so that only the repeated call is measured.
    network->NetIDSelected = false;
    network->SetNetID("Other");
    ResetCounts();
    network->SetNetID("Other");  // unchanged: nothing
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(networkFrame.updates, 0);
}

TEST_F(NetworkTest, FrequencyLandsInBothIdsOfEveryModemWithoutPropertyNotifications)
{
    TMModem* a = AddModem("A", 1);
    TMModem* b = AddModem("B", 2);
    // Watches a single property of A, to tell a notification by the property apart from the one
    // the network itself sends.
    CountingFrame propertyView;
    a->GetProperty(kIdFrequency)->Attach(&propertyView);
    ResetCounts();
    network->SetFrequency("869525000");
    // The prototype is included because it is not in the modem list, so a loop over the modems
    // alone would miss it.
    for (TMModem* m : {a, b, network->GetPrototype()}) {
        EXPECT_EQ(m->GetProperty(kIdFrequency)->GetValue(), "869525000");
        EXPECT_EQ(m->GetProperty(kIdSecondFrequency)->GetValue(), "869525000");
        EXPECT_TRUE(m->GetProperty(kIdFrequency)->IsSyncNeeded());
    }
    EXPECT_EQ(network->GetFrequency(), "869525000");
    EXPECT_EQ(propertyView.updates, 0);
    // The silence holds for this write only: the property must still be able to notify its views
    // afterwards.
    EXPECT_TRUE(a->GetProperty(kIdFrequency)->IsNotifyEnabled());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(networkFrame.updates, 1);
    network->SetNetIDImproved(true);
    EXPECT_TRUE(network->IsNetIDImproved());
    network->SetNetIDImproved(false);
    EXPECT_FALSE(network->IsNetIDImproved());
}

TEST_F(NetworkTest, ModifiedAndReset)
{
    TMModem* a = AddModem("A", 1);
    // Saving the connection first removes its share of the modified state, so the next check can
    // only be satisfied by the modem.
    network->GetComm()->Save();
    EXPECT_TRUE(network->IsModified());  // the modem's new name and address
    network->ResetModified();
    EXPECT_FALSE(network->IsModified());
    // Resetting the network reaches down into the modems and clears the save mark of their
    // properties too.
    EXPECT_FALSE(a->GetProperty(kIdModemName)->IsSaveNeeded());
    network->GetPrototype()->SetModified(true);
    EXPECT_FALSE(network->IsModified());  // the prototype is not asked
    // A plain assignment without a setter is enough: the network asks its connection whether it
    // differs from the state saved above.
    network->GetComm()->Timeout = 1;
    EXPECT_TRUE(network->IsModified());
}

TEST_F(NetworkTest, MasterSetsTheConnectionsModemAddress)
{
    TMModem* a = AddModem("A", 4);
    // The quiet variant does the same work as SetMaster, including the copy of address 4 into the
    // connection, but leaves Modified alone.
    network->SetMasterQuiet(a);
    EXPECT_EQ(network->GetMaster(), a);
    EXPECT_EQ(network->GetComm()->ModemAddress, 4);
    EXPECT_FALSE(network->Modified);
    // A null master is ignored, so a network that has a master cannot lose it this way.
    network->SetMaster(nullptr);
    EXPECT_EQ(network->GetMaster(), a);
    network->SetMaster(a);
    EXPECT_TRUE(network->Modified);
    EXPECT_EQ(a->GetRole(), roleSubstation);  // the role is not touched
}

TEST_F(NetworkTest, PrototypeBecomesACopyKeepingItsIdWithoutNameAndSerial)
{
    TMModem* a = AddModem("A", 4);
    a->SetSerial("SN");
    a->GetProperty(kIdFrequency)->SetValue("1");
    // Copied as text, because the prototype object may be another one after SetPrototype. For the
    // same reason the pointer is fetched again below.
    const std::string id = network->GetPrototype()->ObjectId;
    network->SetPrototype(a);
    TMModem* prototype = network->GetPrototype();
    EXPECT_EQ(prototype->ObjectId, id);
    EXPECT_EQ(prototype->GetName(), "");
    EXPECT_EQ(prototype->GetSerial(), "");
    EXPECT_EQ(prototype->GetProperty(kIdFrequency)->GetValue(), "1");
    EXPECT_EQ(prototype->GetNetwork(), network.get());
    EXPECT_TRUE(network->Modified);
    // An index equal to the modem count means "not found". With A as the only modem that is 1.
    EXPECT_EQ(network->IndexOfModem(id), 1u);  // never one of the modems
    // Source and destination are the same object here, so the copy must not clear what it still
    // has to read.
    network->SetPrototype(prototype);  // from itself
    EXPECT_EQ(network->GetPrototype()->ObjectId, id);
}

TEST_F(NetworkTest, ModemLookups)
{
    TMModem* a = AddModem("A", 4);
    TMModem* b = AddModem("B", 5);
    b->SetSerial("S2");
    EXPECT_EQ(network->IndexOfModem(b->ObjectId), 1u);
    // Two modems have the indexes 0 and 1, so 2 stands for "not found", and GetModem(2) answers
    // null instead of failing.
    EXPECT_EQ(network->IndexOfModem("TYPE0none"), 2u);
    EXPECT_EQ(network->GetModem(2), nullptr);
    EXPECT_EQ(network->FindModem(a->ObjectId), a);
    EXPECT_EQ(network->FindModem(""), nullptr);
    EXPECT_EQ(network->FindModemBySerial("S2"), b);
    // Serials are compared with regard to case.
    EXPECT_EQ(network->FindModemBySerial("s2"), nullptr);
    EXPECT_EQ(network->FindModemByValue(kIdModemAddress, "5"), b);
    // Values are compared as text, not as numbers: "05" does not match the stored "5".
    EXPECT_EQ(network->FindModemByValue(kIdModemAddress, "05"), nullptr);
}

TEST_F(NetworkTest, CopyModemAppendsAFreshCloneAndCounts)
{
    TMModem* a = AddModem("A", 4);
    ResetCounts();
    TMModem* copy = network->CopyModem(*a);
    EXPECT_EQ(network->GetModemCount(), 2);
    EXPECT_EQ(network->GetModem(1), copy);
    // The clone needs an ID of its own, since lookups and links refer to modems by object ID.
    EXPECT_NE(copy->ObjectId, a->ObjectId);
    EXPECT_EQ(copy->GetNetwork(), network.get());
    EXPECT_EQ(network->ModemNumber, 2);
    EXPECT_EQ(networkFrame.updates, 1);
    EXPECT_EQ(changes, 1);  // the clone's settings are to be looked at
}

TEST_F(NetworkTest, DeletingTheMasterIsRefusedOthersTakeTheirLinks)
{
    TMModem* m = AddModem("M", 1);
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    network->SetMaster(m);
    Connect(m, a);
    Connect(a, b);
    // Drops anything recorded during setup, so that the count of one below belongs to the refused
    // deletion.
    dialogs.Clear();
    EXPECT_FALSE(network->DeleteModem(m->ObjectId));
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, "Modem M is the master modem.\n New master must be set before deleting this modem ");
    EXPECT_EQ(network->GetModemCount(), 3);
    // A refusal changes nothing: modems and links are as before.
    EXPECT_EQ(LinksText(), "M>A A>B");

    ResetCounts();
    network->Modified = false;
    // Kept as a copy because the deletion takes the modem away, and a->ObjectId could not be read
    // for the second attempt.
    const std::string id = a->ObjectId;
    EXPECT_TRUE(network->DeleteModem(id));
    EXPECT_EQ(network->GetModemCount(), 2);
    // Both links had A at one end, M>A and A>B, so both go, although M and B remain.
    EXPECT_EQ(network->GetLinkCount(), 0);
    EXPECT_TRUE(network->Modified);
    // Only a lower bound, so the test does not fix how many notifications removing a modem and its
    // two links adds up to.
    EXPECT_GE(networkFrame.updates, 1);
    EXPECT_FALSE(network->DeleteModem(id));
}

TEST_F(NetworkTest, FilterSetIsWrittenIntoTheMasterAndMarksOnlyAChange)
{
    TMModem* m = AddModem("M", 1);
    network->SetMaster(m);
    TWYXFilterSet set;
    auto filter = std::make_unique<TWYXFilter>();
    filter->SetId(3);
    filter->SetName("Telemetry");
    // The set takes ownership, so filter is empty from here on.
    set.AddFilter(std::move(filter));
    network->Modified = false;
    network->SetFilterSet(&set);
    EXPECT_TRUE(network->Modified);
    EXPECT_EQ(m->GetProperty(kIdFilterNameBase)->GetValue(), "3:Telemetry");

    network->Modified = false;
    // Spoils the modem's copy only. The same set must then be written again without marking the
    // network, so the mark depends on the network's own set and not on what the modem holds.
    m->GetProperty(kIdFilterNameBase)->LoadValue("x");
    network->SetFilterSet(&set);
    EXPECT_FALSE(network->Modified);
    EXPECT_EQ(m->GetProperty(kIdFilterNameBase)->GetValue(), "3:Telemetry");
}

TEST_F(NetworkTest, ModemTimeoutByHops)
{
    network->GetComm()->Timeout = 5000;
    network->GetComm()->OnlineTimeout = 9000;
    TMModem* m = AddModem("M", 1);
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    TMModem* c = AddModem("C", 4);
    // Stays unconnected, so there is no path from it to the master to count.
    TMModem* lone = AddModem("L", 5);
    network->SetMaster(m);
    Connect(m, a);
    Connect(a, b);
    Connect(b, c);
    const struct {
        const char* what;
        std::string id;
        int timeout;
    } cases[] = {
        {"three hops below the master", c->ObjectId, 15000},
        {"one hop", a->ObjectId, 5000},
        {"the master", m->ObjectId, 5000},
        {"no incoming link", lone->ObjectId, 5000},
        {"unknown modem", "TYPE0nobody", 5000},
    };
    // Inside the loop c is the table row and hides the modem of the same name, which is used again
    // after it. The time-out is hops times 5000: C is reached over M>A>B>C, three hops, hence
    // 15000. Zero hops or no known path still gives one full time-out.
    for (const auto& c : cases)
        EXPECT_EQ(network->GetModemTimeout(c.id), c.timeout) << c.what;
    // Online, the hop count no longer matters: C, three hops away, and the master both get the
    // plain OnlineTimeout.
    network->SetOnline(true);
    EXPECT_EQ(network->GetModemTimeout(c->ObjectId), 9000);
    EXPECT_EQ(network->GetModemTimeout(m->ObjectId), 9000);
}

TEST_F(NetworkTest, ModemTimeoutEndsOnARingAwayFromTheMaster)
{
    network->GetComm()->Timeout = 5000;
    TMModem* m = AddModem("M", 1);
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    TMModem* c = AddModem("C", 4);
    network->SetMaster(m);
    Connect(a, b);
    Connect(b, c);
    Connect(c, a);
    // Going upwards from B leads to A, C and back to B without ever meeting M. The walk has to
    // stop by itself, and the result falls back to a single time-out.
    EXPECT_EQ(network->GetModemTimeout(b->ObjectId), 5000);
}

}  // namespace
