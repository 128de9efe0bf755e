#pragma once
// A grid whose cells its owner paints: fixed header rows, rows of one height, columns the person
// can widen by dragging a header border, a current cell that keyboard and mouse move, scrolling
// by whole rows, and the owner's handlers for painting, selection, mouse and keys.

#include <QAbstractScrollArea>
#include <functional>
#include <vector>

namespace wyx {

class TDrawGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    void SetRowCount(int rows);
    int RowCount() const { return rowCount_; }
    void SetColCount(int columns);
    int ColCount() const { return static_cast<int>(widths_.size()); }
    void SetFixedRows(int rows) { fixedRows_ = rows; }
    int FixedRows() const { return fixedRows_; }
    void SetDefaultRowHeight(int height);
    int DefaultRowHeight() const { return rowHeight_; }
    // Widths of the columns by position; columns beyond the list get the default width.
    void SetColWidths(const std::vector<int>& widths);
    void SetColWidth(int column, int width);
    int ColWidth(int column) const;
    void SetDefaultColWidth(int width) { defaultWidth_ = width; }

    // The current cell; SetCurrent asks the selection handler first and scrolls to the cell.
    int Col() const { return col_; }
    int Row() const { return row_; }
    bool SetCurrent(int column, int row);
    // The first data row shown below the fixed rows.
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);

    // The cell's rectangle in viewport coordinates; empty when it is not shown.
    QRect CellRect(int column, int row) const;
    // The cell under a viewport point; false when there is none.
    bool MouseToCell(const QPoint& point, int& column, int& row) const;

    void Repaint() { viewport()->update(); }

    // ---- the owner's handlers ----
    std::function<void(QPainter& painter, int column, int row, const QRect& rect)> OnDrawCell;
    // May the cell become the current one?
    std::function<bool(int column, int row)> OnSelectCell;
    std::function<void(QMouseEvent* event)> OnMouseDown;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(QKeyEvent* event)> OnKeyUp;
    // A character typed in the grid (Enter gives '\r').
    std::function<void(char key)> OnKeyPress;
    std::function<void()> OnTopLeftChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    int VisibleDataRows() const;
    int ColumnLeft(int column) const;
    // The column whose right border is within 3 pixels of x in the header; -1 when none.
    int BorderAt(const QPoint& point) const;
    void UpdateScrollBars();
    void ScrollToCurrent();

    int rowCount_ = 2;
    int fixedRows_ = 1;
    int rowHeight_ = 19;
    int defaultWidth_ = 64;
    std::vector<int> widths_;
    int col_ = 0;
    int row_ = 1;
    int topRow_ = 1;
    int sizing_ = -1;
    int sizingStart_ = 0;
    int sizingWidth_ = 0;
    bool pressed_ = false;
};

}  // namespace wyx
