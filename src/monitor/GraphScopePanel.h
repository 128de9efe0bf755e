#pragma once
// A plain graph panel: named graphs of values drawn as lines, steps or bars on a dark plane with
// a grid and a middle line, into an off-screen picture that is copied to the screen in one step,
// only when the owner asks (ManualPaint) unless AutoPaint is set. The trend graphs of wyxmon use
// TScopePanel; this panel serves forms that show plain value sequences. The arithmetic lives in
// TGraphArea (src/monitoring).

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "monitoring/MGraphScope.h"

class QPainter;

namespace wyx {

class TGraphScopePanel : public QWidget {
    Q_OBJECT
public:
    explicit TGraphScopePanel(QWidget* parent = nullptr);
    ~TGraphScopePanel() override;

    // A new graph with the panel's default style, alignment and colours, appended to Graphs;
    // null when a graph of that name exists.
    TGraph* CreateGraph(const std::string& name);
    // Deletes the graph of that name; false when there is none.
    bool DeleteGraph(const std::string& name);
    TGraph* GetGraph(const std::string& name) const;
    // Appends to the named graph, or to the first graph for an empty name; draws nothing.
    void AddValue(double value, const std::string& name);
    // Deletes every graph's values and clears the plane (nothing without graphs).
    void Clear();
    // Frame, background and grid into the off-screen picture.
    void ClearPlane();
    // Draws everything and shows it, when AutoPaint is set or while ManualPaint runs.
    void Paint();
    void ManualPaint();

    TGraphRect tdGetCanvasRect() const { return {0, 0, Bitmap.width(), Bitmap.height()}; }
    int i32GetDrawAreaLeft() const { return Area.i32GetDrawAreaLeft(); }
    int i32GetDrawAreaTop() const { return Area.i32GetDrawAreaTop(); }
    int i32GetDrawAreaRight() const { return Area.i32GetDrawAreaRight(); }
    int i32GetDrawAreaBottom() const { return Area.i32GetDrawAreaBottom(); }
    int i32GetDrawAreaMiddle() const { return Area.i32GetDrawAreaMiddle(); }
    unsigned u32GetDrawAreaWidth() const { return Area.u32GetDrawAreaWidth(); }
    unsigned u32GetDrawAreaHeight() const { return Area.u32GetDrawAreaHeight(); }

    TColor tdGetBorderColor() const { return BorderColor; }
    TColor tdGetBackgroundColor() const { return BackgroundColor; }
    TColor tdGetGridColor() const { return GridColor; }
    TColor tdGetZerolineColor() const { return ZerolineColor; }
    TColor tdGetDefaultLineColor() const { return DefaultLineColor; }
    TColor tdGetDefaultHiliteColor() const { return DefaultHiliteColor; }
    TColor tdGetDefaultFillColor() const { return DefaultFillColor; }
    TColor tdGetDefaultBarColor() const { return DefaultBarColor; }
    unsigned u32GetBorderWidth() const { return Area.BorderWidth; }
    unsigned u32GetGridSize() const { return GridSize; }
    unsigned u32GetZerolineWidth() const { return ZerolineWidth; }

    // These store the value and then Paint (which draws only when allowed).
    void vSetBorderWidth(unsigned w);
    void vSetGridSize(unsigned g);
    void vSetZerolineWidth(unsigned w);
    void vSetBorderColor(TColor c);
    void vSetBackgroundColor(TColor c);
    void vSetGridColor(TColor c);
    void vSetZerolineColor(TColor c);
    // These only store: existing graphs keep theirs.
    void vSetDefaultGraphStyle(_GraphStyle s) { DefaultGraphStyle = s; }
    void vSetDefaultGraphAlign(_GraphAlign a) { DefaultGraphAlign = a; }
    void vSetDefaultLineColor(TColor c) { DefaultLineColor = c; }
    void vSetDefaultHiliteColor(TColor c) { DefaultHiliteColor = c; }
    void vSetDefaultFillColor(TColor c) { DefaultFillColor = c; }
    void vSetDefaultBarColor(TColor c) { DefaultBarColor = c; }

    // The off-screen picture: what the last paint drew.
    const QImage& GetBitmap() const { return Bitmap; }

    std::vector<std::unique_ptr<TGraph>> Graphs;
    _GraphStyle DefaultGraphStyle = gsLINE;
    _GraphAlign DefaultGraphAlign = gaLEFT;
    TColor DefaultLineColor = 0x00FFFF;
    TColor DefaultBarColor = 0x0032FF;
    TColor DefaultHiliteColor = 0x00FF00;
    TColor DefaultFillColor = 0x000080;
    TColor GridColor = 0x008000;
    TColor ZerolineColor = 0xFFFFFF;
    TColor BackgroundColor = 0x000000;
    TColor BorderColor = 0x808080;
    unsigned GridSize = 10;
    unsigned ZerolineWidth = 1;
    bool ShowGrid = true;
    bool ShowZeroline = true;
    bool AutoPaint = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The draw area and the picture follow the control's size.
    void SyncSize();
    void vDrawAll();
    void vClearPlane(QPainter& p);
    void vDraw(QPainter& p, const TGraph& graph);
    void vDrawHilites(QPainter& p, const TGraphPoint& at, const TGraph& graph);
    void vDrawGrid(QPainter& p);
    void vDrawZeroline(QPainter& p);

    TGraphArea Area;
    QImage Bitmap;
    bool PaintRequested = false;
};

}  // namespace wyx
