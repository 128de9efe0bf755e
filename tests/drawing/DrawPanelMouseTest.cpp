// The mouse protocol of the drawing control: selecting, dragging, the selection rectangle,
// free lines, the background handle, clicks and double clicks, menus and the auto-scroll step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDrawPanel.h"

using namespace wyx;
using wyx::test::FakeDrawPanel;

namespace {

constexpr auto kLeft = TMouseButton::mbLeft;
constexpr auto kRight = TMouseButton::mbRight;

class DrawPanelMouse : public testing::Test {
protected:
    DrawPanelMouse()
    {
        panel.CreateIcon("A", "", 100, 100, 0);
        panel.CreateIcon("B", "", 200, 150, 0);
        panel.OnIconActive = [this](TDrawPanelCore*) { events.push_back("IconActive"); };
        panel.OnLinkActive = [this](TDrawPanelCore*) { events.push_back("LinkActive"); };
        panel.OnIconDoubleClicked = [this](TDPIconObject* icon) { events.push_back("IconDouble " + icon->Name); };
        panel.OnLinkCreated = [this](TDPLinkObject* link) { events.push_back("LinkCreated " + link->Label); };
        panel.OnMouseDown = [this](TMouseButton, TShiftState, int32_t, int32_t) { events.push_back("MouseDown"); };
        panel.OnMouseUp = [this](TMouseButton, TShiftState, int32_t, int32_t) { events.push_back("MouseUp"); };
    }

    void Click(TMouseButton button, int32_t x, int32_t y, TShiftState keys = 0)
    {
        const TShiftState held = keys | (button == kLeft ? ssLeft : ssRight);
        panel.MouseDown(button, held, x, y);
        panel.MouseUp(button, keys, x, y);
    }

    void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
    {
        panel.MouseDown(kLeft, ssLeft, fromX, fromY);
        panel.MouseMove(ssLeft, fromX + 1, fromY + 1);
        panel.MouseMove(ssLeft, toX, toY);
        panel.MouseUp(kLeft, 0, toX, toY);
    }

    FakeDrawPanel panel;
    std::vector<std::string> events;
};

TEST_F(DrawPanelMouse, FreeLineCreatesLinksToTheIconUnderTheRelease)
{
    struct {
        TPoint Release;
        std::string Selected;
        bool Created;
    } const cases[] = {
        {{200, 150}, "B", true},  // on B: A->B
        {{100, 100}, "A", false}, // on A itself
        {{600, 600}, "", false},  // on empty space
    };
    for (const auto& c : cases) {
        panel.DelLink("A", "B");
        events.clear();
        Click(kLeft, 100, 100);
        panel.vSetFreeLine(true);
        ASSERT_TRUE(panel.bFreeLine());
        panel.MouseMove(0, c.Release.X, c.Release.Y);
        EXPECT_EQ(panel.GetMousePosOnBackPlane(), c.Release);
        panel.MouseDown(kLeft, ssLeft, c.Release.X, c.Release.Y);
        panel.MouseUp(kLeft, 0, c.Release.X, c.Release.Y);
        EXPECT_FALSE(panel.bFreeLine());
        EXPECT_EQ(panel.LinkExists("A", "B"), c.Created);
        EXPECT_EQ(panel.ActiveIconName(), c.Selected);
        const bool reported = std::find(events.begin(), events.end(), "LinkCreated A:B") != events.end();
        EXPECT_EQ(reported, c.Created);
    }
}

TEST_F(DrawPanelMouse, FreeLineFromAGroupAndItsEnd)
{
    panel.CreateIcon("C", "", 300, 300, 0);
    panel.vGroupSelectIcons({0, 0}, {250, 200});
    panel.vSetFreeLine(false);  // the argument is not consulted
    ASSERT_TRUE(panel.bFreeLine());
    panel.MouseDown(kLeft, ssLeft, 300, 300);
    panel.MouseUp(kLeft, 0, 300, 300);
    EXPECT_TRUE(panel.LinkExists("A", "C"));
    EXPECT_TRUE(panel.LinkExists("B", "C"));

    // Ctrl or the right button ends the mode without links.
    panel.vSetActiveIcon("A");
    panel.vSetFreeLine(true);
    panel.MouseDown(kRight, ssRight, 200, 150);
    EXPECT_FALSE(panel.bFreeLine());

    // Without a selection there is no free line.
    panel.vSetActiveIcon(700, 700);
    panel.vSetFreeLine(true);
    EXPECT_FALSE(panel.bFreeLine());
}

TEST_F(DrawPanelMouse, DraggingOneIconFollowsThePointerWithinTheBounds)
{
    Drag(100, 100, 250, 200);
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{250, 200}));
    EXPECT_EQ(panel.ActiveIconPos(), (TPoint{250, 200}));

    panel.SetScrollPos(2700, 0);
    panel.vSetActiveIcon("A");
    panel.GetIconObject("A")->Pos = {2900, 100};
    panel.MouseDown(kLeft, ssLeft, 200, 100);
    panel.MouseMove(ssLeft, 299, 10);
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{2972, 28}));
}

TEST_F(DrawPanelMouse, GroupDragMovesByTheOffsetFromTheSecondMove)
{
    panel.vGroupSelectIcons({0, 0}, {250, 200});
    ASSERT_EQ(panel.u32GetActiveIconCount(), 2u);
    // Pressing on one icon of the group keeps the group.
    panel.MouseDown(kLeft, ssLeft, 200, 150);
    EXPECT_EQ(panel.u32GetActiveIconCount(), 2u);
    panel.MouseMove(ssLeft, 210, 150);  // first move: only starts the group drag
    EXPECT_TRUE(panel.bGroupDragging());
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{100, 100}));
    panel.MouseMove(ssLeft, 240, 170);
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{130, 120}));
    EXPECT_EQ(panel.GetIconObject("B")->Pos, (TPoint{230, 170}));
    panel.MouseMove(ssLeft, 0, 0);  // A would leave the plane: clamped each on its own
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{28, 28}));
    EXPECT_EQ(panel.GetIconObject("B")->Pos, (TPoint{28, 28}));
    panel.MouseUp(kLeft, 0, 0, 0);
    EXPECT_FALSE(panel.bGroupDragging());
}

TEST_F(DrawPanelMouse, RubberBandSelectsTheEnclosedCentres)
{
    Drag(50, 50, 250, 200);
    EXPECT_FALSE(panel.bGroupSelecting());
    EXPECT_EQ(panel.ActiveIconNames().Items(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(events.back(), "MouseUp");
    EXPECT_NE(std::find(events.begin(), events.end(), "IconActive"), events.end());

    // A rectangle that ends on B's centre leaves B out (right and bottom exclusive).
    Drag(50, 50, 200, 150);
    EXPECT_EQ(panel.ActiveIconNames().Items(), (std::vector<std::string>{"A"}));
}

TEST_F(DrawPanelMouse, CtrlClickTogglesAnIcon)
{
    Click(kLeft, 100, 100);
    Click(kLeft, 200, 150, ssCtrl);
    EXPECT_EQ(panel.ActiveIconNames().Items(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(panel.ActiveIconName(), "B");
    Click(kLeft, 200, 150, ssCtrl);
    EXPECT_EQ(panel.ActiveIconNames().Items(), (std::vector<std::string>{"A"}));
    Click(kLeft, 600, 600, ssCtrl);  // nothing under the pointer
    EXPECT_EQ(panel.u32GetActiveIconCount(), 1u);
}

TEST_F(DrawPanelMouse, DoubleClickReplacesTheActiveEventOfItsRelease)
{
    Click(kLeft, 100, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown", "IconActive", "MouseUp"}));
    events.clear();
    panel.DblClick();
    Click(kLeft, 100, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown", "IconDouble A", "MouseUp"}));
    EXPECT_FALSE(panel.bDblClickPending());

    // On empty space the double click waits for the next release with a selection.
    events.clear();
    panel.DblClick();
    Click(kLeft, 700, 700);
    EXPECT_TRUE(panel.bDblClickPending());
    Click(kLeft, 200, 150);
    EXPECT_EQ(events.back(), "MouseUp");
    EXPECT_EQ(events[events.size() - 2], "IconDouble B");
}

TEST_F(DrawPanelMouse, LinksAreClickedOnTheirLabel)
{
    panel.CreateLink("A", "B", "ab");  // anchor (150, 125), 16 x 14 box
    Click(kLeft, 150, 125);
    EXPECT_TRUE(panel.bLinkActive());
    EXPECT_EQ(events[events.size() - 2], "LinkActive");
    Click(kRight, 150, 125);
    EXPECT_EQ(panel.Menus, (std::vector<TPanelMenu>{TPanelMenu::Link}));
}

TEST_F(DrawPanelMouse, RightClickOnAGroupKeepsItAndOpensTheIconMenu)
{
    panel.vGroupSelectIcons({0, 0}, {250, 200});
    Click(kRight, 100, 100);
    EXPECT_EQ(panel.u32GetActiveIconCount(), 2u);
    EXPECT_EQ(panel.Menus, (std::vector<TPanelMenu>{TPanelMenu::Icon}));
    // With one icon selected a right click selects what is under the pointer.
    panel.vSetActiveIcon("A");
    Click(kRight, 200, 150);
    EXPECT_EQ(panel.ActiveIconName(), "B");
}

TEST_F(DrawPanelMouse, BackgroundHandleResizesWithoutMouseDown)
{
    ASSERT_EQ(panel.LoadBackgroundImage("map.png"), (TSize{800, 400}));
    panel.GetIconObject("A")->Pos = {800, 400};  // an icon under the handle does not win
    events.clear();
    panel.MouseDown(kLeft, ssLeft, 803, 403);
    EXPECT_TRUE(panel.bBgResizing());
    panel.MouseMove(ssLeft, 400, 300);
    panel.MouseUp(kLeft, 0, 400, 300);
    EXPECT_FALSE(panel.bBgResizing());
    EXPECT_EQ(panel.GetBgSize(), (TSize{400, 300}));
    EXPECT_EQ(events, (std::vector<std::string>{"MouseUp"}));
    EXPECT_EQ(panel.Cursors.back(), TPanelCursor::Cross);

    panel.bKeepBgAspectRatio = true;
    panel.MouseDown(kLeft, ssLeft, 400, 300);
    panel.MouseMove(ssLeft, -5, 100);  // negative: ignored
    EXPECT_EQ(panel.GetBgSize(), (TSize{400, 300}));
    panel.MouseMove(ssLeft, 600, 100);
    panel.MouseUp(kLeft, 0, 600, 100);
    EXPECT_EQ(panel.GetBgSize(), (TSize{600, 300}));

    // Without a background the handle is gone.
    panel.ClearBackgroundImage();
    panel.MouseDown(kLeft, ssLeft, 600, 300);
    EXPECT_FALSE(panel.bBgResizing());
}

TEST_F(DrawPanelMouse, ReleaseBringsTheActiveIconBackIntoTheWindow)
{
    panel.GetIconObject("A")->Pos = {1000, 1000};
    panel.vSetActiveIcon("A");
    panel.MouseUp(kLeft, 0, 10, 10);
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{272, 272}));

    panel.SetScrollPos(500, 500);
    panel.MouseUp(kLeft, 0, 10, 10);
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{528, 528}));
}

TEST_F(DrawPanelMouse, AutoScrollStep)
{
    // A held icon at the right edge moves with the view.
    panel.GetIconObject("B")->Pos = {290, 150};
    panel.MouseDown(kLeft, ssLeft, 290, 150);
    panel.MouseMove(ssLeft, 290, 150);
    panel.MoveClient();
    EXPECT_EQ(panel.HScrollPos(), 10);
    EXPECT_EQ(panel.GetIconObject("B")->Pos.X, 300);

    // Near the top the icon and the view move up without any pointer condition.
    panel.SetScrollPos(0, 100);
    panel.GetIconObject("B")->Pos = {150, 110};
    panel.MoveClient();
    EXPECT_EQ(panel.VScrollPos(), 90);
    EXPECT_EQ(panel.GetIconObject("B")->Pos.Y, 100);
    panel.MouseUp(kLeft, 0, 290, 150);

    // Without a held button nothing moves.
    const TPoint before = panel.GetIconObject("B")->Pos;
    panel.MoveClient();
    EXPECT_EQ(panel.GetIconObject("B")->Pos, before);

    // A free line scrolls in the band of AutoScrollWidth, limited by the scroll range.
    panel.vSetActiveIcon("A");
    panel.vSetFreeLine(true);
    panel.SetScrollPos(2695, 0);
    panel.MouseMove(0, 260, 20);
    panel.MoveClient();
    EXPECT_EQ(panel.HScrollPos(), 2700);
    EXPECT_EQ(panel.VScrollPos(), 0);
}

TEST_F(DrawPanelMouse, AutoScrollKeepsAHeldIconOnThePlane)
{
    panel.vSetPanelScrollSpeed(60);
    panel.SetScrollPos(0, 2650);
    panel.vSetActiveIcon("B");
    panel.MouseMove(ssLeft, 150, 290);
    panel.GetIconObject("B")->Pos = {150, 2950};
    panel.MoveClient();
    EXPECT_EQ(panel.GetIconObject("B")->Pos.Y, 3000 - 28);
}

}  // namespace
