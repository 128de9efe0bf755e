#pragma once
// The modem page: a modem's (or a network prototype's) settings on three tabs, the basic
// settings, the changes waiting for synchronisation, and the property grid with the commands
// that talk to the modem. The rows, their order and texts live in TMPropertyList; the commands
// over the air in the operations (ModemCommands).

#include <functional>
#include <string>

#include "model/MPropertyList.h"
#include "ui_common/MObserverFrame.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace wyx {

class TDrawGrid;
class TMModem;
class TMNetwork;
class TMProperty;

class TMModemView : public TMObserverFrame {
    Q_OBJECT
public:
    explicit TMModemView(QWidget* owner = nullptr);
    ~TMModemView() override;

    // ---- the frame's side of the observer protocol ----
    void ViewUpdate() override;
    std::string GetSelection() override;
    void SetSubject(const std::string& objectId) override;
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMModemView(owner); }

    // The subject modem, found again by its object ID; null when it is gone. Also sets Network.
    TMModem* GetModem();
    void MakePropertyList();
    void ShowColumns();

    // 0 normal, 1 or 2: the service mode; by default the main window's preferences say.
    int GetServiceMode() const;
    void SetServiceMode(int mode) { serviceMode_ = mode; }
    int GetAccessLevel() const { return AccessLevelOf(GetServiceMode()); }

    // ---- the grid ----
    void CellClicked(int column, int row);
    void EndEdit(bool accept);
    TMPropertyList& List() { return List_; }
    void DrawGrid1DrawCellBasic(QPainter& painter, int column, int row, const QRect& rect);
    void ToolButtonGetSelectedClick();
    void ToolButtonSendSelectedClick();

    // ---- the commands ----
    void SpeedButtonSendCommandClick();
    void ButtonChangeAddressClick();
    void ButtonResetClick();
    void ButtonRestoreClick();
    void ButtonSyncClick();
    void ButtonImportClick();

    // What the page asks of windows it does not own; tests replace them.
    // The notice window: caption, notice, details.
    std::function<void(const std::string&, const std::string&, const std::string&)> ShowNotice;
    // One of N: caption, group caption, items; the chosen item, empty for Cancel.
    std::function<std::string(const std::string&, const std::string&, const std::vector<std::string>&)> ChooseOne;
    // The modem picker on the network's modems: the chosen modem's object ID, empty for none.
    std::function<std::string(TMNetwork&)> PickModem;

    TMNetwork* Network = nullptr;

    // ---- controls, by the names the page gives them ----
    QWidget* Panel7;
    QLabel* LabelFrameCaption;
    QLabel* LabelModemName;
    QPushButton* ButtonImport;
    QWidget* Panel8;
    QPushButton* ButtonSync;
    QLabel* LabelLastSync;
    QWidget* PanelMaintenance;
    QCheckBox* CheckBoxSendMaintenance;
    QCheckBox* CheckBoxSendFactory;
    QTabWidget* PageControl1;
    QWidget* TabSheetBasic;
    QWidget* TabSheetChanges;
    QWidget* TabSheetAdvanced;

    // Basic settings tab.
    QScrollArea* ScrollBoxBasic;
    QGroupBox* GroupBoxConnection;
    QComboBox* ComboBoxConnection;
    QLabel* LabelCustomConnectionSettings;
    QLineEdit* EditConnection;
    QPushButton* ButtonConnect;
    QGroupBox* GroupBox5;
    QLabel* LabelModemName2;
    QLabel* LabelModel;
    QLabel* LabelSerial;
    QLabel* FWVersionLab;
    QPushButton* ButtonRename;
    QPushButton* ButtonModel;
    QPushButton* ButtonReplace;
    QGroupBox* GroupBox3;
    QComboBox* ComboBoxPower;
    QLabel* STLabel;
    QPushButton* ChangeTresholdButton;
    QGroupBox* GroupBoxTerminals;
    QListWidget* TerminalsListBox;
    QPushButton* AddTerminalsButton;
    QPushButton* EditTerminalsButton;
    QPushButton* RemoveTerminalsButton;
    QCheckBox* CheckBoxBroadcast;
    QLineEdit* EditBroadcastAddress;
    QPushButton* ButtonBroadcastAddress;
    QGroupBox* GroupBox1;
    QComboBox* ComboBoxPort1;
    QComboBox* ComboBoxPort2;
    QGroupBox* GroupBoxDataPort;
    QComboBox* ComboBoxBps;
    QComboBox* ComboBoxDatabits;
    QComboBox* ComboBoxParity;
    QComboBox* ComboBoxStopbits;
    QGroupBox* GroupBoxHandshaking;
    QComboBox* ComboBoxCTS;
    QComboBox* ComboBoxRTS;
    QComboBox* ComboBoxCD;
    QGroupBox* GroupBoxRUSerial;
    QComboBox* ComboBoxRadioUnitPortAssignment;
    QComboBox* ComboBoxDTEPortMode;
    QGroupBox* GroupBoxRoleAndAddress;
    QLineEdit* LabeledEditAddress;
    QPushButton* Button1;

    // Changes tab.
    QPlainTextEdit* MemoChanges;

    // Advanced tab.
    QToolBar* ToolBar1;
    QToolButton* ToolButtonShow;
    QToolButton* ToolButtonGetSelected;
    QToolButton* ToolButtonSendSelected;
    QToolButton* Button2;
    QToolButton* ButtonArrayEditor;
    QMenu* PopupMenu1;
    QAction* User1;
    QAction* Maintenance1;
    QAction* Factory1;
    QAction* Categories1;
    QAction* ColumnItems[kPropertyColumnCount];
    TDrawGrid* DrawGrid1;
    QComboBox* ComboBox1;
    QLineEdit* MaskEdit1;
    QWidget* PanelCommands;
    QPushButton* ButtonReset;
    QPushButton* ButtonRestore;
    QComboBox* ComboBoxCommands;
    QComboBox* ComboBoxCmdValue;
    QPushButton* SpeedButtonSendCommand;

    // The property under in-place editing; null while no editor is open.
    TMProperty* InPlaceProperty = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildHeader();
    void BuildBasicTab();
    void BuildAdvancedTab();
    void ConnectBasicTab();
    void ConnectAdvancedTab();
    void ViewMenuClick();
    // Runs a handler the way the program runs a command: refused while a nested event loop
    // runs, what it raises shown in an error box.
    void Run(const std::function<void()>& handler);
    void HideInPlaceEditors();
    void OpenInPlaceEditor(int column, int row, TMProperty* property);

    // Basic settings tab.
    std::string GetValueText(TMModem* modem, uint16_t id);
    void FillBasicTab(TMModem* modem);
    void ShowPortSettings(TMModem* modem);
    void ShowChanges(TMModem* modem);
    void FillCommands(TMModem* modem);
    int GetDataPort();
    void SetPortSetting(int dataPort, uint16_t id, int index);
    void ComboBoxConnectionChange();
    void ButtonConnectClick();
    void ComboBoxPowerCloseUp();
    void ChangeTresholdButtonClick();
    void AddTerminalsButtonClick();
    void TerminalsListBoxDblClick();
    void RemoveTerminalsButtonClick();
    void CheckBoxBroadcastClick();
    void ButtonBroadcastAddressClick();
    void ComboBoxPort2Select();
    void DataPortSelect(uint16_t id, int index);
    void ComboBoxRadioUnitPortAssignmentCloseUp();
    void ComboBoxDTEPortModeSelect();
    void ComboBoxCommandsSelect();

    TMPropertyList List_;
    bool Updating = false;
    int KeptPropertyCount = 0;
    int serviceMode_ = -1;
    QPoint mousePoint_{-1, -1};
    Qt::KeyboardModifiers shiftState_;
};

}  // namespace wyx
