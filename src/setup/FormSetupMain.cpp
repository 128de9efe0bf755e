// The main window's life cycle: construction, registration of the views, first show, close,
// and the active objects that commands work on.

#include "setup/FormSetupMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/ObjectId.h"
#include "foundation/Paths.h"
#include "foundation/Trace.h"
#include "foundation/VersionInfo.h"
#include "foundation/ZorvaWyxBase.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSubjectLookup.h"
#include "model/MSystem.h"
#include "setup/FormAbout.h"
#include "setup/FormConnect.h"
#include "setup/FormNotice.h"
#include "setup/FormPing.h"
#include "setup/FormRadioButtons.h"
#include "setup/FrameModemView.h"
#include "setup/FrameToDoView.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/ModalRunner.h"
#include "setup/ModemListForm.h"
#include "ui_FormSetupMain.h"
#include "ui_common/CommandTable.h"
#include "ui_common/QtText.h"
#include "ui_common/WheelGuard.h"

namespace wyx {

namespace {

// The main window that GetSetupMainForm hands out; null before its construction and after its
// destruction.
TSetupMainForm* g_mainForm = nullptr;

// Every object of the system that a view can show, by object ID.
TMSubject* FindInSystem(TMSystem* system, const std::string& id)
{
    if (!system)
        return nullptr;
    if (id == system->ObjectId)
        return system;
    // The ID itself tells the object's type, so only the matching lookup runs. Links are searched
    // network by network, and the first hit is returned. An ID of any other type gives null.
    switch (GetObjectIdType(id)) {
    case otNetwork:
        return system->FindNetwork(id);
    case otModem:
        return system->FindModem(id);
    case otProperty:
        return system->FindProperty(id);
    case otLink:
        for (auto& network : system->Networks)
            if (TMLink* link = network->FindLinkByID(id))
                return link;
        return nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

TSetupMainForm* GetSetupMainForm() { return g_mainForm; }

TSetupMainForm::TSetupMainForm(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::SetupMainForm>())
{
    InstallWheelGuard();
    ui->setupUi(this);
    WyxBase = std::make_unique<TZorvaWyxBase>();
    System = std::make_unique<TMSystem>();

    // The services already set are copied and only the window is replaced, so the others stay in
    // force while services_ is held.
    TMServices services = GetServices();
    services.MainWindow = this;
    services_ = std::make_unique<TScopedServices>(services);
    // The lookup reads System at every call and does not keep the pointer. Once the destructor has
    // reset System, lookups find nothing instead of reaching a deleted object.
    finder_ = std::make_unique<TScopedSubjectFinder>(
        [this](const std::string& id) { return FindInSystem(System.get(), id); });
    // Set before the commands and dialogs are created, so that code they run can already reach the
    // window.
    g_mainForm = this;

    commands_ = new TCommandTable(this);
    mnuPopupMenu = new QMenu(this);
    mnuPopupMenu->setObjectName("mnuPopupMenu");
    LabelFactoryMode = new QLabel("  Factory Mode", this);
    LabelFactoryMode->setObjectName("LabelFactoryMode");
    LabelFactoryMode->setStyleSheet("QLabel { color: red; font-weight: bold; }");
    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName("StatusBarPanel0");
    statusPanel_->setMinimumWidth(50);
    // Plain text keeps Qt from reading a status text with "<" in it as markup.
    statusPanel_->setTextFormat(Qt::PlainText);
    ui->StatusBar1->addWidget(statusPanel_, 1);
    ConnectForm1 = new TConnectForm(this);
    AboutBox1 = new TAboutBox(this);
    RadioButtonsForm1 = new TRadioButtonsForm(this);
    NoticeForm1 = new TNoticeForm(this);
    frmModemList1 = new TfrmModemList(this);

    // FormCreate comes last: it connects the tree to the command table and hands the views the
    // status panel and the dialogs created above.
    CreateCommands();
    CreateDialogForms();
    FormCreate();
}

// Takes things down in order of use: first the link from the tree to the commands, then the ping
// window, then the system. The disconnect names commands_ because FormCreate made that connection
// with commands_ as its receiver.
TSetupMainForm::~TSetupMainForm()
{
    // The tree's last selection change comes while the window is half gone.
    disconnect(ui->MTreeSystemView1->Tree(), nullptr, commands_, nullptr);
    // A connection test still ending uses a network's comm module: it goes before the system.
    delete PingForm1;
    // Cleared so that nothing that runs during the rest of the teardown can use the deleted
    // window.
    PingForm1 = nullptr;
    // The frames are children of the window and outlive the system; they forget it as it goes.
    WyxBase.reset();
    System.reset();
    // The list holds plain pointers; clearing it deletes no frame, as the frames belong to their
    // Qt parents.
    Views.clear();
    // Only the window that is still registered takes itself out, so a newer one would stay
    // reachable.
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

QAction* TSetupMainForm::Action(const std::string& name) const { return commands_->Action(name); }
TMTreeSystemView* TSetupMainForm::TreeView() const { return ui->MTreeSystemView1; }
TMToDoView* TSetupMainForm::ToDoView() const { return ui->MToDoView1; }
QStackedWidget* TSetupMainForm::PageControl() const { return ui->PageControlFrames; }

void TSetupMainForm::FormCreate()
{
    // The tree view receives the address of this list below, so it must be a member that lives as
    // long as the tree uses it.
    Views = {ui->MGraphicalNetworkView1, ui->MListNetworkView1, ui->MPropertyNetworkView1, ui->MModemView1,
             ui->MCommNetworkView1, ui->MMonitoringSystemView1, ui->MInfoNetworkView1};
    ui->MGraphicalNetworkView1->Title = "Routing View";
    ui->MListNetworkView1->Title = "Modem List";
    ui->MPropertyNetworkView1->Title = "Network Settings";
    ui->MModemView1->Title = "Modem View";
    ui->MCommNetworkView1->Title = "Traffic:";
    ui->MMonitoringSystemView1->Title = "Alarm Definitions";
    for (TMObserverFrame* frame : Views)
        frame->hide();

    // The left pane: the tree over the to-do view.
    ui->Splitter1->setStretchFactor(0, 0);
    // Extra width goes to the right-hand side, and in the left pane extra height goes to the tree;
    // the other parts keep their size when the window grows.
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({192, 651});
    ui->Splitter2->setStretchFactor(0, 1);
    ui->Splitter2->setStretchFactor(1, 0);
    ui->Splitter2->setSizes({500, 151});

    // A function and not an ID is handed over, so the to-do view asks for the active network at
    // the moment it needs it.
    ui->MToDoView1->ActiveNetworkId = [this] { return GetActiveNetworkId(); };
    ui->MTreeSystemView1->SetToDoView(ui->MToDoView1);
    ui->MTreeSystemView1->SetSystem(GetCurrentSystem());
    ui->MTreeSystemView1->SetViews(&Views);
    ui->MTreeSystemView1->SetStatusBar(statusPanel_);
    ui->MToDoView1->SetSystem(GetCurrentSystem());
    ui->MModemView1->ShowNotice = [this](const std::string& caption, const std::string& notice,
                                         const std::string& details) {
        // One notice dialog serves every notice, so all three texts are set each time; one left
        // out would show the previous notice's text.
        NoticeForm1->setWindowTitle(ToQString(caption));
        NoticeForm1->SetNotice(notice);
        NoticeForm1->SetDetails(details);
        ExecModal(*NoticeForm1);
    };
    // The modem page's settings import asks through the window's one-of-N dialog and modem picker.
    ui->MModemView1->ChooseOne = [this](const std::string& caption, const std::string& group,
                                        const std::vector<std::string>& items) {
        TChoice choice{caption, group, items, {}};
        // An empty text tells the modem page that nothing was chosen.
        return RunChoiceDialog(choice) ? choice.Selected : std::string();
    };
    ui->MModemView1->PickModem = [this](TMNetwork& network) {
        // The page gets the modem's ID rather than a pointer, and an empty ID when none was
        // picked.
        TMModem* modem = PickModem(&network);
        return modem ? modem->ObjectId : std::string();
    };

    ui->PageControlFrames->setCurrentIndex(0);

    OpenDialog1.InitialDir = SaveDialog1.InitialDir = GetExeDirectory();
    OpenDialog1.Filter = SaveDialog1.Filter = kOpenFilter;

    TraceInit("Zorva_WYX_PC_log", 255, 0xFEFE, 2000, "Zorva_WYX_PC.log", 1, "localhost", 44444,
              TRACE_OUT_FILE | TRACE_OUT_DEBUGGER | TRACE_OUT_TCP);

    // Exit goes through close and so through closeEvent, with the same question about unsaved
    // changes as the window's own close button.
    connect(ui->Exit1, &QAction::triggered, this, &QWidget::close);
    // A new selection changes what the commands act on: their states follow at once, or at the
    // end of the command that changed it (a large system's rules take a while to evaluate).
    connect(ui->MTreeSystemView1->Tree(), &QTreeWidget::currentItemChanged, commands_, [this] {
        if (commands_->RunningCommands() == 0)
            commands_->UpdateActions();
    });
    // No selection change has happened yet, so the first states are set by hand.
    commands_->UpdateActions();
    commands_->StartIdleUpdates(250);
}

// ---- show and close ----

void TSetupMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. It must not run FormShow again.
    if (!event->spontaneous())
        FormShow();
}

void TSetupMainForm::FormShow()
{
    const int mode = Preferences.ServiceMode;
    if (mode == 2)
        LabelFactoryMode->setText("  Factory Mode");
    else if (mode == 1)
        LabelFactoryMode->setText("  Maintenance Mode");
    // Modes 1 and 2 have a label text; any other value hides the label. The menu entry below
    // follows a different rule and is visible for every mode but 0.
    labelFactoryModeAction_->setVisible(mode == 1 || mode == 2);
    ui->HelpDisableProtector->setVisible(mode != 0);

    // What stands above is brought up to date at each show; what follows happens once.
    if (!FirstShow)
        return;
    // Cleared before the load is queued, so another show during the load cannot queue a second
    // one.
    FirstShow = false;
    // Loading shows the progress window, which needs this window on the screen first.
    QMetaObject::invokeMethod(this, [this] {
        // Runs from the event loop, after the show event has returned. A given start-up file goes
        // before the autoload preference, and it alone brings a message when the file is missing.
        if (!StartupFile.empty())
            OpenStartupFile(StartupFile, false);
        else if (Preferences.AutoloadSystemFile)
            OpenStartupFile(Preferences.SystemFilename, true);
        else
            UpdateCaption();
    }, Qt::QueuedConnection);
    // Fully on one screen.
    if (QScreen* screen = this->screen()) {
        // The available area leaves out the task bar, and frameGeometry includes the title bar and
        // borders.
        const QRect area = screen->availableGeometry();
        QRect frame = frameGeometry();
        if (!area.contains(frame)) {
            // Limits the position to the right edge first and to the left edge last. In an area
            // from 0 to 1919, a frame 1000 wide at 1500 moves to min(1500, 919) = 919. One 2000
            // wide gives min(1500, -81) = -81 and then max(0, -81) = 0, so a window too large for
            // the screen keeps its upper left corner in view.
            frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
            frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
            // For a window, move takes the position of the outer frame, which fits the rectangle
            // computed here.
            move(frame.topLeft());
        }
    }
}

void TSetupMainForm::OpenStartupFile(const std::string& fileName, bool quietWhenMissing)
{
    // An empty name and a missing file are handled alike: nothing is loaded and the caption names
    // the system that is already there.
    if (fileName.empty() || !QFileInfo::exists(ToQString(fileName))) {
        if (!quietWhenMissing)
            ShowErrorBox("File not found: " + fileName);
        UpdateCaption();
        return;
    }
    try {
        LoadSystemFile(fileName);
        UpdateCaption();
    } catch (const EAlreadyReported& e) {
        // The user has already seen a message for this error, so it goes to the log alone; a
        // second box would repeat it.
        DebugLog(std::string("Start-up file not loaded: ") + e.what());
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

void TSetupMainForm::UpdateCaption()
{
    TMSystem* system = GetCurrentSystem();
    const std::string suffix = std::string(" - ZORVA WYX PC Setup ") + GetProgramVersionText();
    setWindowTitle(ToQString(system->GetFileName() + suffix));
    // The window title leads with the file name, while the application property leads with the
    // system's name.
    qApp->setProperty("ApplicationTitle", ToQString(system->GetName() + suffix));
}

void TSetupMainForm::hideEvent(QHideEvent* event)
{
    DebugLog("SetupMainForm::FormHide()");
    QMainWindow::hideEvent(event);
}

void TSetupMainForm::closeEvent(QCloseEvent* event)
{
    // While a command runs the close is refused without a question, since FormCloseQuery is not
    // reached then.
    if (commands_->IsBusy() || !FormCloseQuery()) {
        // Ignoring the event is what keeps the window open in Qt; returning alone would not.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Decides whether the window may close. Cancel, a save that returns false and a save that throws
// all keep it open, so changes the user wanted to keep are not lost.
bool TSetupMainForm::FormCloseQuery()
{
    const int answer = AskSaveChanges();
    if (answer == mrCancel)
        return false;
    if (answer == mrYes) {
        TMSystem* system = GetCurrentSystem();
        try {
            if (!SaveSystem(system, system->GetFileName(), false, true))
                return false;
        } catch (const EAlreadyReported&) {
            // Already shown to the user, so only the close is stopped.
            return false;
        } catch (const std::exception& e) {
            ShowErrorBox(e.what());
            return false;
        }
    }
    // Reached once neither the question nor a save has stopped the close, so a cancelled close
    // writes no preferences here.
    if (SavePreferences)
        SavePreferences();
    return true;
}

// Detaches the views from their objects before the window goes, and then silences the system so
// that later changes no longer notify. The casts give the list one common element type, as the
// frames are of different classes.
void TSetupMainForm::FormClose()
{
    if (SavePreferences)
        SavePreferences();
    for (TMObserverFrame* frame : {static_cast<TMObserverFrame*>(ui->MGraphicalNetworkView1),
                                   static_cast<TMObserverFrame*>(ui->MListNetworkView1),
                                   static_cast<TMObserverFrame*>(ui->MPropertyNetworkView1),
                                   static_cast<TMObserverFrame*>(ui->MModemView1),
                                   static_cast<TMObserverFrame*>(ui->MCommNetworkView1)})
        frame->SetSubject({});
    System->SetNotifyEnabled(false);
}

// Returns the user's answer, or 5 without asking when nothing was changed. FormCloseQuery tests
// for mrCancel and mrYes alone.
int TSetupMainForm::AskSaveChanges(const std::string& question)
{
    TMSystem* system = GetCurrentSystem();
    if (!system->IsModified())
        return 5;
    // A caller's question replaces the standard one, which speaks of exiting and would not suit
    // other occasions.
    const std::string text = !question.empty()
        ? question
        : "The system " + system->GetName() + " has been changed. \r\n" + " Do you wish to save it before exiting?";
    return ConfirmYesNoCancel(text);
}

// ---- the model's requests ----

void TSetupMainForm::ExecuteAction(const std::string& actionName) { commands_->Execute(actionName); }

void TSetupMainForm::SelectInTree(const std::string& objectId, const std::string& viewName)
{
    ui->MTreeSystemView1->Select(objectId, viewName);
}

IConnectionDialog* TSetupMainForm::GetConnectionDialog() { return ConnectForm1; }

void TSetupMainForm::ShowModemViewFirstPage()
{
    ui->MModemView1->PageControl1->setCurrentIndex(0);
}

void TSetupMainForm::SelectModemInDesignView(const std::string& modemId)
{
    ui->MGraphicalNetworkView1->SelectModem(modemId);
}

// ---- active objects ----

TMObserverFrame* TSetupMainForm::GetActiveView()
{
    // Another window of the program that holds an observer frame counts as the active view while
    // it is in front. Without such a frame, or with no active window, the tree's view is used.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this)
        if (auto* frame = active->findChild<TMObserverFrame*>())
            return frame;
    return ui->MTreeSystemView1->GetActiveView();
}

std::string TSetupMainForm::GetActiveModemId()
{
    QWidget* active = QApplication::activeWindow();
    // With the main window in front, or none of the program's windows, the tree's selection
    // counts.
    if (!active || active == this)
        return ui->MTreeSystemView1->GetSelectedModem();
    TMObserverFrame* view = GetActiveView();
    if (!view)
        return {};
    std::string selection = view->GetSelection();
    // A selection of another type, such as a link, gives an empty ID, so callers never receive an
    // ID that is not a modem's.
    return IsObjectIdOfType(selection, otModem) ? selection : std::string();
}

// The network always comes from the tree, even while another window is active.
std::string TSetupMainForm::GetActiveNetworkId() { return ui->MTreeSystemView1->GetSelectedNetwork(); }

std::string TSetupMainForm::GetActiveLinkId()
{
    TMObserverFrame* view = GetActiveView();
    if (!view)
        return {};
    std::string selection = view->GetSelection();
    // As for modems, a selection that is no link gives an empty ID.
    return IsObjectIdOfType(selection, otLink) ? selection : std::string();
}

void TSetupMainForm::ShowWelcomePage() { ui->PageControlFrames->setCurrentIndex(0); }

void TSetupMainForm::AttachSystemViews(TMSystem* system)
{
    ui->MToDoView1->SetSystem(system);
    ui->MTreeSystemView1->SetSystem(system);
    ui->MMonitoringSystemView1->SetSystem(system);
    // The system may be null, which the three views are given as it is; the refresh is made only
    // with a system to show.
    if (system)
        ui->MMonitoringSystemView1->RefreshView();
}

}  // namespace wyx
