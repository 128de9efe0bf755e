// The owner-drawn grid.

#include "ui_common/DrawGrid.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace wyx {

TDrawGrid::TDrawGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change over a header border.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(palette);
    widths_.assign(5, defaultWidth_);
}

// Keeps at least one data row: with one fixed row, a count of 0 becomes 2. The current and top
// rows are pulled into the new range without asking OnSelectCell. SetFixedRows only stores its
// value, so call it before this.
void TDrawGrid::SetRowCount(int rows)
{
    rowCount_ = std::max(fixedRows_ + 1, rows);
    row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    UpdateScrollBars();
    Repaint();
}

void TDrawGrid::SetColCount(int columns)
{
    // Columns that remain keep their widths; new ones get the default.
    widths_.resize(static_cast<size_t>(std::max(1, columns)), defaultWidth_);
    col_ = std::clamp(col_, 0, ColCount() - 1);
    Repaint();
}

void TDrawGrid::SetDefaultRowHeight(int height)
{
    rowHeight_ = std::max(1, height);
    UpdateScrollBars();
    Repaint();
}

void TDrawGrid::SetColWidths(const std::vector<int>& widths)
{
    for (size_t i = 0; i < widths_.size(); ++i)
        widths_[i] = i < widths.size() ? widths[i] : defaultWidth_;
    Repaint();
}

void TDrawGrid::SetColWidth(int column, int width)
{
    if (column < 0 || column >= ColCount())
        return;
    widths_[static_cast<size_t>(column)] = std::max(1, width);
    Repaint();
}

int TDrawGrid::ColWidth(int column) const
{
    if (column < 0 || column >= ColCount())
        return 0;
    return widths_[static_cast<size_t>(column)];
}

int TDrawGrid::ColumnLeft(int column) const
{
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += widths_[static_cast<size_t>(c)];
    return left;
}

// Counts whole rows only: a viewport 200 pixels high with rows of 19 holds 10, less one fixed row
// gives 9. The minimum of 1 keeps paging and scrolling moving in a very low window.
int TDrawGrid::VisibleDataRows() const
{
    return std::max(1, viewport()->height() / rowHeight_ - fixedRows_);
}

bool TDrawGrid::SetCurrent(int column, int row)
{
    if (column < 0 || column >= ColCount() || row < fixedRows_ || row >= rowCount_)
        return false;
    // The handler is asked while Col and Row still give the old cell; when it refuses, nothing
    // changes.
    if (OnSelectCell && !OnSelectCell(column, row))
        return false;
    col_ = column;
    row_ = row;
    ScrollToCurrent();
    Repaint();
    return true;
}

void TDrawGrid::SetTopRow(int row)
{
    // The last page stays full: 21 rows with 1 fixed and 9 visible give a largest top row of 12,
    // which shows rows 12 to 20.
    const int maxTop = std::max(fixedRows_, rowCount_ - VisibleDataRows());
    row = std::clamp(row, fixedRows_, maxTop);
    if (row == topRow_)
        return;
    // topRow_ is set before the scroll bar because setValue leads to scrollContentsBy, which then
    // finds no difference and returns. In the other order OnTopLeftChanged could be called twice.
    topRow_ = row;
    verticalScrollBar()->setValue(topRow_ - fixedRows_);
    Repaint();
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

// Scrolls no further than needed. With top row 1 and 9 visible rows, moving to row 10 makes row 2
// the top, so row 10 becomes the last whole row.
void TDrawGrid::ScrollToCurrent()
{
    if (row_ < topRow_)
        SetTopRow(row_);
    else if (row_ >= topRow_ + VisibleDataRows())
        SetTopRow(row_ - VisibleDataRows() + 1);
}

QRect TDrawGrid::CellRect(int column, int row) const
{
    if (column < 0 || column >= ColCount() || row < 0 || row >= rowCount_)
        return {};
    int top = 0;
    if (row < fixedRows_) {
        top = row * rowHeight_;
    } else {
        if (row < topRow_)
            return {};
        // With one fixed row, top row 3 and rows of 19, row 5 starts at (1 + 5 - 3) * 19 = 57. A
        // row cut off by the lower edge still gets its full height.
        top = (fixedRows_ + row - topRow_) * rowHeight_;
        if (top >= viewport()->height())
            return {};
    }
    return QRect(ColumnLeft(column), top, widths_[static_cast<size_t>(column)], rowHeight_);
}

bool TDrawGrid::MouseToCell(const QPoint& point, int& column, int& row) const
{
    if (point.x() < 0 || point.y() < 0)
        return false;
    int left = 0;
    column = -1;
    for (int c = 0; c < ColCount(); ++c) {
        if (point.x() < left + widths_[static_cast<size_t>(c)]) {
            column = c;
            break;
        }
        left += widths_[static_cast<size_t>(c)];
    }
    if (column < 0)
        return false;
    const int line = point.y() / rowHeight_;
    row = line < fixedRows_ ? line : topRow_ + line - fixedRows_;
    return row < rowCount_;
}

int TDrawGrid::BorderAt(const QPoint& point) const
{
    if (point.y() >= fixedRows_ * rowHeight_)
        return -1;
    int right = 0;
    for (int c = 0; c < ColCount(); ++c) {
        right += widths_[static_cast<size_t>(c)];
        // A border at x = 64 is caught from 61 to 67. Where narrow columns put two borders in
        // reach, the left one wins.
        if (std::abs(point.x() - right) <= 3)
            return c;
    }
    return -1;
}

void TDrawGrid::UpdateScrollBars()
{
    // Scroll bar value 0 stands for the first data row at the top. 21 rows with 1 fixed and 9
    // visible give a range of 0 to 11, which matches top rows 1 to 12.
    const int hidden = std::max(0, rowCount_ - fixedRows_ - VisibleDataRows());
    verticalScrollBar()->setRange(0, hidden);
    verticalScrollBar()->setPageStep(VisibleDataRows());
    verticalScrollBar()->setSingleStep(1);
}

void TDrawGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    if (!OnDrawCell)
        return;
    // Goes one row past the whole visible ones, to paint the row that the lower edge cuts off.
    const int lastRow = std::min(rowCount_ - 1, topRow_ + VisibleDataRows());
    for (int r = 0; r <= lastRow; ++r) {
        if (r >= fixedRows_ && r < topRow_)
            continue;
        for (int c = 0; c < ColCount(); ++c) {
            const QRect rect = CellRect(c, r);
            if (rect.isEmpty())
                continue;
            // Saving and restoring keeps the clip and the pen or brush a handler sets from
            // reaching the next cell.
            painter.save();
            painter.setClipRect(rect);
            OnDrawCell(painter, c, r, rect);
            painter.restore();
        }
    }
}

void TDrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The number of visible rows depends on the height, so the range and page step change with it.
    UpdateScrollBars();
}

// A press on a header border starts a column drag and is not passed to OnMouseDown. Otherwise a
// left press on a data cell moves the current cell first, so OnMouseDown already sees the new one.
// A press in the header leaves the current cell alone but still leads to OnClick.
void TDrawGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int border = BorderAt(point);
        if (border >= 0) {
            sizing_ = border;
            sizingStart_ = point.x();
            sizingWidth_ = ColWidth(border);
            return;
        }
        int column = 0, row = 0;
        if (MouseToCell(point, column, row) && row >= fixedRows_)
            SetCurrent(column, row);
        pressed_ = true;
    }
    if (OnMouseDown)
        OnMouseDown(event);
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (sizing_ >= 0) {
        // The width is worked out from the start of the drag, not from the last move, so the
        // border meets the mouse again after the 4-pixel minimum held it back.
        SetColWidth(sizing_, std::max(4, sizingWidth_ + point.x() - sizingStart_));
        return;
    }
    viewport()->setCursor(BorderAt(point) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TDrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The end of a column drag is not a click.
    if (sizing_ >= 0) {
        sizing_ = -1;
        return;
    }
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        if (OnClick)
            OnClick();
    }
}

void TDrawGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (BorderAt(event->position().toPoint()) >= 0)
        return;
    // The second press of a double click counts as a press, then the double click follows.
    mousePressEvent(event);
    // The first release already gave OnClick; clearing the flag keeps the second release from
    // giving another after OnDblClick.
    pressed_ = false;
    if (OnDblClick)
        OnDblClick();
}

// Movement keys work out a target that may lie outside the grid and is clamped below, so Page Down
// near the end lands on the last row. SetCurrent then asks OnSelectCell, even when the cell stays
// the same.
void TDrawGrid::keyPressEvent(QKeyEvent* event)
{
    int column = col_, row = row_;
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_PageUp: row -= VisibleDataRows(); break;
    case Qt::Key_PageDown: row += VisibleDataRows(); break;
    case Qt::Key_Home: row = fixedRows_; break;
    case Qt::Key_End: row = rowCount_ - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (OnKeyPress)
            OnKeyPress('\r');
        return;
    default:
        // Only the first character is passed on, and one outside Latin-1 arrives as 0. Keys
        // without text go to the base class.
        if (!event->text().isEmpty() && OnKeyPress)
            OnKeyPress(event->text().at(0).toLatin1());
        else
            QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    column = std::clamp(column, 0, ColCount() - 1);
    row = std::clamp(row, fixedRows_, rowCount_ - 1);
    SetCurrent(column, row);
}

void TDrawGrid::keyReleaseEvent(QKeyEvent* event)
{
    if (OnKeyUp)
        OnKeyUp(event);
    QAbstractScrollArea::keyReleaseEvent(event);
}

// Reached when the scroll bar's value changes. The whole viewport is repainted, since scrolling
// goes by rows and the fixed rows must stay in place.
void TDrawGrid::scrollContentsBy(int, int)
{
    const int top = fixedRows_ + verticalScrollBar()->value();
    if (top == topRow_)
        return;
    topRow_ = top;
    Repaint();
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

bool TDrawGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The text is read at each event, so a handler can change the tool tip as the mouse moves
        // over cells; an empty text removes a tip still showing.
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace wyx
