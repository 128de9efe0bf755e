// The modem page's basic settings tab and its changes tab: what each control shows of the
// modem's settings and what it writes back into the model.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "devices/MDeviceModel.h"
#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FrameModemView.h"
#include "ui_common/ControlHelpers.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

constexpr uint16_t kIdSignalThreshold = 0x110C;
constexpr uint16_t kIdPort2Function = 0x1208;
constexpr uint16_t kIdPort1Bps = 0x1202;
constexpr uint16_t kIdPort1Databits = 0x1203;
constexpr uint16_t kIdPort1Parity = 0x1204;
constexpr uint16_t kIdPort1Stopbits = 0x1205;
constexpr uint16_t kIdPort1Cts = 0x1210;
constexpr uint16_t kIdPort1Rts = 0x1211;
constexpr uint16_t kIdPort1Cd = 0x1212;
constexpr uint16_t kIdRadioUnitPortAssignment = 0x121F;
constexpr uint16_t kIdDtePortMode = 0x1220;
// Added to a port 1 line setting to get the same setting of port 2: the bit rate moves from 0x1202
// to 0x120A, the databits from 0x1203 to 0x120B.
constexpr int kPort2Offset = 8;
// Means that neither port carries data. ShowPortSettings tests for a number below 2, so this must
// stay above 1.
constexpr int kNoDataPort = 99;
// Compared with the property's value text and with the text in the port boxes, so it must match
// the choice text exactly, including case.
constexpr const char* kDataFunction = "Data";
// The model whose extra serial settings the tab shows.
constexpr const char* kRadioUnitModel = "ZORVAMAX VQ";

// The modem's property of the ID when it has one; looking does not create it.
TMProperty* Existing(TMModem* modem, uint16_t id)
{
    // Contains is asked first, so GetProperty is not reached for an ID the modem lacks. A null
    // modem gives null too.
    return modem && modem->Properties.Contains(id) ? modem->GetProperty(id) : nullptr;
}

QComboBox* DropDownList(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Names and other values from the model are shown literally, even when they look like markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The items keep the order of the static choices, and ShowPortSettings relies on this when it uses
// a choice index as an item index. Qt selects the first item when an empty box is filled, so
// callers must set the index afterwards, to -1 if there is no value.
void FillChoices(QComboBox* box, uint16_t id)
{
    box->clear();
    for (const auto& choice : TWYXIdentifiers::GetStaticChoices(id))
        box->addItem(ToQString(choice.first));
}

std::string ChosenText(QComboBox* box)
{
    // No selection gives an empty string, which matches no port function.
    return box->currentIndex() < 0 ? std::string() : FromQString(box->currentText());
}

}  // namespace

// Builds the controls without values; ViewUpdate fills them later. Each group is a child of the
// scroll area's content widget and is laid out on its own, and the groups are stacked at the end,
// so the order on the page is set in one place.
void TMModemView::BuildBasicTab()
{
    ScrollBoxBasic = new QScrollArea(TabSheetBasic);
    ScrollBoxBasic->setObjectName("ScrollBoxBasic");
    ScrollBoxBasic->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName("ScrollBoxBasicContent");
    // The content gets its layout before setWidget is called, which QScrollArea needs to show and
    // size it properly. The scroll area then owns the content.
    auto* stack = new QVBoxLayout(content);
    ScrollBoxBasic->setWidget(content);
    (new QVBoxLayout(TabSheetBasic))->addWidget(ScrollBoxBasic);

    GroupBoxConnection = Group(content, "GroupBoxConnection", "Connection");
    ComboBoxConnection = DropDownList(GroupBoxConnection, "ComboBoxConnection");
    // The order carries meaning: index 0 is the network's connection and index 1 the modem's own.
    // FillBasicTab and ComboBoxConnectionChange both use these numbers.
    ComboBoxConnection->addItems({"Using network's connection", "Custom connection"});
    LabelCustomConnectionSettings = new QLabel("Custom connection settings: ", GroupBoxConnection);
    LabelCustomConnectionSettings->setObjectName("LabelCustomConnectionSettings");
    EditConnection = new QLineEdit(GroupBoxConnection);
    EditConnection->setObjectName("EditConnection");
    // The text is only a description of the connection. It is edited through the dialog behind the
    // button beside it.
    EditConnection->setReadOnly(true);
    ButtonConnect = Button(GroupBoxConnection, "ButtonConnect", "Modify...");
    auto* connection = new QGridLayout(GroupBoxConnection);
    connection->addWidget(ComboBoxConnection, 0, 0, 1, 3);
    connection->addWidget(LabelCustomConnectionSettings, 1, 0);
    connection->addWidget(EditConnection, 1, 1);
    connection->addWidget(ButtonConnect, 1, 2);
    connection->setColumnStretch(1, 1);

    GroupBox5 = Group(content, "GroupBox5", "Modem Information");
    LabelModemName2 = ValueLabel(GroupBox5, "LabelModemName2");
    LabelModel = ValueLabel(GroupBox5, "LabelModel");
    LabelSerial = ValueLabel(GroupBox5, "LabelSerial");
    FWVersionLab = ValueLabel(GroupBox5, "FWVersionLab");
    ButtonRename = Button(GroupBox5, "ButtonRename", "Change name");
    ButtonModel = Button(GroupBox5, "ButtonModel", "Choose model");
    ButtonReplace = Button(GroupBox5, "ButtonReplace", "&Replace modem");
    auto* info = new QGridLayout(GroupBox5);
    info->addWidget(new QLabel("Name:", GroupBox5), 0, 0);
    info->addWidget(LabelModemName2, 0, 1);
    info->addWidget(ButtonRename, 0, 2);
    info->addWidget(new QLabel("Model:", GroupBox5), 1, 0);
    info->addWidget(LabelModel, 1, 1);
    info->addWidget(ButtonModel, 1, 2);
    info->addWidget(new QLabel("Serial Number:", GroupBox5), 2, 0);
    info->addWidget(LabelSerial, 2, 1);
    info->addWidget(ButtonReplace, 2, 2);
    info->addWidget(new QLabel("Firmware version: ", GroupBox5), 3, 0);
    info->addWidget(FWVersionLab, 3, 1);
    info->setColumnStretch(1, 1);

    GroupBox3 = Group(content, "GroupBox3", "Radio Settings");
    ComboBoxPower = DropDownList(GroupBox3, "ComboBoxPower");
    STLabel = ValueLabel(GroupBox3, "STLabel");
    ChangeTresholdButton = Button(GroupBox3, "ChangeTresholdButton", "Change threshold");
    auto* radio = new QGridLayout(GroupBox3);
    radio->addWidget(new QLabel("TX Power:", GroupBox3), 0, 0);
    radio->addWidget(ComboBoxPower, 0, 1);
    radio->addWidget(new QLabel("Signal threshold:", GroupBox3), 1, 0);
    radio->addWidget(STLabel, 1, 1);
    radio->addWidget(ChangeTresholdButton, 1, 2);
    radio->setColumnStretch(1, 1);

    GroupBoxTerminals = Group(content, "GroupBoxTerminals", "Terminal address list");
    TerminalsListBox = new QListWidget(GroupBoxTerminals);
    TerminalsListBox->setObjectName("TerminalsListBox");
    TerminalsListBox->setMaximumHeight(90);
    AddTerminalsButton = Button(GroupBoxTerminals, "AddTerminalsButton", "A&dd...");
    EditTerminalsButton = Button(GroupBoxTerminals, "EditTerminalsButton", "&Edit...");
    RemoveTerminalsButton = Button(GroupBoxTerminals, "RemoveTerminalsButton", "&Remove");
    GroupBoxTerminals->setToolTip("Terminal addresses must be defined for all substations and repeaters");
    CheckBoxBroadcast = new QCheckBox("Create a broadcast route", GroupBoxTerminals);
    CheckBoxBroadcast->setObjectName("CheckBoxBroadcast");
    CheckBoxBroadcast->setToolTip(
        "Advanced: create a broadcast route all modems hearing this one. A special PAcket Filter is also needed!");
    EditBroadcastAddress = new QLineEdit(GroupBoxTerminals);
    EditBroadcastAddress->setObjectName("EditBroadcastAddress");
    // The address is chosen in the terminal address dialog, not typed here.
    EditBroadcastAddress->setReadOnly(true);
    ButtonBroadcastAddress = Button(GroupBoxTerminals, "ButtonBroadcastAddress", "Select address");
    auto* terminals = new QGridLayout(GroupBoxTerminals);
    // The list spans three rows, so the three buttons beside it line up with its height.
    terminals->addWidget(TerminalsListBox, 0, 0, 3, 2);
    terminals->addWidget(AddTerminalsButton, 0, 2);
    terminals->addWidget(EditTerminalsButton, 1, 2);
    terminals->addWidget(RemoveTerminalsButton, 2, 2);
    terminals->addWidget(CheckBoxBroadcast, 3, 0);
    terminals->addWidget(EditBroadcastAddress, 3, 1);
    terminals->addWidget(ButtonBroadcastAddress, 3, 2);
    terminals->setColumnStretch(1, 1);

    GroupBox1 = Group(content, "GroupBox1", "Serial Port Functions");
    ComboBoxPort1 = DropDownList(GroupBox1, "ComboBoxPort1");
    ComboBoxPort2 = DropDownList(GroupBox1, "ComboBoxPort2");
    auto* ports = new QFormLayout(GroupBox1);
    ports->addRow("Port 1", ComboBoxPort1);
    ports->addRow("Port 2", ComboBoxPort2);

    GroupBoxDataPort = Group(content, "GroupBoxDataPort", "Data Port Settings");
    ComboBoxBps = DropDownList(GroupBoxDataPort, "ComboBoxBps");
    ComboBoxDatabits = DropDownList(GroupBoxDataPort, "ComboBoxDatabits");
    ComboBoxParity = DropDownList(GroupBoxDataPort, "ComboBoxParity");
    ComboBoxStopbits = DropDownList(GroupBoxDataPort, "ComboBoxStopbits");
    GroupBoxHandshaking = Group(GroupBoxDataPort, "GroupBoxHandshaking", "Handshaking");
    ComboBoxCTS = DropDownList(GroupBoxHandshaking, "ComboBoxCTS");
    ComboBoxRTS = DropDownList(GroupBoxHandshaking, "ComboBoxRTS");
    ComboBoxCD = DropDownList(GroupBoxHandshaking, "ComboBoxCD");
    auto* handshaking = new QFormLayout(GroupBoxHandshaking);
    handshaking->addRow("CTS:", ComboBoxCTS);
    handshaking->addRow("RTS:", ComboBoxRTS);
    handshaking->addRow("CD:", ComboBoxCD);
    auto* dataPort = new QGridLayout(GroupBoxDataPort);
    auto* dataForm = new QFormLayout;
    dataForm->addRow("Bit rate:", ComboBoxBps);
    dataForm->addRow("Databits:", ComboBoxDatabits);
    dataForm->addRow("Parity:", ComboBoxParity);
    dataForm->addRow("Stop bits:", ComboBoxStopbits);
    dataPort->addLayout(dataForm, 0, 0);
    dataPort->addWidget(GroupBoxHandshaking, 0, 1);

    GroupBoxRUSerial = Group(content, "GroupBoxRUSerial", "Additional Serial Port Settings");
    ComboBoxRadioUnitPortAssignment = DropDownList(GroupBoxRUSerial, "ComboBoxRadioUnitPortAssignment");
    ComboBoxDTEPortMode = DropDownList(GroupBoxRUSerial, "ComboBoxDTEPortMode");
    auto* ru = new QFormLayout(GroupBoxRUSerial);
    ru->addRow("Radio Unit Port Assignment", ComboBoxRadioUnitPortAssignment);
    ru->addRow("DTE Port Physical communication mode", ComboBoxDTEPortMode);

    GroupBoxRoleAndAddress = Group(content, "GroupBoxRoleAndAddress", "Settings managed by ZORVA WYX PC");
    GroupBoxRoleAndAddress->setToolTip("These settings are automatically generated every time the Routing TAbles are calculated");
    LabeledEditAddress = new QLineEdit(GroupBoxRoleAndAddress);
    LabeledEditAddress->setObjectName("LabeledEditAddress");
    // Display only; Button1 starts the change of the address.
    LabeledEditAddress->setEnabled(false);
    Button1 = Button(GroupBoxRoleAndAddress, "Button1", "Change Address");
    auto* address = new QGridLayout(GroupBoxRoleAndAddress);
    address->addWidget(new QLabel("Modem Address", GroupBoxRoleAndAddress), 0, 0);
    address->addWidget(LabeledEditAddress, 1, 0);
    address->addWidget(Button1, 1, 1);
    address->setColumnStretch(2, 1);

    // This list sets the order of the groups from top to bottom. A group left out of it would not
    // be placed by the layout.
    for (QWidget* box : {static_cast<QWidget*>(GroupBoxConnection), static_cast<QWidget*>(GroupBox5),
                         static_cast<QWidget*>(GroupBox3), static_cast<QWidget*>(GroupBoxTerminals),
                         static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBoxDataPort),
                         static_cast<QWidget*>(GroupBoxRUSerial), static_cast<QWidget*>(GroupBoxRoleAndAddress)})
        stack->addWidget(box);
    // The stretch takes the spare height, so the groups stay together at the top of a tall window.
    stack->addStretch();
}

// The signals activated and clicked come from the user, not from setCurrentIndex or setChecked, so
// filling the page does not start these handlers. Handlers that edit the modem go through Run,
// which refuses them in a nested event loop and shows their exceptions. The three main window
// actions are started directly.
void TMModemView::ConnectBasicTab()
{
    connect(ComboBoxConnection, &QComboBox::activated, this, [this] { Run([this] { ComboBoxConnectionChange(); }); });
    connect(ButtonConnect, &QPushButton::clicked, this, [this] { Run([this] { ButtonConnectClick(); }); });
    connect(ButtonRename, &QPushButton::clicked, this, [] { ExecuteMainWindowAction("ModemName"); });
    connect(ButtonReplace, &QPushButton::clicked, this, [] { ExecuteMainWindowAction("ModemReplace"); });
    connect(ButtonModel, &QPushButton::clicked, this, [] { ExecuteMainWindowAction("ModemModel"); });
    connect(ComboBoxPower, &QComboBox::activated, this, [this] { Run([this] { ComboBoxPowerCloseUp(); }); });
    connect(ChangeTresholdButton, &QPushButton::clicked, this, [this] { Run([this] { ChangeTresholdButtonClick(); }); });
    connect(AddTerminalsButton, &QPushButton::clicked, this, [this] { Run([this] { AddTerminalsButtonClick(); }); });
    // The edit button shares the handler of a double click in the list; both work on the current
    // row.
    connect(EditTerminalsButton, &QPushButton::clicked, this, [this] { Run([this] { TerminalsListBoxDblClick(); }); });
    connect(TerminalsListBox, &QListWidget::itemDoubleClicked, this,
            [this] { Run([this] { TerminalsListBoxDblClick(); }); });
    connect(RemoveTerminalsButton, &QPushButton::clicked, this, [this] { Run([this] { RemoveTerminalsButtonClick(); }); });
    connect(CheckBoxBroadcast, &QCheckBox::clicked, this, [this] { Run([this] { CheckBoxBroadcastClick(); }); });
    connect(ButtonBroadcastAddress, &QPushButton::clicked, this,
            [this] { Run([this] { ButtonBroadcastAddressClick(); }); });
    // Both boxes share one handler because the functions of the two ports are checked against each
    // other and written together.
    connect(ComboBoxPort1, &QComboBox::activated, this, [this] { Run([this] { ComboBoxPort2Select(); }); });
    connect(ComboBoxPort2, &QComboBox::activated, this, [this] { Run([this] { ComboBoxPort2Select(); }); });
    // ShowPortSettings removes the two lowest rates from this box, so the item index is two below
    // the choice index: the first item shown, index 0, is choice 2.
    connect(ComboBoxBps, &QComboBox::activated, this,
            [this](int index) { Run([this, index] { DataPortSelect(kIdPort1Bps, index + 2); }); });
    // These boxes show their choices in full, so their item index is the choice index. The IDs are
    // those of port 1.
    const std::pair<QComboBox*, uint16_t> dataBoxes[] = {{ComboBoxDatabits, kIdPort1Databits},
                                                         {ComboBoxParity, kIdPort1Parity},
                                                         {ComboBoxStopbits, kIdPort1Stopbits},
                                                         {ComboBoxCTS, kIdPort1Cts},
                                                         {ComboBoxRTS, kIdPort1Rts},
                                                         {ComboBoxCD, kIdPort1Cd}};
    // The copy "id = id" is needed because a structured binding cannot be captured by name before
    // C++20. It also lets the handler outlive the local table.
    for (const auto& [box, id] : dataBoxes)
        connect(box, &QComboBox::activated, this, [this, id = id](int index) { Run([this, id, index] { DataPortSelect(id, index); }); });
    connect(ComboBoxRadioUnitPortAssignment, &QComboBox::activated, this,
            [this] { Run([this] { ComboBoxRadioUnitPortAssignmentCloseUp(); }); });
    connect(ComboBoxDTEPortMode, &QComboBox::activated, this, [this] { Run([this] { ComboBoxDTEPortModeSelect(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Run([this] { ButtonChangeAddressClick(); }); });
}

std::string TMModemView::GetValueText(TMModem* modem, uint16_t id)
{
    TMProperty* property = Existing(modem, id);
    // A property the modem does not have reads as empty text and is not created by the look.
    return property ? property->GetValue() : std::string();
}

// Expects Updating to be set, as ViewUpdate does. It calls ComboBoxConnectionChange, which would
// otherwise write the connection mode back to the modem. The modem must not be null.
void TMModemView::FillBasicTab(TMModem* modem)
{
    const std::string model = modem->GetModel();
    const TMDeviceModel* device = TMDeviceModel::GetModel(model);
    std::string modelText = model;
    // The lookup can return a device whose name differs from the stored model. Both are then
    // shown: model "A" found as device "B" reads "A (B)". Without a device the stored name stands
    // alone.
    if (device && device->Name != model)
        modelText += " (" + device->Name + ")";
    LabelModel->setText(ToQString(modelText));
    LabelModemName2->setText(ToQString(modem->GetName()));
    LabelModemName->setText(ToQString(modem->GetName()));
    LabelSerial->setText(ToQString(modem->GetSerial()));
    FWVersionLab->setText(ToQString(GetValueText(modem, kIdFirmware)));
    STLabel->setText(ToQString(GetValueText(modem, kIdSignalThreshold)));
    LabeledEditAddress->setText(QString::number(static_cast<unsigned>(modem->GetAddress())));

    TerminalsListBox->clear();
    const std::string terminals = modem->GetTerminalsText(3);
    // Splitting an empty string gives one empty entry, which would appear as a blank row. The row
    // number is later used as the terminal's index, so the rows must keep the order of the modem's
    // terminals.
    if (!terminals.empty())
        TerminalsListBox->addItems(ToQString(terminals).split(','));
    EditBroadcastAddress->setText(QString::number(modem->BroadcastTerminalAddress));
    CheckBoxBroadcast->setChecked(modem->BroadcastRoute);
    ButtonBroadcastAddress->setEnabled(modem->BroadcastRoute);
    EditBroadcastAddress->setEnabled(modem->BroadcastRoute);

    ComboBoxConnection->setCurrentIndex(modem->Connection.ConnectionMode == cmOwn ? 1 : 0);
    // Called by hand because setCurrentIndex does not emit activated. With Updating set it only
    // enables or disables the custom connection controls.
    ComboBoxConnectionChange();
    // This is the connection in effect, not necessarily the modem's own. Without one the field is
    // emptied, so no earlier modem's text remains.
    const TWYXConnection* connection = modem->GetConnection();
    EditConnection->setText(connection ? ToQString(connection->GetDescription()) : QString());

    // A time of exactly 0.0 stands for no synchronisation yet.
    LabelLastSync->setText(modem->GetLastSync() == 0.0
                               ? QString("Never Synchronized")
                               : "Last Sync Date: " + ToQString(DateTimeText(modem->GetLastSync())));
    FillCommands(modem);

    // Emptied before the device is looked at, so an unknown model or a modem without the power
    // property leaves no choices from the previous modem.
    ComboBoxPower->clear();
    if (device) {
        // The device model says which property ID holds the power and its limits, so the IDs are
        // looked up instead of being fixed here. A limit the modem lacks is passed on as null.
        TMProperty* power = Existing(modem, device->GetFirstValue(idtTxPower));
        TMProperty* lower = Existing(modem, device->GetFirstValue(idtTxPowerMin));
        TMProperty* upper = Existing(modem, device->GetFirstValue(idtTxPowerMax));
        if (power) {
            const TStringList& items = power->GetValueList(lower, upper);
            for (int i = 0; i < items.Count(); ++i)
                ComboBoxPower->addItem(ToQString(items[i]));
            // findText gives -1 for a value outside the list, and the box then shows nothing
            // instead of a wrong power.
            ComboBoxPower->setCurrentIndex(ComboBoxPower->findText(ToQString(power->GetValue()), Qt::MatchExactly));
        }
    }

    if (device && device->IsModel(kRadioUnitModel)) {
        GroupBoxRUSerial->show();
        FillChoices(ComboBoxDTEPortMode, kIdDtePortMode);
        // The index is set right after filling because the box would otherwise stand on its first
        // choice. A missing or unknown value gives -1 and shows an empty box.
        ComboBoxDTEPortMode->setCurrentIndex(
            ComboBoxDTEPortMode->findText(ToQString(GetValueText(modem, kIdDtePortMode)), Qt::MatchExactly));
        FillChoices(ComboBoxRadioUnitPortAssignment, kIdRadioUnitPortAssignment);
        ComboBoxRadioUnitPortAssignment->setCurrentIndex(ComboBoxRadioUnitPortAssignment->findText(
            ToQString(GetValueText(modem, kIdRadioUnitPortAssignment)), Qt::MatchExactly));
    } else {
        // Needed as well as the show above, because the same page moves from modem to modem.
        GroupBoxRUSerial->hide();
    }
}

void TMModemView::FillCommands(TMModem* modem)
{
    // The selection is kept by position, not by name, so a refresh does not lose the user's place.
    // Position 4 survives in a list of six names; in a list of three the box is left without a
    // selection.
    const int kept = ComboBoxCommands->currentIndex();
    ComboBoxCommands->clear();
    // The list depends on the access level, so a change of service mode can make it longer or
    // shorter.
    const TStringList& names = modem->GetWriteOnlyNames(GetAccessLevel());
    for (int i = 0; i < names.Count(); ++i)
        ComboBoxCommands->addItem(ToQString(names[i]));
    if (kept >= 0 && kept < ComboBoxCommands->count())
        ComboBoxCommands->setCurrentIndex(kept);
    else
        ComboBoxCommands->setCurrentIndex(-1);
}

void TMModemView::ShowPortSettings(TMModem* modem)
{
    // The port functions are shown first, then the line settings of the port that carries data. A
    // value that matches no choice leaves its box empty.
    FillChoices(ComboBoxPort1, kIdPort1Function);
    ComboBoxPort1->setCurrentIndex(ComboBoxPort1->findText(ToQString(GetValueText(modem, kIdPort1Function)), Qt::MatchExactly));
    FillChoices(ComboBoxPort2, kIdPort2Function);
    ComboBoxPort2->setCurrentIndex(ComboBoxPort2->findText(ToQString(GetValueText(modem, kIdPort2Function)), Qt::MatchExactly));

    // Port 1 is tested first, so it wins if both ports are set to data. The values come from the
    // modem, while GetDataPort later reads the boxes filled from them.
    int d = kNoDataPort;
    if (GetValueText(modem, kIdPort1Function) == kDataFunction)
        d = 0;
    else if (GetValueText(modem, kIdPort2Function) == kDataFunction)
        d = 1;
    const bool enabled = d < 2;
    QComboBox* const boxes[] = {ComboBoxBps, ComboBoxDatabits, ComboBoxParity, ComboBoxStopbits,
                                ComboBoxCTS, ComboBoxRTS, ComboBoxCD};
    GroupBoxDataPort->setEnabled(enabled);
    GroupBoxHandshaking->setEnabled(enabled);
    for (QComboBox* box : boxes) {
        box->setEnabled(enabled);
        // Without a data port the settings apply to nothing, so the boxes are blanked as well as
        // disabled.
        if (!enabled)
            box->setCurrentIndex(-1);
    }
    if (!enabled)
        return;
    // The line settings follow the data port: for port 2 the bit rate is read from 0x1202 + 8 =
    // 0x120A, for port 1 from 0x1202 itself.
    const uint16_t offset = d == 1 ? kPort2Offset : 0;
    const std::pair<QComboBox*, uint16_t> fills[] = {
        {ComboBoxBps, static_cast<uint16_t>(kIdPort1Bps + offset)},
        {ComboBoxDatabits, static_cast<uint16_t>(kIdPort1Databits + offset)},
        {ComboBoxParity, static_cast<uint16_t>(kIdPort1Parity + offset)},
        {ComboBoxStopbits, static_cast<uint16_t>(kIdPort1Stopbits + offset)},
        {ComboBoxCTS, kIdPort1Cts},
        {ComboBoxRTS, kIdPort1Rts},
        {ComboBoxCD, kIdPort1Cd}};
    for (const auto& [box, id] : fills) {
        FillChoices(box, id);
        TMProperty* property = Existing(modem, id);
        // A setting the modem does not have gives -1, an empty box, and is not created.
        int index = property ? property->GetChoiceIndex() : -1;
        if (box == ComboBoxBps) {
            // The two lowest bit rates are never offered.
            box->removeItem(0);
            // Index 0 again, because the first removal moved the second rate to the front.
            box->removeItem(0);
            // Choice 5 becomes item 3. Choices 0 and 1 have no item any more and show as an empty
            // box. The signal handler of the bit rate box adds the 2 back, so the two places must
            // change together.
            index = index >= 2 ? index - 2 : -1;
        }
        box->setCurrentIndex(index);
    }
}

void TMModemView::ShowChanges(TMModem* modem)
{
    const std::string text = modem->Properties.GetSyncNeededText();
    QString shown = ToQString(text);
    // The editor and the count below work with single line feeds.
    shown.replace("\r\n", "\n");
    // One closing line break is dropped; it would show as an empty last line and be counted as a
    // change.
    if (shown.endsWith('\n'))
        shown.chop(1);
    MemoChanges->setPlainText(shown);
    // Lines are line breaks plus one: "a\nb\n" is cut to "a\nb", has one break and counts 2. Empty
    // text must be handled apart, or it would count 1.
    const int lines = shown.isEmpty() ? 0 : static_cast<int>(shown.count('\n')) + 1;
    const QString caption = lines == 0 ? QString("No changes since last sync")
                                       : QString::number(lines) + " changes since last sync";
    // The caption is set even while another tab is open, so the count is visible without opening
    // this one.
    PageControl1->setTabText(PageControl1->indexOf(TabSheetChanges), caption);
}

// Reads what the boxes show, with port 1 before port 2, the same order of preference as in
// ShowPortSettings.
int TMModemView::GetDataPort()
{
    if (ChosenText(ComboBoxPort1) == kDataFunction)
        return 0;
    if (ChosenText(ComboBoxPort2) == kDataFunction)
        return 1;
    return kNoDataPort;
}

void TMModemView::SetPortSetting(int dataPort, uint16_t id, int index)
{
    TMModem* modem = GetModem();
    if (!modem)
        return;
    // The ID comes in as that of port 1. For data port 1, which is the second port, 8 is added:
    // databits 0x1203 become 0x120B. Nothing is written for a negative index.
    if (TMProperty* property = modem->GetProperty(dataPort == 1 ? static_cast<uint16_t>(id + kPort2Offset) : id))
        if (index >= 0)
            property->SetChoiceIndex(index);
}

void TMModemView::DataPortSelect(uint16_t id, int index)
{
    if (Updating || !GetModem())
        return;
    SetPortSetting(GetDataPort(), id, index);
    // Requested after the value is stored, so the check works with the new setting.
    if (TMSystem* system = GetCurrentSystem())
        system->RequestNetworkCheck();
}

// Does two jobs. The enabling of the controls runs also while the page is being filled; the
// writing to the modem runs only for a choice by the user.
void TMModemView::ComboBoxConnectionChange()
{
    const bool custom = ComboBoxConnection->currentIndex() == 1;
    EditConnection->setEnabled(custom);
    ButtonConnect->setEnabled(custom);
    LabelCustomConnectionSettings->setEnabled(custom);
    if (Updating)
        return;
    TMModem* modem = GetModem();
    // Network is set by the GetModem call just above, so it can be tested only after it.
    if (!modem || !Network)
        return;
    if (custom) {
        modem->SetConnectionMode(cmOwn);
        EditConnection->setText(ToQString(modem->Connection.GetDescription()));
    } else {
        modem->SetConnectionMode(cmThroughNetwork);
        // If the network has no connection of its own, the field keeps its previous text; it is
        // disabled in this mode.
        if (Network->GetComm())
            EditConnection->setText(ToQString(Network->GetComm()->GetDescription()));
    }
    // The mode is stored in the modem, but the change is reported on the network it belongs to.
    Network->Changed();
}

void TMModemView::ButtonConnectClick()
{
    TMModem* modem = GetModem();
    if (!modem)
        return;
    INetworkOperations* operations = GetServices().Operations;
    // The page is read again only when the operation reports true. Without an operations service
    // the button does nothing.
    if (operations && operations->EditModemConnection(modem))
        ViewUpdate();
}

void TMModemView::ComboBoxPowerCloseUp()
{
    if (Updating)
        return;
    TMModem* modem = GetModem();
    if (!modem || ComboBoxPower->currentIndex() < 0)
        return;
    // The model is looked up again because it names the ID of the power property. An unknown model
    // has no such ID, and nothing is written.
    const TMDeviceModel* device = TMDeviceModel::GetModel(modem->GetModel());
    if (!device)
        return;
    if (TMProperty* power = modem->GetProperty(device->GetFirstValue(idtTxPower)))
        power->SetValue(FromQString(ComboBoxPower->currentText()));
    if (TMSystem* system = GetCurrentSystem())
        system->RequestNetworkCheck();
    // Shows the value the modem now holds, which comes from the model and not from the box.
    ViewUpdate();
}

void TMModemView::ChangeTresholdButtonClick()
{
    if (Updating)
        return;
    TMModem* modem = GetModem();
    if (!modem)
        return;
    const std::string current = GetValueText(modem, kIdSignalThreshold);
    std::string text = current;
    // InputQuery edits the text in place and returns false when the user cancels. Without a dialog
    // service the method ends in the same way.
    if (!GetUserDialogs() ||
        !GetUserDialogs()->InputQuery("Change signal threshold", "Enter number  < -80 and >-130 ", text))
        return;
    // Confirming the unchanged text is no edit, so it is not validated and writes nothing.
    if (text == current)
        return;
    int32_t n = 0;
    // Both limits are accepted: -80 and -130 pass, -79 and -131 do not. Text that is not a number
    // is refused with the same message.
    if (!TryStrToInt(Trim(text), n) || n > -80 || n < -130) {
        ShowInfoBox("Illegal value entered");
        return;
    }
    // The parsed number is written back as text, so surrounding blanks do not reach the property.
    modem->GetProperty(kIdSignalThreshold)->SetValue(IntToStr(n));
    ViewUpdate();
}

void TMModemView::AddTerminalsButtonClick()
{
    TMModem* modem = GetModem();
    IMainWindow* window = GetServices().MainWindow;
    // The dialog comes from the main window and is not created or deleted here. The other terminal
    // handlers use it too, so it is given its modem and start value before it opens.
    ITerminalAddressDialog* dialog = window ? window->GetTerminalAddressDialog() : nullptr;
    if (!modem)
        return;
    if (!dialog) {
        ShowErrorBox("The terminal address dialog is not available.");
        return;
    }
    dialog->SetModem(modem);
    dialog->SetValueText("");
    // A negative address means that none was entered. It must be excluded before the cast, which
    // would turn -1 into 4294967295.
    if (dialog->ShowModal() && dialog->GetAddress() >= 0)
        modem->AddTerminal(static_cast<uint32_t>(dialog->GetAddress()));
    // The dialog lives on, so the address is cleared and cannot be taken for the result of a later
    // call.
    dialog->SetAddress(-1);
}

void TMModemView::TerminalsListBoxDblClick()
{
    TMModem* modem = GetModem();
    // The row number doubles as the terminal's index in the modem. It is -1 when no row is
    // current, which also covers the edit button pressed on an empty list.
    const int index = TerminalsListBox->currentRow();
    if (!modem || index < 0)
        return;
    IMainWindow* window = GetServices().MainWindow;
    ITerminalAddressDialog* dialog = window ? window->GetTerminalAddressDialog() : nullptr;
    if (!dialog) {
        ShowErrorBox("The terminal address dialog is not available.");
        return;
    }
    dialog->SetModem(modem);
    // The dialog opens with the present address, so the user changes it instead of entering it
    // again.
    dialog->SetAddress(static_cast<int>(modem->GetTerminal(index)));
    // The address being edited is no conflict with itself.
    dialog->SetOriginalAddress(static_cast<int>(modem->GetTerminal(index)));
    if (dialog->ShowModal() && dialog->GetAddress() >= 0)
        modem->SetTerminal(index, static_cast<uint32_t>(dialog->GetAddress()));
    dialog->SetAddress(-1);
    // Cleared like the address, or the next use of the dialog would still treat this one as the
    // address being edited.
    dialog->SetOriginalAddress(-1);
}

void TMModemView::RemoveTerminalsButtonClick()
{
    TMModem* modem = GetModem();
    const int index = TerminalsListBox->currentRow();
    // Without a current row the index is -1 and nothing is deleted.
    if (modem && index >= 0)
        modem->DeleteTerminal(index);
}

void TMModemView::CheckBoxBroadcastClick()
{
    const bool checked = CheckBoxBroadcast->isChecked();
    // The address controls follow the check box at once, before the modem is changed.
    ButtonBroadcastAddress->setEnabled(checked);
    EditBroadcastAddress->setEnabled(checked);
    if (Updating)
        return;
    TMModem* modem = GetModem();
    if (!modem)
        return;
    // The route is stored before the check is requested, so the check sees the new state.
    modem->SetBroadcastRoute(checked);
    if (TMSystem* system = GetCurrentSystem())
        system->RequestNetworkCheck();
}

void TMModemView::ButtonBroadcastAddressClick()
{
    TMModem* modem = GetModem();
    if (!modem)
        return;
    IMainWindow* window = GetServices().MainWindow;
    ITerminalAddressDialog* dialog = window ? window->GetTerminalAddressDialog() : nullptr;
    if (!dialog) {
        ShowErrorBox("The terminal address dialog is not available.");
        return;
    }
    dialog->SetModem(modem);
    // The present broadcast address is offered as the start value. A cancelled dialog or a
    // negative address leaves the modem unchanged.
    dialog->SetAddress(static_cast<int>(modem->BroadcastTerminalAddress));
    if (dialog->ShowModal() && dialog->GetAddress() >= 0) {
        modem->SetBroadcastTerminalAddress(static_cast<uint32_t>(dialog->GetAddress()));
        // The modem's observers are told here, because this method does not refresh the page
        // itself.
        modem->Notify();
    }
}

void TMModemView::ComboBoxPort2Select()
{
    TMModem* modem = GetModem();
    if (Updating || !modem)
        return;
    // Two properties are written one after the other. If the first write leads back to ViewUpdate,
    // the flag stops it from refilling the boxes from the modem, which would lose the choice for
    // port 2 before it is written.
    Updating = true;
    const int one = ComboBoxPort1->currentIndex();
    // Items 1 and 2 may not be used on both ports at once. Port 2 gives way, whichever box was
    // used: both on 1 moves port 2 to 2, both on 2 moves it to 1. Other equal choices, such as
    // both on 0, are allowed.
    if (one == ComboBoxPort2->currentIndex()) {
        if (one == 1)
            ComboBoxPort2->setCurrentIndex(2);
        else if (one == 2)
            ComboBoxPort2->setCurrentIndex(1);
    }
    // An empty box is skipped, so a value that matched no choice is kept in the modem and not
    // overwritten with empty text.
    if (ComboBoxPort1->currentIndex() >= 0)
        modem->GetProperty(kIdPort1Function)->SetValue(FromQString(ComboBoxPort1->currentText()));
    if (ComboBoxPort2->currentIndex() >= 0)
        modem->GetProperty(kIdPort2Function)->SetValue(FromQString(ComboBoxPort2->currentText()));
    // Cleared before ViewUpdate, which would otherwise return at once and leave the data port
    // settings of the old function on the page.
    Updating = false;
    if (TMSystem* system = GetCurrentSystem())
        system->RequestNetworkCheck();
    ViewUpdate();
}

void TMModemView::ComboBoxRadioUnitPortAssignmentCloseUp()
{
    TMModem* modem = GetModem();
    // An empty selection is no choice, so it does not overwrite the stored value.
    if (Updating || !modem || ComboBoxRadioUnitPortAssignment->currentIndex() < 0)
        return;
    modem->GetProperty(kIdRadioUnitPortAssignment)->SetValue(FromQString(ComboBoxRadioUnitPortAssignment->currentText()));
}

void TMModemView::ComboBoxDTEPortModeSelect()
{
    TMModem* modem = GetModem();
    if (Updating || !modem || ComboBoxDTEPortMode->currentIndex() < 0)
        return;
    // Stores the choice's text, the same text FillBasicTab looks for when it selects the item
    // again.
    modem->GetProperty(kIdDtePortMode)->SetValue(FromQString(ComboBoxDTEPortMode->currentText()));
}

void TMModemView::ComboBoxCommandsSelect()
{
    TMModem* modem = GetModem();
    if (!modem || ComboBoxCommands->currentIndex() < 0)
        return;
    // The box holds names from GetWriteOnlyNames, so the property is found by name and not by
    // index.
    TMProperty* property = modem->GetPropertyByName(FromQString(ComboBoxCommands->currentText()));
    // Emptied before the property is tested, so the values of the previous command do not stay
    // beside one that was not found.
    ComboBoxCmdValue->clear();
    if (!property)
        return;
    const TStringList& choices = property->GetChoices();
    for (int i = 0; i < choices.Count(); ++i)
        ComboBoxCmdValue->addItem(ToQString(choices[i]));
    ComboBoxCmdValue->setCurrentIndex(property->GetChoiceIndex());
    // A boolean command is set to its second choice whatever the property's own index is, which
    // replaces the selection made just above.
    if (property->GetDefinition().valueType == vtBoolean)
        ComboBoxCmdValue->setCurrentIndex(1);
}

}  // namespace wyx
