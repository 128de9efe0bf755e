// The saved form of the drawing control: the text of a new panel, byte-exact round trips,
// restoring without events, and damaged forms.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "FakeDrawPanel.h"
#include "foundation/QVXMLNode.h"
#include "foundation/XMLFile.h"

using namespace wyx;
using wyx::test::FakeDrawPanel;

namespace {

// A file that cannot be opened gives an empty string instead of an error, so a wrong path shows up
// as a failed comparison in the test that uses it.
std::string ReadFixture(const std::string& name)
{
    // Binary mode keeps the line ends as they are in the file, which the byte-exact comparisons
    // depend on.
    std::ifstream in(std::string(WYX_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SavedText(const TDrawPanelCore& panel)
{
    TQVXMLNode node;
    node.Name = "DRAW_PANEL";
    panel.GetSaveData(&node);
    return node.ToText();
}

// Restores the saved form of the fixture into the panel.
void Restore(TDrawPanelCore& panel, const std::string& fixture)
{
    TXMLFile file;
    file.LoadFromText(ReadFixture(fixture));
    // ASSERT_EQ leaves this helper alone, not the test that called it; the test goes on with a
    // panel that was not restored. It also requires the helper to return void.
    ASSERT_EQ(file.GetNodeCount(), 1u);
    panel.SetSaveData(file.GetNode(0));
}

TEST(DrawPanelSave, NewPanel)
{
    FakeDrawPanel panel;
    // This pins the default settings as well as the layout of the text, so changing a default
    // calls for a new fixture.
    EXPECT_EQ(SavedText(panel), ReadFixture("new_panel.txt"));
}

TEST(DrawPanelSave, RoundTripIsByteExactAndSilent)
{
    FakeDrawPanel panel;
    int events = 0;
    // The handlers are set before restoring, so an event raised while icons or links are added
    // would be counted.
    panel.OnIconCreated = [&](TDPIconObject*) { ++events; };
    panel.OnLinkCreated = [&](TDPLinkObject*) { ++events; };
    Restore(panel, "saved_panel.txt");
    EXPECT_EQ(events, 0);
    EXPECT_EQ(SavedText(panel), ReadFixture("saved_panel.txt"));

    // Restored without the setters' rules; the plane picture keeps its size.
    EXPECT_EQ(panel.Settings().LabelFontSize, 12);
    EXPECT_EQ(panel.Settings().BackPlaneWidth, 2400);
    EXPECT_EQ(panel.GetBackPlaneWidth(), 3000);
    EXPECT_TRUE(panel.Settings().AutoFixIconPosition);
    EXPECT_FALSE(panel.Settings().IconLabelBgTransparent);

    // Links are bound to their icons.
    const TDPLinkObject* link = panel.GetLinkObject("TYPE0-0001", "TYPE0-0002");
    ASSERT_NE(link, nullptr);
    // The link holds a pointer to the icon's own Pos. The icon object must therefore keep its
    // address for as long as the link exists.
    EXPECT_EQ(link->SourcePos, &panel.GetIconObject("TYPE0-0001")->Pos);
    EXPECT_EQ(link->GetLength(), 544u);  // (120,140)-(640,300): sqrt(296000)
    EXPECT_EQ(link->Label, "-71/-68");
    // The colour uses the top bit, so it has to be read as an unsigned 32-bit number to survive
    // the round trip.
    EXPECT_EQ(panel.GetLinkObject("TYPE0-0003", "TYPE0-0001")->Color, 0x80000000u);
}

TEST(DrawPanelSave, RestoringAddsToWhatIsThere)
{
    FakeDrawPanel panel;
    panel.CreateIcon("own", "", 50, 50, 0);
    Restore(panel, "saved_panel.txt");
    // The form brings three icons, which join the one already there. A caller who wants to replace
    // the content has to call Clear first, as done next.
    EXPECT_EQ(panel.u32GetIconCount(), 4u);
    panel.Clear();
    Restore(panel, "saved_panel.txt");
    EXPECT_EQ(panel.u32GetIconCount(), 3u);
    EXPECT_EQ(panel.u32GetLinkCount(), 2u);
}

TEST(DrawPanelSave, FontSizeIsStoredWithoutTheSetterRule)
{
    FakeDrawPanel panel;
    TQVXMLNode node;
    node.AddAttribute("LABEL_FONT_SIZE", "50");
    panel.SetSaveData(&node);
    EXPECT_EQ(panel.Settings().LabelFontSize, 50);
    // The same number given to the setter is limited to 30, which shows that restoring takes
    // another way in.
    panel.vSetLabelFontSize(50);
    EXPECT_EQ(panel.Settings().LabelFontSize, 30);
}

TEST(DrawPanelSave, ElementWithoutListsChangesOnlySettings)
{
    FakeDrawPanel panel;
    panel.CreateIcon("A", "", 100, 100, 0);
    TQVXMLNode node;
    node.AddAttribute("LINK_COLOR", "255");
    // Text that is not a number leaves the setting at its present value of 20, and the other
    // attributes are still applied.
    node.AddAttribute("ARROW_SIZE", "not a number");
    panel.SetSaveData(&node);
    EXPECT_EQ(panel.Settings().Color_Link, 255u);
    EXPECT_EQ(panel.Settings().ArrowSize, 20);
    EXPECT_EQ(panel.u32GetIconCount(), 1u);
}

TEST(DrawPanelSave, DamagedFormIsKeptWithinLimits)
{
    FakeDrawPanel panel;
    std::vector<std::string> deleted;
    // Unlike icons and links deleted by name, the links dropped while restoring must not reach
    // this handler.
    panel.AfterLinkDelete = [&](const std::string& s, const std::string& t) { deleted.push_back(s + ">" + t); };
    Restore(panel, "damaged_panel.txt");

    EXPECT_EQ(panel.Settings().BackPlaneWidth, kMaxBackPlaneSize);
    EXPECT_EQ(panel.Settings().BackPlaneHeight, 0);
    // The width is held at the largest value of 16 bits and does not wrap around to a small one.
    EXPECT_EQ(panel.Settings().LineWidth_Link, 0xFFFF);
    EXPECT_EQ(panel.Settings().ArrowSize, 0);
    EXPECT_EQ(panel.Settings().LineWidth_HiLite, 2);
    EXPECT_TRUE(panel.Settings().bDrawPath);
    // Positions are limited to the range from 0 to kMaxBackPlaneSize, without the radius that
    // CreateIcon keeps free at the edges.
    EXPECT_EQ(panel.GetIconObject("A")->Pos, (TPoint{kMaxBackPlaneSize, 0}));

    // Only the link with both icons stays; the others go without events.
    EXPECT_EQ(panel.u32GetLinkCount(), 1u);
    EXPECT_NE(panel.GetLinkObject("A", "B"), nullptr);
    EXPECT_TRUE(deleted.empty());
    // Each link left must have both icons, since hit tests read positions through them.
    for (uint32_t i = 0; i < panel.u32GetLinkCount(); ++i)
        EXPECT_TRUE(panel.GetLinkObjectByIndex(i)->IsBound());
    // Hit tests and lookups run over what is left.
    EXPECT_FALSE(panel.bCheckLinkPos(0, 0));
}

}  // namespace
