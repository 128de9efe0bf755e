// The trend graph's arithmetic without a window: conversions, grid steps and lines, label
// skipping, what each style draws, the windows of "Fit all" and zoom, and the series' points;
// windows of no length and panels of no height end every loop.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "monitoring/MScopeAxes.h"
#include "monitoring/MScopeSeries.h"
#include "platform/DateTime.h"

namespace wyx::test {
namespace {

const TDateTime kNoon = EncodeDateTime(2026, 3, 14, 12, 0, 0, 0);

TScopeAxes Axes(int width, int height, TDateTime start, TDateTime end)
{
    TScopeAxes axes;
    axes.Width = width;
    axes.Height = height;
    axes.StartTime = start;
    axes.EndTime = end;
    return axes;
}

TEST(ScopeAxes, ValuesAndTimesMapOntoTheDrawArea)
{
    TScopeAxes axes = Axes(600, 400, kNoon, kNoon + 10.0 / 1440);
    EXPECT_EQ(axes.i32ValueToY(-135), axes.i32GetDrawAreaBottom());
    EXPECT_EQ(axes.i32ValueToY(100), axes.i32GetDrawAreaBottom() - static_cast<int>(axes.u32GetDrawAreaHeight()));
    EXPECT_EQ(axes.i32DateToX(kNoon), axes.i32GetDrawAreaLeft());
    // The newest point of an autoscrolled window lies on the right edge, inside the panel.
    EXPECT_EQ(axes.i32DateToX(kNoon + 10.0 / 1440), axes.i32GetDrawAreaRight());
    EXPECT_NEAR(axes.XToDate(axes.i32GetDrawAreaRight()), kNoon + 10.0 / 1440, kOneSecond);
    EXPECT_NEAR(axes.YToValue(axes.i32GetDrawAreaBottom()), -135, 1e-9);
    // Far outside the window a column is held, never overflowing.
    const int far = axes.i32DateToX(kNoon + 1e6);
    EXPECT_GT(far, axes.i32GetDrawAreaRight());
}

TEST(ScopeAxes, GridStepsFollowTheStepTable)
{
    struct Case {
        double windowDays;
        int width;
        int step;
    } cases[] = {
        {5.0 / 1440, 600, 10},       // 10 s are 20 pixels
        {5.0 / 1440, 2000, 10},      // 1 s is 6.6 pixels: column 9 counted from the panel's edge
        {5.0 / 1440, 3000, 1},       // 1 s lands beyond column 10 on its own
        {1.0 / 24, 600, 60},         // 1 minute: 10 pixels
        {365.0, 600, 2592000},       // a year: 30 days, the last entry
        {3650.0, 600, 2592000},      // longer still: the search stops at the last entry
    };
    for (const Case& c : cases) {
        TScopeAxes axes = Axes(c.width, 300, kNoon, kNoon + c.windowDays);
        axes.ChooseTimeStep();
        EXPECT_EQ(axes.TimeStepSeconds, c.step) << c.windowDays << " days over " << c.width;
        EXPECT_DOUBLE_EQ(axes.TimeStep, c.step * kOneSecond);
    }

    TScopeAxes tall = Axes(300, 20000, kNoon, kNoon + 0.01);
    tall.ChooseValueStep();
    EXPECT_EQ(tall.ValueStep, 1);
    TScopeAxes low = Axes(300, 100, kNoon, kNoon + 0.01);
    low.ChooseValueStep();
    EXPECT_EQ(low.ValueStep, 100);
}

TEST(ScopeAxes, GridLinesReachTheEdgesAndAlignToTheStep)
{
    TScopeAxes axes = Axes(600, 470, kNoon + 7.5 * kOneSecond, kNoon + 5.0 / 1440 + 7.5 * kOneSecond);
    axes.ChooseTimeStep();
    axes.ChooseValueStep();
    ASSERT_EQ(axes.TimeStepSeconds, 10);
    ASSERT_EQ(axes.ValueStep, 10);
    const auto rows = axes.HorizontalGridRows();
    // 13 steps below zero reach -130 and one more lies beyond the bottom; 10 above reach 100.
    EXPECT_EQ(rows.size(), 14u + 10u);
    EXPECT_GE(rows[13], axes.i32GetDrawAreaBottom());
    EXPECT_LE(rows.back(), axes.i32GetDrawAreaTop());

    const auto columns = axes.VerticalGridColumns();
    ASSERT_FALSE(columns.empty());
    // The first line is the end time aligned down to ten seconds.
    TScopeAxes probe = axes;
    EXPECT_EQ(columns.front(), probe.i32DateToX(kNoon + 5.0 / 1440));
    EXPECT_EQ(columns.size(), 30u);
    for (int x : columns)
        EXPECT_GT(x, axes.i32GetDrawAreaLeft());
}

TEST(ScopeAxes, AligningDownToAStep)
{
    const TDateTime t = EncodeDateTime(2026, 3, 14, 13, 47, 38, 900);
    struct Case {
        int seconds;
        TDateTime expected;
    } cases[] = {
        {0, EncodeDateTime(2026, 3, 14, 13, 47, 38, 0)},
        {1, EncodeDateTime(2026, 3, 14, 13, 47, 38, 0)},
        {10, EncodeDateTime(2026, 3, 14, 13, 47, 30, 0)},
        {300, EncodeDateTime(2026, 3, 14, 13, 45, 0, 0)},
        {18000, EncodeDateTime(2026, 3, 14, 10, 0, 0, 0)},
        {86400, EncodeDate(2026, 3, 14)},
        {2592000, EncodeDate(2026, 3, 14)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AlignTimeDown(t, c.seconds), c.expected, 1e-9) << c.seconds;
}

TEST(ScopeAxes, TimeLabelsAreTimesOrMidnightDatesAndNeverOverlap)
{
    const auto charWidth = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    TScopeAxes minutes = Axes(600, 300, kNoon, kNoon + 5.0 / 1440);
    minutes.ChooseTimeStep();
    auto labels = minutes.TimeLabels(charWidth);
    ASSERT_FALSE(labels.empty());
    // The label at the window's right edge would reach past it: the first one kept is earlier.
    EXPECT_EQ(labels.front().text.size(), 8u);
    EXPECT_EQ(labels.front().text.substr(0, 4), "12:0");
    EXPECT_EQ(labels.front().text.back(), '0');
    // Labels every 10 s would be 20 pixels apart, narrower than their text: some are left out,
    // and each one kept ends before the one to its right.
    EXPECT_LT(labels.size(), 30u);
    for (size_t i = 1; i < labels.size(); ++i)
        EXPECT_LT(labels[i].x + charWidth(labels[i].text), labels[i - 1].x);

    TScopeAxes year = Axes(900, 300, EncodeDate(2025, 1, 1) + 0.5, EncodeDate(2026, 1, 1) + 0.5);
    year.ChooseTimeStep();
    ASSERT_EQ(year.TimeStepSeconds, 2592000);
    labels = year.TimeLabels(charWidth);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text.substr(0, 5), "2025-");
    for (const auto& label : labels)
        EXPECT_DOUBLE_EQ(label.time, std::floor(label.time)) << label.text;
}

TEST(ScopeAxes, ValueLabelsCarryTheUnit)
{
    TScopeAxes axes = Axes(300, 470, kNoon, kNoon + 0.01);
    axes.ChooseValueStep();
    const auto labels = axes.ValueLabels(" dBm");
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, "0 dBm");
    EXPECT_EQ(labels.back().text, "-130 dBm");
    EXPECT_EQ(labels[1].text, "10 dBm");
}

// An empty, reversed or sub-second window and a panel with no height still give a finite grid
// and labels, and every conversion stays finite.
TEST(ScopeAxes, DegenerateWindowsAndPanelsEndEveryLoop)
{
    struct Case {
        const char* name;
        int width;
        int height;
        TDateTime start;
        TDateTime end;
    } cases[] = {
        {"zero length", 600, 300, kNoon, kNoon},
        {"half a second", 600, 300, kNoon, kNoon + kOneSecond / 2},
        {"reversed", 600, 300, kNoon + 1, kNoon},
        {"no height", 600, 4, kNoon, kNoon + 0.01},
        {"no size", 0, 0, kNoon, kNoon},
    };
    TScopeSeries series("A1.2");
    for (int i = 0; i < 50; ++i)
        series.AddValue(i, kNoon - 0.001 + i * 0.0001);
    for (const Case& c : cases) {
        TScopeAxes axes = Axes(c.width, c.height, c.start, c.end);
        axes.LastX = 250;
        axes.ChooseTimeStep();
        axes.ChooseValueStep();
        EXPECT_GE(axes.ValueStep, 1) << c.name;
        const size_t bound = 2 * static_cast<size_t>(std::max(c.width, c.height)) + 8;
        EXPECT_LE(axes.HorizontalGridRows().size(), 2 * bound) << c.name;
        EXPECT_LE(axes.VerticalGridColumns().size(), bound) << c.name;
        EXPECT_LE(axes.TimeLabels([](const std::string&) { return 1; }).size(), bound) << c.name;
        EXPECT_LE(axes.ValueLabels("").size(), 2 * bound) << c.name;
        const TScopeStroke stroke = axes.SeriesStroke(series);
        EXPECT_LE(stroke.polyline.size(), series.Count()) << c.name;
        EXPECT_TRUE(std::isfinite(axes.XToDate(10))) << c.name;
        EXPECT_TRUE(std::isfinite(axes.YToValue(10))) << c.name;
    }
}

TEST(ScopeAxes, WindowsOfFitAllAndZoom)
{
    TDateTime start = 0, end = 0;
    const TDateTime never = EncodeDate(2200, 1, 1);
    // No history: the window ends now and is not reversed by the "earliest" of 2200.
    FitAllWindow(never, false, 0, kNoon, start, end);
    EXPECT_DOUBLE_EQ(end, kNoon);
    EXPECT_LT(start, end);
    // History: from the earliest result to the newest entry of the last key.
    FitAllWindow(kNoon - 1, true, kNoon, kNoon + 5, start, end);
    EXPECT_DOUBLE_EQ(start, kNoon - 1);
    EXPECT_DOUBLE_EQ(end, kNoon);
    // One result: a window of no length, which the grid handles.
    FitAllWindow(kNoon, true, kNoon, kNoon + 5, start, end);
    EXPECT_DOUBLE_EQ(start, end);

    // A double-click at 12:05 in the window 12:00 to 12:10 leaves 12:05 to 12:10.
    start = kNoon;
    end = kNoon + 10.0 / 1440;
    ZoomWindow(kNoon + 5.0 / 1440, false, start, end);
    EXPECT_NEAR(start, kNoon + 5.0 / 1440, 1e-9);
    EXPECT_NEAR(end, kNoon + 10.0 / 1440, 1e-9);
    start = kNoon;
    end = kNoon + 10.0 / 1440;
    ZoomWindow(kNoon + 5.0 / 1440, true, start, end);
    EXPECT_NEAR(start, kNoon + 2.5 / 1440, 1e-9);
    EXPECT_NEAR(end, kNoon + 10.0 / 1440, 1e-9);

    TScopeAxes axes = Axes(300, 200, kNoon, kNoon + 0.01);
    axes.SetEndTime(kNoon + 1, false);
    EXPECT_NEAR(axes.EndTime - axes.StartTime, 0.01, 1e-9);
    axes.SetEndTime(kNoon + 2, true);
    EXPECT_NEAR(axes.StartTime, kNoon + 0.99, 1e-9);
}

TEST(ScopeAxes, WhatEachStyleDraws)
{
    TScopeAxes axes = Axes(400, 300, kNoon, kNoon + 0.01);
    TScopeSeries series("A1.2");

    EXPECT_TRUE(axes.SeriesStroke(series).polyline.empty());
    series.AddValue(-50, kNoon + 0.005);
    TScopeStroke one = axes.SeriesStroke(series);
    EXPECT_TRUE(one.polyline.empty());
    ASSERT_EQ(one.marks.size(), 1u);  // a single point shows its mark even without marks

    // Points only before and after the window: the line crosses it.
    series.Values.clear();
    series.AddValue(-10, kNoon - 0.02);
    series.AddValue(-20, kNoon - 0.01);
    series.AddValue(-30, kNoon + 0.02);
    TScopeStroke across = axes.SeriesStroke(series);
    ASSERT_EQ(across.polyline.size(), 2u);
    EXPECT_EQ(across.polyline[0].y, axes.i32ValueToY(-20));
    EXPECT_EQ(across.polyline[1].y, axes.i32ValueToY(-30));

    series.Values.clear();
    series.AddValue(-10, kNoon + 0.002);
    series.AddValue(-20, kNoon + 0.004);
    series.AddValue(-20, kNoon + 0.004);  // the same pixel: skipped
    series.AddValue(-40, kNoon + 0.006);
    series.Style = ssFLAT_LINE;
    TScopeStroke flat = axes.SeriesStroke(series);
    ASSERT_EQ(flat.polyline.size(), 5u);
    EXPECT_EQ(flat.polyline[1].y, flat.polyline[0].y);  // along, then down
    EXPECT_EQ(flat.polyline[1].x, flat.polyline[2].x);

    series.Style = ssSMALL_BAR;
    TScopeStroke small = axes.SeriesStroke(series);
    EXPECT_TRUE(small.polyline.empty());
    ASSERT_EQ(small.segments.size(), 3u);
    EXPECT_EQ(small.segments[0].first.y, axes.i32ValueToY(0));

    series.Style = ssWIDE_BAR;
    series.ShowHilites = true;
    TScopeStroke wide = axes.SeriesStroke(series);
    ASSERT_EQ(wide.bars.size(), 4u);
    EXPECT_EQ(wide.bars[0].half, (axes.i32GetDrawAreaRight() - axes.i32GetDrawAreaLeft()) / 4 / 2);
    EXPECT_EQ(wide.polyline.size(), 3u);
    // Marks of bars and line; the two bars on one pixel share one mark.
    EXPECT_EQ(wide.marks.size(), 3u + 3u);

    series.Visible = false;
    TScopeStroke hidden = axes.SeriesStroke(series);
    EXPECT_TRUE(hidden.polyline.empty() && hidden.bars.empty() && hidden.marks.empty());
}

// Thousands of points on few columns draw what their extremes draw: every column keeps its
// lowest and highest row, and the line still enters and leaves each column where it did.
TEST(ScopeAxes, DensePointsKeepEveryColumnsExtremes)
{
    TScopeAxes axes = Axes(103, 300, kNoon, kNoon + 1);
    TScopeSeries series("A1.2");
    series.Style = ssLINE;
    for (int i = 0; i <= 10000; ++i)
        series.AddValue(-130 + (i * 37 % 200), kNoon + i / 10000.0);
    const TScopeStroke stroke = axes.SeriesStroke(series);
    EXPECT_LE(stroke.polyline.size(), 4u * 101u);
    std::map<int, std::pair<int, int>> extremes;
    TScopeAxes probe = axes;
    for (const TSeriesValue& v : series.Values) {
        const int x = probe.i32DateToX(v.time);
        const int y = probe.i32ValueToY(v.value);
        auto [it, fresh] = extremes.try_emplace(x, y, y);
        it->second.first = std::min(it->second.first, y);
        it->second.second = std::max(it->second.second, y);
    }
    std::map<int, std::pair<int, int>> drawn;
    for (const TScopePoint& p : stroke.polyline) {
        auto [it, fresh] = drawn.try_emplace(p.x, p.y, p.y);
        it->second.first = std::min(it->second.first, p.y);
        it->second.second = std::max(it->second.second, p.y);
    }
    EXPECT_EQ(drawn, extremes);
    EXPECT_EQ(stroke.polyline.front().y, probe.i32ValueToY(series.Values.front().value));
    EXPECT_EQ(stroke.polyline.back().y, probe.i32ValueToY(series.Values.back().value));

    series.Style = ssSMALL_BAR;
    const TScopeStroke bars = axes.SeriesStroke(series);
    EXPECT_LE(bars.segments.size(), 2u * 101u);
}

TEST(ScopeSeries, PointsTrimAndPanels)
{
    TScopeSeries series("B1.2");
    EXPECT_TRUE(series.Visible);
    EXPECT_EQ(series.Style, ssLINE);
    EXPECT_EQ(series.GetLineColor(), 0u);
    EXPECT_EQ(series.GetLineWidth(), 1);
    EXPECT_FALSE(series.GetShowHilites());

    for (int i = 1; i <= 601; ++i)
        series.AddValue(i, i);
    series.SetMaxPoints(601);
    series.TrimToMaxPoints(false);
    EXPECT_EQ(series.Count(), 601u);
    series.SetMaxPoints(600);
    series.TrimToMaxPoints(false);
    ASSERT_EQ(series.Count(), 600u);
    EXPECT_EQ(series.Values.front().value, 2);
    EXPECT_EQ(series.Values.back().value, 601);

    EXPECT_EQ(series.FindFirstAfter(1000), series.Count());
    EXPECT_EQ(series.FindFirstAfter(0), 0u);
    EXPECT_EQ(series.FindFirstAfter(2), 1u);

    struct Counter : IScopePanel {
        int paints = 0;
        void ManualPaint() override { ++paints; }
        void RemoveAllSeries() override {}
    } a, b;
    series.AddPanel(&a);
    series.RemovePanel(&b);
    EXPECT_EQ(series.Panels.size(), 1u);
    series.TrimToMaxPoints(true);
    EXPECT_EQ(a.paints, 1);

    series.SetLineColor(0x7F0032FF);
    EXPECT_EQ(series.LineColor.Leading, 0x7F);
    EXPECT_EQ(series.LineColor.Red, 0xFF);
    EXPECT_EQ(series.LineColor.Green, 0x32);
    EXPECT_EQ(series.GetLineColor(), 0x0032FFu);

    series.Values = {{1, 3}, {2, 1}, {3, 2}};
    series.SortByTime();
    EXPECT_EQ(series.Values[0].value, 2);
    EXPECT_EQ(series.Values[2].value, 1);
}

}  // namespace
}  // namespace wyx::test
