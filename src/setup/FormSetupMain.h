#pragma once
// The set-up tool's main window: it owns the current system and the WYX ID definitions, embeds
// the navigation tree, the to-do view and the view frames, runs the commands and loads and saves
// system files with the progress window while a worker thread does the work.

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/MServices.h"
#include "setup/FrameSystemView.h"
#include "setup/SetupCommands.h"

class QAction;
class QDialog;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QStackedWidget;

namespace Ui {
class SetupMainForm;
}

namespace wyx {

class MXMLThread;
class TAddTerminalAddressForm;
class TChangeRadioSettingsForm;
class TDetectModemForm;
class TDiffForm;
class TFrequencyForm;
class TMNetwork;
class TNetworkTestForm;
class TProtocolForm;
class TWYXIDSelectForm;
class TCommandTable;
class TAboutBox;
class TConnectForm;
class TNoticeForm;
class TPingForm;
class TRadioButtonsForm;
class TfrmModemList;
class TMSystem;
class TMToDoView;
class TMTreeSystemView;
class TScopedServices;
class TScopedSubjectFinder;
class TZorvaWyxBase;

// What the main window reads of the preferences.
struct TMainFormPreferences {
    // 0 normal, 1 maintenance, 2 factory.
    int ServiceMode = 0;
    bool AutoloadSystemFile = false;
    std::string SystemFilename;
    // Where the file dialogs start when the system has no file yet.
    std::string WorkingDir;
};

// One use of a file dialog: what it shows and, after OK, what was chosen. Filters are pairs of
// description and pattern separated by "|"; the filter index counts from 1.
struct TFileDialogState {
    std::string Filter;
    int FilterIndex = 1;
    std::string FileName;
    std::string InitialDir;
};

class TSetupMainForm : public QMainWindow, public IMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kApplicationTitle = "ZORVA WYX PC QJ";
    static constexpr const char* kOpenFilter =
        "Zorva Files|*.wqx;*.wqs;*.wqn;*.wqm;*.wqd|Old Zorva File (*.wqx)|*.wqx|Zorva Modem V1.0 "
        "(*.wqm)|*.wqm|Zorva Network V1.0(*.wqn)|*.wqn|Zorva System V1.0(*.wqs)|*.wqs|Zorva Modem "
        "Definition V1.0(*.wqd)|*.wqd";
    static const std::string& SystemFilter();

    explicit TSetupMainForm(QWidget* parent = nullptr);
    ~TSetupMainForm() override;

    // ---- what the model asks of the main window ----
    TMSystem* GetCurrentSystem() override { return System.get(); }
    // Runs a command as its action would, whatever state the action shows.
    void ExecuteAction(const std::string& actionName) override;
    void SelectInTree(const std::string& objectId, const std::string& viewName) override;
    ITerminalAddressDialog* GetTerminalAddressDialog() override;
    IDetectModemDialog* GetDetectModemDialog() override;
    IConnectionDialog* GetConnectionDialog() override;
    void ShowModemViewFirstPage() override;
    void SelectModemInDesignView(const std::string& modemId) override;

    // ---- the active objects: object IDs, looked up again by every command ----
    TMSystem* GetSystem() const { return System.get(); }
    TMObserverFrame* GetActiveView();
    std::string GetActiveModemId();
    std::string GetActiveNetworkId();
    std::string GetActiveLinkId();

    // Yes (6), No (7) or Cancel (2); Ignore (5) at once when the system is not modified.
    int AskSaveChanges(const std::string& question = {});

    // ---- system files ----
    // Replaces the current system by the file's. Raises on failure; the system is then empty.
    void LoadSystemFile(const std::string& fileName);
    // The readers of system files by extension, with the dot; other extensions are refused.
    using TSystemFileLoader = void (TSetupMainForm::*)(const std::string& fileName);
    static const std::map<std::string, TSystemFileLoader>& SystemFileLoaders();
    // Saves (packed; the system takes the name and is no longer modified) or exports (plain) the
    // system. An empty name asks for one. True when the file was written.
    bool SaveSystem(TMSystem* system, const std::string& fileName, bool stringWriter, bool save);
    // Runs the worker and keeps the window responsive until it has finished.
    void RunWorkerThread(MXMLThread& worker);

    // The dialogs of the file commands; tests replace the functions with scripted ones.
    TFileDialogState OpenDialog1;
    TFileDialogState SaveDialog1;
    std::function<bool(TFileDialogState&)> ExecuteOpenDialog;
    std::function<bool(TFileDialogState&)> ExecuteSaveDialog;

    // The dialogs created with the window and reused (owned by it).
    TAddTerminalAddressForm* AddTerminalAddressForm = nullptr;
    TDetectModemForm* DetectModemForm = nullptr;
    TDiffForm* DiffForm = nullptr;
    TFrequencyForm* FrequencyForm = nullptr;
    TProtocolForm* ProtocolForm = nullptr;

    // The one-of-N choice of the device model and routing mode commands: the window and group
    // captions, the items and the item to preselect (none when it is not among them); true on
    // OK with an item chosen. Tests replace it with a scripted one.
    struct TChoice {
        std::string Caption;
        std::string GroupCaption;
        std::vector<std::string> Items;
        std::string Selected;
    };
    std::function<bool(TChoice&)> ExecuteChoiceDialog;

    // Read on every show; the program fills it before showing the window.
    TMainFormPreferences Preferences;
    // Called when the window closes, to store the preferences.
    std::function<void()> SavePreferences;
    // The settings dialog that EditPreferences shows; null while there is none.
    QDialog* PreferencesForm = nullptr;
    // The radio change and network test windows, made at their first use and kept for the
    // life of the main window (the chosen changes stay from one use to the next).
    TChangeRadioSettingsForm* ChangeRadioSettingsForm();
    TNetworkTestForm* NetworkTestForm();
    // The settings chooser both windows share.
    TWYXIDSelectForm* WYXIDSelectForm();
    // A system file named on the command line: opened on the first show in place of the one
    // the preferences would reopen.
    std::string StartupFile;

    TCommandTable& Commands() const { return *commands_; }
    QAction* Action(const std::string& name) const;
    TMTreeSystemView* TreeView() const;
    TMToDoView* ToDoView() const;
    QStackedWidget* PageControl() const;
    QMenu* PopupMenu() const { return mnuPopupMenu; }
    // The connection dialog, made once with the window and reused for every call.
    TConnectForm* ConnectForm() const { return ConnectForm1; }
    // The small dialogs, made once with the window and reused.
    TAboutBox* AboutBox() const { return AboutBox1; }
    TRadioButtonsForm* RadioButtonsForm() const { return RadioButtonsForm1; }
    TNoticeForm* NoticeForm() const { return NoticeForm1; }
    // The connection tests window, made once with the window and reused.
    TPingForm* PingForm() const { return PingForm1; }
    // Opens the connection tests window on a page for the network selected in the tree; false
    // ("No network selected") when there is none.
    bool ShowTestWindow(uint16_t page);
    // The filter editor's program file in the program folder. "Launch Filter Editor" starts it
    // through StartFilterEditor when a test set one, else as a program file of the program folder
    // with empty parameters, never through a shell; true when it started.
    static constexpr const char* kFilterEditorProgram = "wyxfed";
    std::function<bool(const std::string& program)> StartFilterEditor;
    // The modem picker ("Select Modems"), made once with the window and reused.
    TfrmModemList* ModemListForm() const { return frmModemList1; }

    // The seven view frames in registration order.
    TMViewList Views;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void CreateCommands();
    void BindCommand(const TCommandDef& def);
    void CreateMenus();
    void AddMenuItems(QMenu* menu, std::span<const TMenuItemDef> items, bool popup);
    QAction* MakeMenuItem(QAction* source, const TMenuItemDef& def, const QString& itemName, bool followVisible);
    // A command's action, or an action of the form such as "Exit1".
    QAction* MenuAction(const std::string& name) const;
    // Shows in the context menu only what can run now, and nothing without an active network.
    void mnuPopupMenuPopup();
    void About1Click();
    bool RuleAllows(TCommandRule rule);
    std::function<void()> HandlerOf(const std::string& name);
    void OpenStartupFile(const std::string& fileName, bool quietWhenMissing);
    void UpdateCaption();
    void ShowWelcomePage();
    // Gives the tree, the to-do view and the monitoring view the system (null detaches them).
    void AttachSystemViews(TMSystem* system);
    // The current format, read in the worker thread into a new system that replaces this one.
    void LoadCurrentSystemFile(const std::string& fileName);
    // The older XML file and the version-1.0 files into the current (emptied) system.
    void LoadFromWQX(const std::string& fileName);
    void LoadV10File(const std::string& fileName);
    bool RunSaveDialog(TFileDialogState& state);
    // The active network looked up in the current system; null when there is none.
    TMNetwork* ActiveNetwork();
    // Raises "Unknown file type: " with the extension.
    void LoadOtherSystemFile(const std::string& fileName);

    // Command handlers.
    void FileOpenExecute();
    void FileSaveSystemExecute();
    void NewFileSaveSystemAsExecute();
    void OldFileSaveSystemAsExecute();
    void NewFileExportSystemExecute();
    void OldFileExportSystemExecute();
    void FileNewSystemExecute();
    void FileImportExecute();
    void FileSaveNetworkExecute();
    void FileSaveModemExecute();
    void FileNewNetworkExecute();
    void FileDeleteNetworkExecute();
    void NetworkNameExecute();
    void NetworkChangeIDExecute();
    void NetworkDuplicateExecute();
    void NetworkCalculateRoutesExecute();
    void NetworkRefreshModemInfosExecute();
    void ConnectExecute();
    void SystemNameExecute();
    void SystemMonitoringSettingsExecute();
    void NetworkProtocolExecute();
    void NetworkDiffExecute();
    void NetworkDeviceModelExecute();
    void NetworkRoutingModeExecute();
    bool RunChoiceDialog(TChoice& choice);
    // The modem picker on the network's modems, one to choose; the chosen modem, null for Cancel
    // or none.
    TMModem* PickModem(TMNetwork* network);
    void CreateDialogForms();
    void EditCopy1Execute();
    void EditPaste1Execute();
    void EditPreferencesExecute();
    void NetworkChangeSettingExecute();
    void ActionOpenNetworkTestFormExecute();
    void NetworkExportExecute();
    // The modem and link commands.
    void ModemNewExecute();
    void ModemAddExecute();
    void ModemDetectExecute();
    void ModemPropertiesExecute();
    void ModemDeleteExecute();
    void ModemNameExecute();
    void ModemSetMasterExecute();
    void ModemCopyToDefaultsExecute();
    void ModemDuplicateExecute();
    void ModemModelExecute();
    void ModemDeleteUnsupportedIdsExecute();
    void ModemDeleteIncomingLinksExecute();
    void ModemAddLinkExecute();
    void ModemReplaceExecute();
    void LinkDeleteExecute();
    void LinkReverseExecute();
    // The connection test commands.
    void ModemPingExecute();
    void TestLocalStatusExecute();
    void TestPingAllExecute();
    void TestPingAllCustomExecute();
    // The tool commands.
    void ToolsFrequencyChangeExecute();
    void ToolsCheckIDUniquenessExecute();
    void ToolsStartWyxfedExecute();

    std::unique_ptr<Ui::SetupMainForm> ui;
    std::unique_ptr<TZorvaWyxBase> WyxBase;
    std::unique_ptr<TMSystem> System;
    TCommandTable* commands_;
    QMenu* mnuPopupMenu;
    // The context menu's items with the actions they stand for.
    std::vector<std::pair<QAction*, QAction*>> popupItems_;
    QLabel* LabelFactoryMode;
    QAction* labelFactoryModeAction_ = nullptr;
    QLabel* statusPanel_;
    TChangeRadioSettingsForm* changeRadioSettingsForm_ = nullptr;
    TNetworkTestForm* networkTestForm_ = nullptr;
    TWYXIDSelectForm* wyxIdSelectForm_ = nullptr;
    TConnectForm* ConnectForm1;
    TAboutBox* AboutBox1;
    TRadioButtonsForm* RadioButtonsForm1;
    TNoticeForm* NoticeForm1;
    TPingForm* PingForm1 = nullptr;
    TfrmModemList* frmModemList1;
    bool FirstShow = true;
    std::unique_ptr<TScopedServices> services_;
    std::unique_ptr<TScopedSubjectFinder> finder_;
};

// The program's main window; null while there is none.
TSetupMainForm* GetSetupMainForm();

}  // namespace wyx
