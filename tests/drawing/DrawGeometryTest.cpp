// Link ends, arrow heads, the icon radius and box, plane clamping and background sizes.

#include <gtest/gtest.h>

#include "drawing/DrawGeometry.h"

using namespace wyx;

namespace {

// The link runs (200, 100) with a length of 223.6, so 28 pixels along it are (25.04, 12.52).
// Fractions are cut, not rounded: 100 + 25.04 gives 125, and from the other end 300 - 25.04 =
// 274.96 gives 274.
TEST(DrawGeometry, LinkEndsAndArrowOfTheWorkedLink)
{
    const TPoint source{100, 100};
    const TPoint target{300, 200};
    EXPECT_EQ(CountRPos(source, target, 28), (TPoint{125, 112}));
    EXPECT_EQ(CountRPos(target, source, 28), (TPoint{274, 187}));

    TArrowPoints arrow;
    ASSERT_TRUE(CountArrowPoints(target, source, 28, 20, arrow));
    EXPECT_EQ(arrow.Tip, (TPoint{274, 187}));
    // Each wing is 20 long and turned 35 degrees to either side of the line back to the source.
    // The offsets are cut before they are added to the whole-number tip: (-19.78, 2.93) becomes
    // (-19, 2), which gives (255, 189), and (-9.52, -17.59) becomes (-9, -17), which gives (265,
    // 170).
    EXPECT_EQ(arrow.Wing1, (TPoint{255, 189}));
    EXPECT_EQ(arrow.Wing2, (TPoint{265, 170}));
}

TEST(DrawGeometry, DegenerateLinkKeepsThePreviousArrow)
{
    // Two ends at the same point have no direction, so the point itself comes back and the radius
    // is not applied.
    EXPECT_EQ(CountRPos({50, 60}, {50, 60}, 28), (TPoint{50, 60}));
    // Recognisable values go in first, so that a partial write by the refused call would show.
    TArrowPoints arrow{{1, 2}, {3, 4}, {5, 6}};
    EXPECT_FALSE(CountArrowPoints({50, 60}, {50, 60}, 28, 20, arrow));
    EXPECT_EQ(arrow.Tip, (TPoint{1, 2}));
    EXPECT_EQ(arrow.Wing2, (TPoint{5, 6}));
}

TEST(DrawGeometry, ArrowOnAxisLinks)
{
    struct {
        TPoint Target;
        TPoint Source;
        TArrowPoints Expected;
    } const cases[] = {
        // From the left: cos 35 * 20 = 16.38, sin 35 * 20 = 11.47.
        {{200, 100}, {100, 100}, {{172, 100}, {156, 111}, {156, 89}}},
        // From below (y grows downwards).
        {{100, 100}, {100, 300}, {{100, 128}, {111, 144}, {89, 144}}},
    };
    for (const auto& c : cases) {
        TArrowPoints arrow;
        ASSERT_TRUE(CountArrowPoints(c.Target, c.Source, 28, 20, arrow));
        EXPECT_EQ(arrow.Tip, c.Expected.Tip);
        EXPECT_EQ(arrow.Wing1, c.Expected.Wing1);
        EXPECT_EQ(arrow.Wing2, c.Expected.Wing2);
    }
}

TEST(DrawGeometry, MaxRadius)
{
    // The radius is half the icon's diagonal, rounded up, plus the three other widths: 15 + 10 + 1
    // + 2 = 28.
    EXPECT_EQ(MaxRadius(20, 20, 10, 1, 2), 28);      // ceil(14.14) + 10 + 1 + 2
    EXPECT_EQ(MaxRadius(32, 24, 10, 1, 2), 33);      // ceil(20) exactly
    EXPECT_EQ(MaxRadius(21, 21, 9, 0, 0), 24);       // halves by integer division: ceil(14.14) + 9
    EXPECT_EQ(MaxRadius(0, 0, 30, 3, 4), 37);
}

TEST(DrawGeometry, IconBoxIsHalfOpen)
{
    const TPoint c{100, 100};
    struct {
        TPoint Point;
        bool Hit;
    } const cases[] = {{{90, 90}, true},  {{109, 109}, true}, {{110, 100}, false}, {{100, 110}, false},
                       {{89, 100}, false}, {{100, 89}, false}};
    for (const auto& k : cases)
        EXPECT_EQ(PointInIconBox(c, 20, 20, k.Point), k.Hit) << k.Point.X << "," << k.Point.Y;
    // With an odd size the spare pixel goes to the right and bottom: 21 / 2 = 10 puts the left
    // edge at 90, and 90 + 21 = 111.
    EXPECT_EQ(IconBox(c, 21, 21), (TRect{90, 90, 111, 111}));
}

TEST(DrawGeometry, ClampIntoPlaneAndSpannedRect)
{
    EXPECT_EQ(ClampIntoPlane({-1, 50}, 28, 3000, 3000), (TPoint{28, 50}));
    // The centre may lie from 28 to 3000 - 28 = 2972 on each axis.
    EXPECT_EQ(ClampIntoPlane({2990, 5}, 28, 3000, 3000), (TPoint{2972, 28}));
    // A plane narrower than two radii: the upper bound wins.
    EXPECT_EQ(ClampIntoPlane({5, 5}, 28, 40, 40), (TPoint{12, 12}));

    // The first two arguments are opposite corners in either order, the third is the point. The
    // left and top edges belong to the rectangle; the right and bottom ones do not, so x = 50
    // misses below.
    EXPECT_TRUE(PointInSpannedRect({50, 50}, {10, 10}, {10, 10}));
    EXPECT_FALSE(PointInSpannedRect({50, 50}, {10, 10}, {50, 20}));
    EXPECT_FALSE(PointInSpannedRect({10, 10}, {10, 50}, {10, 20}));  // no width: nothing inside
}

TEST(DrawGeometry, BackgroundSizeKeepsAspectRatio)
{
    const TSize original{800, 400};
    EXPECT_EQ(BackgroundSize({400, 300}, original, true, true), (TSize{400, 200}));
    // The last argument picks the side that leads. Here it is the height: 301 * 800 / 400 = 602,
    // and the asked width of 400 is dropped.
    EXPECT_EQ(BackgroundSize({400, 301}, original, true, false), (TSize{602, 301}));
    EXPECT_EQ(BackgroundSize({401, 300}, original, true, true), (TSize{401, 201}));  // rounded up
    EXPECT_EQ(BackgroundSize({400, 300}, original, false, true), (TSize{400, 300}));
    // An empty original has no ratio to keep, so the asked size comes back unchanged.
    EXPECT_EQ(BackgroundSize({400, 300}, TSize{}, true, true), (TSize{400, 300}));
    // A very flat picture cannot overflow the other side.
    EXPECT_EQ(BackgroundSize({2000000000, 10}, TSize{1, 3000}, true, true).cy, INT32_MAX);
}

}  // namespace
