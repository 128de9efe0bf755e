// The tool bar layout that wraps its widgets onto further rows.

#include "monitor/RowsLayout.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace wyx {

TRowsLayout::TRowsLayout(QWidget* parent) : QLayout(parent) {}

// The layout owns the items handed to addItem, and QLayout's own destructor does not delete them.
// Taking from the front ends the loop through the null that takeAt gives for an empty list.
TRowsLayout::~TRowsLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TRowsLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int TRowsLayout::count() const
{
    return static_cast<int>(items_.size());
}

// Qt walks a layout by raising the index until it gets null, so an index out of range has to be
// answered, not asserted.
QLayoutItem* TRowsLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* TRowsLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations TRowsLayout::expandingDirections() const
{
    return {};
}

bool TRowsLayout::hasHeightForWidth() const
{
    return true;
}

// A dry run of the code that places the items, so the height promised here and the rows laid out
// later cannot differ.
int TRowsLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

// Hidden widgets count as empty and add neither width nor gap: widths 50, 60 and 70 with a gap of
// 6 give 192 plus the margins.
QSize TRowsLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    if (shown > 1)
        width += (shown - 1) * Gap();
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize TRowsLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TRowsLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TRowsLayout::Arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A widget wider than the whole row gets the row, but never less than its minimum.
    const auto widthOf = [&area](const QLayoutItem* item) {
        // In a row of 100, a hint of 150 gives 100 with a minimum of 80, but 120 with a minimum of
        // 120.
        return std::max(std::min(item->sizeHint().width(), area.width()), item->minimumSize().width());
    };
    const int gap = Gap();
    // One row at a time: its items are measured first, then centred on the row's height.
    int top = area.y();
    int first = 0;
    while (first < items_.size()) {
        int x = area.x();
        int rowHeight = 0;
        int end = first;
        for (; end < items_.size(); ++end) {
            const QLayoutItem* item = items_.at(end);
            if (item->isEmpty())
                continue;
            const int width = widthOf(item);
            // The first test lets a row's first widget in however wide it is; without it the outer
            // loop would never advance. QRect::right() is the last pixel inside, hence the + 1: in
            // a row of 100 from 0, a widget at 46 fits with width 54 and wraps with 55.
            if (x > area.x() && x + width > area.right() + 1)
                break;
            x += width + gap;
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        }
        if (apply) {
            x = area.x();
            for (int i = first; i < end; ++i) {
                QLayoutItem* item = items_.at(i);
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint();
                const int width = widthOf(item);
                item->setGeometry(QRect(x, top + (rowHeight - hint.height()) / 2, width, hint.height()));
                x += width + gap;
            }
        }
        first = end;
        // Items that are all hidden make a row of height 0, which takes no room.
        if (rowHeight > 0)
            top += rowHeight + (first < items_.size() ? gap : 0);
    }
    // The top margin is already in top, since area begins below it.
    return top - rect.y() + contentsMargins().bottom();
}

// A negative spacing means that none is set or inherited. The style may answer with a negative
// value too, and then 6 pixels serve.
int TRowsLayout::Gap() const
{
    const int set = spacing();
    if (set >= 0)
        return set;
    const QWidget* owner = parentWidget();
    const int styled = owner ? owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner) : -1;
    return styled >= 0 ? styled : 6;
}

}  // namespace wyx
