// The main window's commands: one action per entry of the command table, its handler, its
// enabling rule, and the tool bar and welcome page that show them.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <map>

#include "devices/MDeviceModel.h"
#include "foundation/Dialogs.h"
#include "foundation/VersionInfo.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "setup/FormAbout.h"
#include "setup/FormChangeRadioSettings.h"
#include "setup/FormNetworkTest.h"
#include "setup/FormSetupMain.h"
#include "setup/FormWYXIDSelect.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/ModemListExportForm.h"
#include "ui_FormSetupMain.h"
#include "ui_common/CommandTable.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Pictures of the commands that show on the tool bar and the welcome page.
QIcon CommandIcon(const std::string& name)
{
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

void TSetupMainForm::CreateCommands()
{
    for (const TCommandDef& def : SetupCommandDefs())
        BindCommand(def);
    CreateMenus();

    QToolBar* bar = ui->ToolBar1;
    for (const char* name : SetupToolBarDefs()) {
        if (*name)
            bar->addAction(Action(name));
        else
            bar->addSeparator();
    }
    labelFactoryModeAction_ = bar->addWidget(LabelFactoryMode);
    labelFactoryModeAction_->setObjectName("LabelFactoryModeItem");
    labelFactoryModeAction_->setVisible(false);

    ui->ButtonNewNetwork->setDefaultAction(Action("FileNewNetwork"));
    ui->ButtonOpen->setDefaultAction(Action("FileOpen"));
    connect(ui->About1, &QAction::triggered, this, [this] { About1Click(); });
}

QAction* TSetupMainForm::MenuAction(const std::string& name) const
{
    if (QAction* action = Action(name))
        return action;
    return findChild<QAction*>(ToQString(name), Qt::FindDirectChildrenOnly);
}

// A menu item of its own for an action: its caption may differ, and its visibility is the
// item's, while its enabled state and picture follow the action and choosing it starts the
// action's command.
QAction* TSetupMainForm::MakeMenuItem(QAction* source, const TMenuItemDef& def, const QString& itemName,
                                      bool followVisible)
{
    auto* item = new QAction(this);
    item->setObjectName(itemName);
    item->setProperty("action", source->objectName());
    const QString caption = def.Caption ? QString::fromLatin1(def.Caption) : QString();
    auto follow = [item, source, caption, followVisible, hidden = def.Hidden] {
        item->setText(caption.isEmpty() ? source->text() : caption);
        item->setIcon(source->icon());
        item->setToolTip(source->toolTip());
        item->setStatusTip(source->statusTip());
        item->setCheckable(source->isCheckable());
        item->setChecked(source->isChecked());
        item->setEnabled(source->isEnabled());
        if (followVisible)
            item->setVisible(source->isVisible() && !hidden);
    };
    follow();
    if (!followVisible)
        item->setVisible(!def.Hidden);
    connect(source, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, source, [source] { source->trigger(); });
    return item;
}

void TSetupMainForm::AddMenuItems(QMenu* menu, std::span<const TMenuItemDef> items, bool popup)
{
    std::vector<QMenu*> menus{menu};
    for (const TMenuItemDef& def : items) {
        QMenu* current = menus.back();
        switch (def.Kind) {
        case TMenuItemDef::Separator:
            current->addSeparator();
            break;
        case TMenuItemDef::Submenu: {
            QMenu* sub = current->addMenu(QString::fromLatin1(def.Caption));
            sub->setObjectName(QString::fromLatin1(def.Name));
            menus.push_back(sub);
            break;
        }
        case TMenuItemDef::EndSubmenu:
            if (menus.size() > 1)
                menus.pop_back();
            break;
        case TMenuItemDef::Action: {
            QAction* source = MenuAction(def.Name);
            if (!source)
                break;
            if (popup) {
                QAction* item = MakeMenuItem(source, def, QStringLiteral("Popup") + source->objectName(), false);
                popupItems_.push_back({item, source});
                current->addAction(item);
            } else if (def.Caption || def.Hidden) {
                current->addAction(MakeMenuItem(source, def, source->objectName() + QStringLiteral("Item"), true));
            } else {
                current->addAction(source);
            }
            break;
        }
        }
    }
}

void TSetupMainForm::CreateMenus()
{
    for (const TMenuDef& def : SetupMainMenuDefs()) {
        auto* menu = new QMenu(QString::fromLatin1(def.Caption), ui->MainMenu1);
        menu->setObjectName(QString::fromLatin1(def.Name));
        AddMenuItems(menu, def.Items, false);
        ui->MainMenu1->addMenu(menu);
    }
    AddMenuItems(mnuPopupMenu, SetupPopupMenuDefs(), true);
    connect(mnuPopupMenu, &QMenu::aboutToShow, this, [this] { mnuPopupMenuPopup(); });
}

void TSetupMainForm::mnuPopupMenuPopup()
{
    const bool networkActive = !GetActiveNetworkId().empty();
    for (const auto& [item, source] : popupItems_) {
        commands_->UpdateAction(source);
        // A hidden command stays hidden here as everywhere.
        item->setVisible(networkActive && source->isVisible() && commands_->Allows(FromQString(source->objectName())));
    }
}

void TSetupMainForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The tool bar and the menu bar keep their own menu.
    QWidget* child = childAt(mapFromGlobal(event->globalPos()));
    if (!child || !centralWidget()->isAncestorOf(child)) {
        QMainWindow::contextMenuEvent(event);
        return;
    }
    mnuPopupMenu->popup(event->globalPos());
    event->accept();
}

void TSetupMainForm::About1Click()
{
    // Shown without waiting: the main window stays usable beside it.
    AboutBox1->Refresh();
    AboutBox1->show();
    AboutBox1->raise();
}

void TSetupMainForm::EditPreferencesExecute()
{
    // Shown without waiting: the main window stays usable beside it.
    if (!PreferencesForm)
        return;
    PreferencesForm->show();
    PreferencesForm->raise();
    PreferencesForm->activateWindow();
}

TWYXIDSelectForm* TSetupMainForm::WYXIDSelectForm()
{
    if (!wyxIdSelectForm_)
        wyxIdSelectForm_ = new TWYXIDSelectForm(this);
    return wyxIdSelectForm_;
}

TChangeRadioSettingsForm* TSetupMainForm::ChangeRadioSettingsForm()
{
    if (!changeRadioSettingsForm_) {
        changeRadioSettingsForm_ = new TChangeRadioSettingsForm(this);
        changeRadioSettingsForm_->SelectForm = WYXIDSelectForm();
    }
    return changeRadioSettingsForm_;
}

TNetworkTestForm* TSetupMainForm::NetworkTestForm()
{
    if (!networkTestForm_) {
        networkTestForm_ = new TNetworkTestForm(this);
        networkTestForm_->SelectForm = WYXIDSelectForm();
    }
    return networkTestForm_;
}

void TSetupMainForm::NetworkChangeSettingExecute()
{
    TMSystem* system = GetCurrentSystem();
    TMNetwork* network = system ? system->FindNetwork(GetActiveNetworkId()) : nullptr;
    if (!network || !network->GetTopology() || !network->GetTopology()->GetDeviceModel())
        return;
    // The network's radio settings with the values its default modem holds for them.
    TdWYXValues list = network->GetTopology()->GetDeviceModel()->GetValues(idtRadioChange);
    if (TMModem* prototype = network->GetPrototype())
        list = prototype->Properties.GetValuesOf(list);
    ChangeRadioSettingsForm()->SetNetwork(network, list);
}

void TSetupMainForm::ActionOpenNetworkTestFormExecute()
{
    TMSystem* system = GetCurrentSystem();
    TMNetwork* network = system ? system->FindNetwork(GetActiveNetworkId()) : nullptr;
    TdWYXValues list{{kIdRadioStatus, ""}, {kIdFirmware, ""}};
    NetworkTestForm()->SetNetwork(network, list);
}

void TSetupMainForm::NetworkExportExecute()
{
    TMSystem* system = GetCurrentSystem();
    TMNetwork* network = system ? system->FindNetwork(GetActiveNetworkId()) : nullptr;
    if (!network) {
        ShowInfoBox("No network selected");
        return;
    }
    TFormModemListExport dialog(this);
    dialog.Execute(network);
}

// ---- the edit commands work on the focused edit control ----

namespace {

bool FocusHasSlot(const char* signature)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->metaObject()->indexOfSlot(signature) >= 0;
}

bool FocusHasSelection()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return text->textCursor().hasSelection();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return plain->textCursor().hasSelection();
    return false;
}

bool FocusIsReadOnly()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return plain->isReadOnly();
    return true;
}

}  // namespace

void TSetupMainForm::EditCopy1Execute()
{
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, "copy");
}

void TSetupMainForm::EditPaste1Execute()
{
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, "paste");
}

void TSetupMainForm::BindCommand(const TCommandDef& def)
{
    auto* action = new QAction(QString::fromLatin1(def.Caption), this);
    action->setObjectName(QString::fromLatin1(def.Name));
    action->setProperty("category", QString::fromLatin1(def.Category));
    if (def.Key)
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(def.Key)));
    if (def.Hint) {
        action->setToolTip(QString::fromLatin1(def.Hint));
        action->setStatusTip(QString::fromLatin1(def.Hint));
    }
    action->setVisible(def.Shown);
    action->setIcon(CommandIcon(def.Name));
    // Shortcuts work while the main window or any of its views has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    const TCommandRule rule = def.Rule;
    commands_->Add(action, HandlerOf(def.Name), [this, rule] { return RuleAllows(rule); });
}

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
        {"FileSaveNetwork", &TSetupMainForm::FileSaveNetworkExecute},
        {"FileSaveModem", &TSetupMainForm::FileSaveModemExecute},
        {"FileNewNetwork", &TSetupMainForm::FileNewNetworkExecute},
        {"FileDeleteNetwork", &TSetupMainForm::FileDeleteNetworkExecute},
        {"NetworkName", &TSetupMainForm::NetworkNameExecute},
        {"NetworkChangeID", &TSetupMainForm::NetworkChangeIDExecute},
        {"NetworkDuplicate", &TSetupMainForm::NetworkDuplicateExecute},
        {"NetworkCalculateRoutes", &TSetupMainForm::NetworkCalculateRoutesExecute},
        {"NetworkRefreshModemInfos", &TSetupMainForm::NetworkRefreshModemInfosExecute},
        {"Connect", &TSetupMainForm::ConnectExecute},
        {"SystemName", &TSetupMainForm::SystemNameExecute},
        {"SystemMonitoringSettings", &TSetupMainForm::SystemMonitoringSettingsExecute},
        {"NetworkProtocol", &TSetupMainForm::NetworkProtocolExecute},
        {"NetworkDiff", &TSetupMainForm::NetworkDiffExecute},
        {"NetworkDeviceModel", &TSetupMainForm::NetworkDeviceModelExecute},
        {"NetworkRoutingMode", &TSetupMainForm::NetworkRoutingModeExecute},
        {"EditCopy1", &TSetupMainForm::EditCopy1Execute},
        {"EditPaste1", &TSetupMainForm::EditPaste1Execute},
        {"EditPreferences", &TSetupMainForm::EditPreferencesExecute},
        {"NetworkChangeSetting", &TSetupMainForm::NetworkChangeSettingExecute},
        {"ActionOpenNetworkTestForm", &TSetupMainForm::ActionOpenNetworkTestFormExecute},
        {"NetworkExport", &TSetupMainForm::NetworkExportExecute},
        {"ModemNew", &TSetupMainForm::ModemNewExecute},
        {"ModemAdd", &TSetupMainForm::ModemAddExecute},
        {"ModemDetect", &TSetupMainForm::ModemDetectExecute},
        {"ModemProperties", &TSetupMainForm::ModemPropertiesExecute},
        {"ModemDelete", &TSetupMainForm::ModemDeleteExecute},
        {"ModemName", &TSetupMainForm::ModemNameExecute},
        {"ModemSetMaster", &TSetupMainForm::ModemSetMasterExecute},
        {"ModemCopyToDefaults", &TSetupMainForm::ModemCopyToDefaultsExecute},
        {"ModemDuplicate", &TSetupMainForm::ModemDuplicateExecute},
        {"ModemReplace", &TSetupMainForm::ModemReplaceExecute},
        {"ModemModel", &TSetupMainForm::ModemModelExecute},
        {"ModemDeleteUnsupportedIds", &TSetupMainForm::ModemDeleteUnsupportedIdsExecute},
        {"ModemAddLink", &TSetupMainForm::ModemAddLinkExecute},
        {"ModemDeleteIncomingLinks", &TSetupMainForm::ModemDeleteIncomingLinksExecute},
        {"LinkDelete", &TSetupMainForm::LinkDeleteExecute},
        {"LinkReverse", &TSetupMainForm::LinkReverseExecute},
        {"ModemPing", &TSetupMainForm::ModemPingExecute},
        {"TestLocalStatus", &TSetupMainForm::TestLocalStatusExecute},
        {"TestPingAll", &TSetupMainForm::TestPingAllExecute},
        {"TestPingAllCustom", &TSetupMainForm::TestPingAllCustomExecute},
        {"ToolsFrequencyChange", &TSetupMainForm::ToolsFrequencyChangeExecute},
        {"ToolsCheckIDUniqueness", &TSetupMainForm::ToolsCheckIDUniquenessExecute},
        {"ToolsStartWyxfed", &TSetupMainForm::ToolsStartWyxfedExecute},
    };
    auto it = handlers.find(name);
    if (it == handlers.end())
        return {};
    auto method = it->second;
    return [this, method] { (this->*method)(); };
}

bool TSetupMainForm::RuleAllows(TCommandRule rule)
{
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return false;
    auto activeNetwork = [&] { return system->FindNetwork(GetActiveNetworkId()); };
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
        return networks > 0;
    case TCommandRule::FileDeleteNetwork:
        // The network to delete is the one selected.
        return networks > 0 && activeNetwork() != nullptr;
    case TCommandRule::NetworkDependent:
    case TCommandRule::ActiveNetworkDependent:
        return !GetActiveNetworkId().empty();
    case TCommandRule::ActiveModemDependent:
        return !GetActiveModemId().empty();
    case TCommandRule::ActiveModemHardware: {
        // The default modem settings are a template: no hardware to act on.
        const std::string modemId = GetActiveModemId();
        const TMModem* modem = modemId.empty() ? nullptr : system->FindModem(modemId);
        return !modemId.empty() && !(modem && modem->IsPrototype());
    }
    case TCommandRule::ModemNew:
        return networks > 0 && (visibleView(views::kGraphicalNetworkView) || visibleView(views::kListNetworkView));
    case TCommandRule::ModemAddLink: {
        TMNetwork* network = activeNetwork();
        TMObserverFrame* view = GetActiveView();
        return network && networks > 0 && network->GetModemCount() > 1 && !GetActiveModemId().empty() && view &&
               view->objectName() == QLatin1String(views::kGraphicalNetworkView);
    }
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
    case TCommandRule::EditCopy:
        return FocusHasSlot("copy()") && FocusHasSelection();
    case TCommandRule::EditPaste: {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        return FocusHasSlot("paste()") && !FocusIsReadOnly() && clipboard && !clipboard->text().isEmpty();
    }
    case TCommandRule::NetworkChangeSetting: {
        TMNetwork* network = activeNetwork();
        if (!network || network->GetModemCount() == 0 || !network->GetTopology())
            return false;
        TMDeviceModel* model = network->GetTopology()->GetDeviceModel();
        return model && model->HasFeature(mfRadioSettingChange);
    }
    }
    return true;
}

}  // namespace wyx
