// Icons and links: link geometry with its truncations, the label boxes, the icon label and the
// XML form of one object.

#include <gtest/gtest.h>

#include "drawing/DPObjects.h"
#include "foundation/QVXMLNode.h"

using namespace wyx;

namespace {

// Pins the integer geometry of links and icons and the XML form of single objects. Each geometry
// case gives a link the addresses of two end points and compares its length and label anchor;
// fractions are dropped at each stage, so swapping the ends can move the anchor by a pixel. The
// XML tests save one object and load the node into another, where values present in the node
// replace the old ones and missing values leave them alone.
struct LinkGeometryCase {
    TPoint Source;
    TPoint Target;
    uint32_t Length;
    TPoint Anchor;
};

class LinkGeometry : public testing::TestWithParam<LinkGeometryCase> {};

TEST_P(LinkGeometry, LengthAndLabelAnchor)
{
    const LinkGeometryCase& c = GetParam();
    const TDPLinkObject link("", "S", "T", &c.Source, &c.Target, 0);
    EXPECT_EQ(link.GetLength(), c.Length);
    // For ends (10,40) and (31,40) the length is 21 and its half 10, so the anchor is x = 31 - 10
    // = 21; measuring from the source would give 20.
    EXPECT_EQ(link.GetLabelAnchor(), c.Anchor);
}

INSTANTIATE_TEST_SUITE_P(
    DPObjects, LinkGeometry,
    testing::Values(
        // Vertical, downwards and upwards: the dx = 0 branch.
        LinkGeometryCase{{100, 100}, {100, 200}, 100, {100, 150}},
        LinkGeometryCase{{100, 200}, {100, 100}, 100, {100, 150}},
        // sqrt(12500) = 111.8 -> 111, half 55, anchor truncated from (50.8, 25.4).
        LinkGeometryCase{{0, 0}, {100, 50}, 111, {50, 25}},
        // The mirror image: the anchor is measured from the target, truncated towards zero.
        LinkGeometryCase{{100, 50}, {0, 0}, 111, {49, 24}},
        // Horizontal, and an odd length whose half is truncated.
        LinkGeometryCase{{10, 40}, {31, 40}, 21, {21, 40}},
        // Both ends on one point.
        LinkGeometryCase{{70, 70}, {70, 70}, 0, {70, 70}}));

TEST(DPObjects, LabelBoxIsStrict)
{
    const TPoint source{100, 100};
    const TPoint target{100, 200};
    const TDPLinkObject link("L", "A", "B", &source, &target, 0);
    // Height comes first, then width. Around the anchor (100,150) that gives 100 -/+ 20 and 150
    // -/+ 7, and points lying exactly on those edges count as misses.
    const TRect box = link.GetLabelRect(14, 40);
    EXPECT_EQ(box, (TRect{80, 143, 120, 157}));
    struct {
        TPoint Point;
        bool Hit;
    } const cases[] = {{{80, 150}, false}, {{81, 150}, true},  {{119, 150}, true}, {{120, 150}, false},
                       {{100, 143}, false}, {{100, 144}, true}, {{100, 156}, true}, {{100, 157}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TDPLinkObject::PointInRect(box, c.Point), c.Hit) << c.Point.X << "," << c.Point.Y;
    // Odd sizes: each half truncated towards zero.
    EXPECT_EQ(link.GetLabelRect(15, 41), (TRect{80, 143, 120, 157}));
}

TEST(DPObjects, UnboundLinkHasNoGeometry)
{
    // Without end points there is nothing to measure, so the getters must answer with zeros and
    // not read a position.
    const TDPLinkObject link;
    EXPECT_EQ(link.GetLength(), 0u);
    EXPECT_EQ(link.GetLabelAnchor(), (TPoint{0, 0}));
}

TEST(DPObjects, IconLabelEndsRadiusBelowCentre)
{
    const TDPIconObject icon("A", "Hilltop", 0, {200, 100});
    // The label is centred at x = 200 - 30 / 2 = 185, and width 31 gives the same because its half
    // is cut to 15. Its bottom is 114 + 14 = 128, 28 below the centre.
    EXPECT_EQ(icon.GetLabelPos(14, 30, 28), (TPoint{185, 114}));
    EXPECT_EQ(icon.GetLabelPos(14, 31, 28), (TPoint{185, 114}));
}

TEST(DPObjects, IconRoundTripAndTolerantLoad)
{
    const TDPIconObject icon("M1", "North hill", 3, {-5, 2999});
    TQVXMLNode node;
    icon.SaveToNode(&node);
    ASSERT_EQ(node.GetAttributeCount(), 5u);
    const char* const order[] = {"ICON_LABEL", "ICON_NAME", "ICON_INDEX", "ICON_XPOS", "ICON_YPOS"};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(node.GetAttribute(i)->Name, order[i]);
    EXPECT_EQ(node.GetAttributeValue("ICON_XPOS", ""), "-5");

    TDPIconObject loaded;
    loaded.LoadFromNode(&node);
    EXPECT_EQ(loaded.Name, "M1");
    EXPECT_EQ(loaded.Label, "North hill");
    EXPECT_EQ(loaded.ImageIndex, 3);
    EXPECT_EQ(loaded.Pos, (TPoint{-5, 2999}));

    // A malformed number and a missing attribute keep what the icon had.
    TQVXMLNode damaged;
    // Values are taken one by one: the bad number leaves X at -5 but does not stop the new name
    // from being applied.
    damaged.AddAttribute("ICON_XPOS", "abc");
    damaged.AddAttribute("ICON_NAME", "M2");
    loaded.LoadFromNode(&damaged);
    EXPECT_EQ(loaded.Name, "M2");
    EXPECT_EQ(loaded.Label, "North hill");
    EXPECT_EQ(loaded.Pos, (TPoint{-5, 2999}));
}

TEST(DPObjects, LinkRoundTripUnbindsEnds)
{
    const TPoint a{1, 2};
    const TDPLinkObject link("A:B", "A", "B", &a, &a, 255);
    TQVXMLNode node;
    node.Name = "LINK_ITEM";
    link.SaveToNode(&node);
    // The exact text fixes the order of the fields and the CRLF line ends, and shows attributes
    // written as child elements.
    EXPECT_EQ(node.ToText(),
              "<LINK_ITEM>\r\n<SOURCE_ICON_NAME>A</SOURCE_ICON_NAME>\r\n<TARGET_ICON_NAME>B</TARGET_ICON_NAME>\r\n"
              "<LINK_LABEL>A:B</LINK_LABEL>\r\n<LINK_COLOR>255</LINK_COLOR>\r\n</LINK_ITEM>\r\n");

    // Starts with other values and bound ends, so each check below proves that loading replaced or
    // cleared something.
    TDPLinkObject loaded("old", "X", "Y", &a, &a, 7);
    loaded.LoadFromNode(&node);
    EXPECT_EQ(loaded.SourcePos, nullptr);
    EXPECT_EQ(loaded.TargetPos, nullptr);
    EXPECT_EQ(loaded.SourceName, "A");
    EXPECT_EQ(loaded.TargetName, "B");
    EXPECT_EQ(loaded.Label, "A:B");
    EXPECT_EQ(loaded.Color, 255u);

    TQVXMLNode green;
    // Colours are stored in decimal: 32768 is 0x8000.
    green.AddAttribute("LINK_COLOR", "32768");
    loaded.LoadFromNode(&green);
    EXPECT_EQ(loaded.Color, 0x008000u);
    EXPECT_EQ(loaded.Label, "A:B");
}

}  // namespace
