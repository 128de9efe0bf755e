// The main window's command set driven offscreen: which commands are enabled and shown for an
// empty system, a selected network and a selected modem; the menus with their own captions; the
// context menu that lists only what can run; the edit commands on the focused control.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include "MainWindowSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/SetupCommands.h"
#include "setup/SetupProgram.h"
#include "ui_common/CommandTable.h"

using namespace wyx;
using wyx::test::App;

namespace {

// Adds to the main window fixture a small network to select in, and helpers that turn menus into
// lists of text, so that a whole menu can be compared in one expectation.
class CommandSet : public test::MainWindowTest {
protected:
    // North with the master Hilltop and Quarry, and a link from Quarry to Hilltop.
    TMNetwork* AddNorth()
    {
        TMNetwork* network = system().AddNetwork();
        network->SetName("North");
        // The network takes over the modem through the unique_ptr; the plain pointer returned is
        // only used to set it up and to link it.
        TMModem* hilltop = network->AddModem(std::make_unique<TMModem>(network));
        hilltop->SetName("Hilltop");
        hilltop->SetRole(roleMasterStation);
        TMModem* quarry = network->AddModem(std::make_unique<TMModem>(network));
        quarry->SetName("Quarry");
        TMLink* link = network->CreateLink();
        link->SetModem1(quarry);
        link->SetModem2(hilltop);
        // The tests look up tree nodes by name straight after this call, so the tree must already
        // show the new network.
        network->Notify();
        form().TreeView()->RefreshView();
        return network;
    }
    // Texts of a menu's visible lines: "-" for a separator, "name >" and the lines of a
    // submenu indented by two blanks.
    static QStringList MenuLines(const QMenu* menu, const QString& indent = {})
    {
        // Calls itself for a submenu with a deeper indent, so "New S&ystem" under "&New..."
        // becomes "  New S&ystem". The ampersands stay, since text() returns them.
        QStringList lines;
        for (QAction* action : menu->actions()) {
            // Checked before the kind of the entry, so a hidden submenu disappears together with
            // all its lines. Whether an entry is enabled plays no part.
            if (!action->isVisible())
                continue;
            if (action->isSeparator()) {
                lines << indent + "-";
            } else if (action->menu()) {
                lines << indent + action->text() + " >";
                lines << MenuLines(action->menu(), indent + "  ");
            } else {
                lines << indent + action->text();
            }
        }
        return lines;
    }
    QMenu* Menu(const char* name) const
    {
        // Finds the menu by its object name. EXPECT is used because ASSERT returns without a value
        // and does not compile in a function that returns one.
        auto* menu = form().findChild<QMenu*>(QString::fromLatin1(name));
        EXPECT_NE(menu, nullptr) << name;
        return menu;
    }
    void ShotMenu(QMenu* menu, const char* name)
    {
        // popup() returns at once, unlike exec(), so the pending events have to run before the
        // menu is painted and can be captured.
        menu->popup(form().mapToGlobal(QPoint(40, 40)));
        QApplication::processEvents();
        wyx::test::Screenshot(menu, QString::fromLatin1(name));
        menu->hide();
    }
};

// The values index TActionCase::Enabled, so their order must be the order of the columns in
// kActionCases. stStates is the number of states and has to stay last.
enum TState { stEmpty, stDesign, stModem, stStates };

// Shown holds for all states, while Enabled is the rule of the command itself, as Allows() reports
// it. The two are separate: FileImport is not shown, yet its rule allows it once a network is
// selected.
struct TActionCase {
    const char* Name;
    bool Shown;
    bool Enabled[stStates];
};

// Enabled with an empty system, with North's design node selected (a modified system), and
// with its modem Hilltop selected.
constexpr TActionCase kActionCases[] = {
    {"FileOpen", true, {true, true, true}},
    {"FileSaveSystem", true, {false, true, true}},
    {"NewFileSaveSystemAs", true, {true, true, true}},
    {"OldFileSaveSystemAs", true, {true, true, true}},
    {"NewFileExportSystem", true, {true, true, true}},
    {"OldFileExportSystem", true, {true, true, true}},
    {"FileNewSystem", true, {true, true, true}},
    {"FileNewNetwork", true, {true, true, true}},
    {"FileDeleteNetwork", true, {false, true, true}},
    {"FileSaveNetwork", true, {false, true, true}},
    {"FileSaveModem", false, {false, false, true}},
    {"FileImport", false, {false, true, true}},
    {"EditPreferences", true, {true, true, true}},
    {"SystemName", true, {true, true, true}},
    {"SystemMonitoringSettings", true, {false, true, true}},
    {"Connect", true, {false, true, true}},
    {"NetworkName", true, {false, true, true}},
    {"NetworkChangeID", true, {false, true, true}},
    {"NetworkDuplicate", true, {false, true, true}},
    {"NetworkProtocol", true, {false, true, true}},
    {"NetworkDeviceModel", true, {true, true, true}},
    {"NetworkRoutingMode", true, {true, true, true}},
    {"NetworkCalculateRoutes", true, {false, true, true}},
    {"NetworkChangeSetting", true, {false, true, true}},
    {"NetworkDiff", true, {false, true, true}},
    {"NetworkExport", true, {true, true, true}},
    {"NetworkRefreshModemInfos", true, {false, true, true}},
    {"ModemNew", true, {false, true, false}},
    {"ModemAdd", true, {false, true, false}},
    {"ModemDetect", true, {false, true, true}},
    {"ModemProperties", true, {false, false, true}},
    {"ModemDelete", true, {false, false, true}},
    {"ModemName", true, {false, false, true}},
    {"ModemSetMaster", true, {false, false, true}},
    {"ModemCopyToDefaults", true, {false, false, true}},
    {"ModemDuplicate", true, {false, false, true}},
    {"ModemReplace", true, {false, false, true}},
    {"ModemModel", true, {false, false, true}},
    {"ModemDeleteUnsupportedIds", true, {false, false, true}},
    // Needs the design view's own modem selection.
    {"ModemAddLink", true, {false, false, false}},
    {"ModemDeleteIncomingLinks", true, {false, false, true}},
    {"LinkDelete", true, {false, false, false}},
    {"LinkReverse", true, {false, false, false}},
    {"LinkProperties", false, {false, false, false}},
    {"ModemPing", true, {false, true, true}},
    {"TestLocalStatus", true, {false, true, true}},
    {"TestPingAll", true, {false, true, true}},
    {"TestPingAllCustom", true, {false, true, true}},
    {"ActionOpenNetworkTestForm", true, {true, true, true}},
    {"ToolsFrequencyChange", false, {false, true, true}},
    {"ToolsCheckIDUniqueness", false, {true, true, true}},
    {"ToolsStartWyxfed", true, {true, true, true}},
};

}  // namespace

// The count ties the table to the command set: a command added to SetupCommandDefs() fails here
// until it gets a row in kActionCases. The states are checked in order of growing content, because
// the empty system can only be tested before AddNorth().
TEST_F(CommandSet, EveryCommandIsEnabledAndShownByItsRuleForEachSelection)
{
    // Every command but the two edit commands, which follow the focus, is in the table.
    EXPECT_EQ(std::size(kActionCases) + 2, SetupCommandDefs().size());
    // Each action carries its command's name as object name. The tool bar test below reads its
    // entries by that name.
    for (const TCommandDef& def : SetupCommandDefs()) {
        ASSERT_NE(form().Action(def.Name), nullptr) << def.Name;
        EXPECT_EQ(form().Action(def.Name)->objectName(), QString::fromLatin1(def.Name));
    }

    // The states are recalculated first, as a selection made just before need not have reached the
    // actions yet. The ASSERT inside leaves only this lambda, not the whole test.
    auto check = [&](TState state, const char* what) {
        form().Commands().UpdateActions();
        for (const TActionCase& c : kActionCases) {
            QAction* action = form().Action(c.Name);
            ASSERT_NE(action, nullptr) << c.Name;
            EXPECT_EQ(action->isVisible(), c.Shown) << c.Name;
            EXPECT_EQ(form().Commands().Allows(c.Name), c.Enabled[state]) << c.Name << " with " << what;
            // An action that is not shown never shows enabled; code still starts its command.
            EXPECT_EQ(action->isEnabled(), c.Shown && c.Enabled[state]) << c.Name << " with " << what;
        }
    };
    check(stEmpty, "an empty system");
    AddNorth();
    // The inner Node() gives the parent to search under, which picks the design node that belongs
    // to North.
    Click(Node("Design", Node("North")));
    check(stDesign, "the design node");
    Click(Node("Hilltop", Node("Modems", Node("North"))));
    check(stModem, "a modem");

    // Saving clears the modified state: the save command waits for the next change.
    system().ResetModified();
    // Hilltop is still selected, so the save command is now disabled by the cleared modified state
    // alone.
    form().Commands().UpdateActions();
    EXPECT_FALSE(form().Action("FileSaveSystem")->isEnabled());
    // Code starts a hidden command by its rule.
    EXPECT_FALSE(form().Action("FileImport")->isEnabled());
    // Answers the file dialog as cancelled, so nothing is imported and no real dialog opens.
    // Execute() still returns true, because the command was allowed and did run.
    form().ExecuteOpenDialog = [](TFileDialogState&) { return false; };
    EXPECT_TRUE(form().Commands().Execute("FileImport"));
    // Renaming the system marks it as modified again, which is what the save command waits for.
    system().SetName("Plant");
    form().Commands().UpdateActions();
    EXPECT_TRUE(form().Action("FileSaveSystem")->isEnabled());
}

TEST_F(CommandSet, CaptionsShortcutsAndHintsComeFromTheCommandSet)
{
    // Captions are compared with their ampersands and blanks, including the one at the end of
    // "Remove unsupported ". An empty shortcut means that the command must have none.
    struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } const cases[] = {
        {"FileOpen", "&Open...", "Ctrl+O"},         {"FileSaveSystem", "&Save system", "Ctrl+S"},
        {"FileNewNetwork", "&New network", "Ctrl+N"}, {"EditCopy1", "&Copy", "Ctrl+C"},
        {"EditPaste1", "&Paste", "Ctrl+V"},          {"ModemNew", "Add &modem using default settings", "Ctrl+M"},
        {"ModemProperties", "Modem &properties", "Ctrl+P"}, {"ModemDelete", "&Delete modem", "Ctrl+D"},
        {"ModemAddLink", "Add &link", "Ctrl+L"},     {"ModemPing", "WYX &Ping", "Ctrl+I"},
        {"FileNewSystem", "New S&ystem", ""},        {"ModemDeleteUnsupportedIds", "Remove unsupported ", ""},
    };
    for (const auto& c : cases) {
        QAction* action = form().Action(c.name);
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), c.caption) << c.name;
        EXPECT_EQ(action->shortcut().toString(), c.shortcut) << c.name;
    }
    EXPECT_EQ(form().Action("ModemAdd")->toolTip(), "Add a modem by connecting your hardware");
    // The hint reads "Copy", without the ampersand of the caption "&Copy".
    EXPECT_EQ(form().Action("EditCopy1")->statusTip(), "Copy");
    EXPECT_EQ(form().Action("TestPingAll")->statusTip(),
              "Attempt to contact all modems through the master modem's radio");
}

TEST_F(CommandSet, TheMenusAndTheToolBarPlaceEveryCommand)
{
    QStringList titles;
    for (QAction* action : form().menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Network", "&Modem", "&Link", "Tools", "&Help"}));

    // Menu items show their own captions where they have one; hidden commands take no line.
    EXPECT_EQ(MenuLines(Menu("MenuFile")),
              (QStringList{"&New... >", "  New S&ystem", "  &New network", "  Add &modem using default settings",
                           "&Open...", "&Save system", "Save system &as...", "Export system", "More... >",
                           "  old Save system &as...", "  old Export system", "-", "Rename system", "-", "Exit"}));
    EXPECT_EQ(MenuLines(Menu("MenuEdit")), (QStringList{"&Copy", "&Paste", "-", "&Preferences"}));
    EXPECT_EQ(MenuLines(Menu("MenuModem")),
              (QStringList{"Add &link", "Delete incoming links", "-", "Duplicate", "Change name", "Set as master",
                           "Copy to defaults", "&Delete modem", "-", "&Replace modem", "-", "Modem &properties"}));
    EXPECT_EQ(MenuLines(Menu("MenuLink")), (QStringList{"Delete link", "Reverse link"}));
    // The network test window's item is hidden while its command is not.
    EXPECT_EQ(MenuLines(Menu("MenuTools")),
              (QStringList{"-", "WYX &Ping", "WYX &Local modem status", "&WYX Radio connections test", "-",
                           "Launch Filter Editor"}));
    EXPECT_TRUE(form().Action("ActionOpenNetworkTestForm")->isVisible());
    // "Save uncompressed" shows only in a service mode.
    EXPECT_EQ(MenuLines(Menu("MenuHelp")), (QStringList{"&About..."}));

    // An item with its own caption follows its command's state and starts it.
    QAction* saveAs = form().findChild<QAction*>("NewFileSaveSystemAsItem");
    ASSERT_NE(saveAs, nullptr);
    int asked = 0;
    // Returning false cancels the dialog, so no file is written. The counter shows that the
    // trigger opened the dialog exactly once, and FilterIndex that it was the command's own
    // dialog.
    form().ExecuteSaveDialog = [&](TFileDialogState& dialog) {
        ++asked;
        EXPECT_EQ(dialog.FilterIndex, 2);
        return false;
    };
    saveAs->trigger();
    EXPECT_EQ(asked, 1);
    // The command is disabled by hand to show that the item follows at once, without
    // UpdateActions(). The update afterwards puts the command back to its rule, which allows it
    // even for an empty system.
    form().Action("NewFileSaveSystemAs")->setEnabled(false);
    EXPECT_FALSE(saveAs->isEnabled());
    form().Commands().UpdateActions();
    EXPECT_TRUE(saveAs->isEnabled());

    // The tool bar entries are identified by object name, since their captions need not be unique
    // or fixed. Hidden entries are left out, as in MenuLines().
    QStringList tools;
    for (QAction* action : form().findChild<QToolBar*>("ToolBar1")->actions())
        if (action->isVisible())
            tools << (action->isSeparator() ? QString("-") : action->objectName());
    EXPECT_EQ(tools, (QStringList{"FileOpen", "FileSaveSystem", "-", "SystemMonitoringSettings", "-", "Connect",
                                  "ModemDetect", "-", "NetworkCalculateRoutes"}));

    // The network is added only now, after the comparisons, so that the screenshots show the
    // commands as they look with a network selected.
    AddNorth();
    Click(Node("Design", Node("North")));
    form().Commands().UpdateActions();
    wyx::test::Screenshot(&form(), "wyxpc_main_toolbar_network_selected");
    // menu + 4 skips the letters "Menu", so "MenuFile" is saved as "wyxpc_menu_File". The
    // temporary string lives until the call ends, which is long enough for c_str().
    for (const char* menu : {"MenuFile", "MenuEdit", "MenuNetwork", "MenuModem", "MenuLink", "MenuTools", "MenuHelp"})
        ShotMenu(Menu(menu), (std::string("wyxpc_menu_") + (menu + 4)).c_str());
}

// Unlike the menu bar, which keeps disabled commands visible, this menu hides what cannot run.
// UpdateActions() is not called in this test: opening the menu must itself bring the items up to
// date, so each selection opens it anew before reading it.
TEST_F(CommandSet, TheContextMenuListsOnlyWhatCanRunNow)
{
    auto shown = [&] {
        QStringList names;
        // The entries are items of their own, and the name of the command behind each one is in
        // its "action" property. Separators have no command and are noted as "-".
        for (QAction* item : form().PopupMenu()->actions())
            if (item->isVisible())
                names << (item->isSeparator() ? QString("-") : item->property("action").toString());
        return names;
    };
    form().PopupMenu()->popup(form().mapToGlobal(QPoint(300, 300)));
    QApplication::processEvents();
    // With nothing selected no command is left. The three separators stay visible here and for
    // both selections below.
    EXPECT_EQ(shown(), (QStringList{"-", "-", "-"}));
    form().PopupMenu()->hide();

    AddNorth();
    Click(Node("Hilltop", Node("Modems", Node("North"))));
    form().PopupMenu()->popup(form().mapToGlobal(QPoint(300, 300)));
    QApplication::processEvents();
    // ModemNew and ModemAdd are absent, because their rules allow them for the design node but not
    // for a modem. The list below for the design node is the reverse: it has these two and none of
    // the commands that need a modem.
    EXPECT_EQ(shown(), (QStringList{"ModemDeleteIncomingLinks", "-", "ModemPing", "NetworkRefreshModemInfos", "-",
                                    "ModemDelete", "ModemName", "ModemSetMaster", "ModemDuplicate", "ModemProperties",
                                    "ModemCopyToDefaults", "ModemReplace", "-"}));
    wyx::test::Screenshot(form().PopupMenu(), "wyxpc_context_menu_modem");
    form().PopupMenu()->hide();

    Click(Node("Design", Node("North")));
    form().PopupMenu()->popup(form().mapToGlobal(QPoint(300, 300)));
    QApplication::processEvents();
    EXPECT_EQ(shown(), (QStringList{"-", "ModemPing", "NetworkRefreshModemInfos", "-", "-", "ModemNew", "ModemAdd"}));
    form().PopupMenu()->hide();
}

TEST_F(CommandSet, CopyAndPasteWorkOnTheFocusedEditControl)
{
    // The form is the parent and so owns the control, which needs no delete here.
    auto* edit = new QLineEdit(&form());
    edit->setObjectName("TestEdit");
    edit->setText("Hilltop");
    edit->show();
    // A control gets the keyboard focus only in an active window, and the change arrives through
    // events. All three steps are needed before focusWidget() can return the control.
    form().activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "the platform gives no focus";

    // The control holds text but none of it is selected, so there is nothing to copy yet.
    form().Commands().UpdateActions();
    EXPECT_FALSE(form().Action("EditCopy1")->isEnabled());
    edit->selectAll();
    // No UpdateActions() was called since the action read as disabled. Execute() must still return
    // true, so it has to take account of the new selection.
    EXPECT_TRUE(form().Commands().Execute("EditCopy1"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hilltop");
    // Emptied first, so that the text found after the paste can only have come from the clipboard.
    edit->setText("");
    EXPECT_TRUE(form().Commands().Execute("EditPaste1"));
    EXPECT_EQ(edit->text(), "Hilltop");
    // The clipboard still holds "Hilltop", so only the read-only state can be what disables the
    // paste command.
    edit->setReadOnly(true);
    form().Commands().UpdateActions();
    EXPECT_FALSE(form().Action("EditPaste1")->isEnabled());
}

// With networks in the system but none selected (the monitoring entry chosen) there is nothing
// for "Delete network" to delete: its menu item is disabled and the command does nothing.
TEST_F(CommandSet, DeleteNetworkWaitsForASelectedNetwork)
{
    AddNorth();
    QAction* item = nullptr;
    // Menu items can have captions and object names of their own, so the item is looked up by its
    // visible text. A changed caption stops the test at the check below.
    for (QAction* action : Menu("MenuNetwork")->actions())
        if (action->text() == "Delete network")
            item = action;
    ASSERT_NE(item, nullptr);
    struct Case {
        const char* node;
        bool selected;
    } cases[] = {{"Monitoring", false}, {"North", true}, {"Monitoring", false}};
    // "Monitoring" comes twice: before a network was ever selected, and again after North, where a
    // selection left over from the step before would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Click(Node(c.node));
        form().Commands().UpdateActions();
        // An empty id is how the form says that no network is active.
        EXPECT_EQ(form().GetActiveNetworkId().empty(), !c.selected);
        EXPECT_EQ(form().Commands().Allows("FileDeleteNetwork"), c.selected);
        EXPECT_EQ(item->isEnabled(), c.selected);
        if (!c.selected) {
            ShotMenu(Menu("MenuNetwork"), "wyxpc_menu_Network_nothing_selected");
            // An OK is put ready in case the command does ask. If it asked, North would be deleted
            // and the count of networks below would give it away, rather than a missing answer
            // stopping the command.
            dialogs_.QueueResult(mrOk);
            EXPECT_FALSE(form().Commands().Execute("FileDeleteNetwork"));
            // trigger() does nothing on a disabled action, so the item is enabled by force to
            // reach the command behind it. UpdateActions() in the next round sets the state right
            // again.
            item->setEnabled(true);  // a click on a stale item
            item->trigger();
            EXPECT_EQ(system().GetNetworkCount(), 1u);
            // No dialog was shown, so the refusal comes before any question to the user.
            EXPECT_EQ(dialogs_.Count(), 0u);
            // Removes the unused OK, so that it cannot answer a dialog in a later round.
            dialogs_.Clear();
        }
    }
}
