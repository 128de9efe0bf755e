// The trend graph control of wyxmon.

#include "monitor/ScopePanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "monitor/PanelPainting.h"

namespace wyx {

namespace {

QColor ToQColor(const TRGBColor& c)
{
    return QColor(c.Red, c.Green, c.Blue);
}

// The flat cap ends a line at its end point instead of half a pen width past it; the pixel
// arithmetic in vDrawSeries counts on that.
QPen SolidPen(const TRGBColor& color, int width)
{
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

TScopePanel::TScopePanel(QWidget* parent) : QWidget(parent)
{
    DefaultLineColor.AssignColor(0x00FFFF);
    DefaultBarColor.AssignColor(0x0032FF);
    DefaultHiliteColor.AssignColor(0x00FF00);
    DefaultFillColor.AssignColor(0x000080);
    GridColor.AssignColor(0x008000);
    ZerolineColor.AssignColor(0xFFFFFF);
    BackgroundColor.AssignColor(0x000000);
    BorderColor.AssignColor(0x808080);
    TextColor.AssignColor(0xC0C0C0);
    // paintEvent covers the widget with the picture, so Qt need not erase it first, which would
    // flicker. Mouse tracking delivers moves without a pressed button, which the cursor lines
    // need.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(100, 50);
    // Qt holds back the resize event of a hidden widget until it is shown, so pictures and axes
    // get their first size by hand.
    Bitmap = QImage(100, 50, QImage::Format_RGB32);
    Bitmap.fill(Qt::black);
    CursorBitmap = Bitmap;
    Axes.Width = 100;
    Axes.Height = 50;
}

TScopePanel::~TScopePanel()
{
    // A series never points at a panel that is gone.
    for (TScopeSeries* series : Series)
        series->RemovePanel(this);
}

void TScopePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Axes.Width = width();
    Axes.Height = height();
    // A QImage without width or height is null and cannot be painted on, so each side is at least
    // 1. The old drawing is dropped: plain background stays until the next vDrawAll.
    Bitmap = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    Bitmap.fill(ToQColor(BackgroundColor));
    CursorBitmap = Bitmap;
    showCursor_ = false;
}

void TScopePanel::Paint()
{
    if (!isVisible() || !(PaintRequested || AutoPaint))
        return;
    vDrawAll();
    // repaint() runs paintEvent before it returns, so PaintRequested is still set there during a
    // ManualPaint.
    repaint();
}

// Later layers cover earlier ones: background and grid, labels, zero line, then the series in the
// order they were added. The cursor picture is a copy of the older drawing, so it is no longer
// shown.
void TScopePanel::vDrawAll()
{
    {
        QPainter p(&Bitmap);
        vDrawBackground(p);
        if (DrawCoordinates)
            vDrawCoordinates(p);
        if (ShowZeroline)
            vDrawZeroline(p);
        for (const TScopeSeries* series : Series)
            vDrawSeries(p, *series);
    }
    showCursor_ = false;
}

void TScopePanel::ManualPaint()
{
    PaintRequested = true;
    Paint();
    PaintRequested = false;
}

// Panel and series record each other, and the panel does not take ownership. The first series sets
// the unit; one with another unit clears it, and it then stays empty whatever is added, until
// RemoveAllSeries lets a new first series set it.
TScopeSeries* TScopePanel::AddSeries(TScopeSeries* series)
{
    Series.push_back(series);
    series->AddPanel(this);
    if (Series.size() == 1)
        UnitText = series->UnitText;
    else if (UnitText != series->UnitText)
        UnitText.clear();
    return series;
}

// Only the off-screen picture is cleared here; no repaint is asked for.
void TScopePanel::RemoveAllSeries()
{
    for (TScopeSeries* series : Series)
        series->RemovePanel(this);
    Series.clear();
    QPainter p(&Bitmap);
    vDrawBackground(p);
}

// Draws even with AutoPaint off. On a hidden panel the axis still moves, but nothing is drawn.
void TScopePanel::SetEndTime(TDateTime t)
{
    Axes.SetEndTime(t, FitAll);
    ManualPaint();
}

void TScopePanel::vDrawBackground(QPainter& p)
{
    TPenGuard guard(p);
    FillFramedPlane(p, Bitmap.rect(), ToQColor(BackgroundColor), static_cast<int>(Axes.BorderWidth),
                    ToQColor(BorderColor));
    if (ShowGrid)
        vDrawGrid(p);
}

void TScopePanel::vDrawGrid(QPainter& p)
{
    TPenGuard guard(p);
    p.setPen(SolidPen(GridColor, 1));
    // Both steps are chosen anew at each drawing of the grid, before the rows and columns are
    // asked for.
    Axes.ChooseTimeStep();
    Axes.ChooseValueStep();
    const int left = i32GetDrawAreaLeft();
    const int right = i32GetDrawAreaRight();
    const int top = i32GetDrawAreaTop();
    const int bottom = i32GetDrawAreaBottom();
    for (int y : Axes.HorizontalGridRows())
        p.drawLine(left, y, right, y);
    for (int x : Axes.VerticalGridColumns())
        p.drawLine(x, top, x, bottom);
}

void TScopePanel::vDrawCoordinates(QPainter& p)
{
    TPenGuard guard(p);
    p.setPen(SolidPen(TextColor, 1));
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int h = metrics.height();
    const QColor background = ToQColor(BackgroundColor);
    const int left = i32GetDrawAreaLeft();
    const int bottom = i32GetDrawAreaBottom();
    // The text's box is filled first, so that grid lines do not run through the letters.
    auto write = [&](int x, int y, const QString& text) {
        const QRect box(x, y, metrics.horizontalAdvance(text), h);
        p.fillRect(box, background);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    };
    for (const TScopeValueLabel& label : Axes.ValueLabels(UnitText)) {
        write(left + 2, label.y, QString::fromStdString(label.text));
        // The two lines form a corner at the label's row, with the text starting 2 pixels to the
        // right of it.
        p.drawLine(left, label.y + h, left, label.y);
        p.drawLine(left, label.y, left + 21, label.y);
    }
    const auto width = [&](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    for (const TScopeTimeLabel& label : Axes.TimeLabels(width)) {
        // With a text height of 14 and bottom at 99, the text fills rows 84 to 97, the upright
        // runs from 84 to 98 and the foot lies on 98, just below the text.
        write(label.x, bottom - (h + 1), QString::fromStdString(label.text));
        p.drawLine(label.x, bottom - 15, label.x, bottom - 1);
        p.drawLine(label.x, bottom - 1, label.x + 20, bottom - 1);
    }
}

void TScopePanel::vDrawZeroline(QPainter& p)
{
    TPenGuard guard(p);
    p.setPen(SolidPen(ZerolineColor, static_cast<int>(ZerolineWidth)));
    const int y0 = i32ValueToY(0);
    p.drawLine(i32GetDrawAreaLeft(), y0, i32GetDrawAreaRight(), y0);
}

// Axes turns the series into pixel positions; this method only draws them. Marks come last so that
// they lie on top of bars and lines.
void TScopePanel::vDrawSeries(QPainter& p, const TScopeSeries& series)
{
    const TScopeStroke stroke = Axes.SeriesStroke(series);
    TPenGuard guard(p);
    const QPen line = SolidPen(series.LineColor, series.LineWidth);
    // A one-pixel pen covers exactly known pixels; its rectangles and vertical lines are filled
    // as rectangles, which is many times quicker for the thousands of bars of a long window.
    const bool thin = series.LineWidth <= 1;
    const QColor lineColour = ToQColor(series.LineColor);
    if (!stroke.bars.empty()) {
        const QColor fill = ToQColor(series.FillColor);
        p.setPen(line);
        p.setBrush(fill);
        // A bar's line from the zero row to its value lies inside its own rectangle, which is
        // drawn over it: only the rectangle is drawn.
        for (const TScopeBar& bar : stroke.bars) {
            // Values below zero put y under y0, so the corners are sorted. Both corners belong to
            // the box: x 50, half 2, y0 40 and y 30 give columns 48 to 52 and rows 30 to 40.
            const QRect box(QPoint(bar.x - bar.half, std::min(bar.y0, bar.y)),
                            QPoint(bar.x + bar.half, std::max(bar.y0, bar.y)));
            // Wider pens, and boxes that reach past the picture, go through drawRect with the pen
            // and brush set above.
            if (!thin || !Bitmap.rect().contains(box.adjusted(0, 0, 1, 1))) {
                p.drawRect(box);
                continue;
            }
            // The outline of a one-pixel pen runs one pixel right of and below the box.
            p.fillRect(box.adjusted(0, 0, 1, 1), lineColour);
            // For the box of columns 48 to 52 and rows 30 to 40, the outline colour fills 48 to 53
            // by 30 to 41 and the inside 49 to 52 by 31 to 40, leaving a frame of one pixel. A bar
            // with half 0 has no inside and stays all outline.
            const QRect inside = box.adjusted(1, 1, 0, 0);
            if (inside.isValid())
                p.fillRect(inside, fill);
        }
    }
    p.setPen(line);
    if (stroke.polyline.size() > 1) {
        QPolygon polygon(static_cast<int>(stroke.polyline.size()));
        for (int i = 0; i < polygon.size(); ++i)
            polygon.setPoint(i, stroke.polyline[static_cast<size_t>(i)].x, stroke.polyline[static_cast<size_t>(i)].y);
        p.drawPolyline(polygon);
    }
    for (const auto& [from, to] : stroke.segments) {
        if (thin && from.x == to.x) {
            // A one-pixel line covers the pixels whose centres it passes, which leaves out the
            // lower end's row; a line of no length still sets its pixel.
            const int top = std::min(from.y, to.y);
            // From y 10 to y 14 this fills rows 10 to 13; equal ends give a height of 1.
            const QRect column(from.x, top, 1, std::max(1, std::max(from.y, to.y) - top));
            if (Bitmap.rect().contains(column)) {
                p.fillRect(column, lineColour);
                continue;
            }
        }
        p.drawLine(from.x, from.y, to.x, to.y);
    }
    if (!stroke.marks.empty()) {
        const QColor hilite = ToQColor(series.HiliteColor);
        p.setPen(QPen(hilite, 1));
        p.setBrush(hilite);
        // Sizes 4 and 5 both give r = 2, since the half is cut to a whole number.
        const int r = static_cast<int>(series.HiliteSize / 2);
        for (const TScopePoint& m : stroke.marks)
            p.drawEllipse(QRect(QPoint(m.x - r, m.y - r), QPoint(m.x + r, m.y + r)));
    }
}

// The cross goes onto a fresh copy, so the previous one vanishes and Bitmap stays free of it. A
// mouse move thus costs one copy and two lines instead of drawing every series again.
void TScopePanel::vDrawCursor(int x, int y)
{
    CursorBitmap = Bitmap.copy();
    {
        QPainter p(&CursorBitmap);
        p.setPen(SolidPen(ZerolineColor, 1));
        p.drawLine(i32GetDrawAreaLeft(), y, i32GetDrawAreaRight(), y);
        p.drawLine(x, i32GetDrawAreaTop(), x, i32GetDrawAreaBottom());
    }
    showCursor_ = true;
    update();
}

void TScopePanel::paintEvent(QPaintEvent*)
{
    // During a ManualPaint the picture has just been drawn by Paint, so it is not drawn a second
    // time.
    if (AutoPaint && !PaintRequested) {
        vDrawAll();
    }
    QPainter p(this);
    p.drawImage(0, 0, showCursor_ ? CursorBitmap : Bitmap);
}

void TScopePanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    LastMousePos = pos;
    // The handler runs before the cursor is drawn: if it repaints the panel, which hides the
    // cursor, the cross is then laid over the new picture.
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), pos.x(), pos.y());
    if (CursorEnabled)
        vDrawCursor(pos.x(), pos.y());
}

void TScopePanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // OnDblClick gets no coordinates, so the position is stored before the call for the handler to
    // read.
    LastMousePos = event->position().toPoint();
    if (OnDblClick)
        OnDblClick(this);
}

}  // namespace wyx
