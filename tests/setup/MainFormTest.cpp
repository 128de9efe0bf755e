// The set-up tool's main window driven offscreen: start-up, the navigation tree, view
// switching, the welcome page, the service-mode label, closing, and commands refused while a
// progress waits.

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <thread>

#include "Screenshots.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProgress.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameToDoView.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/SetupProgram.h"
#include "ui_common/CommandTable.h"
#include "ui_common/FormProgress.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;
using wyx::test::TreeTexts;
using wyx::test::WaitUntil;

namespace {

// Drives a real program object with its main window and reads the result back from the widgets. A
// test prepares state through the form, the system or the tree, shows the window when visibility
// matters, selects nodes by caption and then checks pages, views and actions. Message boxes are
// answered from `dialogs_`, so an answer has to be queued before the call that opens the box. The
// window is not shown in `SetUp`, which lets a test change preferences before the first show.
// Selecting a node acts through the tree's current-item change, so the checks can follow directly.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to stay ahead of the program: Qt cannot construct widgets before the application
        // object exists.
        App();
        program_ = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
        form().resize(1000, 700);
    }
    void TearDown() override
    {
        // Nothing modified is left to ask about.
        if (TMSystem* system = form().GetSystem())
            system->ResetModified();
        // Destroying the program here, not in the fixture's destructor, ends its windows while
        // `dialogs_` is still there to take a question.
        program_.reset();
    }
    void Show()
    {
        // `show()` leaves part of its work to posted events; processing them here means layout and
        // visibility are settled when the helper returns.
        form().show();
        QApplication::processEvents();
    }

    TSetupMainForm& form() const { return program_->MainForm(); }
    // Dereferences without a check, so it may be used only while the form has a system; `TearDown`
    // tests the pointer itself for that reason.
    TMSystem& system() const { return *form().GetSystem(); }
    TMTreeSystemView& tree() const { return *form().TreeView(); }
    QTreeWidget* treeWidget() const { return tree().Tree(); }
    template <typename T>
    T* Find(const char* name) const
    {
        // The search goes through the whole widget tree and needs both the name and the type to
        // match. A miss is recorded but null is still returned, so a caller that dereferences the
        // result at once stops there, with the name already reported.
        T* w = form().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString CurrentPage() const { return form().PageControl()->currentWidget()->objectName(); }
    // The view frames that are not hidden, by name.
    QStringList VisibleViews() const
    {
        QStringList names;
        // `isHidden()` reads the view's own flag. `isVisible()` would also be false for a view
        // whose page is not the current one, or whose window is not shown, and could not tell a
        // hidden view from a covered one.
        for (TMObserverFrame* view : form().Views)
            if (!view->isHidden())
                names << view->objectName();
        return names;
    }
    TMObserverFrame* View(const char* name) const { return Find<TMObserverFrame>(name); }

    // A network with a name and modems (the first one the master), shown by a rebuild.
    TMNetwork* AddNetwork(const std::string& name, std::vector<std::string> modems)
    {
        TMNetwork* network = system().AddNetwork();
        network->SetName(name);
        bool first = true;
        for (const std::string& modemName : modems) {
            // The network takes ownership through the `unique_ptr`; the returned raw pointer is
            // for use while the network keeps the modem.
            TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
            modem->SetName(modemName);
            // With {"Hilltop", "Quarry"}, Hilltop becomes the master and Quarry a substation. An
            // empty list leaves the network without modems and without a master.
            modem->SetRole(first ? roleMasterStation : roleSubstation);
            first = false;
        }
        network->Notify();
        return network;
    }
    // The node with that caption under the parent (top level for null).
    QTreeWidgetItem* Node(const QString& caption, QTreeWidgetItem* parent = nullptr) const
    {
        // Looks at direct children only, so deeper nodes are reached by nesting the calls, as in
        // Node("Design", Node("North")). Mind that a failed inner lookup returns null, which the
        // outer call takes as the top level, so one wrong caption can report two failures.
        const int count = parent ? parent->childCount() : treeWidget()->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* item = parent ? parent->child(i) : treeWidget()->topLevelItem(i);
            if (item->text(0) == caption)
                return item;
        }
        ADD_FAILURE() << "no node " << caption.toStdString();
        return nullptr;
    }
    // Qt signals a change only if the current item really changes, so clicking the node that is
    // already current does nothing.
    void Click(QTreeWidgetItem* node) { treeWidget()->setCurrentItem(node); }
    void Shot(const char* name)
    {
        QApplication::processEvents();
        wyx::test::Screenshot(&form(), QString::fromLatin1(name));
    }

    // Declared before `program_` so that it is built first and destroyed last; the program's
    // dialogs can reach it for as long as the program lives.
    TScriptedDialogs dialogs_;
    std::unique_ptr<TSetupProgram> program_;
};

}  // namespace

TEST_F(MainWindow, AnEmptySystemShowsTheWelcomePage)
{
    // The `isVisible()` check on the label below is only meaningful in a shown window; in a hidden
    // one it would be false whatever the service mode.
    Show();
    EXPECT_EQ(treeWidget()->topLevelItemCount(), 0);
    EXPECT_EQ(CurrentPage(), "TabSheet8");
    EXPECT_EQ(Find<QLabel>("LabelWelcome")->text(), "The system is currently empty");
    // Comparing the action itself shows that the button shares the command's enabled state and
    // trigger, not merely its caption.
    EXPECT_EQ(Find<QToolButton>("ButtonNewNetwork")->defaultAction(), form().Action("FileNewNetwork"));
    EXPECT_EQ(Find<QToolButton>("ButtonOpen")->defaultAction(), form().Action("FileOpen"));
    EXPECT_TRUE(VisibleViews().isEmpty());
    EXPECT_EQ(Find<QLabel>("StatusBarPanel0")->text(), "<no file>");
    EXPECT_EQ(Find<QLabel>("PanelSystemName")->text(), "Unnamed system");
    // No service mode: neither the mode label nor "Save uncompressed".
    EXPECT_FALSE(Find<QLabel>("LabelFactoryMode")->isVisible());
    EXPECT_FALSE(Find<QAction>("HelpDisableProtector")->isVisible());
    // Waited for, not read once, because the title need not be in place yet when `Show` returns.
    EXPECT_TRUE(WaitUntil([&] { return form().windowTitle().contains(" - ZORVA WYX PC Setup "); }));
    EXPECT_EQ(dialogs_.Count(), 0u);
    Shot("wyxpc_main_empty_system");
}

TEST_F(MainWindow, TheViewFramesAreRegisteredInOrderWithTheirTitles)
{
    QStringList names;
    for (TMObserverFrame* view : form().Views)
        names << view->objectName();
    EXPECT_EQ(names, (QStringList{"MGraphicalNetworkView1", "MListNetworkView1", "MPropertyNetworkView1", "MModemView1",
                                  "MCommNetworkView1", "MMonitoringSystemView1", "MInfoNetworkView1"}));
    const std::vector<std::pair<const char*, const char*>> titles = {
        {"MGraphicalNetworkView1", "Routing View"}, {"MListNetworkView1", "Modem List"},
        {"MPropertyNetworkView1", "Network Settings"}, {"MModemView1", "Modem View"},
        {"MCommNetworkView1", "Traffic:"}, {"MMonitoringSystemView1", "Alarm Definitions"},
        {"MInfoNetworkView1", ""}};
    for (const auto& [name, title] : titles)
        EXPECT_EQ(View(name)->Title, title) << name;
    // Each frame fills its own page of the stack, welcome page first.
    QStringList pages;
    // The stack's order is its own: the welcome page has index 0, and the view registered first,
    // the routing view, sits on TabSheet5, not on the page after the welcome page.
    for (int i = 0; i < form().PageControl()->count(); ++i)
        pages << form().PageControl()->widget(i)->objectName();
    EXPECT_EQ(pages, (QStringList{"TabSheet8", "TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                                  "TabSheet6", "TabSheet7"}));
    EXPECT_EQ(View("MGraphicalNetworkView1")->parentWidget()->objectName(), "TabSheet5");
    // The tool bar in its order.
    QStringList bar;
    // `actions()` also lists invisible entries, so the service-mode label's item is expected at
    // the end although no service mode is set here.
    for (QAction* action : Find<QWidget>("ToolBar1")->actions())
        bar << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(bar, (QStringList{"FileOpen", "FileSaveSystem", "-", "SystemMonitoringSettings", "-", "Connect",
                                "ModemDetect", "-", "NetworkCalculateRoutes", "LabelFactoryModeItem"}));
}

TEST_F(MainWindow, TheTreeShowsMonitoringAndEveryNetworkAndSwitchesViewsBySelection)
{
    Show();
    TMNetwork* north = AddNetwork("North", {"Hilltop", "Quarry"});
    TMNetwork* south = AddNetwork("South", {"Harbour"});
    tree().RefreshView();
    // The texts come depth first with two spaces per level: "    Hilltop" has four and so lies two
    // levels below the top-level "North".
    EXPECT_EQ(TreeTexts(treeWidget()),
              (QStringList{"Monitoring", "North", "  Settings", "    Default modem", "  Design", "  Modems",
                           "    Hilltop", "    Quarry", "  CommLog", "South", "  Settings", "    Default modem",
                           "  Design", "  Modems", "    Harbour", "  CommLog"}));

    // The network's design node: the design view with the network, every other view hidden.
    Click(Node("Design", Node("North")));
    EXPECT_EQ(CurrentPage(), "TabSheet5");
    // The page and the view's hidden flag are separate states, so both are checked after a
    // selection.
    EXPECT_EQ(VisibleViews(), QStringList{"MGraphicalNetworkView1"});
    EXPECT_EQ(View("MGraphicalNetworkView1")->SubjectId, north->ObjectId);
    EXPECT_EQ(tree().GetActiveView(), View("MGraphicalNetworkView1"));
    EXPECT_EQ(form().GetActiveNetworkId(), north->ObjectId);
    EXPECT_EQ(form().GetActiveModemId(), "");
    EXPECT_TRUE(form().Action("Connect")->isEnabled());
    EXPECT_TRUE(form().Action("NetworkCalculateRoutes")->isEnabled());
    Shot("wyxpc_main_two_networks_design");

    // A modem: the modem view with the modem; the other views are detached.
    Click(Node("Harbour", Node("Modems", Node("South"))));
    EXPECT_EQ(CurrentPage(), "TabSheet4");
    EXPECT_EQ(VisibleViews(), QStringList{"MModemView1"});
    EXPECT_EQ(View("MModemView1")->SubjectId, south->GetModem(0)->ObjectId);
    // Leaving a view clears its subject, so a view that is not shown no longer refers to the
    // network it displayed before.
    EXPECT_EQ(View("MGraphicalNetworkView1")->SubjectId, "");
    EXPECT_EQ(form().GetActiveNetworkId(), south->ObjectId);
    EXPECT_EQ(form().GetActiveModemId(), south->GetModem(0)->ObjectId);
    EXPECT_EQ(tree().GetSelection(), south->GetModem(0)->ObjectId);

    // The other entries and their pages.
    const std::vector<std::tuple<QTreeWidgetItem*, const char*, const char*, std::string>> entries = {
        {Node("Monitoring"), "TabSheet2", "MMonitoringSystemView1", system().ObjectId},
        {Node("North"), "TabSheet1", "MInfoNetworkView1", north->ObjectId},
        {Node("Settings", Node("North")), "TabSheet3", "MPropertyNetworkView1", north->ObjectId},
        {Node("Default modem", Node("Settings", Node("North"))), "TabSheet4", "MModemView1",
         north->GetPrototype()->ObjectId},
        {Node("Modems", Node("South")), "TabSheet6", "MListNetworkView1", south->ObjectId},
        {Node("CommLog", Node("South")), "TabSheet7", "MCommNetworkView1", south->ObjectId},
    };
    // The item pointers were collected before the first click. The loop therefore depends on a
    // selection not rebuilding the tree, which would replace the items.
    for (const auto& [node, page, view, subject] : entries) {
        Click(node);
        EXPECT_EQ(CurrentPage(), page) << view;
        EXPECT_EQ(VisibleViews(), QStringList{view});
        EXPECT_EQ(View(view)->SubjectId, subject) << view;
    }
    // The default modem entry is no modem of its own: the shown view's selection counts.
    Click(Node("Default modem", Node("Settings", Node("North"))));
    // The node stands for the network's prototype, which is not among the network's modems, yet
    // both the modem and its network have to be resolved from it.
    EXPECT_EQ(tree().GetSelectedModem(), north->GetPrototype()->ObjectId);
    EXPECT_EQ(tree().GetSelectedNetwork(), north->ObjectId);

    // An empty view name: the welcome page, every view hidden; the active view stays.
    tree().ShowView("", "");
    EXPECT_EQ(CurrentPage(), "TabSheet8");
    EXPECT_TRUE(VisibleViews().isEmpty());
    // The default modem was clicked last, so its view stays the active one although it is now
    // hidden and has no subject.
    EXPECT_EQ(tree().GetActiveView(), View("MModemView1"));
    for (TMObserverFrame* view : form().Views)
        EXPECT_EQ(view->SubjectId, "") << view->objectName().toStdString();
    // So does a name that no frame has.
    Click(Node("Design", Node("North")));
    // The design node was clicked first so that the active view differs from the earlier check; an
    // unknown name must leave that newer value alone.
    tree().ShowView("MNoSuchView1", north->ObjectId);
    EXPECT_EQ(CurrentPage(), "TabSheet8");
    EXPECT_TRUE(VisibleViews().isEmpty());
    EXPECT_EQ(tree().GetActiveView(), View("MGraphicalNetworkView1"));
}

TEST_F(MainWindow, TheTreeFollowsNetworksAndModemsAsTheyComeAndGo)
{
    Show();
    // The first network's group comes first; "Monitoring" and the modems at the next rebuild.
    TMNetwork* north = system().AddNetwork(false);
    north->SetName("North");
    // No role is given, so this network has no master; the tree is expected to list it all the
    // same.
    north->AddModem(std::make_unique<TMModem>(north))->SetName("Hilltop");
    tree().RefreshView();
    // After the first refresh both "Monitoring" and the modem node are still missing; the second
    // refresh below has to bring them.
    EXPECT_EQ(TreeTexts(treeWidget()), (QStringList{"North", "  Settings", "    Default modem", "  Design",
                                                    "  Modems", "  CommLog"}));
    tree().RefreshView();
    // The first seven entries are enough to show both additions; the trailing "CommLog" is left
    // out of the comparison.
    EXPECT_EQ(TreeTexts(treeWidget()).mid(0, 7), (QStringList{"Monitoring", "North", "  Settings",
                                                              "    Default modem", "  Design", "  Modems",
                                                              "    Hilltop"}));
    AddNetwork("South", {"Harbour"});
    tree().RefreshView();
    // The two groups get opposite states, so the later check on South cannot pass merely because
    // the tree treats both groups alike.
    Node("Modems", Node("South"))->setExpanded(true);
    Node("Modems", Node("North"))->setExpanded(false);

    // A rename with the same modem count renames in place.
    north->GetModem(0)->SetName("Summit");
    // No `RefreshView` follows: the notification alone has to carry the new name into the existing
    // node.
    north->Notify();
    EXPECT_EQ(Node("Modems", Node("North"))->child(0)->text(0), "Summit");

    // A network that goes takes its whole group; the others keep their expanded state.
    system().DeleteNetwork(north->ObjectId);
    EXPECT_EQ(TreeTexts(treeWidget()), (QStringList{"Monitoring", "South", "  Settings", "    Default modem",
                                                    "  Design", "  Modems", "    Harbour", "  CommLog"}));
    EXPECT_TRUE(Node("Modems", Node("South"))->isExpanded());

    // F5 in the tree rebuilds it.
    Node("Modems", Node("South"))->child(0)->setText(0, "stale");
    // Despite the variable's name this is a key release, and that is the event the rebuild is
    // expected on. The node was given a wrong caption just before, so an F5 that did nothing would
    // be noticed.
    QKeyEvent press(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(treeWidget(), &press);
    EXPECT_EQ(Node("Modems", Node("South"))->child(0)->text(0), "Harbour");
}

TEST_F(MainWindow, ServiceModesShowTheirLabelAndSaveUncompressed)
{
    // Set before the first show, since the label and the menu entry are checked right after it.
    form().Preferences.ServiceMode = 1;
    Show();
    EXPECT_TRUE(Find<QLabel>("LabelFactoryMode")->isVisible());
    EXPECT_EQ(Find<QLabel>("LabelFactoryMode")->text(), "  Maintenance Mode");
    EXPECT_TRUE(Find<QAction>("HelpDisableProtector")->isVisible());
    // The mode changes while the window is hidden, and the next show has to bring the label up to
    // date.
    form().hide();
    form().Preferences.ServiceMode = 2;
    Show();
    EXPECT_EQ(Find<QLabel>("LabelFactoryMode")->text(), "  Factory Mode");
    Shot("wyxpc_main_factory_mode");
}

TEST_F(MainWindow, ClosingAsksOnlyForAModifiedSystemAndCancelKeepsTheWindow)
{
    Show();
    EXPECT_TRUE(form().close());
    EXPECT_EQ(dialogs_.Count(), 0u);

    // The accepted close only hid the window; the program and its system live on, so it can be
    // shown again for the next case.
    Show();
    // Renaming is what marks the system as modified; without it the close would ask nothing and
    // the queued Cancel would stay unused.
    system().SetName("Plant");
    dialogs_.QueueResult(mrCancel);
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(dialogs_.Last().text,
              "The system Plant has been changed. \r\n Do you wish to save it before exiting?");
    EXPECT_EQ(dialogs_.Last().buttons, TMsgDlgButtons::mbYesNoCancel);

    // Yes for a system without a file asks for a name; cancelling that keeps the window open.
    int asked = 0;
    // Stands in for the file dialog: it receives the proposed name, here the system's name, and
    // returning false means the person cancelled.
    form().ExecuteSaveDialog = [&](TFileDialogState& dialog) {
        ++asked;
        EXPECT_EQ(dialog.FileName, "Plant");
        return false;
    };
    dialogs_.QueueResult(mrYes);
    EXPECT_FALSE(form().close());
    EXPECT_EQ(asked, 1);

    dialogs_.QueueResult(mrNo);
    EXPECT_TRUE(form().close());
}

TEST_F(MainWindow, CodeStartsACommandByItsRuleWhateverItsActionShows)
{
    Show();
    int asked = 0;
    // The comma expression counts the call and then returns false, so the command gets as far as
    // asking for a file name and saves nothing.
    form().ExecuteSaveDialog = [&](TFileDialogState&) { return ++asked, false; };
    QAction* save = form().Action("FileSaveSystem");
    // Brings the action in line with the unmodified system. The rename below is not followed by
    // such an update, which creates the mismatch between action and rule that the test needs.
    form().Commands().UpdateActions();
    EXPECT_FALSE(save->isEnabled());
    system().SetName("Plant");
    // The action still shows disabled: its trigger would do nothing, the table runs it.
    save->trigger();
    EXPECT_EQ(asked, 0);
    form().ExecuteAction("FileSaveSystem");
    EXPECT_EQ(asked, 1);
    // Running the command by code also refreshed the action from the rule.
    EXPECT_TRUE(save->isEnabled());
    // A rule that refuses keeps the handler from running.
    system().ResetModified();
    // The action was left enabled a moment ago, so it is the rule, evaluated afresh against the
    // unmodified system, that refuses here.
    form().ExecuteAction("FileSaveSystem");
    EXPECT_EQ(asked, 1);
}

TEST_F(MainWindow, AProgressFromAWorkerThreadDisablesTheWindowUntilOk)
{
    Show();
    TProgressForm& progress = program_->ProgressForm();
    // Written by the worker and read by the main thread, hence atomic: 1 means about to wait in
    // `ShowInfo`, 2 means that the wait is over.
    std::atomic<int> stage{0};
    std::thread worker([&] {
        TMProgress session(3, "Reading modems");
        session.Step("Hilltop");
        stage = 1;
        session.ShowInfo("Quarry did not answer.");
        stage = 2;
    });
    // The wait runs a local event loop: what the person does during it comes from inside it.
    int asked = 0;
    form().ExecuteOpenDialog = [&](TFileDialogState&) { return ++asked, false; };
    bool checked = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        // The timer keeps firing, also while the handler itself processes events. `checked` is set
        // before the first check so that the body runs once and never inside itself.
        if (checked || !progress.IsWaiting())
            return;
        checked = true;
        EXPECT_FALSE(form().isEnabled());
        EXPECT_TRUE(progress.isVisible());
        EXPECT_TRUE(progress.isEnabled());
        EXPECT_TRUE(progress.IsExpanded());
        EXPECT_EQ(progress.windowTitle(), "Progress");
        EXPECT_EQ(progress.findChild<QLabel*>("LabelProgressInfo")->text(), "Hilltop");
        // One `Step` of the three announced has been made.
        EXPECT_EQ(progress.findChild<QProgressBar*>("ProgressBar1")->value(), 1);
        EXPECT_EQ(progress.findChild<QPlainTextEdit*>("MemoDetails")->toPlainText(), "Quarry did not answer.");
        wyx::test::Screenshot(&progress, "wyxpc_progress_waiting_for_ok");

        // Commands the person starts meanwhile are refused, not run half-way.
        const int refused = form().Commands().RefusedCount();
        // Triggering a disabled action does nothing at all. Enabling it first makes the click
        // reach the command table, whose refusal is what is counted.
        form().Action("FileOpen")->setEnabled(true);
        form().Action("FileOpen")->trigger();
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(form().Commands().RefusedCount(), refused + 1);
        // Neither Escape nor the window's close ends the wait.
        progress.close();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&progress, &escape);
        EXPECT_TRUE(progress.isVisible());
        // Still 1, so the worker has not come back from `ShowInfo`; closing and Escape did not
        // release it.
        EXPECT_EQ(stage.load(), 1);
        progress.findChild<QPushButton*>("ButtonOk")->click();
    });
    person.start(10);
    // Waiting has to run the event loop. Joining first would deadlock, because the worker waits
    // for an OK that comes from a timer on this thread.
    ASSERT_TRUE(WaitUntil([&] { return stage == 2 && !progress.isVisible(); }));
    worker.join();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(form().isEnabled());
    EXPECT_FALSE(progress.findChild<QPushButton*>("ButtonOk")->isEnabled());
}
