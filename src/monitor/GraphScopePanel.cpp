// A plain graph panel.

#include "monitor/GraphScopePanel.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "monitor/PanelPainting.h"

namespace wyx {

namespace {

// Draws graphs into an off-screen image, which paintEvent copies to the widget. Setters store a
// value and call Paint, which draws when AutoPaint is on or ManualPaint has set PaintRequested.
// Before drawing, SyncSize brings the drawing area and the image to the widget's size. A full
// drawing lays down background, border and grid, then the graphs in the order they were created,
// and the zero line last.
QColor ToQColor(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The width is at least 1. Flat caps end a line at its end points, where a square cap would add
// half the pen's width.
QPen SolidPen(TColor c, int width)
{
    QPen pen(ToQColor(c));
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

TGraphScopePanel::TGraphScopePanel(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to erase the background before a paint event, because the image covers the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 50);
    Bitmap = QImage(100, 50, QImage::Format_RGB32);
    Bitmap.fill(ToQColor(BackgroundColor));
}

TGraphScopePanel::~TGraphScopePanel() = default;

// Names are unique, so a name already in use returns null. The panel owns the graph; the returned
// pointer stays valid while others are added, until DeleteGraph removes this one. Defaults are
// copied now, so changing them later leaves existing graphs alone.
TGraph* TGraphScopePanel::CreateGraph(const std::string& name)
{
    if (GetGraph(name))
        return nullptr;
    auto graph = std::make_unique<TGraph>(name);
    graph->Style = DefaultGraphStyle;
    graph->Align = DefaultGraphAlign;
    graph->LineColor = DefaultLineColor;
    graph->BarColor = DefaultBarColor;
    graph->HiliteColor = DefaultHiliteColor;
    graph->FillColor = DefaultFillColor;
    Graphs.push_back(std::move(graph));
    return Graphs.back().get();
}

// Erasing the entry destroys the graph, so pointers to it become invalid. The picture is not
// redrawn here.
bool TGraphScopePanel::DeleteGraph(const std::string& name)
{
    const auto it = std::find_if(Graphs.begin(), Graphs.end(), [&](const auto& g) { return g->Name == name; });
    if (it == Graphs.end())
        return false;
    Graphs.erase(it);
    return true;
}

TGraph* TGraphScopePanel::GetGraph(const std::string& name) const
{
    for (const auto& graph : Graphs)
        if (graph->Name == name)
            return graph.get();
    return nullptr;
}

// An empty name means the first graph. A value for an unknown name, or for a panel without graphs,
// is dropped.
void TGraphScopePanel::AddValue(double value, const std::string& name)
{
    TGraph* graph = name.empty() ? (Graphs.empty() ? nullptr : Graphs.front().get()) : GetGraph(name);
    if (graph)
        graph->AddValue(value);
}

void TGraphScopePanel::Clear()
{
    if (Graphs.empty())
        return;
    for (auto& graph : Graphs)
        graph->Values.clear();
    ClearPlane();
}

// The area takes the true size, even 0, but the image is at least 1 by 1 because Qt cannot paint
// on an empty one. A changed size discards the old picture and leaves plain background until the
// next drawing.
void TGraphScopePanel::SyncSize()
{
    Area.Width = width();
    Area.Height = height();
    const QSize size(std::max(1, width()), std::max(1, height()));
    if (Bitmap.size() == size)
        return;
    Bitmap = QImage(size, QImage::Format_RGB32);
    Bitmap.fill(ToQColor(BackgroundColor));
}

void TGraphScopePanel::ClearPlane()
{
    SyncSize();
    QPainter p(&Bitmap);
    vClearPlane(p);
}

// Like the setters below, this shows at once only with AutoPaint; otherwise it waits for
// ManualPaint.
void TGraphScopePanel::vSetBorderWidth(unsigned w)
{
    Area.BorderWidth = w;
    Paint();
}

void TGraphScopePanel::vSetGridSize(unsigned g)
{
    GridSize = g;
    Paint();
}

void TGraphScopePanel::vSetZerolineWidth(unsigned w)
{
    ZerolineWidth = w;
    Paint();
}

void TGraphScopePanel::vSetBorderColor(TColor c)
{
    BorderColor = c;
    Paint();
}

void TGraphScopePanel::vSetBackgroundColor(TColor c)
{
    BackgroundColor = c;
    Paint();
}

void TGraphScopePanel::vSetGridColor(TColor c)
{
    GridColor = c;
    Paint();
}

void TGraphScopePanel::vSetZerolineColor(TColor c)
{
    ZerolineColor = c;
    Paint();
}

void TGraphScopePanel::vClearPlane(QPainter& p)
{
    TPenGuard guard(p);
    // Caps the border at the image's longer side: 500 on a 100 by 50 image becomes 100.
    const int b = std::min(static_cast<int>(Area.BorderWidth), std::max(Bitmap.width(), Bitmap.height()));
    FillFramedPlane(p, Bitmap.rect(), ToQColor(BackgroundColor), b, ToQColor(BorderColor));
    if (ShowGrid)
        vDrawGrid(p);
}

void TGraphScopePanel::vDrawGrid(QPainter& p)
{
    TPenGuard guard(p);
    p.setPen(SolidPen(GridColor, 1));
    const int b = static_cast<int>(Area.BorderWidth);
    const int inLeft = b;
    const int inTop = b;
    // Both ends of a line are drawn, hence the -1: a width of 100 with a border of 2 gives columns
    // 2 to 97. A width of 4 gives right 1 and left 2, so no grid is drawn.
    const int inRight = Area.Width - b - 1;
    const int inBottom = Area.Height - b - 1;
    if (inRight < inLeft || inBottom < inTop)
        return;
    for (int x : Area.GridColumns(GridSize))
        p.drawLine(x, inTop, x, inBottom);
    for (int y : Area.GridRows(GridSize))
        p.drawLine(inLeft, y, inRight, y);
}

void TGraphScopePanel::vDrawZeroline(QPainter& p)
{
    TPenGuard guard(p);
    p.setPen(SolidPen(ZerolineColor, static_cast<int>(ZerolineWidth)));
    const int middle = i32GetDrawAreaMiddle();
    p.drawLine(i32GetDrawAreaLeft(), middle, i32GetDrawAreaRight(), middle);
}

void TGraphScopePanel::vDrawHilites(QPainter& p, const TGraphPoint& at, const TGraph& graph)
{
    // Size 5 gives r = 2 and a box from at - 2 to at + 1, four pixels wide. Sizes 0 and 1 give no
    // mark.
    const int r = static_cast<int>(graph.HiliteSize / 2);
    if (r == 0)
        return;
    // The box's right and bottom edges lie outside the mark, as for every rectangle here.
    p.drawEllipse(QRect(QPoint(at.x - r, at.y - r), QPoint(at.x + r - 1, at.y + r - 1)));
}

// Area.Stroke turns the values into rectangles, a polyline, segments and marks, and whichever are
// present are drawn. Marks come last, so they lie over the lines and may change the pen and brush.
void TGraphScopePanel::vDraw(QPainter& p, const TGraph& graph)
{
    const TGraphStroke stroke = Area.Stroke(graph);
    TPenGuard guard(p);
    p.setPen(SolidPen(graph.LineColor, graph.LineWidth));
    if (!stroke.rects.empty()) {
        // The outline lies inside the rectangle, whose right and bottom edges are left out.
        const QColor outline = ToQColor(graph.LineColor);
        const QColor fill = ToQColor(graph.FillColor);
        const int lw = std::max(1, graph.LineWidth);
        for (const TGraphRect& r : stroke.rects) {
            const QRect outer(r.left, r.top, r.right - r.left, r.bottom - r.top);
            p.fillRect(outer, outline);
            // A 10 by 20 rectangle with line width 1 keeps an 8 by 18 inside. One 2 pixels wide
            // has no inside left and stays all outline.
            const QRect inner = outer.adjusted(lw, lw, -lw, -lw);
            if (inner.isValid())
                p.fillRect(inner, fill);
        }
    }
    if (stroke.polyline.size() > 1) {
        QPolygon polygon(static_cast<int>(stroke.polyline.size()));
        for (int i = 0; i < polygon.size(); ++i)
            polygon.setPoint(i, stroke.polyline[static_cast<size_t>(i)].x, stroke.polyline[static_cast<size_t>(i)].y);
        p.drawPolyline(polygon);
    }
    for (const auto& [from, to] : stroke.segments)
        p.drawLine(from.x, from.y, to.x, to.y);
    if (!stroke.marks.empty()) {
        const QColor hilite = ToQColor(graph.HiliteColor);
        p.setPen(QPen(hilite, 1));
        p.setBrush(hilite);
        for (const TGraphPoint& m : stroke.marks)
            vDrawHilites(p, m, graph);
    }
}

void TGraphScopePanel::vDrawAll()
{
    // Must come before the painter is opened, since it may replace the image. vClearPlane is given
    // the same painter because an image takes one active painter at a time.
    SyncSize();
    QPainter p(&Bitmap);
    vClearPlane(p);
    for (const auto& graph : Graphs)
        vDraw(p, *graph);
    if (ShowZeroline)
        vDrawZeroline(p);
}

void TGraphScopePanel::Paint()
{
    if (!(AutoPaint || PaintRequested))
        return;
    // The image is brought up to date even while the widget is hidden, so it is ready when the
    // widget is shown.
    vDrawAll();
    if (isVisible())
        repaint();
}

// repaint runs paintEvent before it returns, while the flag is still set, so the picture just
// drawn is copied and not drawn a second time.
void TGraphScopePanel::ManualPaint()
{
    PaintRequested = true;
    Paint();
    PaintRequested = false;
}

void TGraphScopePanel::paintEvent(QPaintEvent*)
{
    // Asked by the platform: draw anew only with AutoPaint; otherwise show the last picture.
    if (AutoPaint && !PaintRequested)
        vDrawAll();
    QPainter p(this);
    p.drawImage(0, 0, Bitmap);
}

void TGraphScopePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SyncSize();
}

}  // namespace wyx
