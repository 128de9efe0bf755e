// The arithmetic of the plain graph panel.

#include "monitoring/MGraphScope.h"

#include <algorithm>
#include <cmath>

namespace wyx {

namespace {

// Far beyond any screen, well inside an int.
constexpr double kPixelBound = 1e7;

// The offset of position k when the width a holds count steps (all at 0 without steps); k x a /
// count rather than k x (a / count), so that whole steps land on whole pixels exactly.
double Offset(size_t k, int a, double count)
{
    return count > 0 ? static_cast<double>(k) * a / count : 0;
}

// The number of steps across the width: the graph's own count when it fits to the width,
// otherwise Points.
double Steps(const TGraph& graph, double fitted)
{
    return graph.FitToWidth ? fitted : static_cast<double>(graph.Points);
}

}  // namespace

int GraphPixel(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kPixelBound, kPixelBound));
}

unsigned TGraphArea::u32GetDrawAreaHeight() const
{
    const int h = Height - 2 * B();
    return h > 0 ? static_cast<unsigned>(h) : 0;
}

int TGraphArea::i32ValueToY(const TGraph& graph, double v) const
{
    const int bottom = i32GetDrawAreaBottom();
    const double range = static_cast<double>(graph.MaxValue) - static_cast<double>(graph.MinValue);
    if (range == 0 || std::isnan(v))
        return bottom;
    const double scale = u32GetDrawAreaHeight() / range;
    return GraphPixel(bottom - (v - graph.MinValue) * scale);
}

std::vector<int> TGraphArea::GridColumns(unsigned gridSize) const
{
    std::vector<int> columns;
    const int g = static_cast<int>(std::min(gridSize, 1u << 20));
    if (g == 0)
        return columns;
    // A cell at x has its outline on x - 1 and x + g - 1; neighbouring cells share it.
    int x = B();
    for (; x < Width - B(); x += g)
        if (x - 1 >= B())
            columns.push_back(x - 1);
    if (x - g >= B() && x - 1 < Width - B())
        columns.push_back(x - 1);
    return columns;
}

std::vector<int> TGraphArea::GridRows(unsigned gridSize) const
{
    std::vector<int> rows;
    const int g = static_cast<int>(std::min(gridSize, 1u << 20));
    if (g == 0)
        return rows;
    int y = B();
    for (; y < Height - B(); y += g)
        if (y - 1 >= B())
            rows.push_back(y - 1);
    if (y - g >= B() && y - 1 < Height - B())
        rows.push_back(y - 1);
    return rows;
}

TGraphStroke TGraphArea::Stroke(const TGraph& graph) const
{
    TGraphStroke stroke;
    switch (graph.Style) {
    case gsFLAT_LINE:
        FlatLineStroke(graph, stroke);
        break;
    case gsSMALL_BAR:
        SmallBarStroke(graph, stroke);
        break;
    case gsWIDE_BAR:
        WideBarStroke(graph, stroke);
        break;
    default:
        LineStroke(graph, stroke);
        break;
    }
    return stroke;
}

void TGraphArea::EmptyBaseline(TGraphStroke& stroke) const
{
    const int a = Width - 2 * B();
    const int y = Height - B() - 1;
    stroke.segments.push_back({{B() + 1, y}, {a + B(), y}});
}

// The values spread from the left to the right edge of the draw area, the first on the left
// edge and the newest on the right edge; without FitToWidth a value every width / Points pixels.
void TGraphArea::LineStroke(const TGraph& graph, TGraphStroke& stroke) const
{
    const size_t n = graph.Values.size();
    const int left = i32GetDrawAreaLeft();
    const int right = i32GetDrawAreaRight();
    const int span = std::max(0, right - left);
    if (n == 0) {
        stroke.segments.push_back({{left, i32GetDrawAreaBottom()}, {right, i32GetDrawAreaBottom()}});
        return;
    }
    if (n == 1) {
        const int y = i32ValueToY(graph, graph.Values[0].value);
        stroke.segments.push_back({{left, y}, {right, y}});
        if (graph.ShowHilites)
            stroke.marks.push_back({left, y});
        return;
    }
    if (n == 2) {
        const int y0 = i32ValueToY(graph, graph.Values[0].value);
        const int y1 = i32ValueToY(graph, graph.Values[1].value);
        stroke.segments.push_back({{left, y0}, {right, y1}});
        if (graph.ShowHilites) {
            stroke.marks.push_back({left, y0});
            stroke.marks.push_back({right, y1});
        }
        return;
    }
    const double steps = Steps(graph, static_cast<double>(n - 1));
    stroke.polyline.reserve(n + 2);
    for (size_t i = 0; i < n; ++i)
        stroke.polyline.push_back({left + GraphPixel(Offset(i, span, steps)), i32ValueToY(graph, graph.Values[i].value)});
    if (graph.ShowHilites)
        stroke.marks = stroke.polyline;
    if (graph.Align == gaLEFT) {
        const int middle = i32GetDrawAreaMiddle();
        stroke.polyline.push_back({stroke.polyline.back().x, middle});
        stroke.polyline.push_back({right, middle});
    }
}

void TGraphArea::FlatLineStroke(const TGraph& graph, TGraphStroke& stroke) const
{
    const size_t n = graph.Values.size();
    const int a = Width - 2 * B();
    const int x0 = B() + 1;
    if (n == 0) {
        EmptyBaseline(stroke);
        return;
    }
    if (n == 1) {
        const int y = i32ValueToY(graph, graph.Values[0].value);
        stroke.segments.push_back({{x0, y}, {a + B(), y}});
        return;
    }
    const double steps = Steps(graph, static_cast<double>(n));
    stroke.polyline.reserve(2 * n + 2);
    int y = i32ValueToY(graph, graph.Values[0].value);
    stroke.polyline.push_back({x0, y});
    stroke.polyline.push_back({x0 + GraphPixel(Offset(1, a, steps)), y});
    for (size_t i = 1; i < n; ++i) {
        y = i32ValueToY(graph, graph.Values[i].value);
        stroke.polyline.push_back({stroke.polyline.back().x, y});
        stroke.polyline.push_back({x0 + GraphPixel(Offset(i + 1, a, steps)), y});
    }
    if (graph.Align == gaLEFT) {
        const int middle = i32GetDrawAreaMiddle();
        stroke.polyline.push_back({stroke.polyline.back().x, middle});
        stroke.polyline.push_back({a + B(), middle});
    }
}

void TGraphArea::SmallBarStroke(const TGraph& graph, TGraphStroke& stroke) const
{
    const size_t n = graph.Values.size();
    const int a = Width - 2 * B();
    const int bottom = Height - B();
    if (n == 0) {
        EmptyBaseline(stroke);
        return;
    }
    if (n == 1) {
        const int x = a / 2 + B() + 1;
        stroke.segments.push_back({{x, bottom}, {x, i32ValueToY(graph, graph.Values[0].value)}});
        return;
    }
    const double steps = Steps(graph, static_cast<double>(n + 1));
    stroke.segments.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const int x = B() + 1 + GraphPixel(Offset(i + 1, a, steps));
        const int y = i32ValueToY(graph, graph.Values[i].value);
        stroke.segments.push_back({{x, bottom}, {x, y}});
        if (graph.ShowHilites)
            stroke.marks.push_back({x, y});
    }
}

// Neighbouring bars touch; a bar narrower than a pixel still shows as one pixel column.
void TGraphArea::WideBarStroke(const TGraph& graph, TGraphStroke& stroke) const
{
    const size_t n = graph.Values.size();
    const int a = Width - 2 * B();
    const int bottom = Height - B();
    auto bar = [&](int x0, int y, int x1) {
        stroke.rects.push_back({x0, std::min(y, bottom), std::max(x1, x0 + 1), std::max(y, bottom)});
    };
    if (n == 0) {
        EmptyBaseline(stroke);
        return;
    }
    if (n == 1) {
        bar(B() + 1, i32ValueToY(graph, graph.Values[0].value), a + B() + 1);
        return;
    }
    const double steps = Steps(graph, static_cast<double>(n));
    stroke.rects.reserve(n);
    for (size_t i = 0; i < n; ++i)
        bar(B() + 1 + GraphPixel(Offset(i, a, steps)), i32ValueToY(graph, graph.Values[i].value),
            B() + 1 + GraphPixel(Offset(i + 1, a, steps)));
}

}  // namespace wyx
