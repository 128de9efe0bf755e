// Fresh object IDs for a duplicated network, and the repair of modems that share one object ID:
// nothing is shared with the source afterwards and every link still joins the same modems.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NetworkFixture.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "model/MLink.h"
#include "model/MProperty.h"
#include "model/MSystem.h"

using namespace wyx;

namespace {

// Every object ID the network holds: its own, its modems', their properties' and its links'.
std::set<std::string> IdsOf(TMNetwork& network)
{
    // A set is enough because callers only ask whether an ID occurs; duplicates inside one network
    // would collapse unnoticed.
    std::set<std::string> ids{network.ObjectId};
    auto addModem = [&](TMModem& modem) {
        ids.insert(modem.ObjectId);
        for (auto& entry : modem.Properties.Properties)
            ids.insert(entry.second->ObjectId);
    };
    // The prototype is not part of Modems, so without this line its IDs and those of its
    // properties would go unchecked.
    addModem(*network.GetPrototype());
    for (auto& modem : network.Modems)
        addModem(*modem);
    for (auto& link : network.Links)
        ids.insert(link->ObjectId);
    return ids;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ObjectIdRenewal : public test::NetworkTest {};

}  // namespace

// The copy is made by saving the network to a node and loading it into a second one.
// RenewObjectIds must then replace the IDs and every reference to them in one go.
TEST_F(ObjectIdRenewal, ADuplicatedNetworkSharesNoObjectIdWithItsSource)
{
    TMModem* a = AddModem("A", 1);
    TMModem* b = AddModem("B", 2);
    TMModem* c = AddModem("C", 3);
    network->SetMaster(a);
    Connect(a, b);
    TMLink* labelled = Connect(b, c);
    // A link refers to objects in three places: its two ends and this property ID. If C lacks the
    // property, the text stays empty and the last label check is skipped.
    labelled->LabelProperty = c->GetProperty(0x128C) ? c->GetProperty(0x128C)->ObjectId : "";
    const std::string links = LinksText();

    TQVXMLNode node;
    network->SaveToWQX(&node);
    TMNetwork copy;
    copy.LoadFromWQX(&node);
    // Asserted, because the code below indexes modems and links by position.
    ASSERT_EQ(copy.GetModemCount(), 3);
    copy.RenewObjectIds();

    const std::set<std::string> source = IdsOf(*network);
    for (const std::string& id : IdsOf(copy))
        EXPECT_EQ(source.count(id), 0u) << id;
    EXPECT_TRUE(IsObjectIdOfType(copy.ObjectId, otNetwork));
    ASSERT_EQ(copy.GetLinkCount(), 2);
    for (auto& link : copy.Links) {
        EXPECT_TRUE(IsObjectIdOfType(link->ObjectId, otLink));
        // Link ends are stored as IDs, so an end that kept its old ID would find no modem in the
        // copy.
        EXPECT_TRUE(copy.FindModem(link->Modem1)) << link->Modem1;
        EXPECT_TRUE(copy.FindModem(link->Modem2)) << link->Modem2;
    }
    // Rebuilds the form LinksText() gives, here "A>B B>C", so joining the wrong modems shows up
    // even when all IDs are valid.
    std::string copied;
    for (auto& link : copy.Links)
        copied += (copied.empty() ? "" : " ") + link->GetModem1()->GetName() + ">" + link->GetModem2()->GetName();
    EXPECT_EQ(copied, links);
    if (!labelled->LabelProperty.empty()) {
        // Position counts here: the labelled link was the second one made and C the third modem,
        // and the copy keeps both orders.
        EXPECT_EQ(copy.Links[1]->LabelProperty, copy.GetModem(2)->GetProperty(0x128C)->ObjectId);
    }
    // The master must follow the renewal too: it is A, the first modem.
    EXPECT_EQ(copy.GetMaster(), copy.GetModem(0));
}

TEST(ModemIdRepair, RenumberedModemsTakeTheirLinksAlong)
{
    test::UseShippedIds();
    TScriptedDialogs dialogs;
    TMSystem system;
    TMNetwork* first = system.AddNetwork(false);
    first->SetName("North");
    TMNetwork* second = system.AddNetwork(false);
    second->SetName("South");
    auto addModem = [](TMNetwork* network, const std::string& name, const std::string& id) {
        TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
        modem->SetName(name);
        // Overwrites the ID the modem was created with, to stage the collisions: five modems share
        // two IDs.
        modem->ObjectId = id;
        return modem;
    };
    TMModem* a1 = addModem(first, "A", "TYPE0-a");
    TMModem* b1 = addModem(first, "B", "TYPE0-b");
    TMModem* a2 = addModem(second, "A2", "TYPE0-a");
    TMModem* b2 = addModem(second, "B2", "TYPE0-b");
    // Clashes inside its own network as well. A2 and A3 have the same ID there, so the repair must
    // not hand A2's link to A3.
    TMModem* a3 = addModem(second, "A3", "TYPE0-a");
    TMLink* link1 = nullptr;
    TMLink* link2 = nullptr;
    ASSERT_EQ(first->ConnectModems(a1, b1, &link1), crConnected);
    ASSERT_EQ(second->ConnectModems(a2, b2, &link2), crConnected);

    // The first holder in system order keeps its ID and later ones are renumbered. The report is
    // grouped by keeper, so both clashes of North-A come before that of North-B.
    EXPECT_EQ(system.RepairDuplicateModemIds(),
              "North-A had the same ID as South-A2\r\n"
              "North-A had the same ID as South-A3\r\n"
              "North-B had the same ID as South-B2\r\n");
    EXPECT_EQ(a1->ObjectId, "TYPE0-a");
    EXPECT_EQ(b1->ObjectId, "TYPE0-b");
    std::set<std::string> ids;
    // insert() reports false for an ID already seen, so this holds only if all five are now
    // different.
    for (TMModem* modem : {a1, b1, a2, b2, a3})
        EXPECT_TRUE(ids.insert(modem->ObjectId).second) << modem->GetName();
    // The first network's link is untouched, the second's follows its renumbered modems.
    EXPECT_EQ(link1->GetModem1(), a1);
    EXPECT_EQ(link1->GetModem2(), b1);
    EXPECT_EQ(link2->GetModem1(), a2);
    EXPECT_EQ(link2->GetModem2(), b2);

    // A second run finds nothing left to repair and returns an empty report.
    EXPECT_EQ(system.RepairDuplicateModemIds(), "");
}
