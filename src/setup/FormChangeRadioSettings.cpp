// The over-the-air radio settings change window.

#include "setup/FormChangeRadioSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/WYXIds.h"
#include "model/MNetwork.h"
#include "operations/RadioChange.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/CheckMarks.h"
#include "setup/FormWYXIDSelect.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Shows a network's modems as a grid of rows, lets the user choose new radio settings and runs the
// change over the ticked and unticked rows it hands on. SetNetwork stores the offered settings and
// opens the window, showing it builds the rows, the chooser fills ChosenChanges_, and Start passes
// rows, view and progress trackers to the run. The grid model and delegate hold references to the
// form's own rows, settings, header mark and pictures, so a change to these becomes visible
// through RefreshGrid. While a run is going, a timer calls RefreshGrid as well.
constexpr int kDefaultLineHeight = 20;

// Splits at CR LF and returns at least one line, so callers may divide by the count. An empty text
// gives one empty line, "a\r\nb" gives two, and a trailing CR LF adds an empty last line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 2;
    }
}

}  // namespace

// ---- progress ----

int TRadioChangeProgress::GetPosition() { return bar_->value(); }

void TRadioChangeProgress::Step(const std::string& text)
{
    Step();
    ShowText(text);
}

// Stops at the maximum, because QProgressBar ignores a value outside its range.
void TRadioChangeProgress::Step() { bar_->setValue(std::min(bar_->value() + 1, bar_->maximum())); }

void TRadioChangeProgress::SetPosition(int position, const std::string& text)
{
    // Clamped for the same reason: with a range of 0 to 100, position 120 shows as 100 instead of
    // being ignored.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    ShowText(text);
}

// A negative maximum becomes 0. With the minimum also 0, Qt shows a busy indicator instead of a
// share done.
void TRadioChangeProgress::SetMax(int maximum) { bar_->setMaximum(std::max(maximum, 0)); }

void TRadioChangeProgress::ShowText(const std::string& text)
{
    label_->setText(ToQString(text));
    // Paints at once, so the text is seen even if the caller does its next step before returning
    // to the event loop.
    label_->repaint();
}

// ---- grid ----

TRadioChangeGridModel::TRadioChangeGridModel(const TRadioChangeRows& rows, const TdWYXValues& offered,
                                             const bool& allRowsMark, const QPixmap& checked,
                                             const QPixmap& unchecked, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), offered_(offered), allRowsMark_(allRowsMark), checked_(checked),
      unchecked_(unchecked)
{
}

// Reports the count last announced by Refresh, not the current size of the rows. The rows can be
// replaced before Refresh runs, and a view must not see a count change without a model reset.
int TRadioChangeGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownLines_; }

int TRadioChangeGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRadioGridColumnCount;
}

std::string TRadioChangeGridModel::CellText(int row, int column) const
{
    // Covers the blank line of an empty grid, and also a moment when the rows have shrunk but
    // Refresh has not yet run.
    if (!HasRowData(row))
        return {};
    // The text is worked out anew at each call from the row, the offered settings and the current
    // time; nothing is cached here.
    return rows_[static_cast<size_t>(row)].CellText(column, offered_, Now());
}

QVariant TRadioChangeGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The delegate draws the lines in bands; the display role serves copies and tests.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return ToQString(CellText(index.row(), index.column())).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return {};
}

QVariant TRadioChangeGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kRadioGridColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kRadioGridColumns[static_cast<size_t>(section)].Header);
    // The header of column 0 carries the mark for all rows, read through the reference to the
    // form's AllRowsMark.
    if (role == Qt::DecorationRole && section == 0)
        return allRowsMark_ ? checked_ : unchecked_;
    return {};
}

void TRadioChangeGridModel::Refresh()
{
    // No rows still give one line, which stays blank; three rows give three.
    const int lines = std::max<int>(1, static_cast<int>(rows_.size()));
    // A new line count needs a full reset, which makes the view drop its selection and row
    // heights. With the same count the texts are only announced as changed, so a row selected by
    // SelectRow stays selected through the timer's refreshes.
    if (lines != shownLines_) {
        beginResetModel();
        shownLines_ = lines;
        endResetModel();
        return;
    }
    emit dataChanged(index(0, 0), index(shownLines_ - 1, kRadioGridColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

TRadioChangeGridDelegate::TRadioChangeGridDelegate(const TRadioChangeGridModel& model, const TRadioChangeRows& rows,
                                                   const QPixmap& checked, const QPixmap& unchecked, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), rows_(rows), checked_(checked), unchecked_(unchecked)
{
}

void TRadioChangeGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // The cell's own background and selection, without its text.
    QStyleOptionViewItem plain = option;
    // This fills in the display text too. It is cleared next, or the style would draw the whole
    // text beneath the separate lines painted below.
    initStyleOption(&plain, index);
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);

    const QRect cell = option.rect;
    const int row = index.row();
    if (index.column() == 0) {
        // The blank line of an empty grid has no row to ask, so it gets the unticked picture.
        const bool ticked = model_.HasRowData(row) && rows_[static_cast<size_t>(row)].Included;
        painter->drawPixmap(cell.left() + 1, cell.top() + 2, ticked ? checked_ : unchecked_);
        return;
    }
    if (!model_.HasRowData(row))
        return;
    const std::vector<std::string> lines = SplitLines(model_.CellText(row, index.column()));
    const int n = static_cast<int>(lines.size());
    // There is at least one line, so the division is defined.
    const int h = cell.height() / n;
    painter->save();
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.color(QPalette::HighlightedText)
                                                          : option.palette.color(QPalette::Text));
    for (int i = 0; i < n; ++i) {
        // The top is counted from the cell's top and the bottom from the cell's bottom, so the
        // last band reaches the edge despite rounding. A cell 62 pixels high at top 0 with three
        // lines has h = 20 and bands 0 to 21, 20 to 41 and 40 to 61.
        const QRect band(QPoint(cell.left(), cell.top() + i * h), QPoint(cell.right(), cell.bottom() - h * (n - i - 1)));
        painter->setClipRect(band);
        painter->drawText(band.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          ToQString(lines[static_cast<size_t>(i)]));
    }
    // Brings back the pen and the clip, or the next cell would be painted inside this cell's last
    // band.
    painter->restore();
}

// ---- the window ----

TChangeRadioSettingsForm::TChangeRadioSettingsForm(QWidget* parent)
    : TChangeRadioSettingsForm(TdRadioRowKind::RadioChange, parent)
{
    setObjectName("ChangeRadioSettingsForm");
    setWindowTitle("Over-the-air radio settings change");
    // The delegated constructor has already run Build, so the label exists here.
    Label1->setText("Change these settings");
}

TChangeRadioSettingsForm::TChangeRadioSettingsForm(TdRadioRowKind kind, QWidget* parent)
    : QDialog(parent), kind_(kind), checked_(CheckMarkPicture(true)), unchecked_(CheckMarkPicture(false))
{
    // Runs when the members are initialised, which Build needs because it hands references to them
    // to the model and the delegate.
    Build();
}

TChangeRadioSettingsForm::~TChangeRadioSettingsForm() = default;

void TChangeRadioSettingsForm::Build()
{
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    Label1 = static_cast<QLabel*>(named(new QLabel(this), "Label1"));
    Memo1 = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(this), "Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMaximumHeight(110);
    // Mouse events of a text edit arrive at its viewport, so a filter on the edit itself would
    // miss the clicks.
    Memo1->viewport()->installEventFilter(this);
    Button2 = static_cast<QPushButton*>(named(new QPushButton("&Choose...", this), "Button2"));
    ButtonStart = static_cast<QPushButton*>(named(new QPushButton("&Start", this), "ButtonStart"));
    ProgressLabelCurrentOp = static_cast<QLabel*>(named(new QLabel(this), "ProgressLabelCurrentOp"));
    ProgressBarCurrentOp = static_cast<QProgressBar*>(named(new QProgressBar(this), "ProgressBarCurrentOp"));
    ProgressLabelTotal = static_cast<QLabel*>(named(new QLabel(this), "ProgressLabelTotal"));
    ProgressBarTotal = static_cast<QProgressBar*>(named(new QProgressBar(this), "ProgressBarTotal"));
    for (QProgressBar* bar : {ProgressBarCurrentOp, ProgressBarTotal}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    ImageChecked = static_cast<QLabel*>(named(new QLabel(this), "ImageChecked"));
    ImageChecked->setPixmap(checked_);
    ImageChecked->hide();
    ImageUnchecked = static_cast<QLabel*>(named(new QLabel(this), "ImageUnchecked"));
    ImageUnchecked->setPixmap(unchecked_);
    ImageUnchecked->hide();
    // Until here both trackers hold null pointers, so this must follow the creation of the bars
    // and labels and come before their first use.
    CurrentOpProgress = TRadioChangeProgress(ProgressBarCurrentOp, ProgressLabelCurrentOp);
    TotalProgress = TRadioChangeProgress(ProgressBarTotal, ProgressLabelTotal);

    StringGrid1 = static_cast<QTableView*>(named(new QTableView(this), "StringGrid1"));
    // The model keeps references, not copies. Rows_ and CurrentSettings_ may be assigned new
    // contents, but the form's members must stay the objects the model looks at.
    model_ = new TRadioChangeGridModel(Rows_, CurrentSettings_, AllRowsMark, checked_, unchecked_, this);
    StringGrid1->setModel(model_);
    // A view does not take ownership of its delegate, so the form is given as the parent that
    // deletes it.
    StringGrid1->setItemDelegate(new TRadioChangeGridDelegate(*model_, Rows_, checked_, unchecked_, this));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    StringGrid1->verticalHeader()->hide();
    // Set before the default height, since a style's own minimum may be larger and would keep the
    // rows from being this low.
    StringGrid1->verticalHeader()->setMinimumSectionSize(kDefaultLineHeight);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kDefaultLineHeight);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setSectionsClickable(true);
    // The same 15 pixels are the lower limit for the last column in FormResize.
    StringGrid1->horizontalHeader()->setMinimumSectionSize(15);
    for (int c = 0; c < kRadioGridColumnCount; ++c)
        StringGrid1->setColumnWidth(c, kRadioGridColumns[static_cast<size_t>(c)].Width);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // One refresh a second, but only during a run: ButtonStartClick starts and stops the timer.
    Timer1->setInterval(1000);

    auto* settings = new QHBoxLayout;
    auto* memoColumn = new QVBoxLayout;
    memoColumn->addWidget(Label1);
    memoColumn->addWidget(Memo1);
    settings->addLayout(memoColumn, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(ButtonStart);
    settings->addLayout(buttons);

    auto* progress = new QVBoxLayout;
    progress->addWidget(ProgressLabelCurrentOp);
    progress->addWidget(ProgressBarCurrentOp);
    progress->addWidget(ProgressLabelTotal);
    progress->addWidget(ProgressBarTotal);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addLayout(progress);
    layout->addWidget(StringGrid1, 1);
    resize(1000, 560);

    setTabOrder(Memo1, Button2);
    setTabOrder(Button2, ButtonStart);
    setTabOrder(ButtonStart, StringGrid1);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(ButtonStart, &QPushButton::clicked, this, [this] { ButtonStartClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(StringGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { StringGrid1MouseUp(i); });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { HeaderMouseUp(section); });
    // Stays off until FormShow has found a network with a master.
    ButtonStart->setEnabled(false);
}

bool TChangeRadioSettingsForm::SetNetwork(TMNetwork* network, TdWYXValues& list)
{
    if (!network)
        return false;
    // Settings and network must be in place before the modal call, because showing the window
    // builds the rows from them.
    CurrentSettings_ = list;
    Network = network;
    FillMemo();
    ExecModal(*this);
    // The last row is the master's, so its values become the caller's list. Without rows there is
    // no last element, and the list stays as it was.
    if (!Rows_.empty())
        list = Rows_.back().GetValues();
    return true;
}

void TChangeRadioSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TChangeRadioSettingsForm::FormShow()
{
    // Without a master there is nobody to reach the others through: no rows, and no run. Rows
    // of an earlier showing are dropped, so they never reach another network's modems.
    const bool runnable = Network && Network->GetMaster();
    ButtonStart->setEnabled(runnable);
    Rows_ = runnable ? BuildRadioChangeRows(*Network, kind_) : TRadioChangeRows{};
    // FormResize sets just the last column, so the default widths are put back first; otherwise
    // widths dragged in an earlier showing would remain.
    for (int c = 0; c < kRadioGridColumnCount; ++c)
        StringGrid1->setColumnWidth(c, kRadioGridColumns[static_cast<size_t>(c)].Width);
    RefreshGrid();
    FormResize();
}

void TChangeRadioSettingsForm::FillMemo()
{
    QStringList lines;
    // Goes through the offered settings, so a chosen value whose ID is not among them does not
    // appear. A setting at 5 with 7 chosen ends in: Current value: "5" New value: "7".
    for (const TWYXValue& setting : CurrentSettings_) {
        std::string line = TWYXIdentifiers::GetName(setting.ID) + " ( " + WyxIdToString(setting.ID) + " ) = " +
                           "Current value: \"" + setting.Value + "\" ";
        const auto chosen = std::find_if(ChosenChanges_.begin(), ChosenChanges_.end(),
                                         [&](const TWYXValue& v) { return v.ID == setting.ID; });
        line += chosen != ChosenChanges_.end() ? "New value: \"" + chosen->Value + "\"" : "Will not be changed";
        lines << ToQString(line);
    }
    Memo1->setPlainText(lines.join('\n'));
}

void TChangeRadioSettingsForm::Button2Click()
{
    // The chooser works on a copy of the current settings, so cancelling leaves the earlier choice
    // alone. A confirmed choice replaces the earlier one as a whole and does not add to it.
    TdWYXValues values = CurrentSettings_;
    // The window makes its own chooser at the first need and keeps it for later clicks, with the
    // form as its parent.
    if (!Chooser && !SelectForm)
        SelectForm = new TWYXIDSelectForm(this);
    if (Chooser ? Chooser(values) : SelectForm->Execute(values))
        ChosenChanges_ = std::move(values);
    FillMemo();
}

bool TChangeRadioSettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Releasing a mouse button over the memo works like the Choose button. Returning true keeps
    // the event from the memo.
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        Button2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TChangeRadioSettingsForm::ButtonStartClick()
{
    // The method can be called without the button, so the conditions are checked again here. Run
    // relies on them, as it uses the network without a check.
    if (!Network || !Network->GetMaster() || Rows_.empty())
        return;
    TRadioRequestContext context;
    // The context points at the form's own rows and tracker, so the run works directly on what the
    // grid shows.
    context.Rows = &Rows_;
    context.View = this;
    context.Progress = &CurrentOpProgress;
    Timer1->start();
    // Keeps a second run from being started by a click that is handled while the first is still
    // going.
    ButtonStart->setEnabled(false);
    // Timer and button are put back on both ways out. An exception goes on to the caller, and then
    // the final refresh of memo and grid is left out.
    try {
        Run(context);
    } catch (...) {
        Timer1->stop();
        ButtonStart->setEnabled(true);
        throw;
    }
    Timer1->stop();
    ButtonStart->setEnabled(true);
    FillMemo();
    RefreshGrid();
}

void TChangeRadioSettingsForm::Run(TRadioRequestContext& context)
{
    // A derived window overrides this method to do another kind of run; the timer, button and
    // refresh around it stay the same.
    TRadioChangeRun run(*Network, context, TotalProgress);
    run.Run(ChosenChanges_, CurrentSettings_);
}

void TChangeRadioSettingsForm::SelectRow(size_t index)
{
    // An index past the last row is ignored, and the selection stays where it was.
    if (index < Rows_.size())
        StringGrid1->selectRow(static_cast<int>(index));
}

int TChangeRadioSettingsForm::FittingLineHeight(size_t row) const
{
    // The delegate gives each line of a cell an equal band of the row: the row is at least as
    // high as the most lines of any of its cells need in the grid's font.
    size_t lines = 1;
    // Starts at column 1, since column 0 holds just the check mark.
    for (int c = 1; c < kRadioGridColumnCount; ++c)
        lines = std::max(lines, SplitLines(model_->CellText(static_cast<int>(row), c)).size());
    const int perLine = StringGrid1->fontMetrics().height() + 2;
    // With a font height of 16 a line needs 18 pixels, so three lines give 55 if the row's own
    // height is less. The table uses one pixel for its grid line, leaving 54, or three bands of
    // 18.
    return std::max(Rows_[row].LineHeight(), static_cast<int>(lines) * perLine + 1);
}

void TChangeRadioSettingsForm::RefreshGrid()
{
    // Must come before the heights, because a reset there sets the row heights back to the
    // default.
    model_->Refresh();
    for (size_t i = 0; i < Rows_.size(); ++i)
        StringGrid1->setRowHeight(static_cast<int>(i), FittingLineHeight(i));
    // Without rows the model still shows one blank line, so row 0 exists here.
    if (Rows_.empty())
        StringGrid1->setRowHeight(0, kDefaultLineHeight);
    // Painted immediately rather than on the next pass of the event loop, so progress is seen
    // while a run holds the thread.
    StringGrid1->viewport()->repaint();
    StringGrid1->horizontalHeader()->viewport()->repaint();
}

void TChangeRadioSettingsForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TChangeRadioSettingsForm::FormResize()
{
    int sum = 0;
    for (int c = 0; c < kRadioGridColumnCount - 1; ++c)
        sum += StringGrid1->columnWidth(c);
    const int client = StringGrid1->viewport()->width();
    // The last column takes the space that is left, less 10 pixels: 990 wide with 700 used gives
    // 280. If the other columns already fill the view, its width is left alone and the table
    // scrolls.
    if (sum < client)
        StringGrid1->setColumnWidth(kRadioGridColumnCount - 1, std::max(15, client - sum - 10));
}

void TChangeRadioSettingsForm::StringGrid1MouseUp(const QModelIndex& index)
{
    // Just a click on the mark of a real row toggles it; clicks elsewhere do no more than redraw.
    if (index.isValid() && index.column() == 0 && model_->HasRowData(index.row())) {
        TRadioChangeGridData& row = Rows_[static_cast<size_t>(index.row())];
        row.Included = !row.Included;
    }
    RefreshGrid();
}

void TChangeRadioSettingsForm::HeaderMouseUp(int section)
{
    if (section == 0) {
        // The mark starts as true, so the first click on the header unticks all rows. Ticking
        // single rows later does not change the header mark, and the next header click overrides
        // them.
        AllRowsMark = !AllRowsMark;
        for (TRadioChangeGridData& row : Rows_)
            row.Included = AllRowsMark;
    }
    RefreshGrid();
}

}  // namespace wyx
