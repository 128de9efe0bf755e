// New modems of a network: default identities and places, the first modem as master, and the
// network's common settings spread over the modems or taken from one of them.

#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"

using namespace wyx;
using namespace wyx::test;

namespace {

using NetworkModemsTest = NetworkTest;

// Adds modems to the fixture's network and checks their role, name, address and place, then moves
// common settings between the network's prototype and its modems. The prototype supplies the
// settings of new modems and remembers the last place given out, so each new modem depends on
// those made before it. ApplyCommonValues carries values from the prototype to the modems and
// marks them for syncing; ImportSettings carries them the other way without a change request or an
// update.
TEST_F(NetworkModemsTest, TheFirstModemBecomesTheMasterQuietly)
{
    TMModem* first = network->CreateModem(true);
    EXPECT_EQ(network->GetMaster(), first);
    EXPECT_EQ(first->GetRole(), roleMasterStation);
    EXPECT_FALSE(network->Modified);
    EXPECT_GE(networkFrame.updates, 1);  // the role change reaches the network too
    EXPECT_EQ(changes, 1);

    ResetCounts();
    TMModem* second = network->CreateModem(true);
    EXPECT_EQ(network->GetMaster(), first);
    EXPECT_EQ(second->GetRole(), roleSubstation);
    EXPECT_EQ(networkFrame.updates, 1);
    EXPECT_EQ(changes, 1);

    ResetCounts();
    // With false, as with AddNewModem, the modem joins the network without an update or a change
    // request, unlike the calls with true above.
    TMModem* loaded = network->CreateModem(false);
    TMModem* added = network->AddNewModem();
    EXPECT_EQ(network->GetModemCount(), 4);
    EXPECT_EQ(loaded->GetNetwork(), network.get());
    EXPECT_EQ(added->GetNetwork(), network.get());
    EXPECT_EQ(networkFrame.updates, 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(NetworkModemsTest, ModemsFromThePrototype)
{
    network->GetPrototype()->GetProperty(kIdFrequency)->LoadValue("458000000");
    TMModem* first = network->CreateModemFromPrototype();
    EXPECT_EQ(first->GetName(), "Master Station");
    EXPECT_EQ(first->GetRole(), roleMasterStation);
    EXPECT_EQ(first->GetAddress(), 1);
    EXPECT_EQ(first->GetSerial(), "[unknown]");
    EXPECT_EQ(first->GetProperty(kIdFrequency)->GetValue(), "458000000");
    // This is one step of 16 beyond 48,24, the place PlaceNewModem gives when there is no earlier
    // one; the second modem, at 96,72, lies two such steps further.
    EXPECT_EQ(first->X, 64);
    EXPECT_EQ(first->Y, 40);
    EXPECT_EQ(network->GetMaster(), first);
    EXPECT_TRUE(first->IsNotifyEnabled());

    TMModem* second = network->CreateModemFromPrototype();
    // The number 2 is passed over: the master is named by its role and has address 1, and the next
    // modem takes 3 for both name and address.
    EXPECT_EQ(second->GetName(), "Modem 3");
    EXPECT_EQ(second->GetRole(), roleSubstation);
    EXPECT_EQ(second->GetAddress(), 3);
    EXPECT_EQ(second->X, 96);
    EXPECT_EQ(second->Y, 72);
    EXPECT_EQ(network->GetMaster(), first);

    // Deleting modems never lowers the count, so names keep counting.
    network->DeleteModem(second->ObjectId);
    EXPECT_EQ(network->CreateModemFromPrototype()->GetName(), "Modem 4");
}

TEST_F(NetworkModemsTest, PlacesOfNewModems)
{
    // Each place is the last one plus 16 on both axes, so 200,100 gives 216,116. Without a last
    // place, shown by -1, the result is 48,24. At the largest value the sum would overflow, so the
    // place stays where it is.
    const struct {
        int32_t lastX, lastY, x, y;
    } cases[] = {
        {-1, -1, 48, 24}, {200, 100, 216, 116}, {32, 8, 48, 24}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    // One modem serves for the whole table, because the result depends on the prototype's place
    // and not on where the modem was.
    TMModem* modem = network->CreateModem(false);
    for (const auto& c : cases) {
        network->GetPrototype()->X = c.lastX;
        network->GetPrototype()->Y = c.lastY;
        network->PlaceNewModem(modem);
        EXPECT_EQ(modem->X, c.x) << c.lastX;
        EXPECT_EQ(modem->Y, c.y) << c.lastY;
        // The new place is written back to the prototype, which makes it the starting point for
        // the next modem.
        EXPECT_EQ(network->GetPrototype()->X, c.x);
    }
}

TEST_F(NetworkModemsTest, CommonValuesFromThePrototypeOrTheDeviceModel)
{
    TMModem* a = AddModem("A", 2);
    TMModem* b = AddModem("B", 3);
    network->GetPrototype()->GetProperty(kIdNetworkId)->LoadValue("Plant");
    a->GetProperty(kIdNetworkId)->LoadValue("Other");
    ResetCounts();
    network->ApplyCommonValues();
    EXPECT_EQ(a->GetProperty(kIdNetworkId)->GetValue(), "Plant");
    EXPECT_EQ(b->GetProperty(kIdNetworkId)->GetValue(), "Plant");
    EXPECT_TRUE(a->GetProperty(kIdNetworkId)->IsSyncNeeded());
    EXPECT_GE(changes, 1);

    // A network without a topology has no common values.
    a->GetProperty(kIdNetworkId)->LoadValue("Other");
    // Comes last because the network has no topology from here on; the value staying at "Other"
    // shows that nothing was spread.
    network->Topology.reset();
    network->ApplyCommonValues();
    EXPECT_EQ(a->GetProperty(kIdNetworkId)->GetValue(), "Other");
}

TEST_F(NetworkModemsTest, ImportingTheSettingsOfAModem)
{
    TMModem* a = AddModem("A", 2);
    a->GetProperty(kIdNetworkId)->LoadValue("Plant");
    a->GetProperty(kIdFrequency)->LoadValue("458000000");
    TMModem* prototype = network->GetPrototype();
    // Set before the counters are cleared, so that what this change signals is not taken for the
    // work of the import.
    prototype->GetProperty(kIdFrequency)->SetValue("460000000");  // a change of its own, unsaved
    ResetCounts();

    network->ImportSettings(a);
    EXPECT_EQ(prototype->GetProperty(kIdNetworkId)->GetValue(), "Plant");
    // An imported value counts as already in step, whereas the prototype's own unsaved frequency
    // wins over the modem's 458000000.
    EXPECT_FALSE(prototype->GetProperty(kIdNetworkId)->IsSyncNeeded());
    EXPECT_EQ(prototype->GetProperty(kIdFrequency)->GetValue(), "460000000");
    EXPECT_TRUE(network->IsSettingsImported());
    EXPECT_FALSE(network->Modified);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(networkFrame.updates, 0);
}

}  // namespace
