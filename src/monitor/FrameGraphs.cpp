// The "Trend Graphs" page of wyxmon's main window.

#include "monitor/FrameGraphs.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/DebugLog.h"
#include "monitor/RowsLayout.h"
#include "monitor/ScopePanel.h"
#include "monitoring/MClock.h"
#include "monitoring/MGraphs.h"
#include "monitoring/MMonitor.h"
#include "monitoring/MScopeAxes.h"
#include "protocol/WYXIdentifiers.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Shows the monitor's series twice, as rows of a table and as lines in scrolling graph panels, and
// turns clicks into changes of the shared series. SyncSeries compares generation numbers and, on a
// change, has ArrangeScopes delete the panels and build new ones from the groups the monitor
// returns. Handlers that alter a series then repaint its panels, and rewrite the table when a
// column shows the change. Table rows count from 0 but the monitor's grid rows count from 1, so
// row numbers are raised by one on the way there. Time windows belong to the panels, and the tool
// bar writes them directly.
enum { kColVisible = gcVisible, kColColour = gcColour, kColModem = gcModem, kColWyxId = gcWyxId, kColValue = gcValue,
       kColCount = gcCount };

// Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
// Bits above the lowest 24 are ignored.
QColor ToQColor(uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of ToQColor; alpha is dropped. Red 255, green 128, blue 0 becomes 255 + 128 * 256 =
// 33023, which is 0x0080FF.
uint32_t ToColor(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

// The parent owns the button. An ampersand in the caption marks the next letter as the keyboard
// mnemonic, so "Same &ID" answers to I.
QPushButton* NewButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    return button;
}

QAction* NewAction(const char* name, const char* caption, QObject* parent)
{
    auto* action = new QAction(QString::fromLatin1(caption), parent);
    action->setObjectName(name);
    return action;
}

// Times here are counted in days, so the date gives the whole part and the time of day a fraction:
// 12:00 adds 0.5.
TDateTime FromPickers(const QDate& date, const QTime& time)
{
    return EncodeDate(date.year(), date.month(), date.day()) +
           EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

}  // namespace

// BuildForm has to run first because SyncSeries works on the widgets it creates. seenGeneration_
// starts with all bits set, so the first SyncSeries normally sees a difference and arranges the
// panels.
TFrameGraphs::TFrameGraphs(TMMonitor& monitor, QWidget* parent) : QWidget(parent), monitor_(monitor)
{
    ExecuteColorDialog = [this](uint32_t& color) {
        const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
        // A cancelled dialog returns an invalid colour. The caller's value is then left as it was,
        // and false tells the caller to change nothing.
        if (!chosen.isValid())
            return false;
        color = ToColor(chosen);
        return true;
    };
    BuildForm();
    SyncSeries();
}

TFrameGraphs::~TFrameGraphs() = default;

// Widgets get their starting values before the signals are connected at the end, so setting
// defaults runs none of the handlers. The objects are owned through their Qt parents; the members
// are plain pointers to them.
void TFrameGraphs::BuildForm()
{
    setObjectName("TabSheetGraphs");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName("Splitter2");
    layout->addWidget(Splitter2);

    // The series list.
    auto* panel5 = new QWidget(Splitter2);
    panel5->setObjectName("Panel5");
    auto* listLayout = new QVBoxLayout(panel5);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel9 = new QWidget(panel5);
    panel9->setObjectName("Panel9");
    auto* buttons = new QHBoxLayout(panel9);
    buttons->setContentsMargins(0, 0, 0, 0);
    QPushButton* all = NewButton("ButtonAll", "&All", panel9);
    QPushButton* none = NewButton("None", "&None", panel9);
    QPushButton* sameModem = NewButton("ButtonSameModem", "Same &Modem", panel9);
    QPushButton* sameId = NewButton("ButtonSameID", "Same &ID", panel9);
    for (QPushButton* b : {all, none, sameModem, sameId})
        buttons->addWidget(b);
    buttons->addStretch(1);
    listLayout->addWidget(panel9);
    DrawGrid1 = new QTableWidget(panel5);
    DrawGrid1->setObjectName("DrawGrid1");
    DrawGrid1->setColumnCount(kColCount);
    DrawGrid1->setHorizontalHeaderLabels({"", "", "Modem", "WYXID", "Value"});
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->verticalHeader()->setDefaultSectionSize(16);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DrawGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The texts are shortened with ".." to their columns (RefreshSeriesList), never elided.
    DrawGrid1->setTextElideMode(Qt::ElideNone);
    DrawGrid1->setWordWrap(false);
    // Without a minimum this small the style's own minimum section size could force the two
    // 12-pixel box columns wider.
    DrawGrid1->horizontalHeader()->setMinimumSectionSize(1);
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(50);
    DrawGrid1->setColumnWidth(kColVisible, 12);
    DrawGrid1->setColumnWidth(kColColour, 12);
    // The filter sits on the viewport, not on the table, because FitGridColumns fits the columns
    // to the viewport's width.
    DrawGrid1->viewport()->installEventFilter(this);
    DrawGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(DrawGrid1, 1);
    panel5->resize(185, panel5->height());

    PopupMenuLineStyle = new QMenu(this);
    PopupMenuLineStyle->setObjectName("PopupMenuLineStyle");
    QAction* color1 = NewAction("Color1", "Color", PopupMenuLineStyle);
    Line1 = NewAction("Line1", "Line", PopupMenuLineStyle);
    FlatLine1 = NewAction("FlatLine1", "Flat line", PopupMenuLineStyle);
    SmallBar1 = NewAction("SmallBar1", "Bars", PopupMenuLineStyle);
    Dots = NewAction("Dots", "Dots", PopupMenuLineStyle);
    // An action group is exclusive by default, so checking one of the three styles unchecks the
    // others. Dots stays outside the group and combines with any of them.
    auto* styles = new QActionGroup(PopupMenuLineStyle);
    for (QAction* a : {Line1, FlatLine1, SmallBar1}) {
        a->setCheckable(true);
        styles->addAction(a);
    }
    Dots->setCheckable(true);
    PopupMenuLineStyle->addAction(color1);
    PopupMenuLineStyle->addSeparator();
    PopupMenuLineStyle->addActions({Line1, FlatLine1, SmallBar1});
    PopupMenuLineStyle->addSeparator();
    PopupMenuLineStyle->addAction(Dots);

    // The graphs with their tool bar.
    auto* right = new QWidget(Splitter2);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel3 = new QWidget(right);
    panel3->setObjectName("Panel3");
    // The controls keep their order and wrap onto a second row when the page is narrower than
    // all of them side by side, so the bar never makes the window wider.
    auto* bar = new TRowsLayout(panel3);
    bar->setContentsMargins(2, 2, 2, 2);
    ComboBoxViewLength = new QComboBox(panel3);
    ComboBoxViewLength->setObjectName("ComboBoxViewLength");
    // An entry's position is used as the index into kViewLengthMinutes, so both lists must keep
    // the same order. Position 0 is handled apart, as the fit to all data.
    ComboBoxViewLength->addItems({"Fit all", "1 minute", "5 minutes", "30 minutes", "1 hour", "5 hours", "24 hours",
                                  "1 week", "1 month", "1 year"});
    ComboBoxViewLength->setCurrentIndex(2);
    DatePicker = new QDateEdit(panel3);
    DatePicker->setObjectName("DatePicker");
    DatePicker->setDisplayFormat("yyyy-MM-dd");
    DatePicker->setCalendarPopup(true);
    TimePicker = new QTimeEdit(panel3);
    TimePicker->setObjectName("TimePicker");
    TimePicker->setDisplayFormat("HH:mm:ss");
    ButtonScopeSettings = NewButton("ButtonScopeSettings", "Colors", panel3);
    CheckBoxAutoscroll = new QCheckBox("Autoscroll", panel3);
    CheckBoxAutoscroll->setObjectName("CheckBoxAutoscroll");
    CheckBoxAutoscroll->setChecked(true);
    CheckBoxCursor = new QCheckBox("Crosshairs", panel3);
    CheckBoxCursor->setObjectName("CheckBoxCursor");
    LabelCursor = new QLabel("Cursor position", panel3);
    LabelCursor->setObjectName("LabelCursor");
    LabelCursor->setMinimumWidth(230);
    ComboBoxArrange = new QComboBox(panel3);
    ComboBoxArrange->setObjectName("ComboBoxArrange");
    ComboBoxArrange->addItems({"All in one", "By WYXID"});
    // Nothing is chosen at first. ArrangeScopes tests for index 1 alone, so -1 behaves like "All
    // in one".
    ComboBoxArrange->setCurrentIndex(-1);
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxViewLength, DatePicker, TimePicker, ButtonScopeSettings,
                                                      CheckBoxAutoscroll, CheckBoxCursor, LabelCursor, ComboBoxArrange})
        bar->addWidget(w);
    rightLayout->addWidget(panel3);
    Panel4 = new QWidget(right);
    Panel4->setObjectName("Panel4");
    auto* panel4Layout = new QVBoxLayout(Panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    // The panels scroll inside the page: one per WYX ID may be more than the screen holds, and
    // the window keeps its size.
    ScrollBoxScopes = new QScrollArea(Panel4);
    ScrollBoxScopes->setObjectName("ScrollBoxScopes");
    ScrollBoxScopes->setFrameShape(QFrame::NoFrame);
    ScrollBoxScopes->setWidgetResizable(true);
    ScrollBoxScopes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget below hands it to the scroll area. Its layout has
    // to be in place before that call, or the contents would not be shown.
    ScopeBox = new QWidget;
    ScopeBox->setObjectName("ScopeBox");
    ScopeLayout = new QVBoxLayout(ScopeBox);
    ScopeLayout->setContentsMargins(0, 0, 0, 0);
    ScopeLayout->setSpacing(0);
    ScrollBoxScopes->setWidget(ScopeBox);
    panel4Layout->addWidget(ScrollBoxScopes);
    // A child of ScopeBox but not yet in its layout; ArrangeScopes adds it when there are no
    // panels.
    NoFileLabel = new QLabel("No file loaded", ScopeBox);
    NoFileLabel->setAlignment(Qt::AlignCenter);
    rightLayout->addWidget(Panel4, 1);
    // When the page grows or shrinks, the change in width goes to the graphs and the list keeps
    // its size.
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({185, 600});

    PopupMenuScope = new QMenu(this);
    PopupMenuScope->setObjectName("PopupMenuScope");
    ScopeBG = NewAction("ScopeBG", "Change Background color...", PopupMenuScope);
    ScopeGrid = NewAction("ScopeGrid", "Change Grid Color...", PopupMenuScope);
    ScopeText = NewAction("ScopeText", "Change Text Color...", PopupMenuScope);
    PopupMenuScope->addActions({ScopeBG, ScopeGrid, ScopeText});

    connect(all, &QPushButton::clicked, this, [this] { ButtonAllClick(); });
    connect(none, &QPushButton::clicked, this, [this] { NoneClick(); });
    connect(sameModem, &QPushButton::clicked, this, [this] { ButtonSameModemClick(); });
    connect(sameId, &QPushButton::clicked, this, [this] { ButtonSameIDClick(); });
    // The signal's first argument is the new current row. It is -1 when no cell is current, which
    // reaches SelectRow as 0.
    connect(DrawGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { SelectRow(row + 1); });
    connect(DrawGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == kColVisible)
            ToggleVisible(row + 1);
    });
    // The texts are cut to their columns, so a new width means cutting them again.
    // RefreshSeriesList sets no widths itself, so this cannot loop.
    connect(DrawGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { RefreshSeriesList(); });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { Splitter2Moved(); });
    // The list never scrolls sideways (moving the current cell to a cut-off column would).
    connect(DrawGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != 0)
            DrawGrid1->horizontalScrollBar()->setValue(0);
    });
    // The check marks are brought up to date before the menu opens. The menu's actions work on the
    // current row, not on the position of the click, which is given in viewport coordinates.
    connect(DrawGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenuLineStylePopup();
        PopupMenuLineStyle->popup(DrawGrid1->viewport()->mapToGlobal(at));
    });
    connect(color1, &QAction::triggered, this, [this] {
        TScopeSeries* series = CurrentSeries();
        if (!series)
            return;
        // The present line colour is the dialog's preset, and the chosen colour comes back in the
        // same variable.
        uint32_t colour = series->GetLineColor();
        if (!ExecuteColorDialog(colour))
            return;
        series->SetLineColor(colour);
        // Marks take the line's colour too, so the dots of a series match its line and its box in
        // the list.
        series->SetHiliteColor(colour);
        series->RepaintPanels();
        RefreshSeriesList();
    });
    connect(Line1, &QAction::triggered, this, [this] { SetStyleOfCurrentRow(ssLINE); });
    connect(FlatLine1, &QAction::triggered, this, [this] { SetStyleOfCurrentRow(ssFLAT_LINE); });
    connect(SmallBar1, &QAction::triggered, this, [this] { SetStyleOfCurrentRow(ssSMALL_BAR); });
    connect(Dots, &QAction::triggered, this, [this] {
        // The menu item toggled its check mark itself.
        if (TScopeSeries* series = CurrentSeries()) {
            series->SetShowHilites(Dots->isChecked());
            series->RepaintPanels();
        }
    });
    // The activated signal comes from the user's choice alone, so setting the index in code does
    // not move the windows.
    connect(ComboBoxViewLength, &QComboBox::activated, this, [this](int index) { ComboBoxViewLengthSelect(index); });
    // Unlike clicked or activated, dateChanged and timeChanged also fire when code sets the value;
    // settingPickers_ tells the two cases apart.
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { TimePickerChange(); });
    connect(TimePicker, &QTimeEdit::timeChanged, this, [this] { TimePickerChange(); });
    // The clicked signal is not sent by setChecked, so TimePickerChange can clear the box without
    // coming through here. Switching it on moves the windows to the present at once instead of at
    // the next RefreshGraphs.
    connect(CheckBoxAutoscroll, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            ScrollScopesTo(monitor_.GetClock().Now());
    });
    connect(CheckBoxCursor, &QCheckBox::clicked, this, [this](bool checked) {
        for (TScopePanel* panel : ScopePanels_) {
            panel->CursorEnabled = checked;
            if (!checked)
                panel->ManualPaint();
        }
    });
    // This signal also fires when code changes the index, so the panels are rebuilt in that case
    // as well.
    connect(ComboBoxArrange, &QComboBox::currentIndexChanged, this, [this] { ArrangeScopes(); });
    connect(ButtonScopeSettings, &QPushButton::clicked, this, [this] {
        PopupMenuScope->popup(ButtonScopeSettings->mapToGlobal(QPoint(0, ButtonScopeSettings->height())));
    });
    connect(ScopeBG, &QAction::triggered, this, [this] { ChangeColour(0); });
    connect(ScopeGrid, &QAction::triggered, this, [this] { ChangeColour(1); });
    connect(ScopeText, &QAction::triggered, this, [this] { ChangeColour(2); });
}

// The name columns are fitted only when the generation changed, so widths the user has dragged
// survive ordinary calls.
void TFrameGraphs::SyncSeries()
{
    if (seenGeneration_ != monitor_.Graphs.Generation) {
        seenGeneration_ = monitor_.Graphs.Generation;
        ArrangeScopes();
        FitNameColumns();
    }
    RefreshSeriesList();
}

// The panel is owned by ScopeBox; ScopePanels_ holds a plain pointer that ArrangeScopes deletes.
// The object name takes the count before the panel is added, so the first after a rebuild is
// Scope0. A filling panel takes the free height, while the others have a fixed height and may run
// past the visible area.
TScopePanel* TFrameGraphs::NewPanel(const std::string& scopeKey, bool fill)
{
    auto* panel = new TScopePanel(ScopeBox);
    char name[32];
    std::snprintf(name, sizeof name, "Scope%u", static_cast<unsigned>(ScopePanels_.size()));
    panel->setObjectName(name);
    panel->ScopeKey = scopeKey;
    if (fill) {
        ScopeLayout->addWidget(panel, 1);
    } else {
        panel->setFixedHeight(200);
        ScopeLayout->addWidget(panel, 0);
    }
    HookScope(panel);
    // Lets eventFilter see the panel's resize events and queue a new drawing.
    panel->installEventFilter(this);
    ScopePanels_.push_back(panel);
    return panel;
}

// The callbacks capture this page, and the panels are its descendants, so they are destroyed along
// with it. A panel made while the crosshair is switched on starts with it on.
void TFrameGraphs::HookScope(TScopePanel* panel)
{
    panel->CursorEnabled = CheckBoxCursor->isChecked();
    panel->OnMouseMove = [this](TScopePanel*, Qt::KeyboardModifiers, int x, int y) { ShowCursorPosition(x, y); };
    panel->OnDblClick = [this](TScopePanel* sender) { ScopeDblClick(sender, sender->LastMousePos.x()); };
}

// The order matters: old panels go first, then the layout's leftovers and the series' links to
// panels, and only then are new panels made and filled.
void TFrameGraphs::ArrangeScopes()
{
    // Deleting a widget also takes it out of its parent and its layout. The list is cleared right
    // after, so no pointer to a deleted panel stays in it.
    for (TScopePanel* panel : ScopePanels_)
        delete panel;
    ScopePanels_.clear();
    // What remains is the stretch or the entry for NoFileLabel. Deleting a layout item does not
    // delete the widget it holds, so the label can be used again.
    while (QLayoutItem* item = ScopeLayout->takeAt(0))
        delete item;
    // The series outlive the panels. Their links are dropped here so that a later RepaintPanels
    // does not reach a deleted panel.
    for (auto& [key, series] : monitor_.Graphs.SeriesByKey)
        series->RemoveAllPanels();
    monitor_.Graphs.ForgetSelection();

    const bool byId = ComboBoxArrange->currentIndex() == 1;
    for (const TMScopeGroup& group : monitor_.Graphs.Arrange(byId)) {
        TScopePanel* panel = NewPanel(group.ScopeKey, !byId);
        for (TScopeSeries* series : group.Series)
            panel->AddSeries(series);
    }
    // The stretch takes the height left under the fixed panels and keeps them at the top: two
    // panels fill 400 pixels and the rest stays empty.
    if (byId)
        ScopeLayout->addStretch(1);
    NoFileLabel->setVisible(ScopePanels_.empty());
    if (ScopePanels_.empty())
        ScopeLayout->addWidget(NoFileLabel, 1);
    // ChangeColour takes its preset from the first panel, so the colour actions need at least one.
    for (QAction* a : {ScopeBG, ScopeGrid, ScopeText})
        a->setEnabled(!ScopePanels_.empty());
    // A child created under a parent that is already visible starts hidden, so it is shown
    // explicitly before its picture is drawn.
    for (TScopePanel* panel : ScopePanels_) {
        panel->show();
        panel->ManualPaint();
    }
}

void TFrameGraphs::RepaintScopes()
{
    for (TScopePanel* panel : ScopePanels_)
        panel->ManualPaint();
}

void TFrameGraphs::ScrollScopesTo(TDateTime t)
{
    for (TScopePanel* panel : ScopePanels_)
        panel->SetEndTime(t);
}

// Without the flag, setDate would run TimePickerChange with the new date and the old time,
// switching autoscroll off and moving the panels to a moment nobody chose.
void TFrameGraphs::SetPickers(TDateTime t)
{
    settingPickers_ = true;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(t, y, mo, d, h, mi, s, ms);
    DatePicker->setDate(QDate(y, mo, d));
    TimePicker->setTime(QTime(h, mi, s, ms));
    settingPickers_ = false;
}

// With autoscroll off, or no history to take a newest time from, the windows stay where they are
// and are just drawn again.
void TFrameGraphs::RefreshGraphs()
{
    if (CheckBoxAutoscroll->isChecked() && !monitor_.History.empty()) {
        SetPickers(monitor_.LatestTime);
        ScrollScopesTo(monitor_.LatestTime);
    } else {
        RepaintScopes();
    }
    RefreshSeriesList();
}

void TFrameGraphs::ComboBoxViewLengthSelect(int index)
{
    // A combo box reports -1 for no choice, and the upper limit guards the table lookup below.
    if (index < 0 || index >= static_cast<int>(std::size(kViewLengthMinutes)))
        return;
    TDateTime start = 0, end = 0;
    // Reading the last history entry is valid only when there is one, so an empty history passes 0
    // along with a false flag.
    const bool hasLast = !monitor_.History.empty();
    FitAllWindow(monitor_.EarliestTime, hasLast, hasLast ? monitor_.History.rbegin()->second.Time : 0,
                 monitor_.GetClock().Now(), start, end);
    // For index 0 all panels take the window computed above. For other entries each panel keeps
    // its own end and the start moves back from it: 60 minutes is 60 / 1440.0, about 0.0417 of a
    // day.
    for (TScopePanel* panel : ScopePanels_) {
        panel->FitAll = index == 0;
        if (index > 0) {
            end = panel->EndTime();
            start = end - kViewLengthMinutes[index] / 1440.0;
        }
        panel->StartTime() = start;
        panel->EndTime() = end;
        panel->ManualPaint();
    }
    DatePicker->setEnabled(index > 0);
    TimePicker->setEnabled(index > 0);
    // The pickers show the end of the last panel handled, or the end from FitAllWindow when index
    // is 0 or there are no panels.
    SetPickers(end);
}

// Runs for changes by the user; those made by SetPickers are turned away by the flag.
void TFrameGraphs::TimePickerChange()
{
    if (settingPickers_ || ScopePanels_.empty())
        return;
    // Otherwise the next RefreshGraphs would scroll the panels back to the newest result and
    // overwrite the chosen time.
    CheckBoxAutoscroll->setChecked(false);
    const TDateTime t = FromPickers(DatePicker->date(), TimePicker->time());
    for (TScopePanel* panel : ScopePanels_) {
        // The start is set first because it needs the old end to keep the length. A window from
        // 10:00 to 10:05 moved to 09:30 starts at 09:25; with the end set first, the start would
        // stay at 10:00, after the end.
        panel->StartTime() = t - (panel->EndTime() - panel->StartTime());
        panel->EndTime() = t;
        panel->ManualPaint();
    }
}

// Zooms the clicked panel alone, around the time under the pointer; the other panels keep their
// windows. A standard exception is logged here and does not travel on into Qt's event handling.
void TFrameGraphs::ScopeDblClick(TScopePanel* sender, int x)
{
    if (!sender)
        return;
    try {
        const TDateTime tx = sender->XToDate(x);
        ZoomWindow(tx, sender->FitAll, sender->StartTime(), sender->EndTime());
        sender->ManualPaint();
    } catch (const std::exception& e) {
        DebugLog(std::string("TFrameGraphs::ScopeDblClick: ") + e.what());
    }
}

void TFrameGraphs::ShowCursorPosition(int x, int y)
{
    if (ScopePanels_.empty())
        return;
    TScopePanel* first = ScopePanels_.front();
    try {
        char value[32];
        // Four significant digits are kept: 1234.56 shows as 1235, and 12345.6 as 1.235e+04.
        std::snprintf(value, sizeof value, "%.4g", first->YToValue(y));
        LabelCursor->setText(ToQString("X: " + LineStamp(first->XToDate(x)) + " Y: " + value));
    } catch (const std::exception& e) {
        LabelCursor->setText(ToQString(e.what()));
    }
}

// Gives the monitor's grid row. With no current cell the table reports -1 and the result is 0.
int TFrameGraphs::CurrentRow() const
{
    return DrawGrid1->currentRow() + 1;
}

// May be null, for instance when no series belongs to the row, so callers test the result before
// using it.
TScopeSeries* TFrameGraphs::CurrentSeries() const
{
    return monitor_.Graphs.SeriesOfRow(CurrentRow());
}

void TFrameGraphs::SelectRow(int row)
{
    monitor_.Graphs.SelectRow(row);
}

// Does nothing for a row without a series. The box in the list follows from series->Visible
// through RefreshSeriesList; the click does not change it directly.
void TFrameGraphs::ToggleVisible(int row)
{
    TScopeSeries* series = monitor_.Graphs.SeriesOfRow(row);
    if (!series)
        return;
    series->Visible = !series->Visible;
    series->RepaintPanels();
    RefreshSeriesList();
}

void TFrameGraphs::ButtonAllClick()
{
    monitor_.Graphs.ShowAll(true);
    RefreshSeriesList();
    RepaintScopes();
}

void TFrameGraphs::NoneClick()
{
    monitor_.Graphs.ShowAll(false);
    RefreshSeriesList();
    RepaintScopes();
}

// Without a series in the current row the visibilities stay as they are. try_emplace keeps an
// existing latest value and adds a default entry only for a key that has none.
void TFrameGraphs::ButtonSameModemClick()
{
    std::string key;
    if (monitor_.Graphs.SeriesAt(TMGraphs::GridRowToSeriesIndex(CurrentRow()), &key)) {
        auto latest = monitor_.LatestValues.try_emplace(key, DefaultLogEntry()).first;
        monitor_.Graphs.ShowModem(latest->second.Target.ID);
    }
    RefreshSeriesList();
    RepaintScopes();
}

// Unlike ButtonSameModemClick, this calls the monitor even without a series in the current row,
// and then passes kWyxNoId.
void TFrameGraphs::ButtonSameIDClick()
{
    std::string key;
    WyxId id = kWyxNoId;
    if (monitor_.Graphs.SeriesAt(TMGraphs::GridRowToSeriesIndex(CurrentRow()), &key))
        id = monitor_.LatestValues.try_emplace(key, DefaultLogEntry()).first->second.WYXID;
    monitor_.Graphs.ShowWyxId(id);
    RefreshSeriesList();
    RepaintScopes();
}

// Copies the current series' settings into the check marks. setChecked does not send triggered, so
// this does not write a style back. A style other than flat line or bars is shown as Line.
void TFrameGraphs::PopupMenuLineStylePopup()
{
    TScopeSeries* series = CurrentSeries();
    if (!series)
        return;
    Dots->setChecked(series->GetShowHilites());
    FlatLine1->setChecked(series->Style == ssFLAT_LINE);
    SmallBar1->setChecked(series->Style == ssSMALL_BAR);
    Line1->setChecked(series->Style != ssFLAT_LINE && series->Style != ssSMALL_BAR);
}

// The list has no column for the style, so repainting the series' panels is enough.
void TFrameGraphs::SetStyleOfCurrentRow(int style)
{
    TScopeSeries* series = CurrentSeries();
    if (!series)
        return;
    series->Style = static_cast<_SeriesStyle>(style);
    series->RepaintPanels();
}

// Going through trigger toggles the check mark and runs the connected handler, just as a click in
// the menu does.
void TFrameGraphs::DotsClick()
{
    Dots->trigger();
}

// 0 stands for the background, 1 for the grid and other values for the text. The first panel
// supplies the preset, the result goes to all panels, and cancelling leaves them unchanged.
void TFrameGraphs::ChangeColour(int which)
{
    if (ScopePanels_.empty())
        return;
    TScopePanel* first = ScopePanels_.front();
    uint32_t colour = which == 0 ? first->GetBackgroundColor() : which == 1 ? first->GetGridColor() : first->GetTextColor();
    if (!ExecuteColorDialog(colour))
        return;
    for (TScopePanel* panel : ScopePanels_) {
        if (which == 0)
            panel->SetBackgroundColor(colour);
        else if (which == 1)
            panel->SetGridColor(colour);
        else
            panel->SetTextColor(colour);
    }
}

// Events are observed and passed on, not consumed. The queued drawing has the panel as its context
// object, so Qt drops the call if ArrangeScopes deletes the panel before it runs.
bool TFrameGraphs::eventFilter(QObject* watched, QEvent* event)
{
    // The list keeps its last column to the grid's width whenever the grid changes size (the
    // page shown for the first time, the window resized).
    if (watched == DrawGrid1->viewport() && event->type() == QEvent::Resize)
        FitGridColumns();
    // A panel that changed size (laid out, the page or window resized) starts blank: it is drawn
    // again once it has taken its new size.
    if (event->type() == QEvent::Resize)
        for (TScopePanel* panel : ScopePanels_)
            if (watched == panel)
                QMetaObject::invokeMethod(panel, [panel] { panel->ManualPaint(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void TFrameGraphs::Splitter2Moved()
{
    FitGridColumns();
}

// FitGridColumnWidths adjusts a copy of the widths. Only columns that differ are written back,
// since a changed width signals sectionResized and has the list's texts cut again.
void TFrameGraphs::FitGridColumns()
{
    std::vector<int> widths(kColCount);
    for (int c = 0; c < kColCount; ++c)
        widths[static_cast<size_t>(c)] = DrawGrid1->columnWidth(c);
    FitGridColumnWidths(DrawGrid1->viewport()->width(), widths);
    for (int c = 0; c < kColCount; ++c)
        if (DrawGrid1->columnWidth(c) != widths[static_cast<size_t>(c)])
            DrawGrid1->setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

namespace {

// Pixels of a cell beside its text (the margins on either side), and the narrowest a name
// column and the value column start.
int TextMargin(const QTableWidget* grid)
{
    // Qt's item views indent text by this style metric plus one pixel.
    return grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
}
constexpr int kMinNameColumnWidth = 50;
constexpr int kMinValueColumnWidth = 60;

}  // namespace

// Measures the names of all series in the table's font, adding a default latest value for a series
// without one.
void TFrameGraphs::FitNameColumns()
{
    const QFontMetrics metrics(DrawGrid1->font());
    int modem = 0;
    int wyxId = 0;
    for (const auto& [key, series] : monitor_.Graphs.SeriesByKey) {
        const TMMLogEntry& latest = monitor_.LatestValues.try_emplace(key, DefaultLogEntry()).first->second;
        modem = std::max(modem, metrics.horizontalAdvance(ToQString(latest.Target.Name)));
        wyxId = std::max(wyxId, metrics.horizontalAdvance(ToQString(TWYXIdentifiers::GetName(latest.WYXID))));
    }
    // A text is shown whole when it is at most the column's width less both margins and one pixel.
    const int extra = 2 * TextMargin(DrawGrid1) + 1;
    // With a margin of 3, extra is 7: a longest text of 80 pixels gives 87, one of 20 is raised
    // from 27 to 50, and one of 200 is cut from 207 to 150.
    const int modemWidth = std::clamp(modem + extra, kMinNameColumnWidth, kMaxNameColumnWidth);
    const int wyxIdWidth = std::clamp(wyxId + extra, kMinNameColumnWidth, kMaxNameColumnWidth);
    {
        // Blocking the header keeps these two changes from rewriting the list twice; SyncSeries
        // refreshes it after this method returns.
        const QSignalBlocker block(DrawGrid1->horizontalHeader());
        DrawGrid1->setColumnWidth(kColModem, modemWidth);
        DrawGrid1->setColumnWidth(kColWyxId, wyxIdWidth);
    }
    // Adds up the whole list: with name columns of 100 and 80 it is 24 + 100 + 80 + 60 + 3 = 267,
    // plus both frame edges and the vertical scroll bar.
    wantedListWidth_ = 2 * 12 + modemWidth + wyxIdWidth + kMinValueColumnWidth + 3 + 2 * DrawGrid1->frameWidth() +
                       DrawGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DrawGrid1);
    WidenList();
    FitGridColumns();
}

// On a hidden page the wanted width is kept, and the call made after showEvent picks it up.
void TFrameGraphs::WidenList()
{
    // Only a page that is laid out knows how much room the graphs need.
    if (wantedListWidth_ <= 0 || !Splitter2->isVisible())
        return;
    // The request is used up here, so a later showing of the page does not undo a position the
    // user gave the splitter.
    const int wanted = std::exchange(wantedListWidth_, 0);
    const QList<int> sizes = Splitter2->sizes();
    if (sizes.size() != 2 || sizes[0] >= wanted)
        return;
    const int total = sizes[0] + sizes[1];
    // From sizes 185 and 600 with 300 wanted, the graphs get 485 and the list 300. If the graphs
    // need at least 520, the list gets 265; if they need 650, it would shrink to 135, so nothing
    // is changed.
    const int graphs = std::max(total - wanted, Splitter2->widget(1)->minimumSizeHint().width());
    if (total - graphs > sizes[0])
        Splitter2->setSizes({total - graphs, graphs});
}

void TFrameGraphs::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the page is laid out.
    QTimer::singleShot(0, this, [this] {
        WidenList();
        FitGridColumns();
    });
}

// Rewrites the cells in place and creates items only where they are missing. The table's signals
// are blocked so that changing the row count cannot select another series through
// currentCellChanged.
void TFrameGraphs::RefreshSeriesList()
{
    TMGraphs& graphs = monitor_.Graphs;
    const QSignalBlocker block(DrawGrid1);
    // The monitor's count includes one row more than the table needs, as its grid rows start at 1
    // for the first series.
    const int rows = graphs.RowCount() - 1;
    if (DrawGrid1->rowCount() != rows)
        DrawGrid1->setRowCount(rows);
    const int textMargin = TextMargin(DrawGrid1);
    for (int r = 0; r < rows; ++r) {
        std::string key;
        TScopeSeries* series = graphs.SeriesAt(r, &key);
        auto cell = [&](int column) {
            QTableWidgetItem* item = DrawGrid1->item(r, column);
            if (!item) {
                item = new QTableWidgetItem;
                DrawGrid1->setItem(r, column, item);
            }
            return item;
        };
        // A row without a series is emptied completely. An empty check state removes the box,
        // whereas Qt::Unchecked would still draw one.
        if (!series) {
            for (int c = 0; c < kColCount; ++c) {
                cell(c)->setText({});
                cell(c)->setToolTip({});
                cell(c)->setData(Qt::CheckStateRole, {});
                cell(c)->setBackground({});
            }
            continue;
        }
        const TMMLogEntry& latest = monitor_.LatestValues.try_emplace(key, DefaultLogEntry()).first->second;
        cell(kColVisible)->setCheckState(series->Visible ? Qt::Checked : Qt::Unchecked);
        // Qt::ItemIsUserCheckable is left out, so Qt does not toggle the box by itself; otherwise
        // a click would change it both there and in ToggleVisible.
        cell(kColVisible)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cell(kColColour)->setBackground(ToQColor(series->GetLineColor()));
        const QFontMetrics metrics(DrawGrid1->font());
        auto text = [&](int column, const std::string& full) {
            const auto width = [&](const std::string& t) { return metrics.horizontalAdvance(ToQString(t)); };
            QTableWidgetItem* item = cell(column);
            // The cell draws its text inside a margin on either side; the text is fitted to what
            // is left, with the pixel to spare that a text written at the cell's left + 1 has.
            const int room = DrawGrid1->columnWidth(column) - 2 * textMargin + 4;
            item->setText(ToQString(FitTextToWidth(full, room, width)));
            // The tool tip carries the full text, since the cell may show a shortened one.
            item->setToolTip(ToQString(full));
        };
        text(kColModem, latest.Target.Name);
        text(kColWyxId, TWYXIdentifiers::GetName(latest.WYXID));
        text(kColValue, latest.GetStatusValueText());
    }
}

}  // namespace wyx
