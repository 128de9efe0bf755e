// The network's default modem settings page against the real wyxserial serving the simulated
// network: every command of the main window, by every route (menus, tool bar, keys, the context
// menu over the property grid and over the tree node, the page's own buttons), leaves the modems
// and the system as they were. The template is no modem: nothing is read for it or sent from it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "ModemTimeouts.h"
#include "Screenshots.h"
#include "SerialServerFixture.h"
#include "SimNetwork.h"
#include "foundation/WellKnownIds.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "operations/ModemCommands.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "setup/FrameModemView.h"
#include "setup/ModalRunner.h"
#include "setup/SetupCommands.h"
#include "ui_common/CommandTable.h"
#include "ui_common/DrawGrid.h"
#include "ui_common/FormProgress.h"
#include "ui_common/QtText.h"

using namespace wyx;

namespace {

// What a route may do with the default settings page current.
enum class TExpect {
    Quiet,           // no request, no change: the command does not act on a modem here
    Refused,         // the only message is the template's refusal; no request, no change
    ChangesSystem,   // the command's own change of the system (a new system, a new network,
                     // the routes and the values common to the network); still no request
    ReadsAttached,   // "Detect": reads which modem is attached to the port, writes nothing
};

struct TRoute {
    std::string name;
    std::function<void()> run;
    TExpect expect = TExpect::Quiet;
    bool reachesTemplate = false;  // a route to a command that would act on the default settings
};

class DefaultSettingsPage : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        sim::TSimProfile profile;
        ASSERT_TRUE(sim::SimProfileByName("m4q", profile));
        profile.serial = "SN-NEW";
        sim_.ApplyProfile(1, profile);
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
        // The person cancels every file dialog and every window the commands open, and presses
        // OK when the progress window waits; the filter editor is not started for real.
        form().ExecuteOpenDialog = [](TFileDialogState&) { return false; };
        form().ExecuteSaveDialog = [](TFileDialogState&) { return false; };
        form().StartFilterEditor = [](const std::string&) { return false; };
        QObject::connect(&person_, &QTimer::timeout, [this] {
            TProgressForm& progress = program_->ProgressForm();
            if (progress.IsWaiting())
                progress.findChild<QPushButton*>("ButtonOk")->click();
        });
        person_.start(10);
    }
    void TearDown() override
    {
        person_.stop();
        server_.Stop();
        MainWindowTest::TearDown();
    }

    // A fresh system for every route: North with its master Hilltop and Quarry on the served
    // port, default settings that hold a frequency, the default settings page current on its
    // advanced tab, nothing modified and no request recorded.
    void Arrange()
    {
        dialogs_.SetAgreeing(false);
        dialogs_.Clear();
        system().ResetModified();
        if (system().IsModified())
            dialogs_.QueueResult(mrNo);  // a route's change of a connection: not saved
        ASSERT_TRUE(form().Commands().Execute("FileNewSystem"));
        ASSERT_EQ(system().GetNetworkCount(), 0u);
        TMNetwork* network = system().AddNetwork();
        network->SetName("North");
        TMModem* hilltop = network->AddModem(std::make_unique<TMModem>(network));
        hilltop->SetName("Hilltop");
        hilltop->SetSerial("SN-HILL");
        hilltop->SetRole(roleMasterStation);
        network->SetMasterQuiet(hilltop);
        TMModem* quarry = network->AddModem(std::make_unique<TMModem>(network));
        quarry->SetName("Quarry");
        quarry->SetSerial("SN-OLD");
        quarry->SetAddress(2);
        TMLink* link = network->CreateLink();
        link->SetModem1(quarry);
        link->SetModem2(hilltop);
        TWYXCommModule* comm = network->GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        comm->SerialPort = "COM1";
        comm->SerialBPS = "9600";
        comm->SerialSettings = "8N1";
        comm->Timeout = sim::kServerAnswerMs;
        comm->CommandMode = ccmText;
        comm->MarkSaved();
        network->GetPrototype()->GetProperty(kIdFrequency)->SetValue("458000000");
        network->Notify();
        form().TreeView()->RefreshView();
        Click(TemplateNode());
        ASSERT_EQ(View()->GetModem(), network->GetPrototype());
        View()->PageControl1->setCurrentWidget(View()->TabSheetAdvanced);
        for (TMPropertyInfo& row : View()->List().Rows)
            row.Selected = row.ID == kIdFrequency && !row.IsCategory;
        QApplication::processEvents();
        system().ResetModified();
        ASSERT_FALSE(system().IsModified());
        form().Commands().UpdateActions();
        sim_.ClearRequests();
        dialogs_.Clear();
    }

    QTreeWidgetItem* TemplateNode() { return Node("Default modem", Node("Settings", Node("North"))); }
    TMModemView* View() const { return form().findChild<TMModemView*>("MModemView1"); }
    TMNetwork* North() const
    {
        for (uint32_t i = 0; i < system().GetNetworkCount(); ++i)
            if (system().GetNetwork(i)->GetName() == "North")
                return system().GetNetwork(i);
        return nullptr;
    }

    static std::string ModemText(TMModem& modem)
    {
        std::string text = modem.GetName() + "|" + modem.GetSerial() + "|" + modem.GetModel() + "|" +
                           std::to_string(modem.GetAddress()) + "\n";
        for (const TWYXValue& value : modem.Properties.GetValues()) {
            TMProperty* property = modem.GetProperty(value.ID);
            // A lookup makes an empty setting without a mark: no value of the modem.
            if (value.Value.empty() && !property->IsSaveNeeded() && !property->IsSyncNeeded())
                continue;
            text += "  " + WyxIdToString(value.ID) + "=" + value.Value;
            text += property->IsSaveNeeded() ? " S" : "";
            text += property->IsSyncNeeded() ? " Y\n" : "\n";
        }
        return text;
    }
    // The default settings of North as text: name, serial number, model, address and every value
    // with its marks.
    std::string TemplateText() const
    {
        TMNetwork* north = North();
        return north ? ModemText(*north->GetPrototype()) : std::string("no North");
    }
    // The whole system as text: its networks, their modems and default settings.
    std::string SystemText() const
    {
        std::string text = system().GetName() + "\n";
        for (uint32_t i = 0; i < system().GetNetworkCount(); ++i) {
            TMNetwork* network = system().GetNetwork(i);
            // (The network ID is a value of the default settings, in their text below.)
            text += network->GetName() + "|" + std::to_string(network->GetLinkCount()) + "\n";
            for (const auto& modem : network->GetModems())
                text += ModemText(*modem);
            text += "defaults " + ModemText(*network->GetPrototype());
        }
        return text;
    }

    // The context menu as the person opens it with a right click on the widget's point.
    void RightClick(QWidget* widget, const QPoint& at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }
    // The item of the context menu for the command, when the menu offers it.
    QAction* OfferedItem(const std::string& command)
    {
        for (QAction* item : form().PopupMenu()->actions())
            if (item->objectName() == QString("Popup") + ToQString(command))
                return item->isVisible() && item->isEnabled() ? item : nullptr;
        ADD_FAILURE() << "the context menu has no item for " << command;
        return nullptr;
    }
    void ChooseInContextMenu(const std::string& command)
    {
        EXPECT_TRUE(form().PopupMenu()->isVisible()) << "the right click opened no menu";
        QAction* item = OfferedItem(command);
        form().PopupMenu()->hide();
        if (item)
            item->trigger();
    }

    std::vector<TRoute> Routes();
    void RunRoute(const TRoute& route, bool agreeing);

    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, sim::AnsweringServerSettings()};
    QTimer person_;
    QStringList opened_;  // every modal window a command opened, which the person cancelled
    TScopedModalRunner cancelEveryWindow_{[this](QDialog& dialog) {
        opened_ << dialog.objectName();
        return int(QDialog::Rejected);
    }};
};

// Commands that exist to change the system without a question: the route's change is theirs.
bool ChangesTheSystem(const std::string& command)
{
    return command == "FileNewSystem" || command == "FileNewNetwork" || command == "NetworkDuplicate" ||
           command == "NetworkCalculateRoutes";
}

std::vector<TRoute> DefaultSettingsPage::Routes()
{
    std::vector<TRoute> routes;
    auto expectOf = [](const std::string& command) {
        if (command == "ModemDetect")
            return TExpect::ReadsAttached;
        return ChangesTheSystem(command) ? TExpect::ChangesSystem : TExpect::Quiet;
    };
    // Every command of the table through its action, in the state its rule gives it now (a
    // disabled action does nothing, as a menu item or button of it does nothing).
    for (const TCommandDef& def : SetupCommandDefs()) {
        const std::string name = def.Name;
        routes.push_back({"action " + name,
                          [this, name] {
                              QAction* action = form().Action(name);
                              form().Commands().UpdateAction(action);
                              action->trigger();
                          },
                          expectOf(name), name == "ModemReplace"});
    }
    // The menu lines that are items of their own.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            if (item->menu()) {
                walk(item->menu());
                continue;
            }
            const std::string command = FromQString(item->property("action").toString());
            if (item->isSeparator() || command.empty())
                continue;
            routes.push_back({"menu item " + FromQString(item->objectName()), [item] { item->trigger(); },
                              expectOf(command), command == "ModemReplace"});
        }
    };
    for (QAction* menu : form().menuBar()->actions())
        if (menu->menu())
            walk(menu->menu());
    // The tool bar's buttons.
    QToolBar* bar = form().findChild<QToolBar*>("ToolBar1");
    for (QAction* action : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        const std::string name = FromQString(action->objectName());
        if (!button || action->isSeparator() || !form().Commands().Contains(name))
            continue;
        routes.push_back({"tool button " + name, [button] { button->click(); }, expectOf(name)});
    }
    // The keys.
    for (const TCommandDef& def : SetupCommandDefs()) {
        if (!def.Key)
            continue;
        const std::string name = def.Name;
        const char key = def.Key;
        routes.push_back({"key Ctrl+" + std::string(1, key) + " (" + name + ")",
                          [this, key] {
                              form().activateWindow();
                              QTest::keyClick(&form(), static_cast<Qt::Key>(key), Qt::ControlModifier);
                          },
                          expectOf(name)});
    }
    // The context menu over the property grid and over the tree node of the default settings.
    for (const TMenuItemDef& def : SetupPopupMenuDefs()) {
        if (def.Kind != TMenuItemDef::Action)
            continue;
        const std::string name = def.Name;
        routes.push_back({"grid menu " + name,
                          [this, name] {
                              QWidget* grid = View()->DrawGrid1->viewport();
                              RightClick(grid, grid->rect().center());
                              ChooseInContextMenu(name);
                          },
                          expectOf(name), name == "ModemReplace"});
        routes.push_back({"tree menu " + name,
                          [this, name] {
                              QTreeWidget* tree = form().TreeView()->Tree();
                              RightClick(tree->viewport(), tree->visualItemRect(TemplateNode()).center());
                              ChooseInContextMenu(name);
                          },
                          expectOf(name), name == "ModemReplace"});
    }
    // A route that does not look at the action's state, as a route added later might not.
    routes.push_back({"ModemReplace forced",
                      [this] {
                          QAction* action = form().Action("ModemReplace");
                          action->setEnabled(true);
                          action->trigger();
                      },
                      TExpect::Refused, true});
    // The page's own buttons that talk to a modem, hidden on this page, clicked all the same.
    for (const char* name : {"ButtonSync", "ButtonReset", "ButtonRestore", "SpeedButtonSendCommand",
                             "Button1", "ToolButtonGetSelected", "ToolButtonSendSelected"}) {
        routes.push_back({std::string("page button ") + name,
                          [this, name] {
                              auto* button = View()->findChild<QAbstractButton*>(name);
                              ASSERT_NE(button, nullptr) << name;
                              button->setEnabled(true);
                              button->click();
                          },
                          TExpect::Refused, true});
    }
    routes.push_back({"page button ButtonReplace",
                      [this] {
                          View()->ButtonReplace->setEnabled(true);
                          View()->ButtonReplace->click();
                      },
                      TExpect::Quiet, true});
    return routes;
}

void DefaultSettingsPage::RunRoute(const TRoute& route, bool agreeing)
{
    SCOPED_TRACE(route.name + (agreeing ? ", the person agrees to everything" : ", the person declines"));
    Arrange();
    const std::string templateBefore = TemplateText();
    const std::string systemBefore = SystemText();
    dialogs_.SetAgreeing(agreeing);
    opened_.clear();
    route.run();
    QApplication::processEvents();
    dialogs_.SetAgreeing(false);
    // Windows a command shows without waiting for them.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &form() && window->isVisible() && !qobject_cast<QMenu*>(window))
            window->hide();

    std::vector<std::string> texts;
    for (const TShownDialog& shown : dialogs_.Shown())
        texts.push_back(shown.text);
    const std::vector<sim::TSimRequest> requests = sim_.Requests();
    for (const sim::TSimRequest& request : requests) {
        EXPECT_NE(request.command, kWyxCmdSetVal)
            << "a SETVAL of " << WyxIdToString(request.id) << " to " << request.dAddr;
        if (route.expect == TExpect::ReadsAttached) {
            EXPECT_EQ(request.dAddr, 0) << "a request to " << request.dAddr;
        }
    }
    if (route.expect != TExpect::ReadsAttached && !requests.empty()) {
        ADD_FAILURE() << requests.size() << " requests, the first of " << WyxIdToString(requests.front().id)
                      << " to " << requests.front().dAddr;
    }
    if (route.expect != TExpect::ChangesSystem) {
        EXPECT_EQ(TemplateText(), templateBefore);
        EXPECT_EQ(SystemText(), systemBefore);
        EXPECT_FALSE(system().IsModified());
    }
    if (route.expect == TExpect::Refused) {
        EXPECT_EQ(texts, (std::vector<std::string>{modemtexts::kDefaultSettingsAreNoModem}))
            << "windows: " << opened_.join(",").toStdString();
    }
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("is not a valid"), std::string::npos) << text;
}

}  // namespace

TEST_F(DefaultSettingsPage, TalksToNoModemByAnyRoute)
{
    Arrange();
    // The page and its context menu: the modem commands are not offered for the template.
    QWidget* grid = View()->DrawGrid1->viewport();
    RightClick(grid, grid->rect().center());
    EXPECT_EQ(OfferedItem("ModemReplace"), nullptr);
    EXPECT_NE(OfferedItem("ModemPing"), nullptr);
    wyx::test::Screenshot(form().PopupMenu(), "wyxpc_context_menu_default_modem_settings");
    form().PopupMenu()->hide();
    EXPECT_FALSE(form().Action("ModemReplace")->isEnabled());
    wyx::test::Screenshot(&form(), "wyxpc_default_modem_settings_page");

    const std::vector<TRoute> routes = Routes();
    ASSERT_GT(routes.size(), SetupCommandDefs().size());
    for (const TRoute& route : routes)
        RunRoute(route, false);
    // Whatever the person answers, nothing reaches a modem for the template.
    for (const TRoute& route : routes) {
        if (route.reachesTemplate)
            RunRoute(route, true);
    }
}

TEST_F(DefaultSettingsPage, AModemOfTheNetworkStillOffersItsReplacement)
{
    Arrange();
    Click(Node("Quarry", Node("Modems", Node("North"))));
    form().Commands().UpdateActions();
    EXPECT_TRUE(form().Action("ModemReplace")->isEnabled());
    QTreeWidget* tree = form().TreeView()->Tree();
    RightClick(tree->viewport(), tree->visualItemRect(tree->currentItem()).center());
    EXPECT_NE(OfferedItem("ModemReplace"), nullptr);
    form().PopupMenu()->hide();
}
