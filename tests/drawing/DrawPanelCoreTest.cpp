// The drawing control without its window: creating and deleting with their events, selection
// and lookups, the plane size rules, the setters' rules and the path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDrawPanel.h"

using namespace wyx;
using wyx::test::FakeDrawPanel;

namespace {

// Every event the panel raises, in order.
struct EventLog {
    // The handlers capture this, so the log must stay at its address and outlive the last event
    // the panel raises. Events from before the log is attached are not recorded, which lets a test
    // build its scene first.
    explicit EventLog(TDrawPanelCore& panel)
    {
        panel.OnIconCreated = [this](TDPIconObject* icon) { Lines.push_back("IconCreated " + icon->Name); };
        panel.AfterIconDelete = [this](const std::string& name) { Lines.push_back("IconDeleted " + name); };
        panel.OnLinkCreated = [this](TDPLinkObject* link) {
            Lines.push_back("LinkCreated " + link->SourceName + ">" + link->TargetName);
        };
        panel.AfterLinkDelete = [this](const std::string& s, const std::string& t) {
            Lines.push_back("LinkDeleted " + s + ">" + t);
        };
    }
    std::vector<std::string> Lines;
};

TEST(DrawPanelCore, CreateIconPlacesAndClamps)
{
    FakeDrawPanel panel;
    // The expected positions below rest on this radius: on the 3000 x 3000 plane a centre is kept
    // between 28 and 2972.
    ASSERT_EQ(panel.GetMaxRadius(), 28);
    struct {
        TPoint Asked;
        TPoint Placed;
    } const cases[] = {
        {{-1, -1}, {150, 150}},  // both negative: centre of the 300 x 300 window
        {{-1, 50}, {28, 50}},
        {{2990, 5}, {2972, 28}},
        {{500, 400}, {500, 400}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "I" + std::to_string(i);
        panel.CreateIcon(name, "", cases[i].Asked, 0);
        EXPECT_EQ(panel.GetIconObject(name)->Pos, cases[i].Placed) << name;
    }

    // The centre follows the scroll positions.
    panel.SetScrollPos(1000, 200);
    // Any pair of negative coordinates asks for the centre, not just -1. Half of the 300 x 300
    // window is added to the scroll position: 1000 + 150 and 200 + 150.
    panel.CreateIcon("C", "", -5, -5, 0);
    EXPECT_EQ(panel.GetIconObject("C")->Pos, (TPoint{1150, 350}));
}

TEST(DrawPanelCore, LinksNeedBothIconsAndRaiseEventsOnce)
{
    FakeDrawPanel panel;
    EventLog log(panel);
    panel.CreateIcon("A", "", 100, 100, 0);
    panel.CreateIcon("B", "", 300, 200, 0);
    // A missing end icon makes the call return false, and no event follows. The refused duplicate
    // below returns true, so the result alone does not tell whether a link was added.
    EXPECT_FALSE(panel.CreateLink("A", "X", ""));
    EXPECT_TRUE(panel.CreateLink("A", "B", ""));
    EXPECT_TRUE(panel.CreateLink("A", "B", "again"));  // refused duplicate still reports true
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"IconCreated A", "IconCreated B", "LinkCreated A>B"}));

    TDPLinkObject* link = panel.GetLinkObject("A", "B");
    ASSERT_NE(link, nullptr);
    // An empty label is replaced by the two icon names joined with a colon.
    EXPECT_EQ(link->Label, "A:B");
    EXPECT_EQ(link->Color, panel.Settings().Color_Link);
    EXPECT_EQ(panel.GetLinkObject("", "B"), nullptr);
    EXPECT_EQ(panel.GetIconObject(""), nullptr);

    // The link follows its icons.
    panel.GetIconObject("B")->Pos = {100, 300};
    // The length is worked out from the icons' present positions, (100, 100) and (100, 300),
    // although Pos was written directly and the link was not told.
    EXPECT_EQ(link->GetLength(), 200u);

    panel.ChangeLinkColor("A", "B", 10, 20, 30);
    // Red sits in the lowest byte, then green, then blue: 10 + 5120 + 1966080 = 1971210.
    EXPECT_EQ(link->Color, 10u + 20u * 256 + 30u * 65536);
}

TEST(DrawPanelCore, DeletionEventsInOrder)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "", 100, 100, 0);
    panel.CreateIcon("B", "", 300, 100, 0);
    panel.CreateIcon("C", "", 200, 300, 0);
    panel.CreateLink("A", "B", "");
    panel.CreateLink("C", "A", "");
    panel.CreateLink("B", "C", "");
    // Attached after the scene is built, so the log starts empty and holds deletions alone.
    EventLog log(panel);

    // Links go before their icon, in the order they were created, whether the icon is their source
    // or their target. B>C does not touch A and stays.
    panel.DelIcon("A");
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"LinkDeleted A>B", "LinkDeleted C>A", "IconDeleted A"}));
    log.Lines.clear();
    panel.DelIcon("nobody");  // the panel holds icons: reported anyway
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"IconDeleted nobody"}));
    log.Lines.clear();
    // Links have a direction. The remaining one is B>C, so asking for C>B finds nothing and raises
    // no event.
    panel.DelLink("C", "B");
    EXPECT_TRUE(log.Lines.empty());

    // Clear drops the icons and the link without the events that single deletions raise.
    panel.Clear();
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(panel.u32GetIconCount(), 0u);
    EXPECT_EQ(panel.u32GetLinkCount(), 0u);
    panel.DelIcon("B");  // an empty panel reports nothing
    EXPECT_TRUE(log.Lines.empty());
}

TEST(DrawPanelCore, DeletingSelectionsEndsThem)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "", 100, 100, 0);
    panel.CreateIcon("B", "", 300, 100, 0);
    panel.CreateIcon("C", "", 500, 100, 0);
    panel.CreateLink("A", "B", "");
    panel.CreateLink("B", "C", "");
    EventLog log(panel);

    panel.vSetActiveLink("A", "B");
    ASSERT_TRUE(panel.bLinkActive());
    EXPECT_EQ(panel.ActiveLinkLabel(), "A:B");
    // The active link A>B goes together with its icon, so the selection must end too; otherwise
    // ActiveLink would refer to a deleted object.
    panel.DelIcon("A");
    EXPECT_FALSE(panel.bLinkActive());
    EXPECT_EQ(panel.ActiveLink(), nullptr);

    // The rectangle takes in the centres of B at (300, 100) and C at (500, 100). The last icon in
    // the list becomes the active one.
    panel.vGroupSelectIcons({250, 0}, {600, 200});
    EXPECT_EQ(panel.ActiveIconNames().Items(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(panel.ActiveIconName(), "C");
    log.Lines.clear();
    // The whole group is deleted in list order, not just the active icon C. B takes the link B>C
    // with it, so nothing is left to report before C.
    panel.DelActiveIcon();
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"LinkDeleted B>C", "IconDeleted B", "IconDeleted C"}));
    EXPECT_FALSE(panel.bIconActive());
    EXPECT_EQ(panel.u32GetActiveIconCount(), 0u);
    EXPECT_EQ(panel.u32GetIconCount(), 0u);
}

TEST(DrawPanelCore, DeletingTheActiveIconMovesTheSelection)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "a", 100, 100, 2);
    panel.CreateIcon("B", "b", 300, 100, 3);
    panel.vGroupSelectIcons({0, 0}, {400, 200});
    ASSERT_EQ(panel.ActiveIconName(), "B");
    // B is both the active icon and the last in the list. Once it is gone the remaining A becomes
    // active, and its label, image index and object must follow along with the name.
    panel.DelIcon("B");
    EXPECT_TRUE(panel.bIconActive());
    EXPECT_EQ(panel.ActiveIconName(), "A");
    EXPECT_EQ(panel.ActiveIconLabel(), "a");
    EXPECT_EQ(panel.ActiveIconImageIndex(), 2);
    EXPECT_EQ(panel.ActiveIcon(), panel.GetIconObject("A"));
}

TEST(DrawPanelCore, TopmostSelectsButFirstNames)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "", 100, 100, 0);
    panel.CreateIcon("B", "", 105, 105, 0);
    // The point lies in both boxes, A covering 90 to 109 and B 95 to 114 on each axis. Lookups by
    // position return the icon created first, while selecting takes the one created last.
    EXPECT_EQ(panel.strGetIconName(103, 103), "A");
    EXPECT_EQ(panel.pGetIconObject(103, 103), panel.GetIconObject("A"));
    panel.vSetActiveIcon(103, 103);
    EXPECT_EQ(panel.ActiveIconName(), "B");
    EXPECT_TRUE(panel.bCheckIconPos(90, 90));
    // The box of A starts at 90, so one pixel to the left misses both icons.
    EXPECT_FALSE(panel.bCheckIconPos(89, 90));
    EXPECT_EQ(panel.strGetIconName(500, 500), "");
}

TEST(DrawPanelCore, LinkSelectionByLabelBoxKeepsIconNames)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "", 100, 100, 0);
    panel.CreateIcon("B", "", 100, 200, 0);
    panel.CreateLink("A", "B", "L");  // 8 x 14 label at (100, 150): box (96, 143)-(104, 157)
    // The icon is selected before the link, so that the checks below can tell the ended icon
    // selection from the list of names, which is kept.
    panel.vSetActiveIcon("A");
    ASSERT_TRUE(panel.bIconActive());

    // Unlike an icon's box, the label's box leaves out its left edge: 96 misses and 97 hits.
    EXPECT_FALSE(panel.bCheckLinkPos(96, 150));
    EXPECT_TRUE(panel.bCheckLinkPos(97, 150));
    panel.vSetActiveLink(97, 150);
    EXPECT_TRUE(panel.bLinkActive());
    EXPECT_EQ(panel.ActiveLinkSource(), "A");
    EXPECT_FALSE(panel.bIconActive());
    // The icon stays listed (and drawn) as selected until the next icon selection.
    EXPECT_TRUE(panel.IsIconNameSelected("A"));

    panel.ChangeActiveLinkColor(1, 2, 3);
    EXPECT_EQ(panel.GetLinkObject("A", "B")->Color, RGBToColor(1, 2, 3));
    // Selecting an icon ends the link selection and replaces the kept list of names, so A is no
    // longer shown as selected.
    panel.vSetActiveIcon("B");
    EXPECT_FALSE(panel.bLinkActive());
    EXPECT_FALSE(panel.IsIconNameSelected("A"));
}

TEST(DrawPanelCore, PlaneSizeSetters)
{
    FakeDrawPanel panel;
    // Placed near the far corner, so that shrinking either side has to move it.
    panel.CreateIcon("E", "", 2900, 2900, 0);
    panel.vSetBackPlaneWidth(3000);  // refused: the width must stay below the largest plane
    EXPECT_EQ(panel.GetBackPlaneWidth(), 3000);
    panel.vSetBackPlaneWidth(299);  // narrower than the control
    EXPECT_EQ(panel.GetBackPlaneWidth(), 3000);
    // A narrower plane pulls icons inside: 2000 - 28 = 1972. The height has not changed yet, so Y
    // stays at 2900.
    panel.vSetBackPlaneWidth(2000);
    EXPECT_EQ(panel.GetBackPlaneWidth(), 2000);
    EXPECT_EQ(panel.Settings().BackPlaneWidth, 2000);
    EXPECT_EQ(panel.GetIconObject("E")->Pos, (TPoint{1972, 2900}));
    // The largest width the setter accepts, one below the limit. The height setter takes 3000
    // itself, so the two checks must not be merged.
    panel.vSetBackPlaneWidth(2999);
    EXPECT_EQ(panel.GetBackPlaneWidth(), 2999);

    // Too large a height is refused and the old value kept, not cut down to the limit.
    panel.vSetBackPlaneHeight(3001);
    EXPECT_EQ(panel.GetBackPlaneHeight(), 3000);
    panel.vSetBackPlaneHeight(1000);
    EXPECT_EQ(panel.GetIconObject("E")->Pos.Y, 972);
    panel.vSetBackPlaneHeight(3000);  // the height accepts the largest plane itself
    EXPECT_EQ(panel.GetBackPlaneHeight(), 3000);
    // The scroll range is the plane less the control, 2999 - 300 = 2699.
    EXPECT_EQ(panel.HScrollMax(), 2999 - 300);
}

TEST(DrawPanelCore, ResizeWithAndWithoutVirtualPlane)
{
    FakeDrawPanel panel;
    panel.vSetBackPlaneWidth(800);
    panel.vSetBackPlaneHeight(700);
    // Virtual: never larger than the plane, never smaller than the two auto-scroll bands and radii.
    EXPECT_EQ(panel.Resize(1200, 100), (TSize{800, 156}));
    // The width is cut from 1200 to the plane's 800. The height is raised from 100 to 156, which
    // is two radii of 28 and two bands of 50.
    EXPECT_EQ(panel.ControlWidth(), 800);
    EXPECT_EQ(panel.HScrollMax(), 1);  // plane minus control, at least 1

    // Without the virtual plane the plane takes on the control's size. This happens at once,
    // without waiting for the next Resize.
    panel.vSetVirtualBackPlane(false);
    EXPECT_EQ(panel.GetBackPlaneWidth(), 800);
    EXPECT_EQ(panel.GetBackPlaneHeight(), 156);
    // The plane no longer limits the control; it follows the new size instead.
    EXPECT_EQ(panel.Resize(1200, 900), (TSize{1200, 900}));
    EXPECT_EQ(panel.GetBackPlaneWidth(), 1200);
    EXPECT_EQ(panel.GetBackPlaneHeight(), 900);
}

TEST(DrawPanelCore, ScrollPositionsStayInRange)
{
    FakeDrawPanel panel;
    // Out-of-range positions are limited, not refused. The upper end is 3000 - 300 = 2700.
    panel.SetScrollPos(-10, 5000);
    EXPECT_EQ(panel.HScrollPos(), 0);
    EXPECT_EQ(panel.VScrollPos(), 2700);
    // Window coordinates become plane coordinates by adding the scroll positions: 10 + 0 and 20 +
    // 2700.
    EXPECT_EQ(panel.ToPlane(10, 20), (TPoint{10, 2720}));
}

TEST(DrawPanelCore, SetterRules)
{
    FakeDrawPanel panel;
    // Zero is raised to the least width of 1. The path is already wide enough at 6 and is left
    // alone.
    panel.vSetLinkWidth(0);
    EXPECT_EQ(panel.Settings().LineWidth_Link, 1);
    EXPECT_EQ(panel.Settings().LineWidth_Path, 6);
    // A link 5 wide needs a path of at least 5 + 2 = 7, so the path grows from 6.
    panel.vSetLinkWidth(5);
    EXPECT_EQ(panel.Settings().LineWidth_Path, 7);

    // Narrowing the link does not narrow the path, which is still 7 when the next call is refused.
    // With a link of 2 a path of 4 is too thin and 5 is the first width accepted.
    panel.vSetLinkWidth(2);
    panel.vSetPathWidth(4);  // not more than link + 2
    EXPECT_EQ(panel.Settings().LineWidth_Path, 7);
    panel.vSetPathWidth(5);
    EXPECT_EQ(panel.Settings().LineWidth_Path, 5);

    struct {
        uint16_t Asked;
        uint16_t Stored;
    } const fonts[] = {{0, 9}, {8, 9}, {9, 9}, {30, 30}, {31, 30}, {50, 30}};
    // Sizes outside 9 to 30 are moved to the nearer limit.
    for (const auto& f : fonts) {
        panel.vSetLabelFontSize(f.Asked);
        EXPECT_EQ(panel.Settings().LabelFontSize, f.Stored) << f.Asked;
    }

    // The setters above may have repainted, so the count is taken here. The scroll speed changes
    // nothing on the picture and must not cause another repaint.
    const int repaints = panel.Repaints;
    panel.vSetPanelScrollSpeed(25);
    EXPECT_EQ(panel.Settings().PanelScrollSpeed, 25);
    EXPECT_EQ(panel.Repaints, repaints);
}

TEST(DrawPanelCore, PathNeedsTwoExistingIcons)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "", 100, 100, 0);
    panel.CreateIcon("B", "", 300, 100, 0);
    TStringList names({"A", "B"});
    panel.DrawPath(&names);
    // ResolvePath turns the stored names into icons. It runs before the flag is read, because a
    // path that cannot be drawn is switched off during that pass.
    EXPECT_EQ(panel.ResolvePath().size(), 2u);
    EXPECT_TRUE(panel.Settings().bDrawPath);

    const TStringList one({"A"});
    // One name makes no path, so the names are dropped and the flag is switched off.
    panel.DrawPath(&one);
    EXPECT_TRUE(panel.ResolvePath().empty());
    EXPECT_FALSE(panel.Settings().bDrawPath);
    EXPECT_TRUE(panel.PathNames().Empty());

    panel.DrawPath(&names);
    // Deleting an icon on the path leaves one that exists, which is too few to draw.
    panel.DelIcon("B");
    EXPECT_TRUE(panel.ResolvePath().empty());
    EXPECT_FALSE(panel.Settings().bDrawPath);

    const int repaints = panel.Repaints;
    panel.DrawPath(nullptr);  // no repaint; switched off at the next pass
    EXPECT_EQ(panel.Repaints, repaints);
    EXPECT_TRUE(panel.ResolvePath().empty());
    EXPECT_FALSE(panel.Settings().bDrawPath);
}

TEST(DrawPanelCore, AutoFixMovesIconsBackDuringThePass)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "", 100, 100, 0);
    std::vector<std::string> fixed;
    panel.FixedIconPosition = [&](TDPIconObject* icon) { fixed.push_back(icon->Name); };
    TDPIconObject& icon = *panel.GetIconObject("A");
    icon.Pos = {5, 2995};
    // Writing Pos directly skips the limits that CreateIcon applies, so the icon really lies
    // outside the plane's bounds when this call leaves it alone.
    panel.FixIconPosition(icon, 28);
    EXPECT_TRUE(fixed.empty());  // off by default
    panel.SetAutoFixIconPosition(true);
    panel.FixIconPosition(icon, 28);
    EXPECT_EQ(icon.Pos, (TPoint{28, 2972}));
    // The icon is already within bounds, so this call raises no second event; the list holds the
    // one real move.
    panel.FixIconPosition(icon, 28);
    EXPECT_EQ(fixed, (std::vector<std::string>{"A"}));
}

TEST(DrawPanelCore, BackgroundSizes)
{
    FakeDrawPanel panel;
    // Without a background nothing changes.
    EXPECT_EQ(panel.BGSize({400, 300}, true, true), (TSize{400, 300}));
    EXPECT_EQ(panel.GetBgSize(), (TSize{}));

    EXPECT_EQ(panel.LoadBackgroundImage("map.png"), (TSize{800, 400}));
    EXPECT_TRUE(panel.Settings().UseBackgroundImage);
    // The returned size also becomes the current one, as GetBgSize shows: 400 wide at the ratio
    // 800 : 400 gives 200.
    EXPECT_EQ(panel.BGSize({400, 300}, true, true), (TSize{400, 200}));
    EXPECT_EQ(panel.GetBgSize(), (TSize{400, 200}));
    // The handle is a square of 8 pixels centred on the picture's lower right corner, here (400,
    // 200).
    EXPECT_EQ(panel.BgHandleRect(), (TRect{396, 196, 404, 204}));

    panel.PictureSize = {4000, 1000};
    EXPECT_EQ(panel.LoadBackgroundImage("wide.png"), (TSize{4000, 1000}));
    // A picture wider than the plane is cut to 2970, which is 30 less than 3000. The height stays
    // at 1000, so the ratio is not kept here.
    EXPECT_EQ(panel.GetBgSize(), (TSize{2970, 1000}));

    // An unreadable file leaves the background in use as it was.
    panel.PictureSize = {};
    EXPECT_THROW(panel.LoadBackgroundImage("broken.png"), Exception);
    EXPECT_EQ(panel.GetBgSize(), (TSize{2970, 1000}));
    // The cursor must be set back even when loading throws; otherwise it would stay as it was
    // during the load.
    EXPECT_EQ(panel.Cursors.back(), TPanelCursor::Cross);

    // Clearing switches the background off but keeps its last size, so the handle's rectangle is
    // still worked out from (2970, 1000). Code that uses the handle has to check the flag as well.
    panel.ClearBackgroundImage();
    EXPECT_FALSE(panel.Settings().UseBackgroundImage);
    EXPECT_EQ(panel.BgHandleRect(), (TRect{2966, 996, 2974, 1004}));
}

}  // namespace
