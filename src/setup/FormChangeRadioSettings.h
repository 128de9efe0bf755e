#pragma once
// The over-the-air radio settings change window: the offered settings and the chosen changes in
// a memo, the grid of the network's modems (farthest first, master last) with what every
// request got back, and the progress of the step in hand and of the whole run.

#include <QAbstractTableModel>
#include <QDialog>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

#include "operations/RadioChangeRows.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace wyx {

class TMNetwork;
class TWYXIDSelectForm;

// One progress bar and its label as a progress tracker; the label is repainted at every text.
class TRadioChangeProgress final : public TWYXProgressTracker {
public:
    TRadioChangeProgress(QProgressBar* bar, QLabel* label) : bar_(bar), label_(label) {}
    int GetPosition() override;
    void Step(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void SetMax(int maximum) override;

private:
    void ShowText(const std::string& text);
    QProgressBar* bar_;
    QLabel* label_;
};

// The grid's rows as a table: eight columns, at least one line (a line without row data shows
// nothing). The check mark of column 0 is drawn by the delegate.
class TRadioChangeGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    TRadioChangeGridModel(const TRadioChangeRows& rows, const TdWYXValues& offered, const bool& allRowsMark,
                          const QPixmap& checked, const QPixmap& unchecked, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows changed: a new line count, or new texts in the lines there are.
    void Refresh();
    // The cell's text, lines separated by CR LF; empty for a line without row data.
    std::string CellText(int row, int column) const;
    bool HasRowData(int row) const { return row >= 0 && static_cast<size_t>(row) < rows_.size(); }

private:
    const TRadioChangeRows& rows_;
    const TdWYXValues& offered_;
    const bool& allRowsMark_;
    const QPixmap& checked_;
    const QPixmap& unchecked_;
    int shownLines_ = 1;
};

// Draws column 0's check mark at the cell's top left, and a cell of several lines as as many
// bands of equal height, each line clipped to its band.
class TRadioChangeGridDelegate final : public QStyledItemDelegate {
public:
    TRadioChangeGridDelegate(const TRadioChangeGridModel& model, const TRadioChangeRows& rows, const QPixmap& checked,
                             const QPixmap& unchecked, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TRadioChangeGridModel& model_;
    const TRadioChangeRows& rows_;
    const QPixmap& checked_;
    const QPixmap& unchecked_;
};

class TChangeRadioSettingsForm : public QDialog, public IRadioChangeView {
    Q_OBJECT
public:
    explicit TChangeRadioSettingsForm(QWidget* parent = nullptr);
    ~TChangeRadioSettingsForm() override;

    // Shows the window modally for the network with the offered settings; afterwards list holds
    // what the master answered in the last run (unchanged when the window had no rows). False,
    // and nothing done, without a network.
    bool SetNetwork(TMNetwork* network, TdWYXValues& list);

    // The settings chooser the window shares with the other windows that offer settings; the
    // window makes its own when none is given.
    TWYXIDSelectForm* SelectForm = nullptr;
    // Lets the person choose the changes in place of the chooser (tests); true on confirmation.
    std::function<bool(TdWYXValues& values)> Chooser;

    void FormShow();
    void Button2Click();
    void ButtonStartClick();
    void FillMemo();
    void Timer1Timer() { RefreshGrid(); }
    void FormResize();
    void StringGrid1MouseUp(const QModelIndex& index);
    void HeaderMouseUp(int section);

    // IRadioChangeView
    void SelectRow(size_t index) override;
    void RefreshGrid() override;

    const TRadioChangeRows& Rows() const { return Rows_; }
    TRadioChangeRows& Rows() { return Rows_; }
    const TdWYXValues& CurrentSettings() const { return CurrentSettings_; }
    const TdWYXValues& ChosenChanges() const { return ChosenChanges_; }
    void SetChosenChanges(TdWYXValues values)
    {
        ChosenChanges_ = std::move(values);
        FillMemo();
    }
    const TRadioChangeGridModel& GridModel() const { return *model_; }

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QPushButton* Button2;
    QPushButton* ButtonStart;
    QLabel* ProgressLabelCurrentOp;
    QProgressBar* ProgressBarCurrentOp;
    QLabel* ProgressLabelTotal;
    QProgressBar* ProgressBarTotal;
    QTableView* StringGrid1;
    QTimer* Timer1;
    QLabel* ImageChecked;
    QLabel* ImageUnchecked;

protected:
    // The network test builds the same window with its own rows and run.
    TChangeRadioSettingsForm(TdRadioRowKind kind, QWidget* parent);
    virtual void Run(TRadioRequestContext& context);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TMNetwork* Network = nullptr;
    TdWYXValues CurrentSettings_;
    TdWYXValues ChosenChanges_;
    TRadioChangeRows Rows_;
    bool AllRowsMark = true;
    TRadioChangeProgress CurrentOpProgress{nullptr, nullptr};
    TRadioChangeProgress TotalProgress{nullptr, nullptr};

private:
    void Build();
    // The height of a row's grid line: the row's own, or more when its cells' lines need more
    // in the grid's font.
    int FittingLineHeight(size_t row) const;

    TdRadioRowKind kind_;
    QPixmap checked_;
    QPixmap unchecked_;
    TRadioChangeGridModel* model_ = nullptr;
};

}  // namespace wyx
