// The main window's commands: one action per entry of the command table, its handler, its
// enabling rule, and the tool bar and welcome page that show them.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <map>

#include "devices/MDeviceModel.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "ui/FormSetupMain.h"
#include "ui/FrameTreeSystemView.h"
#include "ui_FormSetupMain.h"
#include "ui_common/CommandTable.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Pictures of the commands that show on the tool bar and the welcome page.
QIcon CommandIcon(const std::string& name)
{
    // The map is built on the first call and kept. A name missing here gets a null icon, so a
    // command newly put on the tool bar shows only its caption until it has an entry.
    static const std::map<std::string, QStyle::StandardPixmap> pictures = {
        {"FileOpen", QStyle::SP_DialogOpenButton},
        {"FileSaveSystem", QStyle::SP_DialogSaveButton},
        {"SystemMonitoringSettings", QStyle::SP_FileDialogDetailedView},
        {"Connect", QStyle::SP_DriveNetIcon},
        {"ModemDetect", QStyle::SP_FileDialogContentsView},
        {"NetworkCalculateRoutes", QStyle::SP_ArrowRight},
        {"FileNewNetwork", QStyle::SP_FileDialogNewFolder},
    };
    auto it = pictures.find(name);
    return it == pictures.end() ? QIcon() : QApplication::style()->standardIcon(it->second);
}

}  // namespace

// Binds the whole command table first, because the tool bar and the welcome page buttons then look
// their actions up by name.
void TSetupMainForm::CreateCommands()
{
    for (const TCommandDef& def : SetupCommandDefs())
        BindCommand(def);

    QToolBar* bar = ui->ToolBar1;
    bar->addAction(Action("FileOpen"));
    bar->addAction(Action("FileSaveSystem"));
    bar->addSeparator();
    bar->addAction(Action("SystemMonitoringSettings"));
    bar->addSeparator();
    bar->addAction(Action("Connect"));
    bar->addAction(Action("ModemDetect"));
    bar->addSeparator();
    bar->addAction(Action("NetworkCalculateRoutes"));
    // addWidget returns the action that stands for the label in the tool bar. A tool bar controls
    // its widgets' visibility through that action, so the label must be shown and hidden with it
    // and not with the label's own setVisible.
    labelFactoryModeAction_ = bar->addWidget(LabelFactoryMode);
    labelFactoryModeAction_->setObjectName("LabelFactoryModeItem");
    labelFactoryModeAction_->setVisible(false);

    // A default action gives the button its text, icon and enabled state, and a click triggers
    // that action, so the button follows the same rule and refusal as the tool bar.
    ui->ButtonNewNetwork->setDefaultAction(Action("FileNewNetwork"));
    ui->ButtonOpen->setDefaultAction(Action("FileOpen"));
}

void TSetupMainForm::BindCommand(const TCommandDef& def)
{
    auto* action = new QAction(QString::fromLatin1(def.Caption), this);
    // The object name is the command's key: TCommandTable::Add reads it, so it must be set before
    // the Add below.
    action->setObjectName(QString::fromLatin1(def.Name));
    action->setProperty("category", QString::fromLatin1(def.Category));
    // Qt's key codes for letters equal the upper-case ASCII codes, so 'O' (0x4F) gives Ctrl+O. A
    // lower-case letter would not name the same key.
    if (def.Key)
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(def.Key)));
    if (def.Hint) {
        action->setToolTip(QString::fromLatin1(def.Hint));
        action->setStatusTip(QString::fromLatin1(def.Hint));
    }
    // An invisible QAction also counts as disabled, so a command that is not Shown cannot be
    // triggered by its shortcut; code can still start it by name through the table.
    action->setVisible(def.Shown);
    action->setIcon(CommandIcon(def.Name));
    // Shortcuts work while the main window or any of its views has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut is live only when its action belongs to a widget. Adding it to the form covers
    // commands that are in no menu or tool bar.
    addAction(action);
    // The rule is copied so that the lambda does not hold a reference to def after this method
    // returns.
    const TCommandRule rule = def.Rule;
    commands_->Add(action, HandlerOf(def.Name), [this, rule] { return RuleAllows(rule); });
}

// Looks up the method for a command name and binds it to this form. The map holds plain member
// pointers, so it depends on no form object. A name without an entry gives an empty function,
// which the table's Run skips.
std::function<void()> TSetupMainForm::HandlerOf(const std::string& name)
{
    static const std::map<std::string, void (TSetupMainForm::*)()> handlers = {
        {"FileOpen", &TSetupMainForm::FileOpenExecute},
        {"FileSaveSystem", &TSetupMainForm::FileSaveSystemExecute},
        {"NewFileSaveSystemAs", &TSetupMainForm::NewFileSaveSystemAsExecute},
        {"OldFileSaveSystemAs", &TSetupMainForm::OldFileSaveSystemAsExecute},
        {"NewFileExportSystem", &TSetupMainForm::NewFileExportSystemExecute},
        {"OldFileExportSystem", &TSetupMainForm::OldFileExportSystemExecute},
        {"FileNewSystem", &TSetupMainForm::FileNewSystemExecute},
        {"FileImport", &TSetupMainForm::FileImportExecute},
    };
    auto it = handlers.find(name);
    if (it == handlers.end())
        return {};
    auto method = it->second;
    return [this, method] { (this->*method)(); };
}

// Answers an enabling rule from the present state. The table calls it at each idle update and
// again just before Execute runs a handler, so it must stay quick and change nothing. Without a
// current system it refuses every rule, even Always.
bool TSetupMainForm::RuleAllows(TCommandRule rule)
{
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return false;
    // Looked up only in the cases that need it; the result can be null, so each of them tests it
    // before use.
    auto activeNetwork = [&] { return system->FindNetwork(GetActiveNetworkId()); };
    // isHidden is true only for a view that is itself hidden. A view whose parent window is not on
    // the screen still counts as visible here.
    auto visibleView = [&](const char* name) {
        for (TMObserverFrame* view : Views)
            if (!view->isHidden() && view->objectName() == QLatin1String(name))
                return true;
        return false;
    };
    const uint16_t networks = static_cast<uint16_t>(system->GetNetworkCount());
    switch (rule) {
    case TCommandRule::Always:
        return true;
    case TCommandRule::FileSaveSystem:
        return system->IsModified();
    case TCommandRule::FileImport:
    case TCommandRule::FileDeleteNetwork:
        return networks > 0;
    case TCommandRule::NetworkDependent:
    case TCommandRule::ActiveNetworkDependent:
        return !GetActiveNetworkId().empty();
    case TCommandRule::ActiveModemDependent:
        return !GetActiveModemId().empty();
    case TCommandRule::ModemNew:
        return networks > 0 && (visibleView(views::kGraphicalNetworkView) || visibleView(views::kListNetworkView));
    // A link joins two modems, so a network with one modem is refused. Unlike ModemNew, it is not
    // enough that the design view shows: it must be the active view.
    case TCommandRule::ModemAddLink: {
        TMNetwork* network = activeNetwork();
        TMObserverFrame* view = GetActiveView();
        return network && networks > 0 && network->GetModemCount() > 1 && !GetActiveModemId().empty() && view &&
               view->objectName() == QLatin1String(views::kGraphicalNetworkView);
    }
    // Having an active modem is not enough: the command stays disabled until at least one link
    // leads into that modem.
    case TCommandRule::ModemDeleteIncomingLinks: {
        const std::string modemId = GetActiveModemId();
        TMNetwork* network = activeNetwork();
        return !modemId.empty() && network && !network->GetLinksOfModem(modemId, ldIncoming).empty();
    }
    case TCommandRule::LinkDelete:
        return !GetActiveLinkId().empty();
    case TCommandRule::NetworkCalculateRoutes: {
        TMNetwork* network = activeNetwork();
        return network && network->GetModemCount() > 0;
    }
    // Follows network, topology and device model in turn. Each may be missing, and the order of
    // the tests keeps a null from being dereferenced; a gap anywhere means the setting cannot be
    // changed.
    case TCommandRule::NetworkChangeSetting: {
        TMNetwork* network = activeNetwork();
        if (!network || network->GetModemCount() == 0 || !network->GetTopology())
            return false;
        TMDeviceModel* model = network->GetTopology()->GetDeviceModel();
        return model && model->HasFeature(mfRadioSettingChange);
    }
    }
    // Every rule listed in TCommandRule returns above. A rule added without a case would end here
    // and be allowed whenever a system exists.
    return true;
}

}  // namespace wyx
