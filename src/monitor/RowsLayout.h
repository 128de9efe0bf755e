#pragma once
// A layout that places its widgets side by side in their order and begins a new row when the
// next one no longer fits: a tool bar that stays whole when its window is narrower than one row.

#include <QLayout>
#include <QList>

namespace wyx {

class TRowsLayout : public QLayout {
public:
    explicit TRowsLayout(QWidget* parent = nullptr);
    ~TRowsLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // One row of everything.
    QSize sizeHint() const override;
    // As narrow as the widest widget.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (only measures when apply is false); returns the height used.
    int Arrange(const QRect& rect, bool apply) const;
    // The room between two widgets of a row and between two rows.
    int Gap() const;

    QList<QLayoutItem*> items_;
};

}  // namespace wyx
