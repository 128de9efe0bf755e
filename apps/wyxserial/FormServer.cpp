#include "FormServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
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
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Dialogs.h"
#include "foundation/VersionInfo.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "serialserver/CommPortHolder.h"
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

std::string Cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? S(item->text()) : std::string();
}

void SetCell(QTableWidget* grid, int row, int column, const std::string& text)
{
    grid->setItem(row, column, new QTableWidgetItem(Q(text)));
}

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

TFormServer::TFormServer(int commandPortOverride, QWidget* parent)
    : QMainWindow(parent), server_(std::make_unique<TSerialServer>()), commandPortOverride_(commandPortOverride)
{
    InstallWheelGuard();
    BuildUi();
    SetServerLog(server_.get());
    QPointer<TFormServer> self(this);
    server_->SetRefreshPortListHandler([self](const std::string& portText) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(), [self, portText] { if (self) self->RefreshPortList(portText); }, Qt::QueuedConnection);
    });
    setWindowTitle(Q("ZORVA Serial Server " + GetProgramVersionText()));
}

TFormServer::~TFormServer()
{
    StopServer();
    SetServerLog(nullptr);
}

void TFormServer::StopServer()
{
    server_->Stop();
}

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
    StringGrid1 = new QTableWidget(0, 6);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setHorizontalHeaderLabels({"Port", "Status", "BPS", "Settings", "IP Port", "Description"});
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(StringGrid1);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* update = PopupMenu1->addAction("Update");
    update->setObjectName("Update1");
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
    commLayout->addWidget(LabeledEditPort);
    commLayout->addWidget(new QLabel("Predefined port settings (default values in parentheses)"));
    StringGridPortSettings = new QTableWidget(1, 5);
    StringGridPortSettings->setObjectName("StringGridPortSettings");
    StringGridPortSettings->setHorizontalHeaderLabels(
        {"Serial Port", "BPS (9600)", "Settings (8N1)", "Raw IP Port (none)", "Description"});
    commLayout->addWidget(StringGridPortSettings);
    commLayout->addWidget(new QLabel("Examples:    COM1    9600    8N1    55561"));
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
    connect(CheckBoxKeepOpen, &QCheckBox::toggled, this, [this](bool on) {
        EditKeepOpen->setEnabled(on);
        PushSettings();
    });
    connect(LabeledEditPort, &QLineEdit::textChanged, this,
            [](const QString& text) { CheckIntegerInput(S(text), true, 1); });
    connect(StringGridPortSettings, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() == StringGridPortSettings->rowCount() - 1 && !item->text().isEmpty())
            StringGridPortSettings->setRowCount(StringGridPortSettings->rowCount() + 1);
        PushSettings();
    });
    for (QCheckBox* box : {CheckBoxExtraLogs, CheckBoxInUse})
        connect(box, &QCheckBox::toggled, this, [this] { PushSettings(); });
    for (QLineEdit* edit : {EditTimeout, EditKeepOpen})
        connect(edit, &QLineEdit::textChanged, this, [this] { PushSettings(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { server_->SweepKeepOpen(); });
    Timer1->start();
    LogTimer = new QTimer(this);
    LogTimer->setInterval(100);
    connect(LogTimer, &QTimer::timeout, this, [this] { FlushLogQueue(); });
    LogTimer->start();
    resize(760, 480);
}

TServerSettings TFormServer::SettingsFromWindow() const
{
    TServerSettings s;
    s.commandModePort = S(LabeledEditPort->text());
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
        p.name = Cell(StringGridPortSettings, row, 0);
        p.bps = Cell(StringGridPortSettings, row, 1);
        p.settings = Cell(StringGridPortSettings, row, 2);
        p.ipPort = Cell(StringGridPortSettings, row, 3);
        p.description = Cell(StringGridPortSettings, row, 4);
        if (Trim(p.name).empty())
            continue;
        auto device = devices_.find(UpperCase(Trim(p.name)));
        if (device != devices_.end())
            p.device = device->second;
        s.ports.push_back(p);
    }
    return s;
}

void TFormServer::PushSettings()
{
    if (!loading_)
        server_->SetSettings(SettingsFromWindow());
}

bool TFormServer::LoadSettings(std::string& error)
{
    TIniFile ini(ServerSettingsPath());
    TServerSettings s = ReadServerSettings(ini);
    if (commandPortOverride_ >= 0)
        s.commandModePort = std::to_string(commandPortOverride_);
    loading_ = true;
    LabeledEditPort->setText(Q(s.commandModePort));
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
    devices_.clear();
    StringGridPortSettings->clearContents();
    StringGridPortSettings->setRowCount(static_cast<int>(s.ports.size()) + 1);
    int row = 0;
    for (const TServerPortSettings& p : s.ports) {
        SetCell(StringGridPortSettings, row, 0, p.name);
        SetCell(StringGridPortSettings, row, 1, p.bps);
        SetCell(StringGridPortSettings, row, 2, p.settings);
        SetCell(StringGridPortSettings, row, 3, p.ipPort);
        SetCell(StringGridPortSettings, row, 4, p.description);
        if (!p.device.empty())
            devices_[UpperCase(Trim(p.name))] = p.device;
        ++row;
    }
    loading_ = false;
    server_->SetSettings(s);
    return server_->Start(error);
}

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

void TFormServer::SaveSettings()
{
    TIniFile ini(ServerSettingsPath());
    std::vector<std::string> invalid;
    TServerSettings s = SettingsFromWindow();
    if (commandPortOverride_ >= 0) {
        // A port given on the command line is for this run only.
        s.commandModePort =
            ini.ReadString("Settings", "CommandModePort", std::to_string(kDefaultCommandPort));
    }
    WriteServerSettings(s, ini, invalid);
    for (const std::string& name : invalid)
        ShowInfoBox("Invalid Port name " + name + ", use COMx or COMxx");
    if (!ini.UpdateFile())
        ShowErrorBox("Could not write the settings file " + ini.FileName());
}

void TFormServer::ButtonSaveClick()
{
    if (!ConfirmYesNo("All connections will be terminated, Continue?"))
        return;
    try {
        CheckSettingLimits();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
        return;
    }
    SaveSettings();
    std::string error;
    if (!LoadSettings(error)) {
        ShowErrorBox(error);
        return;
    }
    RefreshPortList("");
    ShowInfoBox("Settings saved");
}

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

void TFormServer::FlushLogQueue()
{
    const std::vector<std::string> lines = server_->TakeLogLines();
    const int count = ListBoxLog->count();
    if (count <= logSizeLimit_ && lines.empty())
        return;
    ListBoxLog->setUpdatesEnabled(false);
    if (count > logSizeLimit_) {
        const int remove = logSizeLimit_ / 10 + (count - logSizeLimit_);
        for (int i = 0; i < remove && ListBoxLog->count() > 0; ++i)
            delete ListBoxLog->takeItem(0);
    }
    for (const std::string& line : lines)
        ListBoxLog->addItem(Q(line));
    ListBoxLog->setUpdatesEnabled(true);
    ListBoxLog->scrollToBottom();
}

void TFormServer::RefreshPortList(const std::string& portText)
{
    StringGrid1->setHorizontalHeaderLabels({"Port", "Status", "BPS", "Settings", "IP Port", "Description"});
    auto fill = [this](int row, const std::string& statusRow) {
        TStringList fields;
        fields.SetDelimitedText(statusRow, ',', '"');
        for (int col = 0; col < 6; ++col)
            SetCell(StringGrid1, row, col, col < fields.Count() ? fields[col] : std::string());
    };
    try {
        if (portText.empty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const std::string list = server_->PortStatus().GetPortStatusList(false);
            QApplication::restoreOverrideCursor();
            std::vector<std::string> rows;
            size_t start = 0;
            for (size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
                rows.push_back(list.substr(start, end - start));
            StringGrid1->setRowCount(static_cast<int>(rows.size()));
            for (size_t i = 0; i < rows.size(); ++i)
                fill(static_cast<int>(i), rows[i]);
            return;
        }
        const std::string name = portText.substr(0, portText.find(','));
        for (int row = 0; row < StringGrid1->rowCount(); ++row)
            if (Cell(StringGrid1, row, 0) == name)
                fill(row, name + "," + server_->PortStatus().GetPortStatusText(name, false));
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ShowErrorBox(e.what());
    }
}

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

void TFormServer::ForceClose()
{
    forceClose_ = true;
    close();
}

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
