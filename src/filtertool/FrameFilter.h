#pragma once
// The frame layout editor of the Filter page: ten field blocks dragged onto the byte cells of a
// protocol frame, over the window-free TFrameLayout.

#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <array>

#include "filter/FilterPage.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace wyx {

class TFrameFilter;

// One field block: forwards its mouse to the frame.
class TFieldBlock : public QLabel {
    Q_OBJECT
public:
    TFieldBlock(TFrameFilter* frame, int index, QWidget* parent);
    int Index() const { return index_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TFrameFilter* frame_;
    int index_;
};

class TFrameFilter : public QFrame {
    Q_OBJECT
public:
    explicit TFrameFilter(QWidget* parent = nullptr);

    TFrameLayout& Layout() { return layout_; }
    const TFrameLayout& Layout() const { return layout_; }

    void SetVisibleSize(int n);
    int GetVisibleSize() const { return layout_.GetVisibleSize(); }
    void ClearBlocks();
    void ShowFilter(const TWYXFilter& filter);
    QWidget* Panel() const { return panel1_; }
    TFieldBlock* Block(int index) const { return blocks_.at(static_cast<size_t>(index)); }

    // Mouse protocol of the blocks (pointer in the block's coordinates for the press).
    void BlockMouseDown(TFieldBlock* block, QPoint pos);
    void BlockMouseMove(TFieldBlock* block, QPoint globalPos);
    void BlockMouseUp();
    // Asks for the expected value of a start block; other blocks do nothing.
    void BlockDoubleClick(TFieldBlock* block);

private:
    void SizeButtonClick(QPushButton* button);
    void BuildRuler();
    void PlaceBlocks();

    TFrameLayout layout_;
    QScrollArea* scrollBox1_ = nullptr;
    QWidget* contents_ = nullptr;
    QFrame* panel1_ = nullptr;
    QFrame* bevel1_ = nullptr;
    QLabel* labelOffset_ = nullptr;
    QLabel* labelLength_ = nullptr;
    std::array<TFieldBlock*, TFrameLayout::kBlockCount> blocks_{};
    bool dragging_ = false;
    TFieldBlock* draggedBlock_ = nullptr;
};

}  // namespace wyx
