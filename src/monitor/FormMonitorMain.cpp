// The main window of wyxmon: its controls, the first show with the command-line system, Open,
// the timer step and what the monitor's tables and memos look like on screen.

#include "monitor/FormMonitorMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "foundation/Dialogs.h"
#include "foundation/Paths.h"
#include "foundation/VersionInfo.h"
#include "model/MActionHost.h"
#include "monitor/FrameGraphs.h"
#include "monitoring/MClock.h"
#include "monitoring/MLinkMap.h"
#include "monitoring/MMonitor.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "ui_common/DrawPanel.h"
#include "ui_common/QtText.h"
#include "ui_common/WheelGuard.h"

namespace wyx {

// What an action tells the person goes to the log memo: the timer step never waits for a box.
class TMonitorActionHost : public TActionHost {
public:
    // The pointer starts null and the window's constructor sets it right after the monitor is
    // made. Text told before that is dropped.
    void Tell(const std::string& text) override
    {
        if (monitor)
            monitor->LogMessage(text);
    }
    TMMonitor* monitor = nullptr;
};

namespace {

// Makes a read-only text view that keeps at most maxLines lines: once it is full, Qt drops the
// oldest line for each new one. A maxLines of 0 would mean no limit to Qt.
QPlainTextEdit* NewMemo(const char* name, QWidget* parent, int maxLines)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setMaximumBlockCount(maxLines);
    return memo;
}

QPushButton* NewButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    return button;
}

QLabel* NewLabel(const char* caption, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(caption), parent);
}

// The modem pictures of the link map: four normal ones (0 to 3), then the same four marked for an
// alarm (4 to 7).
QList<QImage> ModemPictures(int size)
{
    // The place in the list is alarm * 4 + colour, so the third colour is picture 2 normally and 2
    // + 4 = 6 with the alarm mark. Adding a colour here would shift the alarm pictures.
    const QColor normal[4] = {QColor(40, 90, 200), QColor(40, 150, 60), QColor(120, 80, 160), QColor(90, 90, 90)};
    QList<QImage> pictures;
    for (int alarm = 0; alarm < 2; ++alarm) {
        for (const QColor& colour : normal) {
            QImage picture(size, size, QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it must be cleared before the rounded
            // corners are drawn over it.
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(alarm ? QColor(255, 0, 0) : colour.darker(), size >= 16 ? 2 : 1));
            p.setBrush(alarm ? QColor(255, 80, 80) : colour);
            // The inset of 1 leaves room for the outline. At size 32 the square runs from 1 to 31
            // with a corner radius of 6.4, at size 10 from 1 to 9 with a radius of 2.
            p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
            // The white mast and arc are left out below 16 pixels, so the 10-pixel set shows plain
            // coloured squares.
            if (size >= 16) {
                p.setPen(QPen(Qt::white, 2));
                p.drawLine(QPointF(size / 2.0, size * 0.2), QPointF(size / 2.0, size * 0.75));
                // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and
                // spans 120, ending at 150, which makes a cap centred over the mast.
                p.drawArc(QRectF(size * 0.25, size * 0.15, size * 0.5, size * 0.3), 30 * 16, 120 * 16);
            }
            pictures.push_back(picture);
        }
    }
    return pictures;
}

}  // namespace

TFormMain::TFormMain(IMClock& clock, int tickMs, QWidget* parent)
    : QMainWindow(parent),
      actionHost_(std::make_unique<TMonitorActionHost>()),
      monitor_(std::make_unique<TMMonitor>(clock))
{
    InstallWheelGuard();
    // The host and the monitor point at each other, so both are made in the initialiser list
    // before they are joined here.
    actionHost_->monitor = monitor_.get();
    monitor_->SetActionHost(actionHost_.get());
    monitor_->SetErrorReporter([](const std::string& text) { ShowErrorBox(text); });
    // While monitoring stops the window stays alive; the monitor refuses steps meanwhile.
    monitor_->SetWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
    // BuildForm hands the monitor to the pages and creates Timer1, PageControl1 and the memo
    // views, so it runs after the monitor is set up and before the lines below use those controls.
    BuildForm();
    // This sets just the interval. The timer is started by SetMonitoring once the monitor reports
    // that it is running.
    Timer1->setInterval(tickMs);
    PageControl1->setCurrentIndex(0);
    SyncMemos();
}

TFormMain::~TFormMain()
{
    // The order matters: no more steps, then no wait hook that could run window events during
    // destruction, then the monitor itself. It goes while the action host and the link map, to
    // which it holds plain pointers, still exist as members.
    Timer1->stop();
    monitor_->SetWaitHook(nullptr);
    monitor_.reset();
}

// Builds the controls in code. The order of the addTab calls is part of the behaviour, because
// other code uses page numbers: 1 for the graphs, 4 for the alarms and 7 for the hidden comm log.
// A page inserted earlier means changing those numbers too.
void TFormMain::BuildForm()
{
    setObjectName("FormMain");
    resize(813, 732);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    PanelAlarms = NewButton("PanelAlarms", "NO ALARMS", central);
    PanelAlarms->setFixedHeight(35);
    // The alarm panel is a button so that a click leads straight to the Alarms page, index 4.
    connect(PanelAlarms, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(4); });
    layout->addWidget(PanelAlarms);

    // Under the alarm panel, on every page, while log lines cannot be written.
    LabelLogOutage = new QLabel(central);
    LabelLogOutage->setObjectName("LabelLogOutage");
    LabelLogOutage->setWordWrap(true);
    // Plain text keeps Qt from reading characters such as "<" in the message as markup.
    LabelLogOutage->setTextFormat(Qt::PlainText);
    LabelLogOutage->setStyleSheet("background-color: #ffb000; color: black; font-weight: bold; padding: 4px;");
    // Hidden until SyncLogOutage finds a text to show.
    LabelLogOutage->hide();
    layout->addWidget(LabelLogOutage);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    // Page 0: the link map with its bar.
    auto* linkPage = new QWidget;
    linkPage->setObjectName("TabSheet3");
    auto* linkLayout = new QVBoxLayout(linkPage);
    auto* bar = new QWidget(linkPage);
    bar->setObjectName("Panel8");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    ComboBoxNet = new QComboBox(bar);
    ComboBoxNet->setObjectName("ComboBoxNet");
    ComboBoxNet->setMinimumWidth(200);
    ComboBoxIconSize = new QComboBox(bar);
    ComboBoxIconSize->setObjectName("ComboBoxIconSize");
    // The items are added before the signal is connected, so filling the list does not run the
    // handler. ComboBoxIconSizeChange takes index 0 to mean the large icons.
    ComboBoxIconSize->addItems({"Large Icons", "Small Icons"});
    ComboBoxIconSize->setCurrentIndex(0);
    CheckBoxAdditionalInfo = new QCheckBox("Show diagnostics on labels", bar);
    CheckBoxAdditionalInfo->setObjectName("CheckBoxAdditionalInfo");
    barLayout->addWidget(ComboBoxNet);
    barLayout->addWidget(ComboBoxIconSize);
    barLayout->addWidget(CheckBoxAdditionalInfo);
    barLayout->addStretch(1);
    linkLayout->addWidget(bar);
    LinkMap = new TDrawPanel(linkPage);
    LinkMap->setObjectName("LinkMap");
    linkLayout->addWidget(LinkMap, 1);
    // Both picture lists are members because the panel is given their address, not a temporary.
    // They are filled before the first address is handed over.
    ImageListModems = ModemPictures(32);
    ImageListSmall = ModemPictures(10);
    LinkMap->SetIconImageList(&ImageListModems);
    // The map view takes the panel by reference, so the panel has to exist first. The monitor then
    // gets a plain pointer to the view, while the window keeps ownership.
    linkMap_ = std::make_unique<TMLinkMap>(*monitor_, *LinkMap);
    monitor_->LinkMap = linkMap_.get();
    connect(ComboBoxNet, &QComboBox::currentIndexChanged, this, [this] { ComboBoxNetChange(); });
    connect(ComboBoxIconSize, &QComboBox::currentIndexChanged, this, [this] { ComboBoxIconSizeChange(); });
    // clicked comes from the person's own clicks, not from setChecked, so code that sets the box
    // must also set AdditionalInfo itself.
    connect(CheckBoxAdditionalInfo, &QCheckBox::clicked, this, [this] { CheckBoxAdditionalInfoClick(); });
    PageControl1->addTab(linkPage, "Link Map");

    // Page 1: the trend graphs with their series list.
    Graphs = new TFrameGraphs(*monitor_);
    PageControl1->addTab(Graphs, "Trend Graphs");
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageControl1Change(index); });

    // Page 2: the log memo.
    auto* logPage = new QWidget;
    logPage->setObjectName("TabLog");
    auto* logLayout = new QVBoxLayout(logPage);
    // The view may hold a tenth more lines than the monitor's default limit: a limit of 1000 would
    // give 1100. Multiplying before dividing keeps the integer result from being cut too early.
    // LoadLogFile sets this again from the memo's current limit.
    Memo1 = NewMemo("Memo1", logPage, static_cast<int>(TMMonitor::kDefaultMaxLogLines * 11 / 10));
    LabelLogFileName = new QLabel(logPage);
    LabelLogFileName->setObjectName("LabelLogFileName");
    logLayout->addWidget(Memo1, 1);
    logLayout->addWidget(LabelLogFileName);
    PageControl1->addTab(logPage, "Log");

    // Page 3: the status grid.
    auto* statusPage = new QWidget;
    statusPage->setObjectName("TabStatus");
    auto* statusLayout = new QVBoxLayout(statusPage);
    // Starts with no rows. The six columns are also fixed in the widths below and in the cell loop
    // of RefreshStatusGrid, so all three must change together.
    StringGrid1 = new QTableWidget(0, 6, statusPage);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {64, 83, 52, 136, 80, 174};
    for (int c = 0; c < 6; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    statusLayout->addWidget(StringGrid1);
    PageControl1->addTab(statusPage, "Status");

    // Page 4: new and old alarms.
    const int eventLines = static_cast<int>(TMMonitor::kEventMemoLines);
    auto* alarmsPage = new QWidget;
    alarmsPage->setObjectName("TabSheetAlarms");
    auto* alarmsLayout = new QVBoxLayout(alarmsPage);
    alarmsLayout->addWidget(NewLabel("New Alarms", alarmsPage));
    MemoAlarms = NewMemo("MemoAlarms", alarmsPage, eventLines);
    alarmsLayout->addWidget(MemoAlarms, 1);
    auto* moveButton = NewButton("ButtonClearNewAlarms", "Move to Old Alarms", alarmsPage);
    connect(moveButton, &QPushButton::clicked, this, [this] { MoveToOldAlarms(); });
    alarmsLayout->addWidget(moveButton, 0, Qt::AlignLeft);
    alarmsLayout->addWidget(NewLabel("Old Alarms", alarmsPage));
    MemoOldAlarms = NewMemo("MemoOldAlarms", alarmsPage, eventLines);
    alarmsLayout->addWidget(MemoOldAlarms, 1);
    auto* clearOld = NewButton("ButtonClearOldAlarms", "Clear", alarmsPage);
    connect(clearOld, &QPushButton::clicked, this, [this] {
        // The monitor's memo and the view are separate copies of the text. Both are cleared here,
        // so the page is empty at once without waiting for SyncMemos.
        monitor_->OldAlarmMemo.Clear();
        MemoOldAlarms->clear();
    });
    alarmsLayout->addWidget(clearOld, 0, Qt::AlignLeft);
    PageControl1->addTab(alarmsPage, "Alarms");

    // Pages 5 and 6: triggers and actions.
    auto eventPage = [&](const char* pageName, const char* label, const char* memoName, const char* buttonName,
                         TMMemo& memo, QPlainTextEdit*& view, const char* caption) {
        // Builds one page with a label, a memo and a Clear button, and returns the new view
        // through the reference parameter, which fills MemoTriggers or MemoActions for the shown_
        // table below.
        auto* page = new QWidget;
        page->setObjectName(pageName);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(NewLabel(label, page));
        view = NewMemo(memoName, page, eventLines);
        pageLayout->addWidget(view, 1);
        auto* clear = NewButton(buttonName, "Clear", page);
        // The click handler outlives this call, so it keeps its own copy of the view pointer. The
        // memo is held by reference, which works because it belongs to the monitor and not to this
        // function.
        QPlainTextEdit* target = view;
        connect(clear, &QPushButton::clicked, this, [&memo, target] {
            memo.Clear();
            target->clear();
        });
        pageLayout->addWidget(clear, 0, Qt::AlignLeft);
        PageControl1->addTab(page, caption);
    };
    eventPage("TabSheet1", "Triggers activated", "MemoTriggers", "ButtonClearTriggers", monitor_->TriggerMemo,
              MemoTriggers, "Triggers");
    eventPage("TabSheet2", "Actions taken", "MemoActions", "ButtonClearActions", monitor_->ActionMemo, MemoActions,
              "Actions");

    // Page 7: the comm log, its tab hidden.
    auto* commPage = new QWidget;
    commPage->setObjectName("TabSheet4");
    auto* commLayout = new QVBoxLayout(commPage);
    MemoCommlog = NewMemo("MemoCommlog", commPage, 1000);
    commLayout->addWidget(MemoCommlog, 1);
    auto* commBar = new QHBoxLayout;
    auto* logging = new QCheckBox("Logging", commPage);
    logging->setObjectName("CheckBoxCommLogging");
    connect(logging, &QCheckBox::toggled, MemoCommlog, &QWidget::setEnabled);
    // Matches the unchecked Logging box. The toggled signal fires on changes only, so the starting
    // state has to be set by hand.
    MemoCommlog->setEnabled(false);
    auto* autoscroll = new QCheckBox("Autoscroll", commPage);
    autoscroll->setObjectName("CheckBoxAutoscroll");
    auto* lines = new QLineEdit("1000", commPage);
    lines->setObjectName("EditLines");
    auto* clearComm = NewButton("Button1", "Clear", commPage);
    connect(clearComm, &QPushButton::clicked, MemoCommlog, &QPlainTextEdit::clear);
    commBar->addWidget(logging);
    commBar->addWidget(autoscroll);
    commBar->addWidget(NewLabel("Lines", commPage));
    commBar->addWidget(lines);
    commBar->addWidget(clearComm);
    commBar->addStretch(1);
    commLayout->addLayout(commBar);
    PageControl1->addTab(commPage, "Commlog");
    // Hiding the tab keeps the page and its index, unlike removing it.
    PageControl1->setTabVisible(7, false);

    // Menus.
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("File1");
    Open1 = file->addAction("&Open...");
    Open1->setObjectName("Open1");
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    OpenLog = file->addAction("&Load logs...");
    OpenLog->setObjectName("OpenLog");
    connect(OpenLog, &QAction::triggered, this, [this] { OpenLogClick(); });
    file->addSeparator();
    Exit1 = file->addAction("&Exit");
    Exit1->setObjectName("Exit1");
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    QMenu* monitoring = menuBar()->addMenu("&Monitoring");
    monitoring->setObjectName("Monitoring1");
    // This is the action of the menu itself, so SyncMenus can change the title seen in the menu
    // bar.
    Monitoring1 = monitoring->menuAction();
    Monitoring1->setObjectName("Monitoring1");
    Start1 = monitoring->addAction("Start");
    Start1->setObjectName("Start1");
    // Start and Stop both begin disabled. SyncMenus enables the one that fits after SetMonitoring
    // has first taken effect.
    Start1->setEnabled(false);
    connect(Start1, &QAction::triggered, this, [this] { SetMonitoring(true); });
    Stop1 = monitoring->addAction("Stop");
    Stop1->setObjectName("Stop1");
    Stop1->setEnabled(false);
    connect(Stop1, &QAction::triggered, this, [this] { SetMonitoring(false); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Pairs each of the monitor's memos with its view, so the views must already exist. The log
    // memo has to stay first, because LoadLogFile reaches it through shown_.front().
    shown_ = {{&monitor_->LogMemo, Memo1, 0},
              {&monitor_->TriggerMemo, MemoTriggers, 0},
              {&monitor_->ActionMemo, MemoActions, 0},
              {&monitor_->AlarmMemo, MemoAlarms, 0},
              {&monitor_->OldAlarmMemo, MemoOldAlarms, 0}};
    // alarmShown_ is still -1 here, so this call does paint the panel green.
    SetAlarmPanel(false);
    RefreshStatusGrid();
}

// Qt sends this on later shows too, for example after the window was hidden, so FormShow itself
// limits the loading to the first one.
void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TFormMain::FormShow()
{
    if (!firstShowDone_) {
        // Set before the load, because the load can run window events or open a box, and a show
        // arriving then must not load a second time.
        firstShowDone_ = true;
        Graphs->FitGridColumns();
        try {
            const std::string& text = CommandLineText;
            // A comma means that more than one parameter was given, and then nothing is loaded:
            // "a.wqx" is tried, "a.wqx,b" is not.
            if (!text.empty() && text.find(',') == std::string::npos) {
                // A name with a slash, or one found from the current folder, is used as it stands.
                // Any other is looked for in the program folder: "a.wqx" becomes the program
                // folder followed by "a.wqx".
                const bool asNamed = text.find('/') != std::string::npos || QFileInfo::exists(ToQString(text));
                commandLineLoadFailed_ = true;  // also when the load raises
                commandLineLoadFailed_ = !LoadSystemFile(asNamed ? text : GetExeDirectory() + text);
                // Monitoring starts here without the question that Open1Click asks. A load that
                // raises goes to the handler below and skips this.
                SetMonitoring(true);
            }
            SetAlarmPanel(false);
        } catch (const std::exception& e) {
            ShowErrorBox(e.what());
        }
    }
    UpdateCaption();
}

void TFormMain::UpdateCaption()
{
    const QString caption =
        ComboBoxNet->currentText() + " - ZORVA WYX Monitoring " + ToQString(GetProgramVersionText());
    setWindowTitle(caption);
    // On some platforms Qt adds the application's display name to window titles. An empty one
    // leaves the caption as built here.
    QApplication::setApplicationDisplayName(QString());
    qApp->setProperty("ApplicationTitle", caption);
}

std::string TFormMain::ReadWorkingDir()
{
    // The file is read anew on each call, so a folder changed while the monitor runs is picked up
    // the next time. A missing key and an empty value both lead to the program folder.
    const TIniFile ini(UserConfigHome() + "/Zorva/ZorvaWYX/1.0/ZorvaWYX.ini");
    const std::string dir = ini.ReadString("Preferences", "WorkingDir", "");
    return dir.empty() ? GetExeDirectory() : dir;
}

void TFormMain::Open1Click()
{
    std::string fileName;
    // A replacement dialog, when set, takes the place of Qt's. The two spell their filters
    // differently, so the Qt branch has its own filter text. An empty name from Qt means that the
    // person cancelled.
    const bool chosen =
        ExecuteOpenDialog
            ? ExecuteOpenDialog(fileName, kOpenFilter, ReadWorkingDir())
            : [&] {
                  const QString name = QFileDialog::getOpenFileName(this, "Open", ToQString(ReadWorkingDir()),
                                                                    "Zorva WYX PC files (*.wqx *.wqxd)");
                  fileName = FromQString(name);
                  return !name.isEmpty();
              }();
    if (!chosen)
        return;
    Open1->setEnabled(false);
    // Paints at once, since the load may keep the event loop from doing it for a while.
    repaint();
    try {
        LoadSystemFile(fileName);
        // With no masters loaded the question is skipped and monitoring stays off. The answer No
        // has the same effect.
        SetMonitoring(!monitor_->MasterIDs.empty() && ConfirmYesNo("Start Monitoring?"));
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
    Open1->setEnabled(true);
}

void TFormMain::OpenLogClick()
{
    // Checked before the dialog opens, so the person does not choose a file in vain.
    if (monitor_->ModemsByID.empty()) {
        ShowInfoBox("A system with modems must be loaded before loading a log file");
        return;
    }
    std::string fileName;
    const bool chosen =
        ExecuteOpenDialog
            ? ExecuteOpenDialog(fileName, kLogFilter, ReadWorkingDir())
            : [&] {
                  const QString name = QFileDialog::getOpenFileName(this, "Load logs", ToQString(ReadWorkingDir()),
                                                                    "Zorva WYX Log File (*.log)");
                  fileName = FromQString(name);
                  return !name.isEmpty();
              }();
    if (!chosen)
        return;
    repaint();
    try {
        LoadLogFile(fileName);
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

void TFormMain::LoadLogFile(const std::string& fileName)
{
    // The monitor reads the file first. The steps below then bring the view, graphs and grid in
    // line with what it now holds.
    const std::vector<std::string> problems = monitor_->LoadLogFile(fileName);
    // The memo shows just the loaded lines.
    TMMemo& memo = monitor_->LogMemo;
    Memo1->setMaximumBlockCount(static_cast<int>(memo.Limit() * 11 / 10));
    Memo1->clear();
    // Sets the shown mark to just before the oldest line still kept. With a Total of 5200 and 5000
    // lines kept the mark becomes 200, so SyncMemos appends exactly those 5000 lines to the
    // cleared view.
    shown_.front().total = memo.Total() - memo.Lines().size();
    Graphs->RefreshGraphs();
    RefreshStatusGrid();
    SyncMemos();
    std::string text;
    for (const std::string& line : problems)
        text += (text.empty() ? "" : "\n") + line;
    ShowInfoBox(text);
}

bool TFormMain::LoadSystemFile(const std::string& fileName)
{
    // The old system must stop before it is replaced. Monitoring stays off afterwards, and the
    // caller decides whether to start it again.
    SetMonitoring(false);
    bool loaded = false;
    try {
        loaded = monitor_->LoadSystemFile(fileName);
    } catch (...) {
        // The monitor is cleared: the selector must not offer the networks of the system before.
        FillNetworkSelector();
        Graphs->SyncSeries();
        RefreshStatusGrid();
        SyncMemos();
        throw;
    }
    FillNetworkSelector();
    Graphs->SyncSeries();
    RefreshStatusGrid();
    SyncMemos();
    return loaded;
}

void TFormMain::PageControl1Change(int index)
{
    GraphsPageActive = index == 1;
    // Timer1Timer leaves the graphs alone while another page is in front, so they are painted
    // again when theirs is opened.
    if (GraphsPageActive)
        Graphs->RepaintScopes();
}

void TFormMain::FillNetworkSelector()
{
    // Clearing and filling would otherwise fire the change signal with a half-filled list. The
    // signal stays blocked and ComboBoxNetChange is called once by hand at the end.
    const QSignalBlocker block(ComboBoxNet);
    ComboBoxNet->clear();
    for (const std::string& name : monitor_->NetworkNames)
        ComboBoxNet->addItem(ToQString(name));
    if (ComboBoxNet->count() > 0)
        ComboBoxNet->setCurrentIndex(0);
    ComboBoxNetChange();
}

void TFormMain::ComboBoxNetChange()
{
    // The index is -1 when no network is loaded. The map is then not refreshed and just the
    // caption is updated.
    const int index = ComboBoxNet->currentIndex();
    if (index >= 0) {
        linkMap_->SelectedIndex = index;
        linkMap_->WorkingDir = ReadWorkingDir();
        // Past the end of the loaded networks (a stale item) nothing is shown.
        RefreshLinkMap(monitor_->NetworkIDAt(index));
    }
    UpdateCaption();
}

void TFormMain::RefreshLinkMap(const std::string& networkId)
{
    // A failure goes to the log instead of a box, and the window carries on.
    try {
        linkMap_->RefreshLinkMap(networkId);
    } catch (const std::exception& e) {
        monitor_->LogMessage(e.what());
    }
}

void TFormMain::ComboBoxIconSizeChange()
{
    // Icon size and line width change together: large icons get links 2 wide, small ones 1. The
    // redraw comes after both are set.
    const bool large = ComboBoxIconSize->currentIndex() == 0;
    LinkMap->SetIconImageList(large ? &ImageListModems : &ImageListSmall);
    LinkMap->vSetLinkWidth(large ? 2 : 1);
    LinkMap->ReDrawPlane();
}

void TFormMain::CheckBoxAdditionalInfoClick()
{
    linkMap_->AdditionalInfo = CheckBoxAdditionalInfo->isChecked();
    if (linkMap_->AdditionalInfo)
        RefreshLinkMap(linkMap_->MapNetworkID);
}

void TFormMain::SetMonitoring(bool on)
{
    // Stopping can run window events through the wait hook, so Open is disabled to keep a new load
    // from starting in the middle of the change.
    Open1->setEnabled(false);
    const bool wasOn = monitor_->IsMonitoring();
    const bool done = monitor_->SetMonitoring(on);
    // The timer follows the monitor's actual state and not the requested one, so a start that did
    // not take effect leaves the timer stopped.
    if (monitor_->IsMonitoring())
        Timer1->start();
    else
        Timer1->stop();
    // The state is compared as well, so the menus also follow when the monitor changed state
    // without reporting success.
    if (done || wasOn != monitor_->IsMonitoring())
        SyncMenus();
    Open1->setEnabled(true);
    SyncMemos();
}

void TFormMain::SyncMenus()
{
    const bool on = monitor_->IsMonitoring();
    Start1->setEnabled(!on);
    Stop1->setEnabled(on);
    // Logs can be loaded just while monitoring is off.
    OpenLog->setEnabled(!on);
    Monitoring1->setText(ToQString(monitor_->MonitoringCaption));
    LabelLogFileName->setText(ToQString(monitor_->LogFileLabel));
}

void TFormMain::Timer1Timer()
{
    // Covers a direct call, or a timeout that arrives after monitoring has stopped.
    if (!monitor_->IsMonitoring())
        return;
    // The timer rests during the step, so events run inside it cannot start another step through
    // the timer. The interval therefore counts from the end of a step: one lasting 500 ms with a
    // 2000 ms interval gives a start about every 2500 ms.
    Timer1->stop();
    const bool any = monitor_->Tick();
    // The whole map is gone through with the graphs only; each result has updated its own icon
    // or link already, on every page.
    try {
        if (GraphsPageActive) {
            Graphs->RefreshGraphs();
            if (any && ComboBoxNet->currentIndex() >= 0)
                linkMap_->RefreshLinkMap(monitor_->NetworkIDAt(ComboBoxNet->currentIndex()));
        }
    } catch (const std::exception& e) {
        monitor_->LogMessage(e.what());
    }
    if (any)
        RefreshStatusGrid();
    SyncMemos();
    // Asked again because monitoring may have ended during the step.
    if (monitor_->IsMonitoring())
        Timer1->start();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // A second close while the end runs (the window's events run meanwhile) waits for it.
    if (shuttingDown_) {
        event->ignore();
        return;
    }
    // The ending runs to completion before the close is passed on, so the window is still there
    // for the events and messages it brings.
    Shutdown();
    QMainWindow::closeEvent(event);
}

void TFormMain::Shutdown()
{
    // Guards against a call made while the first one is still running its events. The flag is
    // cleared at the end, so it does not mark the program as ended.
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    Timer1->stop();
    monitor_->Shutdown();
    // Shows the lines that the monitor's ending has added.
    SyncMemos();
    const std::string& text = monitor_->EndText();
    if (!text.empty() && !endTold_) {
        // Set before the box opens, because the box runs events. It is never cleared, so the text
        // is told once even if Shutdown runs again.
        endTold_ = true;
        // Without a screen the box itself goes to standard error.
        if (GetUserDialogs()) {
            std::fprintf(stderr, "wyxmon: %s\n", text.c_str());
            std::fflush(stderr);
        }
        // Lost lines are shown as an error, any other end text as a warning.
        if (monitor_->EndStatus() == TMMonitor::kEndLinesLost)
            ShowErrorBox(text);
        else
            ShowWarningBox(text);
    }
    shuttingDown_ = false;
}

int TFormMain::ExitStatus() const
{
    return monitor_->EndStatus();
}

void TFormMain::SyncMemos()
{
    for (TdShown& s : shown_) {
        // Total works as a running count, so equal numbers mean nothing new to show.
        if (s.memo->Total() == s.total)
            continue;
        // The memo was emptied or its count went back, so the old mark is useless. The view is
        // cleared and shown again from the start.
        if (s.memo->Lines().empty() || s.memo->Total() < s.total) {
            s.view->clear();
            s.total = 0;
        }
        // All new lines in one append: a log read back brings many thousands at once.
        const std::vector<std::string> lines = s.memo->Since(s.total);
        // With a mark of 120 and a Total of 123 the three new lines are joined by two line ends,
        // and the view adds them as three lines. The check for no lines below matters because
        // appending an empty text would add a blank line.
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i > 0 ? "\n" : "") + lines[i];
        if (!lines.empty())
            s.view->appendPlainText(ToQString(text));
        s.total = s.memo->Total();
    }
    // The monitor raises the flag during its own work. This is where the panel catches up with it.
    SetAlarmPanel(monitor_->AlarmRaised);
    SyncLogOutage();
}

void TFormMain::SyncLogOutage()
{
    const QString text = ToQString(monitor_->LogOutageText());
    // The text is set only when it differs, which spares a new layout at each step.
    if (text != LabelLogOutage->text())
        LabelLogOutage->setText(text);
    LabelLogOutage->setVisible(!text.isEmpty());
}

void TFormMain::SetAlarmPanel(bool alarm)
{
    // The flag is written back even when the panel already looks right, because SyncMemos reads it
    // on its next run.
    monitor_->AlarmRaised = alarm;
    // A change of style sheet is costly, so it is made on a real change only. The starting value
    // -1 equals neither 0 nor 1, which lets the first call through.
    if (alarmShown_ == static_cast<int>(alarm))
        return;
    alarmShown_ = alarm ? 1 : 0;
    PanelAlarms->setText(alarm ? "ALARM!" : "NO ALARMS");
    PanelAlarms->setStyleSheet(alarm ? "background-color: red; color: white; font-weight: bold; border: none;"
                                     : "background-color: green; color: white; font-weight: bold; border: none;");
}

void TFormMain::MoveToOldAlarms()
{
    for (const std::string& line : monitor_->AlarmMemo.Lines())
        monitor_->OldAlarmMemo.Add(line);
    // Cleared after the copy, as the loop above reads these very lines.
    monitor_->AlarmMemo.Clear();
    MemoAlarms->clear();
    // This also resets the monitor's flag. Without it the SyncMemos call at the end would turn the
    // panel red again.
    SetAlarmPanel(false);
    linkMap_->ClearAlarmMarks();
    LinkMap->ReDrawPlane();
    SyncMemos();
}

void TFormMain::RefreshStatusGrid()
{
    // Row 0 holds the headings, so there must be at least that one row, and each row needs six
    // cells. Row r goes to grid row r - 1: four rows give a grid of three.
    const auto rows = monitor_->StatusRows(monitor_->GetClock().Now());
    QStringList header;
    for (const std::string& cell : rows[0])
        header << ToQString(cell);
    StringGrid1->setHorizontalHeaderLabels(header);
    StringGrid1->setRowCount(static_cast<int>(rows.size()) - 1);
    for (size_t r = 1; r < rows.size(); ++r)
        for (int c = 0; c < 6; ++c) {
            // Existing cells are reused and just get new text. The grid owns the items, and those
            // of removed rows are deleted by setRowCount.
            auto* item = StringGrid1->item(static_cast<int>(r) - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                StringGrid1->setItem(static_cast<int>(r) - 1, c, item);
            }
            item->setText(ToQString(rows[r][static_cast<size_t>(c)]));
        }
}

}  // namespace wyx
