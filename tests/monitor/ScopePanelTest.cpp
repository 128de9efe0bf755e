// The trend graph control rendered offscreen: the zero line on the row of i32ValueToY(0), the
// grid and border colours, each series style, the crosshair on its own picture, and a window of
// no length that still paints.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <memory>

#include "Screenshots.h"
#include "monitor/ScopePanel.h"
#include "monitoring/MScopeSeries.h"
#include "platform/DateTime.h"

namespace wyx::test {
namespace {

// Paints series on a trend panel and checks single pixels of the resulting picture, asking the
// panel itself on which row a value lies. A test sets the time window, adds its series and calls
// ManualPaint before it reads the bitmap. The series live in the test and are handed over by
// pointer, so they are removed from the panel before the test ends. One test goes further and
// compares the whole picture with a reference drawn by a plain painter.
QApplication& ScopeApp()
{
    // The application object refers to these for as long as it lives, so they cannot be ordinary
    // locals.
    static int argc = 1;
    static char name[] = "monitor_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

const TDateTime kNoon = EncodeDateTime(2026, 3, 14, 12, 0, 0, 0);

// Colours are read from the low byte up as red, green, blue: 0x00FFFF is yellow and 0x000080 is a
// dark red of 128, 0, 0.
QRgb Rgb(uint32_t color)
{
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// A panel of 480 x 300 over ten minutes from noon, shown (only a visible panel paints).
std::unique_ptr<TScopePanel> Panel()
{
    ScopeApp();
    auto panel = std::make_unique<TScopePanel>();
    panel->resize(480, 300);
    panel->StartTime() = kNoon;
    // Times are counted in days of 1440 minutes; 10.0 keeps the division from being one of
    // integers, which would give 0.
    panel->EndTime() = kNoon + 10.0 / 1440;
    panel->show();
    return panel;
}

// A wave from -120 to -20 with a point every 15 seconds, starting before the window.
void FillWave(TScopeSeries& series)
{
    // Eight points make one wave: i = 3 gives -70 + 50 = -20 and i = 7 gives -70 - 50 = -120.
    // Negative i works too, because the remainder keeps its sign: i = -3 gives -120. The last
    // point, i = 43, lies 45 seconds after the window's end, so the curve runs past both edges.
    for (int i = -4; i < 44; ++i)
        series.AddValue(-70 + 50 * ((i % 8) < 4 ? (i % 4) / 3.0 : -(i % 4) / 3.0), kNoon + i * 15 * kOneSecond);
}

TEST(ScopePanel, ZeroLineLiesOnTheRowOfValueZero)
{
    auto panel = Panel();
    TScopeSeries series("A1.2");
    series.SetLineColor(0x00FFFF);
    FillWave(series);
    panel->AddSeries(&series);
    // Paints at once, so the bitmap does not depend on when a paint event arrives.
    panel->ManualPaint();

    const QImage picture = panel->GetBitmap();
    const int y0 = panel->i32ValueToY(0);
    // The wave stays below zero, yet the zero row must lie inside the draw area, or the pixels
    // read next would mean nothing.
    ASSERT_GT(y0, panel->i32GetDrawAreaTop());
    ASSERT_LT(y0, panel->i32GetDrawAreaBottom());
    // Right of the value labels the whole row is the zero line's white.
    for (int x = panel->i32GetDrawAreaLeft() + 80; x < panel->i32GetDrawAreaRight(); x += 7)
        EXPECT_EQ(picture.pixel(x, y0), Rgb(panel->GetZerolineColor())) << x;
    // The row above has another colour, so the line does not spread upwards.
    EXPECT_NE(picture.pixel(240, y0 - 1), Rgb(panel->GetZerolineColor()));
    // The border in grey, a grid row at the value step in green.
    EXPECT_EQ(picture.pixel(0, 150), Rgb(panel->GetBorderColor()));
    // One value step above zero, where the wave, at most -20, cannot cover the grid.
    const int gridRow = panel->i32ValueToY(panel->GetValueStep());
    EXPECT_EQ(picture.pixel(300, gridRow), Rgb(panel->GetGridColor()));
    // The series' yellow is somewhere in the draw area.
    bool yellow = false;
    // Rows grow downwards as values fall, so -15 is the upper bound and -125 the lower, five
    // beyond the wave on both sides.
    for (int x = 100; x < 400 && !yellow; ++x)
        for (int y = panel->i32ValueToY(-15); y < panel->i32ValueToY(-125) && !yellow; ++y)
            yellow = picture.pixel(x, y) == Rgb(0x00FFFF);
    EXPECT_TRUE(yellow);
    Screenshot(panel.get(), "trend_graph_zero_line");
    panel->RemoveAllSeries();
    // Removal works on both sides: the series forgets the panel as well.
    EXPECT_TRUE(series.Panels.empty());
}

TEST(ScopePanel, EachStyleDraws)
{
    const struct {
        _SeriesStyle style;
        const char* name;
    } styles[] = {
        {ssLINE, "trend_graph_line"},
        {ssFLAT_LINE, "trend_graph_flat_line"},
        {ssSMALL_BAR, "trend_graph_small_bar"},
        {ssWIDE_BAR, "trend_graph_wide_bar"},
    };
    for (const auto& s : styles) {
        // A new panel for each style, so nothing drawn for the last one can be counted again.
        auto panel = Panel();
        TScopeSeries series("A1.2");
        series.Style = s.style;
        series.SetLineColor(0x00FFFF);
        series.SetFillColor(0x000080);
        series.SetHiliteColor(0x00FF00);
        series.SetShowHilites(true);
        // Set before the series is added, because the panel is expected to have taken over the
        // unit right after that.
        series.UnitText = " dBm";
        FillWave(series);
        panel->AddSeries(&series);
        EXPECT_EQ(panel->UnitText, " dBm");
        panel->ManualPaint();
        const QImage picture = Screenshot(panel.get(), s.name);
        // Counts pixels in the line or highlight colour; the fill colour does not count, so a
        // style that only filled its bars would fail.
        int coloured = 0;
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                coloured += picture.pixel(x, y) == Rgb(0x00FFFF) || picture.pixel(x, y) == Rgb(0x00FF00);
        EXPECT_GT(coloured, 100) << s.name;
        panel->RemoveAllSeries();
    }
}

TEST(ScopePanel, CrosshairDrawsOnItsOwnPicture)
{
    auto panel = Panel();
    int moves = 0;
    panel->OnMouseMove = [&](TScopePanel* sender, Qt::KeyboardModifiers, int, int) {
        EXPECT_EQ(sender, panel.get());
        ++moves;
    };
    panel->CursorEnabled = true;
    panel->ManualPaint();
    QTest::mouseMove(panel.get(), QPoint(200, 77));
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 77), QPointF(200, 77), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the crosshair can be checked at once. The
    // simulated move above may arrive as well, which is why the count is tested as at least one.
    QApplication::sendEvent(panel.get(), &move);
    EXPECT_GE(moves, 1);
    // The pointer is at 200, 77: the first pixel is on the horizontal line, away from the
    // crossing, and the next on the vertical one.
    EXPECT_EQ(panel->GetCursorBitmap().pixel(300, 77), Rgb(panel->GetZerolineColor()));
    EXPECT_EQ(panel->GetCursorBitmap().pixel(200, 250), Rgb(panel->GetZerolineColor()));
    // The same pixel of the graph's own picture must not have the crosshair's colour.
    EXPECT_NE(panel->GetBitmap().pixel(300, 77), Rgb(panel->GetZerolineColor()));
    Screenshot(panel.get(), "trend_graph_crosshair");
}

// The bars of a one-pixel pen are filled as rectangles for speed: they must set exactly the
// pixels that the painter's own lines and rectangles set, bars partly outside the panel included.
TEST(ScopePanel, FilledBarsSetThePixelsOfDrawnOnes)
{
    ScopeApp();
    // The cases run from sparse to crowded: 5 points on 200 pixels leave room for broad bars,
    // while 3000 on 640 put more than four on a pixel column, so bars overlap.
    const struct {
        _SeriesStyle style;
        int points;
        int width;
        int height;
    } cases[] = {
        {ssWIDE_BAR, 48, 480, 300}, {ssWIDE_BAR, 5, 200, 120}, {ssWIDE_BAR, 3000, 640, 200},
        {ssSMALL_BAR, 300, 480, 300}, {ssSMALL_BAR, 3000, 640, 200},
    };
    for (const auto& c : cases) {
        TScopeSeries series("A1.2");
        series.Style = c.style;
        series.SetLineColor(0x00FFFF);
        series.SetFillColor(0x000080);
        // The sine runs through seven radians whatever the number of points, and the values reach
        // both sides of zero, so bars go up as well as down.
        for (int i = 0; i < c.points; ++i)
            series.AddValue(-20 + 90 * std::sin(i / (c.points / 7.0)) + (i % 13), kNoon + i * kOneSecond);
        TScopePanel panel;
        panel.resize(c.width, c.height);
        panel.StartTime() = kNoon;
        panel.EndTime() = kNoon + c.points * kOneSecond;
        panel.AddSeries(&series);
        panel.show();
        // With the series hidden the panel paints just its background, which becomes the base for
        // the reference. copy() makes a picture of its own that the second paint cannot change.
        series.Visible = false;
        panel.ManualPaint();
        QImage expected = panel.GetBitmap().copy();
        series.Visible = true;
        panel.ManualPaint();

        // The positions come from the panel, so the comparison is about which pixels are set and
        // not about where bars belong.
        const TScopeStroke stroke = panel.Axes.SeriesStroke(series);
        {
            // The inner block ends the painter before the pixels of its picture are read.
            QPainter p(&expected);
            QPen pen(QColor(255, 255, 0));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.setBrush(QColor(128, 0, 0));
            for (const TScopeBar& bar : stroke.bars) {
                p.drawLine(bar.x, bar.y0, bar.x, bar.y);
                // The smaller y must come first, as a bar below zero has y under y0. The outline
                // adds one column and one row to the rectangle: x = 100 with half = 3 covers
                // columns 97 to 104.
                p.drawRect(QRect(QPoint(bar.x - bar.half, std::min(bar.y0, bar.y)),
                                 QPoint(bar.x + bar.half, std::max(bar.y0, bar.y))));
            }
            // Lines are drawn after the bars, so they lie on top where the two meet.
            QPolygon polygon;
            for (const TScopePoint& point : stroke.polyline)
                polygon << QPoint(point.x, point.y);
            if (polygon.size() > 1)
                p.drawPolyline(polygon);
            for (const auto& [from, to] : stroke.segments)
                p.drawLine(from.x, from.y, to.x, to.y);
        }
        int differing = 0;
        // The whole picture is compared, so a bar pixel spilling over the axes or the border would
        // count too.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                differing += expected.pixel(x, y) != panel.GetBitmap().pixel(x, y);
        EXPECT_EQ(differing, 0) << "style " << c.style << " with " << c.points << " points";
        panel.RemoveAllSeries();
    }
}

TEST(ScopePanel, AWindowOfNoLengthStillPaints)
{
    auto panel = Panel();
    panel->FitAll = true;
    panel->StartTime() = kNoon;
    // Start and end are the same, so the window's length, by which times would be scaled, is zero.
    panel->EndTime() = kNoon;
    TScopeSeries series("A1.2");
    // A single value gives FitAll no range of values to fit either.
    series.AddValue(-40, kNoon);
    panel->AddSeries(&series);
    panel->ManualPaint();
    // Sets the same end through the setter, after a first paint, so that way has to cope with zero
    // length as well.
    panel->SetEndTime(kNoon);
    EXPECT_EQ(panel->GetBitmap().pixel(300, panel->i32ValueToY(0)), Rgb(panel->GetZerolineColor()));
    panel->RemoveAllSeries();
}

}  // namespace
}  // namespace wyx::test
