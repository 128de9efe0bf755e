// Links and the network's link rules: drawing, reversing, finding, deleting.

#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"
#include "model/MSubjectLookup.h"
#include "platform/IniFile.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Draws, reverses, finds and deletes links among four modems and checks the result code, the links
// in the network's order, and the signals given: the routing flag, the frame's updates and the
// change requests. M is the master in each test, so links into it are refused unless a test first
// clears the master in the topology. Drawing and setting up raise the same signals as the calls
// under test, so a test clears the flag and the counters just before the step it measures.
class NetworkLinksTest : public NetworkTest {
protected:
    // The base set-up has to run first, because it makes the network that AddModem fills.
    void SetUp() override
    {
        NetworkTest::SetUp();
        m = AddModem("M", 1);
        a = AddModem("A", 2);
        b = AddModem("B", 3);
        c = AddModem("C", 4);
        network->SetMaster(m);
    }
    // Plain pointers into the network, which takes each modem over in AddModem; they stay good
    // while the network keeps the modem.
    TMModem* m = nullptr;
    TMModem* a = nullptr;
    TMModem* b = nullptr;
    TMModem* c = nullptr;
};

// Each case: the links present (pairs of modem names, drawn in order), the link asked for, the
// result and the links afterwards.
TEST_F(NetworkLinksTest, ConnectResultsInTheirOrderOfTesting)
{
    // The pairs that break two rules at once fix the order of the tests. A to B drawn twice is
    // also a second incoming link into B, yet the duplicate is reported. With C>M present, A to M
    // breaks both the incoming rule and the master rule, and the incoming rule is reported. The
    // ring is allowed because A has no incoming link before C>A is drawn.
    const struct {
        const char* what;
        std::vector<std::pair<char, char>> before;
        char from, to;
        int result;
        const char* after;
    } cases[] = {
        {"a new link", {}, 'M', 'A', crConnected, "M>A"},
        {"the same again", {{'A', 'B'}}, 'A', 'B', crDuplicateLink, "A>B"},
        {"reversed duplicate", {{'A', 'B'}}, 'B', 'A', crDuplicateLink, "A>B"},
        {"into the master", {}, 'A', 'M', crMasterIncoming, ""},
        {"second incoming", {{'C', 'B'}}, 'A', 'B', crSecondIncoming, "C>B"},
        {"second incoming wins over master", {{'C', 'M'}}, 'A', 'M', crSecondIncoming, "C>M"},
        {"a ring", {{'A', 'B'}, {'B', 'C'}}, 'C', 'A', crConnected, "A>B B>C C>A"},
        {"to itself", {}, 'A', 'A', crConnected, "A>A"},
    };
    // Any letter other than M, A or B gives C, so a mistyped name in the table would not be
    // noticed here.
    auto byName = [this](char name) {
        return name == 'M' ? m : name == 'A' ? a : name == 'B' ? b : c;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases share one network, so links left by the case before are deleted first. The
        // loop ends only because each deletion shortens the list.
        while (network->GetLinkCount() > 0)
            network->DeleteLink(network->GetLinks().front()->ObjectId);
        // Links into the master are drawn while it is not yet the master.
        network->Topology->Master = nullptr;
        // Connect expects success itself, so a starting link that the rules refuse fails here and
        // not in the checks further down.
        for (auto [from, to] : k.before)
            Connect(byName(from), byName(to));
        network->Topology->Master = m;
        // The starting links set this flag and the counters as well; without clearing them a
        // refused link would look like an accepted one.
        network->RoutingChanged = false;
        ResetCounts();
        // The variable's own address serves as a mark that is neither null nor a link, so a
        // refusal that wrote null would show too. It is compared but never followed.
        TMLink* out = reinterpret_cast<TMLink*>(&out);  // must stay untouched on refusal
        TMLink* const untouched = out;

        const int result = network->ConnectModems(byName(k.from), byName(k.to), &out);

        EXPECT_EQ(result, k.result);
        EXPECT_EQ(LinksText(), k.after);
        // Zero holds for accepted links as well: drawing a link shows in the routing flag and one
        // update of the network's view, not in a change request.
        EXPECT_EQ(changes, 0);
        if (result == crConnected) {
            EXPECT_EQ(out, network->GetLinks().back().get());
            EXPECT_TRUE(network->RoutingChanged);
            EXPECT_EQ(networkFrame.updates, 1);
        } else {
            EXPECT_EQ(out, untouched);
            EXPECT_FALSE(network->RoutingChanged);
            EXPECT_EQ(networkFrame.updates, 0);
        }
    }
}

// A null modem and an ID that no modem has give the same code, and neither leaves a link behind.
TEST_F(NetworkLinksTest, AMissingModemIsAnErrorOfItsOwn)
{
    TMLink* out = nullptr;
    EXPECT_EQ(network->ConnectModems(a, nullptr, &out), crMissingModem);
    EXPECT_EQ(network->ConnectModemsByID(a->ObjectId, "TYPE0gone", &out), crMissingModem);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(network->GetLinkCount(), 0);
    EXPECT_EQ(ConnectResultText(crMissingModem), "Cannot create this link");
    EXPECT_EQ(ConnectResultText(crSecondIncoming), "Only one incoming link per modem allowed.");
}

TEST_F(NetworkLinksTest, ReversalRefusedByTheRulesKeepsTheLinksAsTheyWere)
{
    Connect(m, a);
    TMLink* ab = Connect(a, b);
    Connect(b, c);
    // Copied before the call, so that the check afterwards does not rely on the link object still
    // being the same one.
    const std::string id = ab->ObjectId;
    network->RoutingChanged = false;
    ResetCounts();

    // A->B reversed would be a second incoming link into A.
    EXPECT_EQ(network->ReverseLink(ab), crSecondIncoming);
    EXPECT_EQ(LinksText(), "M>A A>B B>C");
    EXPECT_EQ(network->GetLinks()[1]->ObjectId, id);
    EXPECT_FALSE(network->RoutingChanged);

    // M->A reversed would go into the master.
    EXPECT_EQ(network->ReverseLink(network->GetLinks()[0].get()), crMasterIncoming);
    EXPECT_EQ(LinksText(), "M>A A>B B>C");
    EXPECT_EQ(networkFrame.updates, 0);
    EXPECT_EQ(network->ReverseLink(nullptr), crNoLink);
}

// The reversal is allowed because nothing leads into A. The old link goes and a new one with
// another ID is put at the end, so "A>B M>C" becomes "M>C B>A", and a pointer or ID kept from
// before no longer stands for the link.
TEST_F(NetworkLinksTest, AllowedReversalReplacesTheLinkAtTheEnd)
{
    TMLink* ab = Connect(a, b);
    Connect(m, c);
    const std::string id = ab->ObjectId;
    EXPECT_EQ(network->ReverseLink(ab), crConnected);
    EXPECT_EQ(LinksText(), "M>C B>A");
    EXPECT_EQ(network->FindLinkByID(id), nullptr);
    EXPECT_TRUE(network->RoutingChanged);
}

TEST_F(NetworkLinksTest, QueriesByDirection)
{
    Connect(m, a);
    TMLink* ab = Connect(a, b);
    // A link from M to itself also leads into M, so the master is cleared while it is drawn and
    // set again afterwards.
    network->Topology->Master = nullptr;
    TMLink* mm = Connect(m, m);
    network->Topology->Master = m;
    EXPECT_EQ(network->GetLinksOfModem(a->ObjectId, ldBoth).size(), 2u);
    EXPECT_EQ(network->GetLinksOfModem(a->ObjectId, ldOutgoing), std::vector<TMLink*>{ab});
    EXPECT_EQ(network->GetLinksOfModem(m->ObjectId, ldIncoming), std::vector<TMLink*>{mm});
    // M>M matches as outgoing and as incoming but is listed once; with M>A that makes two.
    EXPECT_EQ(network->GetLinksOfModem(m->ObjectId, ldBoth).size(), 2u);  // M>M once

    // The reference is to a list that the next GetLinkIDs call overwrites, so a caller that needs
    // two results has to copy the first.
    const TStringList& ids = network->GetLinkIDs(b->ObjectId, ldIncoming);
    ASSERT_EQ(ids.Count(), 1);
    EXPECT_EQ(ids[0], ab->ObjectId);
    network->GetLinkIDs(c->ObjectId, ldBoth);
    EXPECT_EQ(ids.Count(), 0);  // the same list, refilled

    EXPECT_EQ(network->FindLink(a->ObjectId, b->ObjectId), ab);
    // Finding and deleting by two modems go by direction, unlike the duplicate test of
    // ConnectModems, which also refuses the reversed pair.
    EXPECT_EQ(network->FindLink(b->ObjectId, a->ObjectId), nullptr);
    EXPECT_FALSE(network->DeleteLinkBetween(b->ObjectId, a->ObjectId));
    EXPECT_TRUE(network->DeleteLinkBetween(a->ObjectId, b->ObjectId));
    EXPECT_FALSE(network->DeleteLink("TYPE4none"));
}

TEST_F(NetworkLinksTest, LoaderLinksRequestACheckInsteadOfRouting)
{
    ResetCounts();
    network->RoutingChanged = false;
    // A link made this way has no ends yet, so there is no route to work out; a change request is
    // raised instead.
    TMLink* link = network->CreateLink();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(network->RoutingChanged);
    EXPECT_TRUE(link->IsIncomplete());
    network->AddLink(std::make_unique<TMLink>(network.get()));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(network->GetLinkCount(), 2);
}

TEST_F(NetworkLinksTest, LinkEndsNameAndLabel)
{
    ResetCounts();
    // This link knows the network but is not in its list, so its setters can be tried without the
    // network's link rules.
    TMLink link(network.get());
    EXPECT_TRUE(IsObjectIdOfType(link.ObjectId, otLink));
    EXPECT_TRUE(link.IsIncomplete());
    EXPECT_EQ(link.GetName(), "");
    EXPECT_EQ(link.GetLabelText(), "/");
    CountingFrame view;
    link.Attach(&view);
    link.SetModem1(a);
    link.SetModem1(a);  // unchanged, still notified
    link.SetModem2(b);
    EXPECT_EQ(view.updates, 3);
    EXPECT_EQ(networkFrame.updates, 0);  // a link has no parent
    EXPECT_EQ(link.GetName(), "LinkFromAToB");
    EXPECT_EQ(link.GetOtherModem(a), b);
    EXPECT_EQ(link.GetOtherModem(b), a);
    EXPECT_EQ(link.GetOtherModem(c), nullptr);
    // Swaps the ends within the same object, with one update for its views each time: three from
    // the setters and two from here make five. TMNetwork::ReverseLink replaces the link instead.
    link.Reverse();
    EXPECT_EQ(link.GetModem1(), b);
    link.Reverse();
    EXPECT_EQ(link.GetModem1(), a);
    EXPECT_EQ(view.updates, 5);
    link.SetModem1(nullptr);
    EXPECT_TRUE(link.IsIncomplete());

    // The label is any property of the current system, found by its object ID.
    TMProperty* label = a->GetProperty(kIdFrequency);
    label->LoadValue("42");
    link.LabelProperty = label->ObjectId;
    EXPECT_EQ(link.GetLabelText(), "/");  // no system to look in
    // The finder stays in force to the end of the test, so the last two labels differ only in
    // whether the ID is found.
    TScopedSubjectFinder finder([&](const std::string& id) -> TMSubject* {
        return id == label->ObjectId ? static_cast<TMSubject*>(label) : nullptr;
    });
    EXPECT_EQ(link.GetLabelText(), "42");
    link.LabelProperty = "TYPE6gone";
    EXPECT_EQ(link.GetLabelText(), "/");
}

TEST_F(NetworkLinksTest, LinkInTheOlderFileForms)
{
    TMLink link(network.get());
    link.SetModem1(a);
    link.SetModem2(b);
    link.LabelProperty = "TYPE6x";
    TQVXMLNode node;
    link.SaveToWQX(&node);
    ASSERT_EQ(node.GetAttributeCount(), 4u);
    EXPECT_EQ(node.GetAttribute(0)->Name, "ID");
    EXPECT_EQ(node.GetAttribute(3)->Name, "LabelProperty");

    TMLink loaded(network.get());
    loaded.LoadFromWQX(&node);
    EXPECT_EQ(loaded.ObjectId, link.ObjectId);
    // No subject finder is set up at this point, and the ID read still leads to the network's
    // modem.
    EXPECT_EQ(loaded.GetModem2(), b);
    EXPECT_EQ(loaded.LabelProperty, "TYPE6x");

    // A missing modem attribute keeps the end that was there, while a missing label attribute
    // clears the label.
    TQVXMLNode partial;
    partial.AddAttribute("Modem2", c->ObjectId);
    loaded.LoadFromWQX(&partial);
    EXPECT_EQ(loaded.GetModem1(), a);  // kept
    EXPECT_EQ(loaded.GetModem2(), c);
    EXPECT_EQ(loaded.LabelProperty, "");

    TIniFile ini;
    ini.WriteString("Link1", "Modem1", a->ObjectId);
    // An ID that no modem has empties the end; the C from the load before is not kept.
    ini.WriteString("Link1", "Modem2", "TYPE0nobody");
    ini.WriteString("Link1", "LabelProperty", "TYPE6y");
    TScopedSubjectFinder finder([&](const std::string& id) -> TMSubject* { return network->FindModem(id); });
    loaded.LoadFromIni(ini, "Link1");
    EXPECT_EQ(loaded.GetModem1(), a);
    EXPECT_EQ(loaded.Modem2, "");
    EXPECT_EQ(loaded.LabelProperty, "TYPE6y");
}

}  // namespace
