// The frame layout editor's window: cell area, ruler, blocks and the visible-size buttons.

#include "filtertool/FrameFilter.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <exception>

#include "foundation/Dialogs.h"
#include "foundation/DebugLog.h"
#include "platform/Convert.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Draws a frame as a row of byte cells and lets the user drag field blocks onto it. The blocks
// hold no positions: each mouse event goes to TFrameFilter, which changes layout_ and then calls
// PlaceBlocks to copy the layout back onto the widgets. BuildRuler redraws the cell numbers and is
// needed whenever the width or visible size may have changed. A drag lives in dragging_ and
// draggedBlock_ between press and release.
constexpr int kLeftColumn = 70;  // the row captions left of the cell area
constexpr int kRulerTop = TFrameLayout::kInUseTop + TFrameLayout::kBlockHeight + 2;

// Colours go by index range: 0 to 3 are blue, 4 to 7 green, and 8 upwards grey.
const char* BlockColour(int index)
{
    if (index < 4)
        return "#87CEEB";  // sky blue
    if (index < 8)
        return "#008000";
    return "#808080";
}

}  // namespace

// The index must be valid for BlockNames and is the key for every layout_ call about this block.
// The object name built from it also matters, because BlockDoubleClick tests its prefix.
TFieldBlock::TFieldBlock(TFrameFilter* frame, int index, QWidget* parent)
    : QLabel(parent), frame_(frame), index_(index)
{
    setObjectName(QStringLiteral("Field") + QString::fromLatin1(TFrameLayout::BlockNames[static_cast<size_t>(index)]));
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(QLatin1String(BlockColour(index))));
    resize(TFrameLayout::kCellWidth, TFrameLayout::kBlockHeight);
}

void TFieldBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        frame_->BlockMouseDown(this, event->position().toPoint());
}

// Passes the global position because the block itself moves during a drag, which would shift its
// own coordinates under the pointer.
void TFieldBlock::mouseMoveEvent(QMouseEvent* event)
{
    frame_->BlockMouseMove(this, event->globalPosition().toPoint());
}

void TFieldBlock::mouseReleaseEvent(QMouseEvent*)
{
    frame_->BlockMouseUp();
}

// Qt's default handler would call mousePressEvent, so this override also keeps the second press of
// a double click from starting a drag.
void TFieldBlock::mouseDoubleClickEvent(QMouseEvent*)
{
    frame_->BlockDoubleClick(this);
}

// BuildRuler and PlaceBlocks come last because they use contents_, panel1_, bevel1_, labelLength_
// and all the blocks, which must exist by then.
TFrameFilter::TFrameFilter(QWidget* parent) : QFrame(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    scrollBox1_ = new QScrollArea(this);
    scrollBox1_->setObjectName(QStringLiteral("ScrollBox1"));
    // The contents keep the size BuildRuler gives them, so a frame wider than the view scrolls
    // instead of being squeezed.
    scrollBox1_->setWidgetResizable(false);
    scrollBox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    contents_ = new QWidget;
    contents_->setObjectName(QStringLiteral("ScrollBox1Contents"));
    scrollBox1_->setWidget(contents_);
    // The 20 pixels are the ruler strip and match the contents height set in BuildRuler; with no
    // vertical scroll bar, anything taller would be cut off.
    scrollBox1_->setFixedHeight(kRulerTop + 20 + scrollBox1_->horizontalScrollBar()->sizeHint().height() + 4);
    outer->addWidget(scrollBox1_);

    auto* available = new QLabel(QStringLiteral("Available"), contents_);
    available->setObjectName(QStringLiteral("LabelAvailable"));
    available->move(2, 6);
    auto* inUse = new QLabel(QStringLiteral("In use"), contents_);
    inUse->setObjectName(QStringLiteral("LabelInUse"));
    QFont bold = inUse->font();
    bold.setBold(true);
    inUse->setFont(bold);
    inUse->move(2, TFrameLayout::kInUseTop + 6);
    labelOffset_ = new QLabel(QStringLiteral("Position"), contents_);
    labelOffset_->setObjectName(QStringLiteral("LabelOFFSET"));
    labelOffset_->move(2, kRulerTop);

    panel1_ = new QFrame(contents_);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFrameShape(QFrame::Panel);
    panel1_->setFrameShadow(QFrame::Sunken);
    panel1_->move(kLeftColumn, 0);
    bevel1_ = new QFrame(panel1_);
    bevel1_->setObjectName(QStringLiteral("Bevel1"));
    bevel1_->setFrameShape(QFrame::Panel);
    bevel1_->setFrameShadow(QFrame::Raised);
    bevel1_->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
    bevel1_->setAutoFillBackground(true);
    auto* protoField = new QFrame(panel1_);
    protoField->setObjectName(QStringLiteral("ProtoField"));
    protoField->resize(TFrameLayout::kCellWidth, TFrameLayout::kBlockHeight);
    protoField->hide();
    for (int k = 0; k < TFrameLayout::kBlockCount; ++k)
        blocks_[static_cast<size_t>(k)] = new TFieldBlock(this, k, panel1_);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(panel2);
    row->setContentsMargins(0, 2, 0, 2);
    auto* visible = new QLabel(QStringLiteral("Visible size"), panel2);
    visible->setObjectName(QStringLiteral("LabelVisibleSize"));
    row->addWidget(visible);
    const char* names[] = {"ButtonMinus5", "ButtonMinus1", "ButtonPlus1", "ButtonPlus5"};
    const char* captions[] = {"-5", "-1", "+1", "+5"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), panel2);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setFixedWidth(36);
        connect(button, &QPushButton::clicked, this, [this, button] { SizeButtonClick(button); });
        row->addWidget(button);
    }
    labelLength_ = new QLabel(panel2);
    labelLength_->setObjectName(QStringLiteral("LabelLength"));
    row->addWidget(labelLength_);
    row->addStretch(1);
    outer->addWidget(panel2);

    BuildRuler();
    PlaceBlocks();
}

// Copies the whole layout to the widgets, so it must follow each change of layout_. It is cheap to
// repeat because it creates nothing.
void TFrameFilter::PlaceBlocks()
{
    const int width = layout_.Width();
    panel1_->resize(width, TFrameLayout::kInUseTop + TFrameLayout::kBlockHeight);
    bevel1_->setGeometry(0, TFrameLayout::kBevelTop, width, TFrameLayout::kBevelHeight);
    for (int k = 0; k < TFrameLayout::kBlockCount; ++k) {
        TFieldBlock* block = blocks_[static_cast<size_t>(k)];
        block->move(layout_.Left(k), layout_.Top(k));
        block->setText(ToQString(layout_.Caption(k)));
        // Raising in index order keeps the blocks above bevel1_ and puts the higher index on top
        // where two overlap.
        block->raise();
    }
    labelLength_->setText(QString::number(layout_.GetVisibleSize()));
}

// Deletes the old numbers and makes one label for each visible cell. Cell 3, for example, gets the
// text "3" and starts at kLeftColumn + 3 * kCellWidth.
void TFrameFilter::BuildRuler()
{
    // The "Pos" name prefix marks the ruler labels; the fixed captions are named "Label..." and so
    // survive. A new direct child of contents_ must not take that prefix.
    const auto old = contents_->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Pos")),
                                                      Qt::FindDirectChildrenOnly);
    for (QLabel* label : old)
        delete label;
    scrollBox1_->horizontalScrollBar()->setValue(0);
    const int cells = layout_.GetVisibleSize();
    for (int i = 0; i < cells; ++i) {
        const int x = i * TFrameLayout::kCellWidth;
        auto* label = new QLabel(QString::number(i), contents_);
        label->setObjectName(QStringLiteral("Pos") + QString::number(x));
        label->adjustSize();
        label->move(kLeftColumn + x, kRulerTop);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        label->show();
    }
    contents_->resize(kLeftColumn + layout_.Width() + 4, kRulerTop + 20);
}

void TFrameFilter::SetVisibleSize(int n)
{
    layout_.SetVisibleSize(n);
    BuildRuler();
    PlaceBlocks();
}

void TFrameFilter::ClearBlocks()
{
    layout_.ClearBlocks();
    PlaceBlocks();
}

void TFrameFilter::ShowFilter(const TWYXFilter& filter)
{
    layout_.ShowFilter(filter);
    BuildRuler();
    PlaceBlocks();
}

void TFrameFilter::SizeButtonClick(QPushButton* button)
{
    // The caption doubles as the step: at 20 cells the "-5" button asks for 15. A caption that is
    // no number would add 0.
    SetVisibleSize(GetVisibleSize() + StrToIntDef(FromQString(button->text()), 0));
}

void TFrameFilter::BlockMouseDown(TFieldBlock* block, QPoint pos)
{
    DebugLog("Mouse down X: " + std::to_string(pos.x()) + " Y: " + std::to_string(pos.y()));
    dragging_ = true;
    draggedBlock_ = block;
}

void TFrameFilter::BlockMouseMove(TFieldBlock* block, QPoint globalPos)
{
    // Moves also arrive while another button is held, and those must not drag anything, since only
    // a left press sets draggedBlock_.
    if (!dragging_ || !draggedBlock_ || block != draggedBlock_)
        return;
    const QPoint p = panel1_->mapFromGlobal(globalPos);
    // The width is kept from before DragTo, so the ruler is rebuilt, and the view scrolled back to
    // 0, only when the drag changed it.
    const int width = layout_.Width();
    layout_.DragTo(block->Index(), p.x(), p.y());
    if (layout_.Width() != width)
        BuildRuler();
    PlaceBlocks();
}

void TFrameFilter::BlockMouseUp()
{
    dragging_ = false;
    draggedBlock_ = nullptr;
}

void TFrameFilter::BlockDoubleClick(TFieldBlock* block)
{
    // The name is "Field" plus the entry of BlockNames, so only blocks whose entry begins with
    // "Start" get past here.
    if (!block->objectName().startsWith(QStringLiteral("FieldStart")))
        return;
    const int index = block->Index();
    // The current text is the starting value of the query. Without a dialog service EnterValue
    // simply receives that same text back.
    std::string value = layout_.ValueText(index);
    if (IUserDialogs* dialogs = GetUserDialogs())
        dialogs->InputQuery("Enter value",
                            "Enter character or range to expect in communication frame, in hex "
                            "format\r\nExamples: 3A, 00-FF",
                            value);
    // Exceptions must not leave a Qt event handler, so a refused value ends in an error box and
    // the blocks are redrawn either way.
    try {
        if (layout_.EnterValue(index, value) == TFrameLayout::TValueEntry::InvalidFormat)
            ShowErrorBox("Invalid format");
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
    PlaceBlocks();
}

}  // namespace wyx
