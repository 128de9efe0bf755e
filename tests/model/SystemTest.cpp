// The system: networks, lookups across them, modified state, names and clearing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModelTestIds.h"
#include "NetworkFixture.h"
#include "foundation/WellKnownIds.h"
#include "foundation/GuiThread.h"
#include "foundation/ObjectId.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"

using namespace wyx;

namespace {

// Both forms of Update feed one counter, so an expected 0 rules out either kind of notification,
// while an expected 1 does not tell which form arrived.
class CountingObserver : public TMObserver {
public:
    void Update() override { ++updates; }
    void Update(TMObserverEvent) override { ++updates; }
    int updates = 0;
};

// Generous: the check thread may be slow to start on a loaded machine.
constexpr int kCheckWaitMs = 60000;

// Changes to the system may start its check thread, but the checks themselves wait until the test
// calls RunRequestedChecks, because the test's own thread plays the GUI thread. A test can
// therefore make several changes and look at the state before a check runs.
class SystemTest : public testing::Test {
protected:
    void SetUp() override { test::InstallModelTestIds(); }

    // Runs the checks that the check thread handed to this (the GUI) thread.
    int RunRequestedChecks() { return gui.WaitAndProcess(kCheckWaitMs); }

    TManualGuiThread gui;
    TScopedGuiThread guiScope{&gui};
    // Declared last, so it is destroyed first: the system goes, with any check still pending,
    // while gui is still alive and installed as the GUI thread.
    TMSystem system;
};

}  // namespace

TEST_F(SystemTest, ANewSystem)
{
    EXPECT_EQ(system.GetName(), "Unnamed system");
    EXPECT_TRUE(IsObjectIdOfType(system.ObjectId, kObjectTypeSystem));
    EXPECT_EQ(system.GetNetworkCount(), 0u);
    EXPECT_FALSE(system.IsModified());
    EXPECT_FALSE(system.IsSettingsShown());
    EXPECT_EQ(system.GetParent(), nullptr);
    ASSERT_NE(system.GetMonitoringSettings(), nullptr);
    // Clear does not bring back the state of a new system in this respect: the flag is false after
    // construction and true after Clear.
    system.Clear();
    EXPECT_TRUE(system.IsSettingsShown());
}

TEST_F(SystemTest, NamesAndTheirCheck)
{
    // Setting the name it already has still marks the system as modified; the old and new names
    // are not compared.
    system.SetName(system.GetName());
    EXPECT_TRUE(system.IsModified());
    system.ResetModified();
    EXPECT_FALSE(system.IsModified());

    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"", false},       {"North <1>", false}, {"a>b", false},     {"back\\slash", false},
        {"bar|", false},   {"a/b", false},       {"C:", false},      {"say \"hi\"", false},
        {"   ", true},     {"North 1", true},    {"Süd-Netz (2)", true}, {"line\nbreak", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMSystem::IsValidName(c.name), c.valid) << c.name;
}

TEST_F(SystemTest, NetworksByIndexAndId)
{
    CountingObserver observer;
    system.Attach(&observer);
    TMNetwork* first = system.AddNetwork();
    TMNetwork* second = system.AddNetwork(false);
    // Two networks were added but one update was counted: passing false adds a network without
    // notifying the observers.
    EXPECT_EQ(observer.updates, 1);
    EXPECT_EQ(system.GetNetwork(0), first);
    EXPECT_EQ(system.GetNetwork(1), second);
    // Lookups that miss do not throw: an index past the end and an empty id give null, and an
    // unknown id gives the index -1.
    EXPECT_EQ(system.GetNetwork(2), nullptr);
    EXPECT_EQ(system.IndexOfNetwork(second->ObjectId), 1);
    EXPECT_EQ(system.IndexOfNetwork("TYPE1unknown"), -1);
    EXPECT_EQ(system.FindNetwork(first->ObjectId), first);
    EXPECT_EQ(system.FindNetwork(""), nullptr);
    // The system holds the network, yet the network does not name it as its parent, so code cannot
    // climb from a network to its system this way.
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_FALSE(system.IsModified());
    // The observer is a local and dies before the fixture's system, so it has to be detached first
    // or the system could notify a dead object.
    system.Detach(&observer);
}

TEST_F(SystemTest, ANetworkChangeRequestsACheck)
{
    TMNetwork* network = system.AddNetwork();
    test::CountingFrame frame;
    network->Attach(&frame);
    network->SetName("North");
    network->SetName("North 2");
    EXPECT_TRUE(system.IsModified());
    // The check runs in this thread and notifies the network.
    EXPECT_GE(RunRequestedChecks(), 1);
    // At least one rather than exactly one: the check thread may wake before or after the second
    // rename, so the two requests can end in one check or in two.
    EXPECT_GE(frame.updates, 1);
    network->Detach(&frame);
}

TEST_F(SystemTest, DeletingANetwork)
{
    TMNetwork* keep = system.AddNetwork();
    TMNetwork* gone = system.AddNetwork();
    // Copied, because deleting the network destroys the object and its ObjectId with it; after
    // that the pointer gone must not be used.
    const std::string goneId = gone->ObjectId;
    system.ResetModified();
    CountingObserver observer;
    system.Attach(&observer);

    // An unknown id is ignored completely: no notification and no modified mark.
    system.DeleteNetwork("TYPE1unknown");
    EXPECT_EQ(observer.updates, 0);
    EXPECT_FALSE(system.IsModified());

    system.DeleteNetwork(goneId);
    EXPECT_EQ(system.GetNetworkCount(), 1u);
    EXPECT_EQ(system.GetNetwork(0), keep);
    EXPECT_TRUE(system.IsModified());
    EXPECT_EQ(RunRequestedChecks(), 1);
    // Read only after the requested check has run, so this one update is the total for the
    // deletion and its check together.
    EXPECT_EQ(observer.updates, 1);

    system.ResetModified();
    // Unlike DeleteNetwork, emptying the whole list neither marks the system as modified nor
    // notifies: the observer's count stays at 1 from the deletion above.
    system.DeleteNetworks();
    EXPECT_EQ(system.GetNetworkCount(), 0u);
    EXPECT_FALSE(system.IsModified());
    EXPECT_EQ(observer.updates, 1);
    system.Detach(&observer);
}

TEST_F(SystemTest, ModemsAndPropertiesAreFoundAcrossNetworks)
{
    TMNetwork* north = system.AddNetwork();
    TMNetwork* south = system.AddNetwork();
    TMModem* a = north->AddModem(std::make_unique<TMModem>(north));
    TMModem* b = south->AddModem(std::make_unique<TMModem>(south));
    b->SetName("B");
    // The count covers the two added modems and leaves out each network's prototype, although
    // FindModem does find prototypes, as shown below.
    EXPECT_EQ(system.GetModemCount(), 2);

    TMNetwork* where = nullptr;
    EXPECT_EQ(system.FindModem(b->ObjectId, &where), b);
    EXPECT_EQ(where, south);
    EXPECT_EQ(system.FindModem(a->ObjectId), a);
    EXPECT_EQ(system.FindModem(south->GetPrototype()->ObjectId, &where), south->GetPrototype());
    EXPECT_EQ(where, south);
    where = nullptr;
    // The earlier hit left where pointing to south, so it was cleared first; the null afterwards
    // shows that a miss reports no network.
    EXPECT_EQ(system.FindModem("TYPE0none", &where), nullptr);
    EXPECT_EQ(where, nullptr);

    TMProperty* name = b->GetProperty(kIdModemName);
    TMModem* owner = nullptr;
    // A property is searched for through every network's modems, and a hit reports both the
    // network and the modem that hold it.
    EXPECT_EQ(system.FindProperty(name->ObjectId, &where, &owner), name);
    EXPECT_EQ(where, south);
    EXPECT_EQ(owner, b);
    TMProperty* prototypeValue = north->GetPrototype()->GetProperty(kIdFrequency);
    EXPECT_EQ(system.FindProperty(prototypeValue->ObjectId, &where, &owner), prototypeValue);
    // A prototype's own properties are found as well, with the prototype given as the owner, so a
    // caller cannot take the owner to be one of the counted modems.
    EXPECT_EQ(owner, north->GetPrototype());
    owner = nullptr;
    EXPECT_EQ(system.FindProperty("TYPE6none", &where, &owner), nullptr);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(SystemTest, ModifiedThroughTheMonitoringSettings)
{
    system.GetMonitoringSettings()->SetMsgDelay(9);
    EXPECT_TRUE(system.IsModified());
    system.ResetModified();
    // ResetModified also covers the monitoring settings: a change made in them shows up as a
    // modified system and is cleared from here.
    EXPECT_FALSE(system.IsModified());
    // Whether the settings were shown is not treated as a change worth saving, so setting this
    // flag leaves the system unmodified.
    system.SetSettingsShown(true);
    EXPECT_FALSE(system.IsModified());
    EXPECT_TRUE(system.IsSettingsShown());
}

TEST_F(SystemTest, ASystemBuiltFromLoadedPartsIsNotModified)
{
    TMSystem::TNetworkList networks;
    networks.push_back(std::make_unique<TMNetwork>());
    networks.push_back(std::make_unique<TMNetwork>());
    // Changed before the system takes it over, as happens during loading. The system built from it
    // must still report itself as unmodified.
    networks[0]->SetName("changed while loading");
    TMNetwork* first = networks[0].get();
    auto settings = std::make_unique<TMMonitoringSettings>();
    settings->SetCycleDelay(20);
    // The move below empties settings, so the plain pointer is kept to show that the system holds
    // this very object and not a copy.
    TMMonitoringSettings* settingsSeen = settings.get();

    TMSystem loaded("TYPE2loaded", "Plant", std::move(settings), std::move(networks));
    EXPECT_EQ(loaded.ObjectId, "TYPE2loaded");
    EXPECT_EQ(loaded.GetName(), "Plant");
    EXPECT_EQ(loaded.GetMonitoringSettings(), settingsSeen);
    EXPECT_EQ(loaded.GetNetwork(0), first);
    EXPECT_EQ(loaded.GetNetworkCount(), 2u);
    EXPECT_FALSE(loaded.IsModified());
    // Networks passed to the constructor are connected like those from AddNetwork: a later rename
    // requests a check. With a single request, exactly one check is expected.
    first->SetName("renamed");
    EXPECT_EQ(RunRequestedChecks(), 1);
}

TEST_F(SystemTest, ClearingKeepsTheIdAndLeavesNotificationsOn)
{
    const std::string id = system.ObjectId;
    system.AddNetwork();
    system.SetName("Plant");
    system.SetFileName("/tmp/plant.wqxd");
    system.GetMonitoringSettings()->PolledIDs.push_back(kIdRssi);
    CountingObserver observer;
    system.Attach(&observer);
    system.Clear();
    // Clear drops a network and resets the name without one update reaching the observer; the next
    // line shows that notifications are on again afterwards.
    EXPECT_EQ(observer.updates, 0);
    EXPECT_TRUE(system.IsNotifyEnabled());
    EXPECT_EQ(system.ObjectId, id);
    EXPECT_EQ(system.GetNetworkCount(), 0u);
    EXPECT_EQ(system.GetName(), "Unnamed system");
    EXPECT_EQ(system.GetFileName(), "");
    EXPECT_TRUE(system.GetMonitoringSettings()->PolledIDs.empty());
    // The name and the polled ids were changed before Clear, and Clear itself resets them, yet the
    // system ends up unmodified.
    EXPECT_FALSE(system.IsModified());
    EXPECT_TRUE(system.GetTodoList().empty());
    system.Detach(&observer);
}
