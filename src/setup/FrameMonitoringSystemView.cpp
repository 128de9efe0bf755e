// The monitoring configuration view: polling settings, the poll list, log files, estimates, the
// start of the monitoring program, and the shared grid cell drawing.

#include "setup/FrameMonitoringSystemView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <algorithm>

#include "foundation/Dialogs.h"
#include "foundation/Processes.h"
#include "model/MMonitoringPages.h"
#include "model/MMonitoringSettings.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "setup/FormAction.h"
#include "setup/FormPollItem.h"
#include "setup/FormSelectString.h"
#include "setup/FormSetupMain.h"
#include "setup/FormTrigger.h"
#include "setup/ModalRunner.h"
#include "setup/UpDown.h"
#include "ui_FrameMonitoringSystemView.h"
#include "ui_common/QtText.h"

namespace wyx {

// Shared by every instance of the view. CheckAnycastFirmware clears it the first time it finds
// networks to warn about, so later refreshes don't bring the same warning up again.
bool TMMonitoringSystemView::AnycastWarningPending = true;

namespace {

constexpr int kGridRowHeight = 18;

// Takes its argument by value and changes the copy. "/data/logs" becomes "/data/logs/",
// "/data/logs/" stays as it is, and an empty folder becomes "/".
std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

// ---- cell drawing ----

TFittedCellDelegate::TFittedCellDelegate(int extraDrops, QObject* parent)
    : QStyledItemDelegate(parent), extraDrops_(extraDrops)
{
}

// Shortens the text one character at a time until it fits the cell less 5 pixels, then takes off
// extraDrops more to make room for the two dots, which are not measured themselves. With 10 pixels
// a character, a cell width of 65 and extraDrops 1, "ABCDEFGH" (80 pixels) is cut to "ABCDEF" (60)
// and ends as "ABCDE..". Text that fits at once comes back unchanged.
QString TFittedCellDelegate::Fit(const QFontMetrics& metrics, QString text, int cellWidth, int extraDrops)
{
    const int width = cellWidth - 5;
    bool dropped = false;
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > width) {
        text.chop(1);
        dropped = true;
    }
    if (dropped) {
        // QString::chop empties the string when asked for more characters than it has, so in a
        // very narrow cell only the dots are left.
        text.chop(extraDrops);
        text += "..";
    }
    return text;
}

// Draws a cell in two passes: the style paints background, selection and focus for an item without
// text, then the text from Fit goes on top.
void TFittedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString text = plain.text;
    // The text is taken out of the option before the style draws it. Otherwise the style would
    // paint its own elided text underneath the fitted one.
    plain.text.clear();
    const QWidget* widget = option.widget;
    // An option may come without a widget, and the application's style stands in for it then.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    const QString fitted = Fit(option.fontMetrics, text, option.rect.width(), extraDrops_);
    // The painter is shared by the cells of the grid, so the pen set here has to be undone before
    // returning.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The text starts 3 pixels in from the left. That offset is part of the 5 pixels Fit holds
    // back, which leaves 2 free at the right edge.
    painter->drawText(option.rect.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fitted);
    painter->restore();
}

// ---- construction ----

TMMonitoringSystemView::TMMonitoringSystemView(QWidget* owner)
    : TMSystemView(owner), ui(std::make_unique<Ui::MonitoringSystemView>())
{
    ui->setupUi(this);
    ui->PageControl1->setCurrentIndex(0);
    // The same range constants go into numberFields_ below, so the arrows and the check of typed
    // numbers accept the same values.
    const std::pair<TUpDown*, TMNumberRange> arrows[] = {
        {ui->UpDown1, kCycleDelayRange}, {ui->UpDown2, kMsgDelayRange}, {ui->UpDown3, kRetryCountRange}};
    for (const auto& [upDown, range] : arrows)
        upDown->SetRange(static_cast<int>(range.Min), static_cast<int>(range.Max));
    ui->UpDown1->SetAssociate(ui->EditCycleDelay);
    ui->UpDown2->SetAssociate(ui->EditMessageDelay);
    // Only a starting value: ShowNumberField replaces it with the stored retry count at each full
    // refresh.
    ui->UpDown3->SetPosition(5);
    ui->UpDown3->SetAssociate(ui->EditRetryCount);
    // Ties each number edit to its label, its arrows (null if it has none), its range, and a
    // reader and writer for the stored setting, so that one set of handlers serves all four
    // fields. Values travel as int64_t and are narrowed on storing. The cache size passes through
    // uint32_t: a stored -1 is shown as 4294967295, and storing that number gives -1 again.
    numberFields_ = {
        {ui->EditCycleDelay, ui->LabelCycleDelay, ui->UpDown1, kCycleDelayRange,
         [](const TMMonitoringSettings& s) { return int64_t{s.CycleDelay}; },
         [](TMMonitoringSettings& s, int64_t v) { s.SetCycleDelay(static_cast<int32_t>(v)); }},
        {ui->EditMessageDelay, ui->LabelMessageDelay, ui->UpDown2, kMsgDelayRange,
         [](const TMMonitoringSettings& s) { return int64_t{s.MsgDelay}; },
         [](TMMonitoringSettings& s, int64_t v) { s.SetMsgDelay(static_cast<int32_t>(v)); }},
        {ui->EditRetryCount, ui->LabelRetryCount, ui->UpDown3, kRetryCountRange,
         [](const TMMonitoringSettings& s) { return int64_t{s.RetryCount}; },
         [](TMMonitoringSettings& s, int64_t v) { s.SetRetryCount(static_cast<uint16_t>(v)); }},
        // Shown as an unsigned number, as the file writes it.
        {ui->EditDataCacheSize, ui->LabelDataCacheSize, nullptr, kDataCacheSizeRange,
         [](const TMMonitoringSettings& s) { return int64_t{static_cast<uint32_t>(s.DataCacheSize)}; },
         [](TMMonitoringSettings& s, int64_t v) { s.SetDataCacheSize(static_cast<int32_t>(v)); }},
    };

    SetUpGrid(ui->DrawGrid1, kPollListHeaders.data(), {83, 124, 82, 86, 80, 59, 62, 64, 64}, 1);
    SetUpGrid(ui->DrawGridTriggers, kTriggerHeaders.data(), {82, 114, 148, 86, 80, 94}, 2);
    SetUpGrid(ui->DrawGridActions, kActionHeaders.data(), {82, 211, 307}, 1);

    // The dialogs and the program start are held in replaceable function members. The string is
    // both input and output: a cancelled dialog returns false and leaves it untouched, which
    // Button2Click relies on.
    ExecuteFolderDialog = [this](std::string& folder) {
        const QString chosen = QFileDialog::getExistingDirectory(this, "Set log directory", ToQString(folder));
        if (chosen.isEmpty())
            return false;
        folder = FromQString(chosen);
        return true;
    };
    ExecuteImportDialog = [this](std::string& fileName) {
        const QString chosen = QFileDialog::getOpenFileName(this, "Import from WQX or WQXD file",
                                                            ToQString(WorkingDir()),
                                                            "Zorva WYX PC files (*.wqx *.wqxd)");
        if (chosen.isEmpty())
            return false;
        fileName = FromQString(chosen);
        return true;
    };
    StartProgram = [](const std::string& program, const std::vector<std::string>& args) {
        return StartProgramFile(program, args);
    };

    // itemChanged also fires when code adds flags or sets a check state, not just for the user's
    // clicks. The handler therefore has to test Updating, which FillParameters depends on.
    connect(ui->CheckListBoxParameters, &QListWidget::itemChanged, this, [this] { CheckListBoxParametersClickCheck(); });
    connect(ui->ButtonUpdate, &QPushButton::clicked, this, [this] { ButtonUpdateClick(); });
    connect(ui->CheckBoxCustomConnections, &QCheckBox::clicked, this, [this] { CheckBoxCustomConnectionsClick(); });
    const QRadioButton* modes[] = {ui->RadioGroupOnlineItem0, ui->RadioGroupOnlineItem1, ui->RadioGroupOnlineItem2};
    // The index is captured by value, so each button keeps its own number: 0 for offline, 1 for
    // online, 2 for online with anycast.
    for (int i = 0; i < 3; ++i)
        connect(modes[i], &QRadioButton::clicked, this, [this, i] { RadioGroupOnlineClick(i); });
    connect(ui->UpDown1, &TUpDown::Click, this, [this](int position) { UpDown1Click(position); });
    connect(ui->UpDown2, &TUpDown::Click, this, [this](int position) { UpDown2Click(position); });
    // textChanged fires for setText as well as for typing, so a refresh reaches these handlers too
    // and they return while Updating is set.
    for (QLineEdit* edit : {ui->EditCycleDelay, ui->EditMessageDelay, ui->EditRetryCount})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditCycleDelayChange(edit); });
    connect(ui->EditDataCacheSize, &QLineEdit::textChanged, this, [this] { EditDataCacheSizeChange(); });
    for (TNumberField& field : numberFields_) {
        QLineEdit* edit = field.Edit;
        // editingFinished comes with Enter or when the edit loses focus. It settles what the
        // keystrokes before it have stored provisionally.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { EditNumberFinished(edit); });
        // A step of the arrows is a finished entry: a later refused text goes back to it.
        if (field.Arrows)
            connect(field.Arrows, &TUpDown::Click, this, [this, edit] {
                // Qt calls slots in the order they were connected. For the cycle and message
                // delays, UpDown1Click and UpDown2Click were connected earlier, so Stored already
                // returns the stepped value here.
                TMMonitoringSettings* settings = Settings();
                if (TNumberField* stepped = NumberField(edit); stepped && settings && !Updating)
                    stepped->Committed = stepped->Stored(*settings);
            });
    }
    connect(ui->ButtonLogFile, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui->LabeledEditLogDir->installEventFilter(this);
    connect(ui->EditMainLogPrefix, &QLineEdit::textChanged, this, [this] { EditMainLogPrefixChange(); });
    // These three connections also carry the copied prefix into the settings: CopyMainPrefix only
    // sets the texts, and the resulting textChanged does the storing.
    connect(ui->EditTriggerPrefix, &QLineEdit::textChanged, this,
            [this](const QString& text) { EditPrefixChange(lkTrigger, text); });
    connect(ui->EditActionPrefix, &QLineEdit::textChanged, this,
            [this](const QString& text) { EditPrefixChange(lkAction, text); });
    connect(ui->EditAlarmPrefix, &QLineEdit::textChanged, this,
            [this](const QString& text) { EditPrefixChange(lkAlarm, text); });
    connect(ui->CheckBoxAppendPrefix, &QCheckBox::clicked, this, [this] { CheckBoxAppendPrefixClick(); });
    // Unlike clicked, toggled also fires when ViewUpdate changes the box by code. The handler then
    // stores the value that was just read from the settings, which changes nothing.
    connect(ui->CheckBoxAllowPollList, &QCheckBox::toggled, this, [this] { CheckBoxAllowPollListClick(); });
    connect(ui->ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ui->ButtonRemove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
    connect(ui->ButtonDuplicate, &QPushButton::clicked, this, [this] { ButtonDuplicateClick(); });
    connect(ui->ButtonEdit, &QPushButton::clicked, this, [this] { ButtonEditClick(); });
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui->ButtonAddTrigger, &QPushButton::clicked, this, [this] { ButtonAddTriggerClick(); });
    connect(ui->ButtonEditTrigger, &QPushButton::clicked, this, [this] { ButtonEditTriggerClick(); });
    connect(ui->ButtonRemoveTrigger, &QPushButton::clicked, this, [this] { ButtonRemoveTriggerClick(); });
    connect(ui->ButtonDuplicateTrigger, &QPushButton::clicked, this, [this] { ButtonDuplicateTriggerClick(); });
    connect(ui->ButtonUp, &QPushButton::clicked, this, [this] { ButtonUpClick(); });
    connect(ui->ButtonDown, &QPushButton::clicked, this, [this] { ButtonDownClick(); });
    connect(ui->ButtonAddAction, &QPushButton::clicked, this, [this] { ButtonAddActionClick(); });
    connect(ui->ButtonEditAction, &QPushButton::clicked, this, [this] { ButtonEditActionClick(); });
    connect(ui->ButtonRemoveAction, &QPushButton::clicked, this, [this] { ButtonRemoveActionClick(); });
    connect(ui->ButtonDuplicateAction, &QPushButton::clicked, this, [this] { ButtonDuplicateActionClick(); });
    connect(ui->ButtonImport, &QPushButton::clicked, this, [this] { ButtonImportClick(); });
}

// Defined here because destroying the unique_ptr needs the complete Ui::MonitoringSystemView type,
// which the generated header included above provides.
TMMonitoringSystemView::~TMMonitoringSystemView() = default;

// The number of widths decides the number of columns, so headers must hold at least that many
// strings. extraDrops is passed on to the cell delegate.
void TMMonitoringSystemView::SetUpGrid(QTableWidget* grid, const char* const* headers, const std::vector<int>& widths,
                                       int extraDrops)
{
    grid->setColumnCount(static_cast<int>(widths.size()));
    QStringList labels;
    for (size_t i = 0; i < widths.size(); ++i)
        labels << QString::fromLatin1(headers[i]);
    grid->setHorizontalHeaderLabels(labels);
    // A column is at least as wide as its heading needs, so that every heading can be read.
    for (size_t i = 0; i < widths.size(); ++i) {
        const int column = static_cast<int>(i);
        // The size hint depends on the heading's text, so the labels have to be set before this
        // loop.
        grid->setColumnWidth(column, std::max(widths[i], grid->horizontalHeader()->sectionSizeHint(column)));
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    // setItemDelegate does not take ownership. The grid is given as the delegate's parent so that
    // both are destroyed together.
    grid->setItemDelegate(new TFittedCellDelegate(extraDrops, grid));
}

TMObserverFrame* TMMonitoringSystemView::CreateNew(QWidget* owner) { return new TMMonitoringSystemView(owner); }

void TMMonitoringSystemView::Select(const std::string&, const std::string&) {}

// What the view displays is read from the current system through Settings, not looked up by
// objectId.
void TMMonitoringSystemView::SetSubject(const std::string& objectId)
{
    TMSystemView::SetSubject(objectId);
    SubjectId = objectId;
    RefreshView();
}

// ViewUpdate does nothing while the view is hidden, so changes made in the meantime are picked up
// by refreshing when it is shown.
void TMMonitoringSystemView::showEvent(QShowEvent* event)
{
    TMSystemView::showEvent(event);
    RefreshView();
}

// Installing the same filter twice on one object doesn't double it. A former parent may still send
// its events here, but eventFilter compares the sender with the present parent and ignores its
// resizes.
bool TMMonitoringSystemView::event(QEvent* event)
{
    // The width the view is shown in is its parent's: the view follows that parent's resizes.
    if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return TMSystemView::event(event);
}

// Puts the two parts of the first page side by side when the width allows it and stacks them
// otherwise. If side by side needs 900 pixels, a width of 800 stacks them and 900 or more brings
// them back.
void TMMonitoringSystemView::ArrangeForWidth(int width)
{
    QBoxLayout* columns = ui->LayoutTabSheet1;
    // The needed width is measured only while the parts are side by side. Stacked, the minimum
    // hint describes the narrower layout, and measuring it then would lose the width at which to
    // switch back.
    if (columns->direction() == QBoxLayout::LeftToRight)
        sideBySideWidth_ = minimumSizeHint().width();
    const auto wanted = width >= sideBySideWidth_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (columns->direction() != wanted)
        columns->setDirection(wanted);
}

bool TMMonitoringSystemView::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: control goes on to the base class, so the parent still handles
    // its own event.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        ArrangeForWidth(parentWidget()->width());
    if (watched == ui->LabeledEditLogDir && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A left click in the log folder field opens the folder dialog. Returning true keeps the
        // release from reaching the edit itself.
        Button2Click();
        return true;
    }
    return TMSystemView::eventFilter(watched, event);
}

// Returns null when there is no current system. Callers fetch it afresh in each handler, and again
// after a dialog, instead of keeping the pointer.
TMMonitoringSettings* TMMonitoringSystemView::Settings() const
{
    TMSystem* system = GetCurrentSystem();
    return system ? system->GetMonitoringSettings() : nullptr;
}

// Falls back to the user's home directory when there is no main form or its preferences name no
// working directory.
std::string TMMonitoringSystemView::WorkingDir() const
{
    if (TSetupMainForm* main = GetSetupMainForm(); main && !main->Preferences.WorkingDir.empty())
        return main->Preferences.WorkingDir;
    return FromQString(QDir::homePath());
}

// ---- the dialogs ----

TSelectStringDialog& TMMonitoringSystemView::SelectStringDialog()
{
    // Created on first use and then kept, so later calls get the same dialog. TriggerForm and
    // PollItemForm both receive this one instance.
    if (!selectDialog_)
        selectDialog_ = new TSelectStringDialog(this);
    return *selectDialog_;
}

TTriggerForm& TMMonitoringSystemView::TriggerForm()
{
    if (!triggerForm_)
        triggerForm_ = new TTriggerForm(SelectStringDialog(), this);
    return *triggerForm_;
}

TActionForm& TMMonitoringSystemView::ActionForm()
{
    if (!actionForm_)
        actionForm_ = new TActionForm(this);
    return *actionForm_;
}

TPollItemForm& TMMonitoringSystemView::PollItemForm()
{
    if (!pollItemForm_)
        pollItemForm_ = new TPollItemForm(SelectStringDialog(), this);
    return *pollItemForm_;
}

// ---- refresh ----

void TMMonitoringSystemView::ViewUpdate(TMObserverEvent) { ViewUpdate(); }

// Copies the settings into the widgets. Without a system or settings, or while hidden, it leaves
// everything as it was, including Updating.
void TMMonitoringSystemView::ViewUpdate()
{
    TMSystem* system = GetCurrentSystem();
    TMMonitoringSettings* settings = Settings();
    if (!system || !settings || !isVisible())
        return;
    // Filling the widgets fires their change signals. While this flag is set, the handlers for
    // numbers and polling return at once instead of storing half-refreshed values. The prefix
    // handlers don't test it and store the texts they are given.
    Updating = true;
    FillGrids();

    ui->EditMainLogPrefix->setText(ToQString(settings->CommPrefix));
    ui->EditTriggerPrefix->setText(ToQString(settings->TriggerPrefix));
    ui->EditAlarmPrefix->setText(ToQString(settings->AlarmPrefix));
    ui->EditActionPrefix->setText(ToQString(settings->ActionPrefix));
    // With the box ticked, the main prefix wins over the other three stored ones: their edits are
    // overwritten, and the change handlers write the copy to the settings.
    if (ui->CheckBoxAppendPrefix->isChecked())
        CopyMainPrefix();
    ui->LabeledEditLogDir->setText(ToQString(settings->LogDir));

    ui->CheckBoxAllowPollList->setChecked(settings->Advanced != 0);
    // Called explicitly because toggled stays silent when the box already had the right state, as
    // it may on the first refresh.
    ApplyAdvancedEnabling();
    for (TNumberField& field : numberFields_)
        ShowNumberField(field, *settings);
    // The inverse of RadioGroupOnlineClick. Offline takes precedence, so Online 0 with Anycast 1
    // gives mode 0, while Online 1 with Anycast 1 gives mode 2.
    const int mode = !settings->Online ? 0 : (settings->Anycast ? 2 : 1);
    ui->RadioGroupOnlineItem0->setChecked(mode == 0);
    ui->RadioGroupOnlineItem1->setChecked(mode == 1);
    ui->RadioGroupOnlineItem2->setChecked(mode == 2);
    ui->CheckBoxCustomConnections->setChecked(settings->UseCustomConnections != 0);

    FillParameters();
    if (settings->Anycast)
        CheckAnycastFirmware();
    RefreshEstimates();
    Updating = false;
    system->RequestNetworkCheck();
}

// Rebuilds the check list from the system's parameter names and the stored PolledIDs. The caller
// must have Updating set, or the item signals would make CheckListBoxParametersClickCheck read a
// half-filled list back into PolledIDs.
void TMMonitoringSystemView::FillParameters()
{
    TMSystem* system = GetCurrentSystem();
    TMMonitoringSettings* settings = Settings();
    QListWidget* list = ui->CheckListBoxParameters;
    list->clear();
    if (!system || !settings)
        return;
    for (const std::string& name : DiagnosticParameterNames(*system)) {
        auto* item = new QListWidgetItem(ToQString(name), list);
        // The constructor has already put the item into the list, so this call and the next one
        // can each send itemChanged.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(IsNameOfPolledId(name, settings->PolledIDs) ? Qt::Checked : Qt::Unchecked);
    }
}

// Writes the text of every cell in the three grids, keeping the current row where it still exists.
// The cell functions are also asked for the row just past the last element, so they have to answer
// for that index.
void TMMonitoringSystemView::FillGrids()
{
    TMSystem* system = GetCurrentSystem();
    TMMonitoringSettings* settings = Settings();
    if (!system || !settings)
        return;
    struct GridFill {
        QTableWidget* grid;
        size_t count;
        std::function<std::string(uint32_t, int)> cell;
    };
    const GridFill fills[] = {
        {ui->DrawGrid1, settings->PollList.size(),
         [&](uint32_t row, int column) { return PollItemCellText(*system, *settings, row, column); }},
        {ui->DrawGridTriggers, settings->TriggerList.size(),
         [&](uint32_t row, int column) { return TriggerCellText(*system, *settings, row, column); }},
        {ui->DrawGridActions, settings->ActionList.size(),
         [&](uint32_t row, int column) { return ActionCellText(*settings, row, column); }},
    };
    for (const GridFill& fill : fills) {
        QTableWidget* grid = fill.grid;
        // Read before the row count changes, since removing rows can move the grid's current cell.
        const int current = grid->currentRow();
        // One row per element and an empty one at the end.
        const int rows = static_cast<int>(fill.count) + 1;
        grid->setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                const QString text = ToQString(fill.cell(static_cast<uint32_t>(row), column));
                // Existing items are reused and only get a new text. A new item passes into the
                // ownership of the table with setItem.
                if (QTableWidgetItem* item = grid->item(row, column))
                    item->setText(text);
                else
                    grid->setItem(row, column, new QTableWidgetItem(text));
            }
        }
        // There is at least one row, so the bounds are valid. If row 5 was current and the list
        // shrank to 2 elements, rows is 3 and row 2 becomes current; no current row (-1) becomes
        // row 0.
        grid->setCurrentCell(std::clamp(current, 0, rows - 1), std::max(grid->currentColumn(), 0));
        grid->viewport()->update();
    }
}

// With no current row it returns 0. The result can also be the empty last row, whose index equals
// the size of the list, so the settings may be handed an index one past the last element.
int TMMonitoringSystemView::SelectedRow(const QTableWidget* grid) { return std::max(grid->currentRow(), 0); }

void TMMonitoringSystemView::RefreshEstimates()
{
    TMSystem* system = GetCurrentSystem();
    TMMonitoringSettings* settings = Settings();
    if (!system || !settings)
        return;
    const TMMonitoringEstimates estimates = EstimateMonitoring(*settings, system->GetNetworkCount());
    ui->LabelMemoryUse->setText(ToQString(estimates.MemoryUse));
    // An empty estimate leaves the previous text standing.
    if (!estimates.GraphAge.empty())
        ui->LabelGraphAge->setText(ToQString(estimates.GraphAge));
}

void TMMonitoringSystemView::CheckAnycastFirmware()
{
    TMSystem* system = GetCurrentSystem();
    if (!AnycastWarningPending || !system)
        return;
    // Finding no such network leaves the warning pending, so a later refresh checks again.
    const std::vector<std::string> networks = NetworksWithoutAnycastFirmware(*system);
    if (networks.empty())
        return;
    // Cleared before the first box opens, because a box runs its own event loop and a refresh
    // inside it would come through here again.
    AnycastWarningPending = false;
    // One box for each network found, all with the same text.
    for (size_t i = 0; i < networks.size(); ++i)
        ShowInfoBox(AnycastFirmwareWarningText());
}

// ---- polling settings ----

void TMMonitoringSystemView::CheckListBoxParametersClickCheck()
{
    TMSystem* system = GetCurrentSystem();
    TMMonitoringSettings* settings = Settings();
    if (!system || !settings || Updating)
        return;
    // With the poll list edited by hand, nothing is rebuilt, as that would replace the person's
    // own entries. The view is just refreshed.
    if (!ui->CheckBoxAllowPollList->isChecked()) {
        // Held during the rebuild so that widget signals it may set off don't enter these handlers
        // again.
        Updating = true;
        std::vector<std::string> names;
        for (int i = 0; i < ui->CheckListBoxParameters->count(); ++i) {
            const QListWidgetItem* item = ui->CheckListBoxParameters->item(i);
            if (item->checkState() == Qt::Checked)
                names.push_back(FromQString(item->text()));
        }
        settings->PolledIDs = PolledIdsOfNames(names);
        system->RebuildPollList();
        Updating = false;
        system->RequestNetworkCheck();
    }
    RefreshView();
}

void TMMonitoringSystemView::ButtonUpdateClick() { CheckListBoxParametersClickCheck(); }

void TMMonitoringSystemView::CheckBoxCustomConnectionsClick()
{
    TMMonitoringSettings* settings = Settings();
    if (!settings || Updating)
        return;
    settings->SetUseCustomConnections(ui->CheckBoxCustomConnections->isChecked());
    CheckListBoxParametersClickCheck();
}

// Index 0 stores offline without anycast, 1 online without it, and 2 both. The two flags are set
// before ButtonUpdateClick so that the rebuild sees them.
void TMMonitoringSystemView::RadioGroupOnlineClick(int itemIndex)
{
    TMMonitoringSettings* settings = Settings();
    if (!settings || Updating)
        return;
    settings->SetOnline(itemIndex > 0);
    settings->SetAnycast(itemIndex == 2);
    ButtonUpdateClick();
    RefreshEstimates();
    if (TMSystem* system = GetCurrentSystem())
        system->RequestNetworkCheck();
}

// Needs no range check of its own, since SetRange in the constructor limits the arrows.
void TMMonitoringSystemView::UpDown1Click(int position)
{
    TMMonitoringSettings* settings = Settings();
    if (!settings || Updating)
        return;
    settings->SetCycleDelay(position);
    RefreshEstimates();
    ButtonUpdateClick();
}

void TMMonitoringSystemView::UpDown2Click(int position)
{
    TMMonitoringSettings* settings = Settings();
    if (!settings || Updating)
        return;
    settings->SetMsgDelay(position);
    RefreshEstimates();
    ButtonUpdateClick();
}

// Returns null for an edit that isn't in the table. The pointer refers into numberFields_, which
// is filled once in the constructor, so it stays usable.
TMMonitoringSystemView::TNumberField* TMMonitoringSystemView::NumberField(const QObject* edit)
{
    for (TNumberField& field : numberFields_)
        if (field.Edit == edit)
            return &field;
    return nullptr;
}

// Makes the stored value the committed one, which a refused entry later falls back to, and shows
// it.
void TMMonitoringSystemView::ShowNumberField(TNumberField& field, const TMMonitoringSettings& settings)
{
    field.Committed = field.Stored(settings);
    // The former value is restored instead of false, because ViewUpdate calls this with Updating
    // already set. Clearing it there would let the handlers run during the rest of that refresh.
    const bool updating = Updating;
    Updating = true;
    // The arrows step within their range; the edit shows the value as stored, also one that a
    // file brought from outside the range.
    if (field.Arrows)
        field.Arrows->SetPosition(static_cast<int>(std::clamp(field.Committed, field.Range.Min, field.Range.Max)));
    // Set after the arrows so that the edit ends up with the unclamped value. With a range of 1 to
    // 10 and a stored 50, the arrows stand at 10 and the edit shows 50.
    field.Edit->setText(QString::number(field.Committed));
    Updating = updating;
}

// Runs on each change of the text and stores a valid number at once, so the estimates follow the
// typing. Committed is left alone, which lets EditNumberFinished undo these provisional values.
void TMMonitoringSystemView::EditCycleDelayChange(QObject* edited)
{
    TMMonitoringSettings* settings = Settings();
    TNumberField* field = NumberField(edited);
    if (!settings || !field || Updating)
        return;
    // A text on its way to a number ("", "-", a first digit too many) stores nothing.
    int64_t value = 0;
    if (!ReadTypedNumber(FromQString(field->Edit->text()), field->Range, value)) {
        // The memory estimate depends on this field, so its label shows the notice in place of a
        // figure for a number no longer in the edit.
        if (field->Edit == ui->EditDataCacheSize)
            ui->LabelMemoryUse->setText(kInvalidDataCacheSizeText);
        return;
    }
    field->Store(*settings, value);
    RefreshEstimates();
}

void TMMonitoringSystemView::EditDataCacheSizeChange() { EditCycleDelayChange(ui->EditDataCacheSize); }

// Settles an entry in one of three ways: the text equals the committed value, it is a new valid
// number, or it is refused. With a range of 100 to 1000 and 500 committed, typing "2000" stores
// 200 on the way; the finished 2000 is refused and 500 is stored again.
void TMMonitoringSystemView::EditNumberFinished(QObject* edited)
{
    TMMonitoringSettings* settings = Settings();
    TNumberField* field = NumberField(edited);
    if (!settings || !field || Updating)
        return;
    const std::string text = FromQString(field->Edit->text());
    // A field left showing the value it held refuses nothing (also one that a file brought from
    // outside the range); what the keys on the way stored goes back to it.
    if (text == std::to_string(field->Committed)) {
        // This matters for a committed value outside the range. With a maximum of 1000 and 5000
        // committed, deleting a zero stores 500, and typing it back stores nothing, so 5000 has to
        // be written here.
        field->Store(*settings, field->Committed);
        RefreshEstimates();
        return;
    }
    int64_t value = 0;
    if (ReadTypedNumber(text, field->Range, value)) {
        field->Store(*settings, value);
        // Makes the accepted number the new committed value and brings the arrows and the text
        // into line with it.
        ShowNumberField(*field, *settings);
        RefreshEstimates();
        return;
    }
    // The field shows the kept value before the person is told, so the focus that the box takes
    // finds nothing left to refuse.
    const int64_t kept = field->Committed;
    field->Store(*settings, kept);
    ShowNumberField(*field, *settings);
    RefreshEstimates();
    // The text was read before the field was overwritten, so the message can still quote what was
    // refused.
    ShowInfoBox(RefusedNumberText(FromQString(field->Label->text()), text, field->Range, kept));
}

// ---- log files ----

void TMMonitoringSystemView::Button2Click()
{
    TMMonitoringSettings* settings = Settings();
    if (!settings)
        return;
    // The dialog starts in the stored log folder if that exists on this machine, otherwise in the
    // working directory.
    std::string folder = settings->LogDir;
    if (folder.empty() || !QFileInfo(ToQString(folder)).isDir())
        folder = WorkingDir();
    // A cancelled dialog keeps the folder it started in.
    ExecuteFolderDialog(folder);
    // The dialog runs an event loop in which the current system can change or go away, so the
    // earlier pointer isn't used again.
    settings = Settings();
    if (!settings)
        return;
    // The monitoring program puts the prefix right after the folder: it always ends with "/".
    folder = WithTrailingSlash(folder);
    settings->SetLogDir(folder);
    ui->LabeledEditLogDir->setText(ToQString(folder));
    // The main log file is folder and prefix joined as they stand: "/data/logs/" and "run" give
    // "/data/logs/run".
    settings->SetLogFile(lkMain, folder + FromQString(ui->EditMainLogPrefix->text()));
}

void TMMonitoringSystemView::EditMainLogPrefixChange()
{
    if (TMMonitoringSettings* settings = Settings())
        settings->SetLogPrefix(lkMain, FromQString(ui->EditMainLogPrefix->text()));
    if (ui->CheckBoxAppendPrefix->isChecked())
        CopyMainPrefix();
}

void TMMonitoringSystemView::EditPrefixChange(int kind, const QString& text)
{
    if (TMMonitoringSettings* settings = Settings())
        settings->SetLogPrefix(kind, FromQString(text));
}

// Setting each text fires its change handler, and that is what stores the prefix for the trigger,
// action and alarm logs.
void TMMonitoringSystemView::CopyMainPrefix()
{
    const QString prefix = ui->EditMainLogPrefix->text();
    ui->EditTriggerPrefix->setText(prefix);
    ui->EditActionPrefix->setText(prefix);
    ui->EditAlarmPrefix->setText(prefix);
}

// Unticking the box changes nothing: the copied prefixes stay and can then be edited separately.
void TMMonitoringSystemView::CheckBoxAppendPrefixClick()
{
    if (ui->CheckBoxAppendPrefix->isChecked())
        CopyMainPrefix();
}

// ---- poll list page ----

void TMMonitoringSystemView::ApplyAdvancedEnabling()
{
    const bool advanced = ui->CheckBoxAllowPollList->isChecked();
    for (QWidget* button : {ui->ButtonAdd, ui->ButtonRemove, ui->ButtonEdit, ui->ButtonDuplicate})
        button->setEnabled(advanced);
    // The controls have different classes, so they are cast to give the braced list a single
    // element type.
    for (QWidget* control :
         {static_cast<QWidget*>(ui->CheckListBoxParameters), static_cast<QWidget*>(ui->ButtonUpdate),
          static_cast<QWidget*>(ui->RadioGroupOnline)})
        control->setEnabled(!advanced);
}

// Stores the mode and switches the controls, but doesn't rebuild the poll list. After leaving
// manual editing, the list stays as it is until a polling control or the update button rebuilds
// it.
void TMMonitoringSystemView::CheckBoxAllowPollListClick()
{
    if (TMMonitoringSettings* settings = Settings())
        settings->SetAdvanced(ui->CheckBoxAllowPollList->isChecked());
    ApplyAdvancedEnabling();
}

void TMMonitoringSystemView::ButtonAddClick()
{
    TPollItemForm& form = PollItemForm();
    // The form is reused, so without a fresh item it would open with the entry from its last use.
    form.EditedItem = TMPollItem();
    if (ExecModal(form) == QDialog::Accepted)
        if (TMMonitoringSettings* settings = Settings())
            settings->AddPollItem(form.EditedItem);
    RefreshView();
}

void TMMonitoringSystemView::ButtonRemoveClick()
{
    if (TMMonitoringSettings* settings = Settings())
        settings->DeletePollItem(static_cast<uint32_t>(SelectedRow(ui->DrawGrid1)));
    RefreshView();
}

void TMMonitoringSystemView::ButtonDuplicateClick()
{
    if (TMMonitoringSettings* settings = Settings())
        settings->AddPollItem(settings->GetPollItem(static_cast<uint32_t>(SelectedRow(ui->DrawGrid1))));
    RefreshView();
}

void TMMonitoringSystemView::ButtonEditClick()
{
    TMMonitoringSettings* settings = Settings();
    if (!settings)
        return;
    // The row is fixed before the form opens, so the accepted item goes back to the row it came
    // from even if the grid's current row changes meanwhile.
    const auto row = static_cast<uint32_t>(SelectedRow(ui->DrawGrid1));
    TPollItemForm& form = PollItemForm();
    form.EditedItem = settings->GetPollItem(row);
    // The form works on its own EditedItem, and the settings are changed only on acceptance. They
    // are looked up again first, since the modal form runs an event loop.
    if (ExecModal(form) == QDialog::Accepted)
        if ((settings = Settings()))
            settings->SetPollItem(row, form.EditedItem);
    RefreshView();
}

// ---- the monitoring program ----

void TMMonitoringSystemView::Button1Click()
{
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return;
    // Answering no doesn't stop the start: the program then gets the file name without the unsaved
    // changes having been written.
    if (system->IsModified() &&
        ConfirmYesNo("The system should be saved before Monitoring is started. Save now?"))
        ExecuteMainWindowAction("FileSaveSystem");
    // The save may have run dialogs and loops: look the system up again.
    system = GetCurrentSystem();
    if (!system)
        return;
    // The file name is one argument as it stands; a system never saved starts the program
    // without one.
    std::vector<std::string> args;
    if (!system->GetFileName().empty())
        args.push_back(system->GetFileName());
    // A false result means the program could not be launched, and the person is told which one.
    if (!StartProgram(kMonitorProgram, args))
        ShowErrorBox(std::string("The monitoring program ") + kMonitorProgram + " could not be started.");
}

}  // namespace wyx
