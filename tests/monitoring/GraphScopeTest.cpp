// The plain graph panel's arithmetic: the scale, the grid lines and what each style draws, with
// the newest value of a line graph on the right edge and no division by an empty range or a
// Points of 0.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "monitoring/MGraphScope.h"

namespace wyx::test {
namespace {

// 200 x 102 with the default frame of 2: draw area 3..198 across, 3..100 down, middle 51.
TGraphArea Area()
{
    TGraphArea area;
    area.Width = 200;
    area.Height = 102;
    return area;
}

TGraph Graph(_GraphStyle style, int n, _GraphAlign align = gaLEFT)
{
    TGraph graph("g");
    graph.Style = style;
    graph.Align = align;
    for (int i = 0; i < n; ++i)
        graph.AddValue(10 + (i % 9) * 10);
    return graph;
}

TEST(GraphScope, ValuesMapOntoTheRangeAndNeverOverflow)
{
    const TGraphArea area = Area();
    TGraph graph("g");
    EXPECT_EQ(area.i32ValueToY(graph, 50), area.i32GetDrawAreaMiddle());
    EXPECT_EQ(area.i32ValueToY(graph, 0), area.i32GetDrawAreaBottom());
    EXPECT_EQ(area.i32ValueToY(graph, 100), area.i32GetDrawAreaBottom() - 98);
    EXPECT_LT(area.i32ValueToY(graph, 1e300), -1000);
    EXPECT_EQ(area.i32ValueToY(graph, std::numeric_limits<double>::quiet_NaN()), area.i32GetDrawAreaBottom());

    // The minimum lies on the bottom edge whatever it is.
    graph.MinValue = -50;
    graph.MaxValue = 50;
    EXPECT_EQ(area.i32ValueToY(graph, -50), area.i32GetDrawAreaBottom());
    EXPECT_EQ(area.i32ValueToY(graph, 0), area.i32GetDrawAreaMiddle());

    // An empty range draws on the bottom edge instead of dividing by zero.
    graph.MinValue = graph.MaxValue = 7;
    EXPECT_EQ(area.i32ValueToY(graph, 7), area.i32GetDrawAreaBottom());
    EXPECT_EQ(area.i32ValueToY(graph, 1e9), area.i32GetDrawAreaBottom());
}

TEST(GraphScope, GridLinesEveryCellInsideTheFrame)
{
    const TGraphArea area = Area();
    const std::vector<int> columns = area.GridColumns(10);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 11);
    EXPECT_EQ(columns.back(), 191);
    EXPECT_EQ(columns.size(), 19u);
    const std::vector<int> rows = area.GridRows(10);
    EXPECT_EQ(rows.front(), 11);
    EXPECT_EQ(rows.back(), 91);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i] - rows[i - 1], 10);
    EXPECT_TRUE(area.GridColumns(0).empty());
    EXPECT_TRUE(area.GridRows(0).empty());
    // A cell wider than the panel leaves only the frame.
    EXPECT_TRUE(area.GridColumns(1000).empty());
}

TEST(GraphScope, LineSpreadsTheValuesFromLeftToRightEdge)
{
    const TGraphArea area = Area();
    const int left = area.i32GetDrawAreaLeft();
    const int right = area.i32GetDrawAreaRight();
    const int middle = area.i32GetDrawAreaMiddle();

    TGraph empty = Graph(gsLINE, 0);
    TGraphStroke s = area.Stroke(empty);
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].first, (TGraphPoint{left, area.i32GetDrawAreaBottom()}));
    EXPECT_EQ(s.segments[0].second, (TGraphPoint{right, area.i32GetDrawAreaBottom()}));

    TGraph one = Graph(gsLINE, 1);
    one.Values[0].value = 50;
    one.ShowHilites = true;
    s = area.Stroke(one);
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].first, (TGraphPoint{left, middle}));
    EXPECT_EQ(s.segments[0].second, (TGraphPoint{right, middle}));
    EXPECT_EQ(s.marks, (std::vector<TGraphPoint>{{left, middle}}));

    TGraph two = Graph(gsLINE, 2);
    s = area.Stroke(two);
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].first.x, left);
    EXPECT_EQ(s.segments[0].second.x, right);

    for (const _GraphAlign align : {gaLEFT, gaRIGHT}) {
        TGraph many = Graph(gsLINE, 50, align);
        many.ShowHilites = true;
        s = area.Stroke(many);
        EXPECT_EQ(s.marks.size(), 50u);
        EXPECT_EQ(s.marks.front().x, left);
        EXPECT_EQ(s.marks.back().x, right) << "the newest value shows on the right edge";
        EXPECT_EQ(s.marks.back().y, area.i32ValueToY(many, many.Values.back().value));
        for (size_t i = 1; i < s.marks.size(); ++i)
            EXPECT_LT(s.marks[i - 1].x, s.marks[i].x);
        if (align == gaLEFT) {
            ASSERT_EQ(s.polyline.size(), 52u);
            EXPECT_EQ(s.polyline[50], (TGraphPoint{right, middle}));
            EXPECT_EQ(s.polyline[51], (TGraphPoint{right, middle}));
        } else {
            EXPECT_EQ(s.polyline.size(), 50u) << "nothing follows the last value";
        }
    }
}

TEST(GraphScope, WithoutFitToWidthPointsPositionsSpanTheWidth)
{
    const TGraphArea area = Area();
    const int right = area.i32GetDrawAreaRight();
    TGraph graph = Graph(gsLINE, 600, gaRIGHT);
    graph.FitToWidth = false;
    TGraphStroke s = area.Stroke(graph);
    ASSERT_EQ(s.polyline.size(), 600u);
    EXPECT_LT(s.polyline[499].x, right);
    EXPECT_EQ(s.polyline[500].x, right);
    EXPECT_GT(s.polyline[510].x, right);

    graph.Points = 0;  // no positions: every value on the left edge, no division by zero
    for (const _GraphStyle style : {gsLINE, gsFLAT_LINE, gsSMALL_BAR, gsWIDE_BAR}) {
        graph.Style = style;
        s = area.Stroke(graph);
        EXPECT_FALSE(s.polyline.empty() && s.segments.empty() && s.rects.empty()) << style;
    }
}

TEST(GraphScope, StepsAndBarsShareTheWidth)
{
    const TGraphArea area = Area();
    const int b = 2;
    const int a = 200 - 2 * b;
    const int bottom = 102 - b;

    // Flat line: a run of A / n per value, the last ending on B + 1 + A, then to the middle.
    TGraph flat = Graph(gsFLAT_LINE, 4);
    TGraphStroke s = area.Stroke(flat);
    ASSERT_EQ(s.polyline.size(), 10u);
    EXPECT_EQ(s.polyline[0], (TGraphPoint{b + 1, area.i32ValueToY(flat, 10)}));
    EXPECT_EQ(s.polyline[1].x, b + 1 + a / 4);
    EXPECT_EQ(s.polyline[2], (TGraphPoint{b + 1 + a / 4, area.i32ValueToY(flat, 20)}));
    EXPECT_EQ(s.polyline[7].x, b + 1 + a);
    EXPECT_EQ(s.polyline[9], (TGraphPoint{a + b, area.i32GetDrawAreaMiddle()}));

    // Small bars at (i + 1) x A / (n + 1) from the bottom up; one value stands in the middle.
    TGraph small = Graph(gsSMALL_BAR, 3);
    small.ShowHilites = true;
    s = area.Stroke(small);
    ASSERT_EQ(s.segments.size(), 3u);
    EXPECT_EQ(s.segments[0].first, (TGraphPoint{b + 1 + a / 4, bottom}));
    EXPECT_EQ(s.segments[2].second, (TGraphPoint{b + 1 + 3 * a / 4, area.i32ValueToY(small, 30)}));
    EXPECT_EQ(s.marks.size(), 3u);
    TGraph single = Graph(gsSMALL_BAR, 1);
    s = area.Stroke(single);
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].first, (TGraphPoint{a / 2 + b + 1, bottom}));

    // Wide bars touch and fill the width; bars narrower than a pixel still show.
    for (const int n : {7, 5000}) {
        TGraph wide = Graph(gsWIDE_BAR, n);
        s = area.Stroke(wide);
        ASSERT_EQ(s.rects.size(), static_cast<size_t>(n));
        EXPECT_EQ(s.rects.front().left, b + 1);
        EXPECT_EQ(s.rects.back().right, b + 1 + a);
        for (size_t i = 0; i < s.rects.size(); ++i) {
            EXPECT_GT(s.rects[i].right, s.rects[i].left);
            EXPECT_EQ(s.rects[i].bottom, bottom);
            if (i > 0 && n < a) {
                EXPECT_EQ(s.rects[i - 1].right, s.rects[i].left);
            }
        }
    }

    // An empty graph of the step and bar styles shows the baseline just above the frame.
    for (const _GraphStyle style : {gsFLAT_LINE, gsSMALL_BAR, gsWIDE_BAR}) {
        TGraph empty = Graph(style, 0);
        s = area.Stroke(empty);
        ASSERT_EQ(s.segments.size(), 1u) << style;
        EXPECT_EQ(s.segments[0].first, (TGraphPoint{b + 1, bottom - 1}));
        EXPECT_EQ(s.segments[0].second, (TGraphPoint{a + b, bottom - 1}));
    }
}

}  // namespace
}  // namespace wyx::test
