// The icon and link lists: keys, first-match lookups, callbacks and their order, and the list
// XML forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/DPObjectLists.h"
#include "foundation/QVXMLNode.h"

using namespace wyx;

namespace {

// Covers how the icon and link lists store, find, report and save their items. Both keep insertion
// order and a lookup returns the first match, but links are unique per ordered pair while icons
// may repeat a name. The recorder takes over a link list's two callbacks and logs each event as
// source>target, which lets the tests check that an event fired and in which order. Loading from
// XML bypasses both the callbacks and the uniqueness rule.
struct LinkEvents {
    explicit LinkEvents(TDPLinkObjectList& list)
    {
        // Both callbacks hold this recorder's address, so it has to stay in place while the list
        // can still call them; a copy would receive no events.
        list.OnLinkAdded = [this](TDPLinkObject* link) { Added.push_back(link->SourceName + ">" + link->TargetName); };
        list.OnLinkRemoved = [this](const std::string& s, const std::string& t) { Removed.push_back(s + ">" + t); };
    }
    std::vector<std::string> Added;
    std::vector<std::string> Removed;
};

TEST(DPObjectLists, OneLinkPerOrderedPair)
{
    const TPoint a{0, 0};
    const TPoint b{10, 0};
    TDPLinkObjectList links;
    LinkEvents events(links);

    TDPLinkObject* first = links.AddLink("A", "B", "", &a, &b, 5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Label, "A:B");
    // The refused link returns null, leaves the stored one unchanged and fires no event, which is
    // why Added holds two entries after three calls.
    EXPECT_EQ(links.AddLink("A", "B", "other", &a, &b, 6), nullptr);
    EXPECT_EQ(links.FindLink("A", "B")->Label, "A:B");
    ASSERT_NE(links.AddLink("B", "A", "back", &b, &a, 6), nullptr);
    EXPECT_EQ(links.Count(), 2u);
    EXPECT_EQ(events.Added, (std::vector<std::string>{"A>B", "B>A"}));

    EXPECT_FALSE(links.DeleteLink("A", "C"));
    EXPECT_TRUE(events.Removed.empty());
    // Colouring a pair that does not exist is ignored, and A to B keeps 5 when B to A becomes 9.
    links.SetLinkColor("A", "C", 9);
    links.SetLinkColor("B", "A", 9);
    EXPECT_EQ(links.FindLink("B", "A")->Color, 9u);
    EXPECT_EQ(links.FindLink("A", "B")->Color, 5u);
}

TEST(DPObjectLists, DeleteLinksOfRestartsAfterEachDeletion)
{
    const TPoint p{};
    TDPLinkObjectList links;
    links.AddLink("A", "B", "", &p, &p, 0);
    links.AddLink("C", "A", "", &p, &p, 0);
    links.AddLink("B", "C", "", &p, &p, 0);
    LinkEvents events(links);

    // A counts both as source and as target. Once A>B is removed, C>A slides into index 0, so a
    // scan that simply moved on would skip it and return 1 instead of 2.
    EXPECT_EQ(links.DeleteLinksOf("A"), 2u);
    EXPECT_EQ(events.Removed, (std::vector<std::string>{"A>B", "C>A"}));
    EXPECT_EQ(links.Count(), 1u);
    EXPECT_TRUE(links.LinkExists("B", "C"));
    EXPECT_EQ(links.GetNameList().Items(), (std::vector<std::string>{"B=C"}));
    EXPECT_EQ(links.GetSourceNameList().Items(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(links.GetTargetNameList().Items(), (std::vector<std::string>{"C"}));
}

TEST(DPObjectLists, IconRemovalCallbackFollowsTheListNotTheName)
{
    TDPIconObjectList icons;
    std::vector<std::string> removed;
    icons.OnIconRemoved = [&](const std::string& name) { removed.push_back(name); };

    icons.DeleteIcon("A");  // empty list: nothing at all
    EXPECT_TRUE(removed.empty());

    icons.AddIcon("A", "", 0, {1, 1});
    icons.DeleteIcon("Z");  // a list with icons reports even a name it does not hold
    // This differs from DeleteLink, which stays silent about a missing pair.
    EXPECT_EQ(removed, (std::vector<std::string>{"Z"}));
    EXPECT_EQ(icons.Count(), 1u);
}

TEST(DPObjectLists, DuplicateAndEmptyIconNames)
{
    TDPIconObjectList icons;
    int added = 0;
    icons.OnIconAdded = [&](TDPIconObject*) { ++added; };
    TDPIconObject* first = icons.AddIcon("A", "first", 0, {1, 1});
    icons.AddIcon("A", "second", 0, {2, 2});
    TDPIconObject* unnamed = icons.AddIcon("", "", 0, {3, 3});
    EXPECT_EQ(added, 3);
    EXPECT_EQ(icons.FindIcon("A"), first);
    EXPECT_EQ(icons.FindIcon(""), nullptr);
    EXPECT_EQ(icons.GetIcon(2), unnamed);
    EXPECT_EQ(icons.GetIcon(3), nullptr);
    EXPECT_TRUE(unnamed->Name.empty());
    // The unnamed icon is listed under its generated key.
    const std::vector<std::string> names = icons.GetNameList().Items();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2].size(), 4u);

    icons.DeleteIcon("A");
    // One call removes one icon, so the later duplicate now becomes the first match.
    EXPECT_EQ(icons.FindIcon("A")->Label, "second");
}

TEST(DPObjectLists, ListsRoundTripWithoutCallbacks)
{
    const TPoint p{};
    TDPIconObjectList icons;
    icons.AddIcon("A", "a", 1, {100, 100});
    icons.AddIcon("B", "b", 2, {300, 200});
    TDPLinkObjectList links;
    links.AddLink("A", "B", "", &p, &p, 32768);
    links.AddLink("B", "A", "back", &p, &p, 255);

    TQVXMLNode iconNode;
    icons.SaveToNode(&iconNode);
    TQVXMLNode linkNode;
    links.SaveToNode(&linkNode);
    ASSERT_EQ(iconNode.GetChildCount(), 2u);
    EXPECT_EQ(iconNode.GetChild(1)->Name, "ICON_ITEM");
    EXPECT_EQ(linkNode.GetChild(0)->Name, "LINK_ITEM");

    TDPIconObjectList iconsBack;
    TDPLinkObjectList linksBack;
    int callbacks = 0;
    iconsBack.OnIconAdded = [&](TDPIconObject*) { ++callbacks; };
    linksBack.OnLinkAdded = [&](TDPLinkObject*) { ++callbacks; };
    iconsBack.LoadFromNode(&iconNode);
    linksBack.LoadFromNode(&linkNode);
    linksBack.LoadFromNode(&linkNode);  // no duplicate test when loading
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(iconsBack.FindIcon("B")->Pos, (TPoint{300, 200}));
    EXPECT_EQ(linksBack.Count(), 4u);
    EXPECT_EQ(linksBack.FindLink("B", "A")->Label, "back");
    // The saved form carries icon names but no end positions, so a loaded link starts with null
    // pointers.
    EXPECT_EQ(linksBack.FindLink("A", "B")->SourcePos, nullptr);

    TQVXMLNode again;
    linksBack.SaveToNode(&again);
    // The two loads leave A>B, B>A, A>B, B>A, so index 3 is the second link of the second load and
    // must match saved child 1.
    EXPECT_EQ(again.GetChild(3)->ToText(), linkNode.GetChild(1)->ToText());
}

}  // namespace
