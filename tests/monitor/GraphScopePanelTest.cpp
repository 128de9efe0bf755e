// The plain graph panel rendered offscreen: a new panel's plane, frame, grid and middle line;
// graphs by name; each style; values and setters that never repaint by themselves.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "Screenshots.h"
#include "monitor/GraphScopePanel.h"

namespace wyx::test {
namespace {

// Hands out the one QApplication a process may have, making it on the first call only if none
// exists yet. QApplication keeps references to argc and argv for its whole life, so both are
// static here, and the pointer is not deleted.
QApplication& GraphApp()
{
    static int argc = 1;
    static char name[] = "monitor_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

// A TColor has red in its low byte and blue in the third, the reverse of QRgb: 0x0000FF becomes
// qRgb(255, 0, 0), red, and 0x00FFFF becomes yellow. qRgb sets full alpha, so the result compares
// equal to an opaque pixel.
QRgb Rgb(TColor c)
{
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Counts exact matches only, adding each comparison as 0 or 1; a blended shade of the colour does
// not count.
int CountColour(const QImage& picture, TColor colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == Rgb(colour);
    return count;
}

// The application is made first because no widget may be constructed without it. The caller owns
// the panel and has to call ManualPaint before looking at its bitmap.
std::unique_ptr<TGraphScopePanel> Panel(int w, int h)
{
    GraphApp();
    auto panel = std::make_unique<TGraphScopePanel>();
    panel->setObjectName("GraphScopePanel1");
    panel->resize(w, h);
    panel->show();
    return panel;
}

TEST(GraphScopePanel, ANewPanelShowsPlaneFrameGridAndMiddleLine)
{
    GraphApp();
    TGraphScopePanel fresh;
    EXPECT_EQ(fresh.width(), 100);
    EXPECT_EQ(fresh.height(), 50);
    EXPECT_EQ(fresh.tdGetCanvasRect(), (TGraphRect{0, 0, 100, 50}));

    auto panel = Panel(200, 102);
    EXPECT_TRUE(panel->Graphs.empty());
    panel->AddValue(5, "");  // no graph: nothing
    EXPECT_TRUE(panel->Graphs.empty());
    panel->ManualPaint();
    const QImage picture = Screenshot(panel.get(), "graph_scope_panel_empty");
    EXPECT_EQ(picture.pixel(0, 50), Rgb(0x808080));
    EXPECT_EQ(picture.pixel(1, 20), Rgb(0x808080));
    EXPECT_EQ(picture.pixel(199, 20), Rgb(0x808080));
    EXPECT_EQ(picture.pixel(50, 101), Rgb(0x808080));
    EXPECT_EQ(picture.pixel(15, 15), Rgb(0x000000));
    // The sampled lines lie at 11, 21 and 191, so x = 15 falls between two vertical lines. That is
    // why (15, 15) shows the plane and (15, 11) can only be green through a horizontal line.
    for (const int x : {11, 21, 191})
        EXPECT_EQ(picture.pixel(x, 15), Rgb(0x008000)) << "a grid line every 10 pixels at " << x;
    EXPECT_EQ(picture.pixel(15, 11), Rgb(0x008000));
    EXPECT_EQ(picture.pixel(100, panel->i32GetDrawAreaMiddle()), Rgb(0xFFFFFF));

    panel->ShowGrid = false;
    panel->ShowZeroline = false;
    panel->ManualPaint();
    // Counting over the whole bitmap shows that neither colour is used by anything but the grid
    // and the middle line.
    EXPECT_EQ(CountColour(panel->GetBitmap(), 0x008000), 0);
    EXPECT_EQ(CountColour(panel->GetBitmap(), 0xFFFFFF), 0);
}

TEST(GraphScopePanel, GraphsByName)
{
    auto panel = Panel(100, 50);
    // The defaults are copied into a graph when it is created, so they are set before CreateGraph;
    // the later change to gsLINE must not reach the first graph.
    panel->vSetDefaultGraphStyle(gsSMALL_BAR);
    panel->vSetDefaultLineColor(0x0000FF);
    TGraph* first = panel->CreateGraph("rssi");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(panel->CreateGraph("rssi"), nullptr) << "a second graph of the same name";
    EXPECT_EQ(first->Style, gsSMALL_BAR);
    EXPECT_EQ(first->LineColor, 0x0000FFu);
    EXPECT_EQ(first->HiliteColor, panel->tdGetDefaultHiliteColor());
    EXPECT_EQ(first->FillColor, panel->tdGetDefaultFillColor());
    EXPECT_EQ(first->BarColor, panel->tdGetDefaultBarColor());
    panel->vSetDefaultGraphStyle(gsLINE);
    EXPECT_EQ(first->Style, gsSMALL_BAR) << "existing graphs keep theirs";

    TGraph* second = panel->CreateGraph("noise");
    // An empty name means the first graph, and an unknown name drops the value. So of these three
    // calls each graph receives exactly one value.
    panel->AddValue(1, "");
    panel->AddValue(2, "noise");
    panel->AddValue(3, "nothing of that name");
    EXPECT_EQ(first->Values.size(), 1u);
    ASSERT_EQ(second->Values.size(), 1u);
    EXPECT_EQ(second->Values[0].value, 2);

    EXPECT_TRUE(panel->DeleteGraph("rssi"));
    EXPECT_FALSE(panel->DeleteGraph("rssi"));
    EXPECT_EQ(panel->GetGraph("rssi"), nullptr);
    panel->AddValue(4, "");  // now the first graph is "noise"
    EXPECT_EQ(second->Values.size(), 2u);
    // Clear empties the values but keeps the graphs, so the pointer from CreateGraph still names
    // the same object.
    panel->Clear();
    EXPECT_TRUE(second->Values.empty());
    EXPECT_EQ(panel->GetGraph("noise"), second);
}

TEST(GraphScopePanel, EachStyleDrawsItsGraph)
{
    auto panel = Panel(400, 200);
    TGraph* first = panel->CreateGraph("rssi");
    TGraph* second = panel->CreateGraph("noise");
    // These colours differ from each other and from the first graph's yellow line, so a pixel
    // count can be credited to one graph.
    second->LineColor = 0xFF00FF;
    second->FillColor = 0x800000;
    second->HiliteColor = 0x00FF00;
    // The first graph runs from 50 to 86 and the second from 10 to 22, so their values never
    // overlap.
    for (int i = 0; i < 40; ++i) {
        panel->AddValue(50 + (i % 10) * 4, "");
        panel->AddValue(10 + (i % 5) * 3, "noise");
    }
    const struct {
        _GraphStyle style;
        const char* name;
    } styles[] = {{gsLINE, "graph_scope_panel_line"},
                  {gsFLAT_LINE, "graph_scope_panel_flat_line"},
                  {gsSMALL_BAR, "graph_scope_panel_small_bar"},
                  {gsWIDE_BAR, "graph_scope_panel_wide_bar"}};
    for (const auto& s : styles) {
        first->Style = s.style;
        first->ShowHilites = true;
        // In the line pass the second graph uses wide bars, which tests two different styles on
        // one panel. The filled-bar check therefore applies in two of the four passes.
        second->Style = s.style == gsLINE ? gsWIDE_BAR : s.style;
        panel->ManualPaint();
        const QImage picture = Screenshot(panel.get(), s.name);
        EXPECT_GT(CountColour(picture, 0x00FFFF), 40) << s.name;
        EXPECT_GT(CountColour(picture, 0xFF00FF), 40) << s.name;
        if (second->Style == gsWIDE_BAR) {
            EXPECT_GT(CountColour(picture, 0x800000), 400) << s.name << ": filled bars";
        }
        if (s.style == gsLINE || s.style == gsSMALL_BAR) {
            EXPECT_GT(CountColour(picture, 0x00FF00), 40) << s.name << ": value marks";
        }
    }
}

TEST(GraphScopePanel, OneValueHalfwayIsALineThroughTheMiddle)
{
    auto panel = Panel(200, 102);
    // The middle line runs along the same row as the value 50 and would confuse the pixel checks.
    panel->ShowZeroline = false;
    TGraph* graph = panel->CreateGraph("half");
    graph->AddValue(50);
    for (const _GraphStyle style : {gsLINE, gsFLAT_LINE}) {
        graph->Style = style;
        panel->ManualPaint();
        const QImage& picture = panel->GetBitmap();
        const int middle = panel->i32GetDrawAreaMiddle();
        // A single value has no neighbour to be joined to, yet it has to span the area from its
        // first column to its last, right - 1.
        for (const int x : {panel->i32GetDrawAreaLeft(), 100, panel->i32GetDrawAreaRight() - 1})
            EXPECT_EQ(picture.pixel(x, middle), Rgb(0x00FFFF)) << style << " at " << x;
        EXPECT_NE(picture.pixel(100, middle - 1), Rgb(0x00FFFF));
    }
}

TEST(GraphScopePanel, DrawsOnlyWhenAsked)
{
    auto panel = Panel(200, 100);
    panel->CreateGraph("g");
    panel->ManualPaint();
    // A separate copy keeps the first painting for comparison, whatever the panel draws later.
    const QImage before = panel->GetBitmap().copy();
    for (int i = 0; i < 20; ++i)
        panel->AddValue(90, "");
    panel->vSetBackgroundColor(0x404040);
    panel->vSetGridSize(5);
    panel->Paint();
    EXPECT_EQ(panel->GetBitmap(), before) << "neither values nor setters repaint without AutoPaint";

    panel->AutoPaint = true;
    // With AutoPaint on, one setter repaints everything that was pending: the new border, the
    // background set earlier and the twenty values.
    panel->vSetBorderColor(0x0000FF);
    EXPECT_EQ(panel->GetBitmap().pixel(0, 0), Rgb(0x0000FF));
    EXPECT_EQ(panel->GetBitmap().pixel(20, 30), Rgb(0x404040));
    EXPECT_GT(CountColour(panel->GetBitmap(), 0x00FFFF), 100);

    // A panel too small for its frame still paints.
    panel->resize(3, 3);
    // Two borders of 5 need 10 pixels where the panel has 3, so nothing is left inside the frame.
    panel->vSetBorderWidth(5);
    panel->ManualPaint();
    EXPECT_EQ(panel->GetBitmap().size(), QSize(3, 3));
}

}  // namespace
}  // namespace wyx::test
