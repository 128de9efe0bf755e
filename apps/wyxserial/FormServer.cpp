/*
 * Builds the server window and moves settings and log lines between its widgets and the
 * TSerialServer it owns. Settings go from the file into loaded_ and the widgets, and from the
 * widgets to the server, either on an edit or through a Save that also restarts listening.
 * loading_ mutes the edit handlers while the widgets are being filled. Log lines are fetched by a
 * timer, while port status changes come from the server as queued calls to the window.
 * LoadSettings has to run after construction, since the constructor itself does not start
 * listening.
 */
#include "FormServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "foundation/Dialogs.h"
#include "foundation/VersionInfo.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "serialserver/CommPortHolder.h"
#include "serialserver/SerialPortMap.h"
#include "ui_common/QtText.h"
#include "ui_common/WheelGuard.h"

namespace wyx {

namespace {

QString Q(const std::string& s)
{
    return ToQString(s);
}

std::string S(const QString& s)
{
    return FromQString(s);
}

// A cell that was never filled has no item at all, so a null item reads as empty text. The blank
// last row of the settings table relies on this.
std::string Cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? S(item->text()) : std::string();
}

// The grid takes ownership of the new item and deletes the one it replaces. On the settings table
// this also raises itemChanged, which is why ShowSettings sets loading_ before filling it.
void SetCell(QTableWidget* grid, int row, int column, const std::string& text)
{
    grid->setItem(row, column, new QTableWidgetItem(Q(text)));
}

// Columns of the port settings table: those of the stored rows, then the device.
constexpr int kDeviceColumn = kPortSettingColumns;
// Column indexes count from 0, so the device column, placed right after the stored ones, has the
// index kPortSettingColumns and the table is one column wider.
constexpr int kPortTableColumns = kPortSettingColumns + 1;
// Columns of the serial port list: the six fields of a status row, then the device.
constexpr int kStatusColumns = 6;

// The Device column's editor: the devices found and configured, or a path typed in.
class TDeviceDelegate : public QStyledItemDelegate {
public:
    // Takes a function instead of a finished list, so that the devices are gathered anew each time
    // an editor opens.
    TDeviceDelegate(std::function<QStringList()> offered, QObject* parent)
        : QStyledItemDelegate(parent), offered_(std::move(offered))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName("ComboBoxDevice");
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItem(QString());  // none: a listed device of the port's name, or no device
        box->addItems(offered_());
        return box;
    }
    // The box is editable, so setCurrentText shows the cell's text even when it is not among the
    // offered devices; a path typed in earlier survives reopening the editor.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    // Trims the text before storing it. The store raises itemChanged on the table, and through
    // that the new device reaches PushSettings.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed(), Qt::EditRole);
    }

private:
    std::function<QStringList()> offered_;
};

// Every column as wide as its header and its widest cell; the last one takes the rest.
void FitColumns(QTableWidget* grid)
{
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
}

// Names of the system's ports, which the Save path hands both to the check of the settings and to
// the writing of them.
std::vector<std::string> ListedPortNames()
{
    std::vector<std::string> names;
    for (const TSerialPortEntry& entry : SerialPortMap().GetSystemPorts())
        names.push_back(entry.name);
    return names;
}

// The device column of the serial port list.
std::string DeviceText(const std::string& port)
{
    std::string device;
    // A missing device still shows its path, so that the user can see which one to plug in; a port
    // with no device at all falls to the default branch.
    switch (SerialPortMap().GetDeviceState(port, device)) {
    case TPortDevice::Present:
        return device;
    case TPortDevice::Missing:
        return device + " (missing)";
    default:
        return "(none)";
    }
}

// Accepts digits alone: a sign, a blank or a decimal point fails. For "80a" ok stays true through
// '8' and '0', turns false at 'a' and cannot turn true again. Empty text passes only with
// emptyAllowed, and a box appears only when warn is 1.
bool CheckIntegerInput(const std::string& text, bool emptyAllowed, int warn)
{
    bool ok = text.empty() ? emptyAllowed : true;
    for (char c : text)
        ok = ok && c >= '0' && c <= '9';
    if (!ok && warn == 1)
        ShowInfoBox("Only integers are allowed input");
    return ok;
}

}  // namespace

// The widgets are built before the log and the refresh handler are hooked up, so that both find a
// complete window. commandPortOverride is kept as given; a 0 is replaced by the real port in
// LoadSettings.
TFormServer::TFormServer(int commandPortOverride, QWidget* parent)
    : QMainWindow(parent), server_(std::make_unique<TSerialServer>()), commandPortOverride_(commandPortOverride)
{
    InstallWheelGuard();
    BuildUi();
    SetServerLog(server_.get());
    // The handler may outlive the window or be called outside its thread. Queuing the call makes
    // the grid change in the window's own thread, and the pointer is tested again there because
    // the window can be gone by the time the call runs.
    QPointer<TFormServer> self(this);
    server_->SetRefreshPortListHandler([self](const std::string& portText) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(), [self, portText] { if (self) self->RefreshPortList(portText); }, Qt::QueuedConnection);
    });
    setWindowTitle(Q("ZORVA Serial Server " + GetProgramVersionText()));
}

// The log target set in the constructor points at server_, which is destroyed after this body. So
// the server is stopped first, while it can still log, and then the pointer is withdrawn before it
// would dangle.
TFormServer::~TFormServer()
{
    StopServer();
    SetServerLog(nullptr);
}

// Runs on close and again from the destructor, so Stop has to bear being called on a server that
// is already stopped.
void TFormServer::StopServer()
{
    server_->Stop();
}

// Creates the four tabs first and connects the edit signals last, so that the start values given
// to the widgets do not trigger PushSettings. Keep that order when adding a setting, and add it to
// both ShowSettings and SettingsFromWindow, or a Save will lose it.
void TFormServer::BuildUi()
{
    setObjectName("FormServer");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    setCentralWidget(PageControl1);

    // Server Log
    auto* logTab = new QWidget;
    auto* logLayout = new QVBoxLayout(logTab);
    ListBoxLog = new QListWidget;
    ListBoxLog->setObjectName("ListBoxLog");
    ListBoxLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // One line per item: without this every new line is laid out just to learn its height, which
    // cost more than the exchanges that the lines report.
    ListBoxLog->setUniformItemSizes(true);
    logLayout->addWidget(ListBoxLog);
    auto* logButtons = new QHBoxLayout;
    ButtonCopy = new QPushButton("Copy to clipboard");
    ButtonCopy->setObjectName("ButtonCopy");
    ButtonCopyAll = new QPushButton("Copy all to clipboard");
    ButtonCopyAll->setObjectName("ButtonCopyAll");
    ButtonClear = new QPushButton("Clear");
    ButtonClear->setObjectName("ButtonClear");
    logButtons->addWidget(ButtonCopy);
    logButtons->addWidget(ButtonCopyAll);
    logButtons->addWidget(ButtonClear);
    logButtons->addStretch();
    logLayout->addLayout(logButtons);
    PageControl1->addTab(logTab, "Server Log");

    // Serial port list
    auto* listTab = new QWidget;
    auto* listLayout = new QVBoxLayout(listTab);
    StringGrid1 = new QTableWidget(0, kStatusColumns + 1);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setHorizontalHeaderLabels({"Port", "Status", "BPS", "Settings", "IP Port", "Description", "Device"});
    FitColumns(StringGrid1);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(StringGrid1);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* update = PopupMenu1->addAction("Update");
    update->setObjectName("Update1");
    // An empty text asks RefreshPortList for the whole list instead of a single port.
    connect(update, &QAction::triggered, this, [this] { RefreshPortList(""); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });
    listLayout->addWidget(StringGrid1);
    PageControl1->addTab(listTab, "Serial port list");

    // Communication Settings
    auto* commTab = new QWidget;
    auto* commLayout = new QVBoxLayout(commTab);
    const std::string defaultPort = std::to_string(kDefaultCommandPort);
    commLayout->addWidget(
        new QLabel(Q("IP port for interactive command line mode (default " + defaultPort + ")")));
    LabeledEditPort = new QLineEdit(QString::number(kDefaultCommandPort));
    LabeledEditPort->setObjectName("LabeledEditPort");
    LabelPortOverride = new QLabel;
    LabelPortOverride->setObjectName("LabelPortOverride");
    LabelPortOverride->setVisible(false);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(LabeledEditPort);
    portRow->addWidget(LabelPortOverride, 1);
    commLayout->addLayout(portRow);
    commLayout->addWidget(new QLabel("Predefined port settings (default values in parentheses)"));
    // Starts with one blank row, the place where a new port is typed in.
    StringGridPortSettings = new QTableWidget(1, kPortTableColumns);
    StringGridPortSettings->setObjectName("StringGridPortSettings");
    StringGridPortSettings->setHorizontalHeaderLabels(
        {"Serial Port", "BPS (9600)", "Settings (8N1)", "Raw IP Port (none)", "Description", "Device"});
    // A view does not take ownership of a delegate set for a column, so the grid is passed as its
    // parent to have it deleted along with the table.
    StringGridPortSettings->setItemDelegateForColumn(
        kDeviceColumn, new TDeviceDelegate([this] { return OfferedDevices(); }, StringGridPortSettings));
    FitColumns(StringGridPortSettings);
    commLayout->addWidget(StringGridPortSettings);
    commLayout->addWidget(new QLabel("Examples:    COM1    9600    8N1    55561    /dev/ttyUSB0"));
    auto* commButtons = new QHBoxLayout;
    Button1 = new QPushButton("Apply and &Save settings");
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Cancel changes");
    Button2->setObjectName("Button2");
    commButtons->addWidget(Button1);
    commButtons->addWidget(Button2);
    commButtons->addStretch();
    commLayout->addLayout(commButtons);
    PageControl1->addTab(commTab, "Communication Settings");

    // Additional Settings
    auto* addTab = new QWidget;
    auto* addLayout = new QFormLayout(addTab);
    CheckBoxExtraLogs = new QCheckBox("Detailed server logs");
    CheckBoxExtraLogs->setObjectName("CheckBoxExtraLogs");
    CheckBoxExtraLogs->setToolTip("Print transmitted data in hex into the log, etc.");
    CheckBoxInUse = new QCheckBox("Automatic port status detection");
    CheckBoxInUse->setObjectName("CheckBoxInUse");
    CheckBoxInUse->setToolTip(
        "The program will try to open every comm port to find out if they are In Use or Available. Disable this if "
        "the operation is too slow and you don't need the port detection feature.");
    EditTimeout = new QLineEdit(QString::number(kDefaultTimeoutMs));
    EditTimeout->setObjectName("EditTimeout");
    CheckBoxKeepOpen = new QCheckBox("Keep COM ports open (hardware compatibility setting)");
    CheckBoxKeepOpen->setObjectName("CheckBoxKeepOpen");
    CheckBoxKeepOpen->setChecked(true);
    CheckBoxKeepOpen->setToolTip(
        "Does not close COM ports every time an WYX client closes the connection. Enabling this can help in case of "
        "serial port problems");
    EditKeepOpen = new QLineEdit(QString::number(kDefaultKeepOpenSeconds));
    EditKeepOpen->setObjectName("EditKeepOpen");
    EditLogSize = new QLineEdit(QString::number(kDefaultLogSize));
    EditLogSize->setObjectName("EditLogSize");
    addLayout->addRow(CheckBoxExtraLogs);
    addLayout->addRow(CheckBoxInUse);
    addLayout->addRow("Timeout (ms)", EditTimeout);
    addLayout->addRow(CheckBoxKeepOpen);
    addLayout->addRow("Time to keep port open (seconds)", EditKeepOpen);
    addLayout->addRow("Maximum Server Log size (lines in memory)", EditLogSize);
    ButtonApplyAndSave = new QPushButton("Apply and &Save settings");
    ButtonApplyAndSave->setObjectName("ButtonApplyAndSave");
    ButtonCancel = new QPushButton("Cancel changes");
    ButtonCancel->setObjectName("ButtonCancel");
    addLayout->addRow(ButtonApplyAndSave, ButtonCancel);
    PageControl1->addTab(addTab, "Additional Settings");
    // Tabs count from 0, so the window opens on the fourth, Additional Settings.
    PageControl1->setCurrentIndex(3);

    for (QPushButton* b : {Button1, ButtonApplyAndSave}) {
        b->setToolTip("Save settings to registry and start using them.");
        connect(b, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    }
    for (QPushButton* b : {Button2, ButtonCancel}) {
        b->setToolTip("Cancel changes and load old settings from registry");
        connect(b, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    }
    connect(ButtonCopy, &QPushButton::clicked, this, [this] { CopyLog(false); });
    connect(ButtonCopyAll, &QPushButton::clicked, this, [this] { CopyLog(true); });
    connect(ButtonClear, &QPushButton::clicked, ListBoxLog, &QListWidget::clear);
    // The time to keep a port open has a meaning only while the box is checked, so its edit
    // follows the box. ShowSettings sets the same enabled state itself, as toggled is not raised
    // when the value stays the same.
    connect(CheckBoxKeepOpen, &QCheckBox::toggled, this, [this](bool on) {
        EditKeepOpen->setEnabled(on);
        PushSettings();
    });
    // Unlike the timeout edits this one only warns and does not push by itself. Empty text is
    // accepted so that the number can be cleared and retyped.
    connect(LabeledEditPort, &QLineEdit::textChanged, this,
            [](const QString& text) { CheckIntegerInput(S(text), true, 1); });
    // Text in the last row adds another row, so there is always a blank one for the next port.
    // ShowSettings does not set this off: for 2 ports it makes 3 rows and fills rows 0 and 1,
    // leaving row 2 untouched.
    connect(StringGridPortSettings, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() == StringGridPortSettings->rowCount() - 1 && !item->text().isEmpty())
            StringGridPortSettings->setRowCount(StringGridPortSettings->rowCount() + 1);
        PushSettings();
    });
    for (QCheckBox* box : {CheckBoxExtraLogs, CheckBoxInUse})
        connect(box, &QCheckBox::toggled, this, [this] { PushSettings(); });
    // The log size edit is left out: the limit that FlushLogQueue uses, logSizeLimit_, changes
    // only in ShowSettings, that is after a load or a completed Save.
    for (QLineEdit* edit : {EditTimeout, EditKeepOpen})
        connect(edit, &QLineEdit::textChanged, this, [this] { PushSettings(); });

    // Once a second the server gets the chance to deal with ports held open past their time;
    // nothing else in this window calls SweepKeepOpen.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { server_->SweepKeepOpen(); });
    Timer1->start();
    // Log lines are collected ten times a second and added in batches, so a busy server does not
    // cause a redraw for every line.
    LogTimer = new QTimer(this);
    LogTimer->setInterval(100);
    connect(LogTimer, &QTimer::timeout, this, [this] { FlushLogQueue(); });
    LogTimer->start();
    resize(760, 480);
}

// Reads the widgets as they are, half-typed values included: a number that cannot be read becomes
// its default here. ButtonSaveClick therefore tests the number edits itself beforehand, as a bad
// one would otherwise be stored silently as the default.
TServerSettings TFormServer::SettingsFromWindow() const
{
    TServerSettings s;
    // A command port given for this run is not the one stored.
    s.commandModePort = commandPortOverride_ >= 0 ? loaded_.commandModePort : S(LabeledEditPort->text());
    // Has no widget either; it is carried over from the last ShowSettings so that a Save does not
    // reset it.
    s.listenAddress = listenAddress_;
    s.extraLogs = CheckBoxExtraLogs->isChecked();
    s.inUseTesting = CheckBoxInUse->isChecked();
    s.timeout = StrToIntDef(S(EditTimeout->text()), kDefaultTimeoutMs);
    s.keepOpen = CheckBoxKeepOpen->isChecked();
    s.keepOpenTime = StrToIntDef(S(EditKeepOpen->text()), kDefaultKeepOpenSeconds);
    s.logSize = StrToIntDef(S(EditLogSize->text()), kDefaultLogSize);
    // Not in the window: kept as the file has it.
    s.maxSessions = maxSessions_;
    for (int row = 0; row < StringGridPortSettings->rowCount(); ++row) {
        TServerPortSettings p;
        // Names are compared and stored in one form: " com3 " becomes "COM3". The description
        // below is the one field taken untrimmed.
        p.name = UpperCase(Trim(Cell(StringGridPortSettings, row, PORT_COL_NAME)));
        p.bps = Trim(Cell(StringGridPortSettings, row, PORT_COL_BPS));
        p.settings = Trim(Cell(StringGridPortSettings, row, PORT_COL_SETTINGS));
        p.ipPort = Trim(Cell(StringGridPortSettings, row, PORT_COL_RAW_IP_PORT));
        p.description = Cell(StringGridPortSettings, row, PORT_COL_DESCRIPTION);
        p.device = Trim(Cell(StringGridPortSettings, row, kDeviceColumn));
        // Drops the blank row at the end of the table, and with it any other row that has no name.
        if (p.name.empty())
            continue;
        s.ports.push_back(p);
    }
    return s;
}

// Works on its own copy, so loaded_ and the settings to be stored keep their command port. With
// 6000 given for this run and "5000" stored, the server gets "6000" and the file keeps "5000".
TServerSettings TFormServer::RunSettings(TServerSettings settings) const
{
    if (commandPortOverride_ >= 0)
        settings.commandModePort = std::to_string(commandPortOverride_);
    return settings;
}

// Joins three sources: the system's devices, those last read from the file, and those now in the
// table, which may not be saved yet. A configured device thus stays on offer while it is
// unplugged.
QStringList TFormServer::OfferedDevices() const
{
    std::vector<std::string> devices;
    for (const TSerialPortEntry& entry : SerialPortMap().GetSystemPorts())
        devices.push_back(entry.device);
    for (const TServerPortSettings& p : loaded_.ports)
        devices.push_back(p.device);
    for (int row = 0; row < StringGridPortSettings->rowCount(); ++row)
        devices.push_back(Trim(Cell(StringGridPortSettings, row, kDeviceColumn)));
    // unique removes only neighbouring duplicates, so the list has to be sorted first. Empty
    // entries are skipped below because createEditor adds its own blank choice.
    std::sort(devices.begin(), devices.end());
    devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
    QStringList offered;
    for (const std::string& device : devices)
        if (!device.empty())
            offered << Q(device);
    return offered;
}

// Called by the edit handlers. While ShowSettings fills the widgets one by one the window holds a
// mix of old and new values, and loading_ keeps that mix from reaching the server. Start is not
// called here; listening is restarted by a load or a Save.
void TFormServer::PushSettings()
{
    if (!loading_)
        server_->SetSettings(SettingsFromWindow());
}

// Fills the widgets without passing anything to the server; the caller has to do that with
// SetSettings. It also takes over the values that have no widget and the log limit. The digit
// check of the command port does not look at loading_, so it still runs on the text set here.
void TFormServer::ShowSettings(const TServerSettings& s)
{
    loading_ = true;
    if (commandPortOverride_ >= 0) {
        LabeledEditPort->setText(QString::number(commandPortOverride_));
        LabelPortOverride->setText(Q("set by --port for this run; saved: " + s.commandModePort));
    } else {
        LabeledEditPort->setText(Q(s.commandModePort));
    }
    // With a port given for this run the edit shows that port, not the stored one, so it must not
    // be edited; SettingsFromWindow then takes the stored port from loaded_.
    LabeledEditPort->setReadOnly(commandPortOverride_ >= 0);
    LabelPortOverride->setVisible(commandPortOverride_ >= 0);
    CheckBoxExtraLogs->setChecked(s.extraLogs);
    CheckBoxInUse->setChecked(s.inUseTesting);
    CheckBoxKeepOpen->setChecked(s.keepOpen);
    EditKeepOpen->setEnabled(s.keepOpen);
    EditTimeout->setText(QString::number(s.timeout));
    EditKeepOpen->setText(QString::number(s.keepOpenTime));
    EditLogSize->setText(QString::number(s.logSize));
    logSizeLimit_ = s.logSize;
    listenAddress_ = s.listenAddress;
    maxSessions_ = s.maxSessions;
    // clearContents removes the cells but keeps the headers. The extra row is the blank one for a
    // new port.
    StringGridPortSettings->clearContents();
    StringGridPortSettings->setRowCount(static_cast<int>(s.ports.size()) + 1);
    int row = 0;
    for (const TServerPortSettings& p : s.ports) {
        SetCell(StringGridPortSettings, row, PORT_COL_NAME, p.name);
        SetCell(StringGridPortSettings, row, PORT_COL_BPS, p.bps);
        SetCell(StringGridPortSettings, row, PORT_COL_SETTINGS, p.settings);
        SetCell(StringGridPortSettings, row, PORT_COL_RAW_IP_PORT, p.ipPort);
        SetCell(StringGridPortSettings, row, PORT_COL_DESCRIPTION, p.description);
        SetCell(StringGridPortSettings, row, kDeviceColumn, p.device);
        ++row;
    }
    loading_ = false;
}

// Reads the file afresh, shows it, hands it to the server and restarts listening, in that order.
// The result depends on the command port alone; raw port failures are shown here and do not make
// it false.
bool TFormServer::LoadSettings(std::string& error)
{
    TIniFile ini(ServerSettingsPath());
    loaded_ = ReadServerSettings(ini);
    ShowSettings(loaded_);
    // ShowSettings suppressed the pushes, so the server gets the settings here, with the port for
    // this run put in.
    server_->SetSettings(RunSettings(loaded_));
    std::vector<std::string> rawErrors;
    const bool started = server_->Start(error, &rawErrors);
    // After a failed start the override stays 0, so the next load asks for a free port again. On
    // success the window is filled a second time to show the real port number in place of 0.
    if (started && commandPortOverride_ == 0) {
        // A free port picked for this run stays this run's port through later Saves.
        commandPortOverride_ = server_->CommandPort();
        ShowSettings(loaded_);
    }
    for (const std::string& rawError : rawErrors)
        ShowErrorBox(rawError);
    return started;
}

// StrToInt throws on text that is no number, so callers must have tested the edits, as
// ButtonSaveClick does. Too large a log size is corrected in the edit itself; a short timeout is
// only warned about and kept. The result is true in both cases.
bool TFormServer::CheckSettingLimits()
{
    const int32_t logSize = StrToInt(S(EditLogSize->text()));
    if (logSize > kMaxLogSize) {
        const std::string max = std::to_string(kMaxLogSize);
        EditLogSize->setText(Q(max));
        ShowInfoBox("Maximum log size is " + max + " lines. The value is now " + max +
                    ". Saving will proceed.");
    }
    if (StrToInt(S(EditTimeout->text())) < kDefaultTimeoutMs)
        ShowInfoBox("Mimimum recommended timeout is " + std::to_string(kDefaultTimeoutMs) +
                    "ms. If you experience lostmessages (\"No Response\"), please increase the timeout until the "
                    "problems stop.");
    return true;
}

// Port names that the writer rejects are reported one by one and do not stop the save. Only a
// failing UpdateFile makes the result false.
bool TFormServer::SaveSettings(const TServerSettings& s)
{
    TIniFile ini(ServerSettingsPath());
    std::vector<std::string> invalid;
    WriteServerSettings(s, ini, invalid, ListedPortNames());
    for (const std::string& name : invalid)
        ShowInfoBox("Invalid Port name " + name + ", use COMx or COMxx");
    if (!ini.UpdateFile()) {
        ShowErrorBox("Could not write the settings file " + ini.FileName());
        return false;
    }
    return true;
}

// Works in stages, each of which can end the Save: confirmation, number edits, check of the
// settings, binding the ports, writing the file. Up to the binding neither the running server nor
// the file has been touched by the Save, so an early return needs no undoing.
void TFormServer::ButtonSaveClick()
{
    if (!ConfirmYesNo("All connections will be terminated, Continue?"))
        return;
    try {
        // A number edit that holds no number: the conversion error, and nothing is saved.
        for (QLineEdit* edit : {EditLogSize, EditTimeout, EditKeepOpen})
            StrToInt(S(edit->text()));
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
        return;
    }
    // What cannot be stored or served is refused before anything is written; the window keeps
    // the edits so that they can be mended.
    const std::vector<std::string> problems =
        CheckServerSettings(SettingsFromWindow(), ListedPortNames(),
                            commandPortOverride_ > 0 ? static_cast<uint16_t>(commandPortOverride_) : 0);
    if (!problems.empty()) {
        std::string text = "The settings were not saved:";
        for (const std::string& problem : problems)
            text += "\n" + problem;
        ShowErrorBox(text);
        return;
    }
    CheckSettingLimits();
    // Read only now because CheckSettingLimits may have lowered the log size in its edit; settings
    // taken before it would carry the old value.
    const TServerSettings s = SettingsFromWindow();
    // The ports are bound before the settings are stored: one that another program holds is not
    // stored, and the stored settings serve again.
    server_->SetSettings(RunSettings(s));
    std::string error;
    std::vector<std::string> rawErrors;
    const bool started = server_->Start(error, &rawErrors);
    // Stricter than LoadSettings: a single raw port that cannot be bound is enough to refuse the
    // Save, even when the command port was bound.
    if (!started || !rawErrors.empty()) {
        std::string text = "The settings were not saved:";
        if (!started)
            text += "\n" + error;
        for (const std::string& rawError : rawErrors)
            text += "\n" + rawError;
        ShowErrorBox(text);
        // loaded_ still holds what was last read from the file, as it is replaced only after a
        // successful write. The server is started again from it, since the failed attempt replaced
        // the earlier settings.
        server_->SetSettings(RunSettings(loaded_));
        std::string again;
        if (!server_->Start(again))
            ShowErrorBox(again);
        // The window still shows the refused edits, so the server is given the window's values
        // again, as after an edit.
        PushSettings();
        return;
    }
    if (!SaveSettings(s))
        return;
    // Reads the file back instead of copying s, so that loaded_ and the window show what was
    // really stored. The ports are already bound by the Start above, so no further one follows.
    loaded_ = ReadServerSettings(TIniFile(ServerSettingsPath()));
    ShowSettings(loaded_);
    server_->SetSettings(RunSettings(loaded_));
    RefreshPortList("");
    ShowInfoBox("Settings saved");
}

// Goes back to the file, not to loaded_, so changes made to the file by hand since the last load
// come in too. The restart in LoadSettings is what ends the connections and calls for the
// question.
void TFormServer::ButtonCancelClick()
{
    if (!ConfirmYesNo("All connections will be terminated, Continue?"))
        return;
    std::string error;
    if (!LoadSettings(error)) {
        ShowErrorBox(error);
        return;
    }
    RefreshPortList("");
    ShowInfoBox("Settings restored from registry");
}

// Moves the waiting lines from the server to the list, trimming old ones first. New lines are
// added after the trim, so the list can exceed its limit until the next call, which then runs past
// the early return even with no new lines.
void TFormServer::FlushLogQueue()
{
    const std::vector<std::string> lines = server_->TakeLogLines();
    const int count = ListBoxLog->count();
    if (count <= logSizeLimit_ && lines.empty())
        return;
    // Painting is held back until the batch is in, so the list is redrawn once and not per line.
    ListBoxLog->setUpdatesEnabled(false);
    if (count > logSizeLimit_) {
        // Removes the excess and a tenth of the limit on top, so that a full log is not trimmed
        // again at once. With a limit of 1000 and 1050 lines, 100 + 50 = 150 go and 900 stay.
        const int remove = logSizeLimit_ / 10 + (count - logSizeLimit_);
        // takeItem gives up the list's ownership, so the item must be deleted here.
        for (int i = 0; i < remove && ListBoxLog->count() > 0; ++i)
            delete ListBoxLog->takeItem(0);
    }
    for (const std::string& line : lines)
        ListBoxLog->addItem(Q(line));
    ListBoxLog->setUpdatesEnabled(true);
    ListBoxLog->scrollToBottom();
}

// With empty text the whole list is rebuilt; otherwise the text starts with a port name and just
// that port's row is updated. Exceptions from the status query end in an error box, so that none
// leaves a slot or a queued call.
void TFormServer::RefreshPortList(const std::string& portText)
{
    StringGrid1->setHorizontalHeaderLabels({"Port", "Status", "BPS", "Settings", "IP Port", "Description", "Device"});
    // Splits one comma-separated status row, with quotes around fields that contain commas.
    // Missing fields are written as empty text, so no value of an earlier refresh stays behind.
    // The device is looked up by the first field, the port name.
    auto fill = [this](int row, const std::string& statusRow) {
        TStringList fields;
        fields.SetDelimitedText(statusRow, ',', '"');
        for (int col = 0; col < kStatusColumns; ++col)
            SetCell(StringGrid1, row, col, col < fields.Count() ? fields[col] : std::string());
        SetCell(StringGrid1, row, kStatusColumns, fields.Count() > 0 ? DeviceText(fields[0]) : std::string());
    };
    try {
        if (portText.empty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const std::string list = server_->PortStatus().GetPortStatusList(false);
            QApplication::restoreOverrideCursor();
            std::vector<std::string> rows;
            size_t start = 0;
            // Takes the rows ended by a line break. For "A\r\nB\r\n" the first end is 1, start
            // moves to 3, the next end is 4, and the rows are "A" and "B"; text after the last
            // break would not be taken.
            for (size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
                rows.push_back(list.substr(start, end - start));
            StringGrid1->setRowCount(static_cast<int>(rows.size()));
            for (size_t i = 0; i < rows.size(); ++i)
                fill(static_cast<int>(i), rows[i]);
            return;
        }
        // Without a comma find returns npos and the whole text is the name; "COM3,x" gives "COM3".
        // A port that is not in the grid is ignored, as adding rows is left to the full refresh.
        const std::string name = portText.substr(0, portText.find(','));
        for (int row = 0; row < StringGrid1->rowCount(); ++row)
            if (Cell(StringGrid1, row, 0) == name)
                fill(row, name + "," + server_->PortStatus().GetPortStatusText(name, false));
    } catch (const std::exception& e) {
        // Needed when the status query throws before the wait cursor is taken back. If no override
        // cursor is set, Qt ignores the call.
        QApplication::restoreOverrideCursor();
        ShowErrorBox(e.what());
    }
}

// Copies in the order of the list, whatever order the lines were selected in, and ends each with a
// carriage return and line feed.
void TFormServer::CopyLog(bool all)
{
    QString text;
    for (int i = 0; i < ListBoxLog->count(); ++i)
        if (all || ListBoxLog->item(i)->isSelected())
            text += ListBoxLog->item(i)->text() + "\r\n";
    QApplication::clipboard()->setText(text);
}

void TFormServer::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    RefreshPortList("");
}

// The flag has to be set before close, because close calls closeEvent at once and that is where
// the question is asked.
void TFormServer::ForceClose()
{
    forceClose_ = true;
    close();
}

// Declining leaves both the window and the server running. Otherwise the sessions are ended here,
// without waiting for the window to be destroyed.
void TFormServer::closeEvent(QCloseEvent* event)
{
    if (!forceClose_ && !ConfirmYesNo("Really Exit Zorva Serial Server?")) {
        event->ignore();
        return;
    }
    StopServer();
    event->accept();
}

}  // namespace wyx
