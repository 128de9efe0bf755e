#pragma once
// The network's settings page: name, connection, message transfer mode, network ID, frequency,
// routing mode, device model, network ID level, encryption, terminal address length, return
// routes, protocol filter, redundancy partner and the settings common to all modems. Values
// edited here go into every modem of the network and its prototype. Which groups show depends
// on the network's device model and its master.

#include <functional>
#include <string>
#include <vector>

#include "foundation/WYXIds.h"
#include "protocol/WYXValue.h"
#include "setup/FrameNetworkView.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QTableWidget;

namespace wyx {

class TMModem;
class TMProperty;

class TMPropertyNetworkView : public TMNetworkView {
    Q_OBJECT
public:
    static constexpr WyxId kIdEncryption = 0x11AC;             // 1.428
    static constexpr WyxId kIdTerminalAddressLength = 0x11B3;  // 1.435
    static constexpr const char* kReturnRoutesVersion = "4.0.13.32";

    explicit TMPropertyNetworkView(QWidget* owner = nullptr);
    ~TMPropertyNetworkView() override;

    void ViewUpdate() override;
    void ViewUpdate(TMObserverEvent) override { ViewUpdate(); }
    std::string GetSelection() override { return NetworkID; }
    void SetNetwork(TMNetwork* network) override;
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMPropertyNetworkView(owner); }

    // ---- handlers ----
    // online: the "Online" panel was clicked, else the "Offline" one.
    void CheckBoxOnlineClick(bool online);
    void ComboBoxRedundancyChange();
    void CheckBoxNetIDImprovedClick();
    void ComboBoxTerminalAddressLengthChange();
    void RadioGroupReturnRoutesClick();
    void ButtonFrequencyClick();
    void ButtonEncryptionClick();
    void ButtonCryptoClick();
    void StringGridVariableIdListDblClick(int row);
    // Edits one network-wide setting with the value editor dialog and writes what it changed
    // into every modem of the network and the prototype.
    void EditNetworkValue(WyxId id);

    // The value editor dialog on the property: the (value text, ID) pairs it changed, false for
    // Cancel. Tests replace it.
    std::function<bool(TMProperty* property, TdWYXValues& changed)> EditValue;
    // The frequency picker on the network; by default the main window's.
    std::function<void(TMNetwork* network)> ShowFrequencyForm;

    bool Updating = false;
    int GridCol = 0;
    int GridRow = 0;

    // ---- controls ----
    QSplitter* Splitter1;
    QScrollArea* ScrollBox1;
    QGroupBox* GroupBoxNetworkName;
    QLabel* LabelNetworkName;
    QLabel* LabelConnectionSettings;
    QPushButton* ButtonNetworkName;
    QPushButton* ButtonConnect;
    QGroupBox* GroupBoxMessageMode;
    QPushButton* PanelOnline;
    QPushButton* PanelOffline;
    QLabel* LabelOfflineHelp;
    QLabel* LabelOnlineHelp;
    QGroupBox* GroupBoxNetID;
    QLabel* LabelNetID;
    QPushButton* ButtonNetID;
    QLabel* LabelFrequency;
    QPushButton* ButtonFrequency;
    QLabel* LabelRoutingMode;
    QPushButton* ButtonRoutingMode;
    QLabel* LabelDeviceModel;
    QPushButton* ButtonEditDefaults;
    QGroupBox* GroupBoxNetworkIDLevel;
    QComboBox* ComboBoxNetworkIDLevel;
    QGroupBox* GroupBoxEncryption;
    QLabel* LabelEncryption;
    QPushButton* ButtonEncryption;
    QPushButton* ButtonCrypto;
    QGroupBox* GroupBoxTerminalAddressLength;
    QComboBox* ComboBoxTerminalAddressLength;
    QGroupBox* RadioGroupReturnRoutes;
    QRadioButton* RadioButtonNoReturnRoutes;
    QRadioButton* RadioButtonReturnRoutes;
    QGroupBox* GroupBoxProtocolFilter;
    QPushButton* SpeedButtonProtocol;
    QLabel* LabelFilter;
    QLabel* LabelEntry;
    QLabel* LabelFormat;
    QLabel* LabelAddressLength;
    QPushButton* ButtonStartWyxfed;
    QGroupBox* GroupBoxRedundancy;
    QComboBox* ComboBoxRedundancy;
    QGroupBox* GroupBoxVariableIds;
    QTableWidget* StringGridVariableIdList;

private:
    void ShowOnlinePanels(TMNetwork* network);
    void FillCommonSettings(TMNetwork* network);
    // Object IDs of the networks behind ComboBoxRedundancy's items ("none" first: empty).
    std::vector<std::string> redundancyIds_;
};

}  // namespace wyx
