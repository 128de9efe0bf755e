#pragma once
// The arithmetic of the plain graph panel (TGraphScopePanel) without its painting: named graphs
// of plain values, the draw area of a panel, the scale from value to row, the grid lines and
// what each graph style draws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "drawing/DrawTypes.h"

namespace wyx {

enum _GraphStyle { gsLINE = 0, gsFLAT_LINE = 1, gsSMALL_BAR = 2, gsWIDE_BAR = 3, gsLAST = 4 };
enum _GraphAlign { gaLEFT = 0, gaRIGHT = 1 };

struct TGraphValue {
    double value;
};
using TGraphValueList = std::vector<TGraphValue>;

// One named sequence of values with the attributes it is drawn with. Values are kept in arrival
// order and read by index; the owner decides how many to keep.
class TGraph {
public:
    explicit TGraph(std::string name) : Name(std::move(name)) {}
    void AddValue(double value) { Values.push_back({value}); }

    std::string Name;
    TGraphValueList Values;
    _GraphStyle Style = gsLINE;
    // gaLEFT continues the line and flat-line styles along the middle after the last value.
    _GraphAlign Align = gaLEFT;
    TColor LineColor = 0;
    // Kept for the graph; no style draws with it.
    TColor BarColor = 0;
    TColor HiliteColor = 0;
    TColor FillColor = 0;
    // Value positions across the width when FitToWidth is off.
    unsigned Points = 500;
    int LineWidth = 1;
    unsigned HiliteSize = 4;
    int MaxValue = 100;
    int MinValue = 0;
    bool ShowHilites = false;
    bool FitToWidth = true;
};

struct TGraphPoint {
    int x;
    int y;
    bool operator==(const TGraphPoint&) const = default;
};

// A rectangle whose right and bottom edges are not part of it.
struct TGraphRect {
    int left;
    int top;
    int right;
    int bottom;
    bool operator==(const TGraphRect&) const = default;
};

// What one graph draws: a polyline (line and flat-line styles), separate segments (the empty
// baseline, a single value, small bars), filled rectangles (wide bars) and the value marks.
struct TGraphStroke {
    std::vector<TGraphPoint> polyline;
    std::vector<std::pair<TGraphPoint, TGraphPoint>> segments;
    std::vector<TGraphRect> rects;
    std::vector<TGraphPoint> marks;
};

// The draw area of a panel of Width x Height pixels with a frame of BorderWidth pixels.
class TGraphArea {
public:
    int i32GetDrawAreaLeft() const { return B() + 1; }
    int i32GetDrawAreaTop() const { return B() + 1; }
    int i32GetDrawAreaRight() const { return Width - B(); }
    int i32GetDrawAreaBottom() const { return Height - B(); }
    int i32GetDrawAreaMiddle() const { return B() + (Height - 2 * B()) / 2; }
    unsigned u32GetDrawAreaWidth() const { return Width > 0 ? static_cast<unsigned>(Width) : 0; }
    unsigned u32GetDrawAreaHeight() const;

    // The row of v on the graph's scale: MinValue on the bottom edge, MaxValue on the top of the
    // draw area. A graph whose range is empty draws every value on the bottom edge; rows are
    // bounded, so no value (however large, or not a number) overflows the conversion.
    int i32ValueToY(const TGraph& graph, double v) const;

    // The grid: a cell every gridSize pixels from the frame inwards, its outlines as vertical
    // lines (columns) and horizontal lines (rows), clipped to the inside of the frame so that the
    // frame stays whole. Nothing for a grid size of 0.
    std::vector<int> GridColumns(unsigned gridSize) const;
    std::vector<int> GridRows(unsigned gridSize) const;

    // What the graph draws in its style.
    TGraphStroke Stroke(const TGraph& graph) const;

    int Width = 100;
    int Height = 50;
    unsigned BorderWidth = 2;

private:
    int B() const { return static_cast<int>(BorderWidth); }
    void LineStroke(const TGraph& graph, TGraphStroke& stroke) const;
    void FlatLineStroke(const TGraph& graph, TGraphStroke& stroke) const;
    void SmallBarStroke(const TGraph& graph, TGraphStroke& stroke) const;
    void WideBarStroke(const TGraph& graph, TGraphStroke& stroke) const;
    // The baseline an empty graph of the step and bar styles shows.
    void EmptyBaseline(TGraphStroke& stroke) const;
};

// A double to a pixel coordinate: cut toward zero and bounded so that it always fits an int.
int GraphPixel(double v);

}  // namespace wyx
