// The network settings page.

#include "setup/FramePropertyNetworkView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "devices/MDeviceModel.h"
#include "foundation/DebugLog.h"
#include "foundation/FrequencyText.h"
#include "foundation/VersionInfo.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProperty.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormFrequency.h"
#include "setup/FormSetupMain.h"
#include "setup/FormWyxIdEditor.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Sets the flag for the lifetime of the scope and puts back the value found, not false. That makes
// nesting work: if ViewUpdate runs while CheckBoxNetIDImprovedClick holds Updating, leaving the
// inner scope keeps the flag true for the outer one. Copying is disabled because a second object
// would restore the flag at the wrong time.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = before_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

// Labels show names and values from the network, so the text format is fixed to plain text and
// markup characters in them appear as typed.
QLabel* NewLabel(const char* name, QWidget* parent, const char* text = "")
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// For buttons whose work is done by a named action of the main window instead of a handler of this
// page.
QPushButton* ActionButton(const char* caption, const char* name, const char* action, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    const std::string actionName = action;
    // The lambda owns its copy of the name, so it does not depend on the caller's character
    // pointer. With the button as context, the connection ends when the button is destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [actionName] { ExecuteMainWindowAction(actionName); });
    return button;
}

QGroupBox* NewGroup(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// A property's value as a whole number, truncated; 0 for none or a value that is no number.
// The modem's property of the ID when it has one; looking does not create it.
TMProperty* Existing(TMModem* modem, WyxId id)
{
    // A null modem gives null too, so the master can be passed in without a test of its own.
    return modem && modem->Properties.Contains(id) ? modem->GetProperty(id) : nullptr;
}

// Gives a usable int whatever the property holds: 7.9 becomes 7 and -2.5 becomes -2, while a
// missing property, a conversion that throws, a NaN or a value beyond one thousand million in
// either direction becomes 0. A caller cannot tell these cases from a real 0.
int NumericValue(TMProperty* property)
{
    if (!property)
        return 0;
    double value = 0;
    try {
        value = property->Parameter.GetNumericValue();
    } catch (const std::exception&) {
        return 0;
    }
    // Casting a NaN or a double outside the range of int is undefined behaviour, so such values
    // are stopped before the cast. The limit of 1e9 fits well inside a 32-bit int, whose maximum
    // is 2147483647.
    if (!std::isfinite(value) || value < -1e9 || value > 1e9)
        return 0;
    return static_cast<int>(value);
}

// The editor EditNetworkValue falls back on when no EditValue function is set. changed is written
// after an accepted dialog and stays untouched on cancel.
bool DefaultEditValue(QWidget* parent, TMProperty* property, TdWYXValues& changed)
{
    TMWyxIdEditorForm dialog(parent);
    dialog.SetProperty(property);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    changed = dialog.GetValues();
    return true;
}

}  // namespace

// Builds the page in code: a scroll area with the setting groups above a grid of the settings
// common to the modems. The signals are connected last, so filling a box in here, such as the two
// network ID levels, does not call a handler that would write to a network. The values themselves
// come later from ViewUpdate.
TMPropertyNetworkView::TMPropertyNetworkView(QWidget* owner) : TMNetworkView(owner)
{
    setObjectName("MPropertyNetworkView");
    resize(561, 601);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    ScrollBox1 = new QScrollArea(Splitter1);
    ScrollBox1->setObjectName("ScrollBox1");
    // The content takes the width of the viewport, which lets the word-wrapped labels wrap instead
    // of forcing a horizontal scroll bar.
    ScrollBox1->setWidgetResizable(true);
    // Created without a parent; setWidget further down hands it to the scroll area, which then
    // owns it.
    auto* content = new QWidget;
    content->setObjectName("ScrollBoxContent");
    auto* groups = new QVBoxLayout(content);

    // Name and connection.
    GroupBoxNetworkName = NewGroup("GroupBoxNetworkName", "Network name and Connection", content);
    LabelNetworkName = NewLabel("LabelNetworkName", GroupBoxNetworkName);
    LabelConnectionSettings = NewLabel("LabelConnectionSettings", GroupBoxNetworkName);
    LabelConnectionSettings->setWordWrap(true);
    ButtonNetworkName = ActionButton("Change network name...", "ButtonNetworkName", actions::kNetworkName,
                                     GroupBoxNetworkName);
    ButtonConnect = ActionButton("Connection...", "ButtonConnect", "Connect", GroupBoxNetworkName);
    {
        auto* grid = new QGridLayout(GroupBoxNetworkName);
        grid->addWidget(LabelNetworkName, 0, 0);
        grid->addWidget(ButtonNetworkName, 0, 1);
        grid->addWidget(LabelConnectionSettings, 1, 0);
        grid->addWidget(ButtonConnect, 1, 1);
        grid->setColumnStretch(0, 1);
    }

    // Message transfer mode.
    GroupBoxMessageMode = NewGroup("GroupBoxMessageMode", "WYX Message transfer mode", content);
    PanelOnline = new QPushButton("Online", GroupBoxMessageMode);
    PanelOnline->setObjectName("PanelOnline");
    PanelOffline = new QPushButton("Offline", GroupBoxMessageMode);
    PanelOffline->setObjectName("PanelOffline");
    // Both are checkable, so a click flips the button's own state, even that of the one already
    // pressed. ShowOnlinePanels afterwards sets the pair from the network's real state.
    for (QPushButton* panel : {PanelOnline, PanelOffline}) {
        panel->setCheckable(true);
        panel->setMinimumWidth(80);
    }
    LabelOfflineHelp = NewLabel("LabelOfflineHelp", GroupBoxMessageMode,
                                "WYX messages are sent immediately. They can collide with DATA messages and cause "
                                "packet loss.");
    LabelOnlineHelp = NewLabel("LabelOnlineHelp", GroupBoxMessageMode,
                               "WYX Messages are sent together with DATA messages. This prevents message collisions, "
                               "but makes WYX performance slower. If there is no DATA traffic, WYX messages are not "
                               "sent.");
    LabelOfflineHelp->setWordWrap(true);
    LabelOnlineHelp->setWordWrap(true);
    {
        auto* grid = new QGridLayout(GroupBoxMessageMode);
        grid->addWidget(PanelOnline, 0, 0);
        grid->addWidget(PanelOffline, 1, 0);
        // Both help texts in the same place; one shows at a time.
        grid->addWidget(LabelOfflineHelp, 0, 1, 2, 1);
        grid->addWidget(LabelOnlineHelp, 0, 1, 2, 1);
        grid->setColumnStretch(1, 1);
    }
    // Both help texts share one place, so one has to be hidden until the first ShowOnlinePanels
    // decides between them.
    LabelOnlineHelp->hide();

    // Common settings.
    GroupBoxNetID = NewGroup("GroupBoxNetID", "Common settings", content);
    LabelNetID = NewLabel("LabelNetID", GroupBoxNetID);
    ButtonNetID = ActionButton("Change ID...", "ButtonNetID", actions::kNetworkChangeID, GroupBoxNetID);
    LabelFrequency = NewLabel("LabelFrequency", GroupBoxNetID);
    ButtonFrequency = new QPushButton("Change frequency...", GroupBoxNetID);
    ButtonFrequency->setObjectName("ButtonFrequency");
    LabelRoutingMode = NewLabel("LabelRoutingMode", GroupBoxNetID);
    ButtonRoutingMode = ActionButton("Select routing mode", "ButtonRoutingMode", "NetworkRoutingMode", GroupBoxNetID);
    LabelDeviceModel = NewLabel("LabelDeviceModel", GroupBoxNetID);
    ButtonEditDefaults = ActionButton("Select device model", "ButtonEditDefaults", "NetworkDeviceModel", GroupBoxNetID);
    {
        auto* grid = new QGridLayout(GroupBoxNetID);
        auto* netId = new QLabel("&Network ID", GroupBoxNetID);
        // The buddy makes the label's shortcut letter, here N, move the focus to the button.
        netId->setBuddy(ButtonNetID);
        auto* frequency = new QLabel("&Frequency", GroupBoxNetID);
        frequency->setBuddy(ButtonFrequency);
        grid->addWidget(netId, 0, 0);
        grid->addWidget(LabelNetID, 0, 1);
        grid->addWidget(ButtonNetID, 0, 2);
        grid->addWidget(frequency, 1, 0);
        grid->addWidget(LabelFrequency, 1, 1);
        grid->addWidget(ButtonFrequency, 1, 2);
        grid->addWidget(LabelRoutingMode, 2, 0, 1, 2);
        grid->addWidget(ButtonRoutingMode, 2, 2);
        grid->addWidget(LabelDeviceModel, 3, 0, 1, 2);
        grid->addWidget(ButtonEditDefaults, 3, 2);
        grid->setColumnStretch(1, 1);
    }

    GroupBoxNetworkIDLevel = NewGroup("GroupBoxNetworkIDLevel", "Network ID level", content);
    ComboBoxNetworkIDLevel = new QComboBox(GroupBoxNetworkIDLevel);
    ComboBoxNetworkIDLevel->setObjectName("ComboBoxNetworkIDLevel");
    // The order matters: index 0 stands for a network ID that is not improved and index 1 for an
    // improved one, both in ViewUpdate and in CheckBoxNetIDImprovedClick.
    ComboBoxNetworkIDLevel->addItems(
        {"Level 0", "Level 1 (Modem FW must be V4.0.13 or later for all modems in network)"});
    (new QVBoxLayout(GroupBoxNetworkIDLevel))->addWidget(ComboBoxNetworkIDLevel);

    GroupBoxEncryption = NewGroup("GroupBoxEncryption", "Over the air data encryption", content);
    LabelEncryption = NewLabel("LabelEncryption", GroupBoxEncryption);
    ButtonEncryption = new QPushButton("Encryption ", GroupBoxEncryption);
    ButtonEncryption->setObjectName("ButtonEncryption");
    ButtonCrypto = new QPushButton("Keys...", GroupBoxEncryption);
    ButtonCrypto->setObjectName("ButtonCrypto");
    {
        auto* row = new QHBoxLayout(GroupBoxEncryption);
        row->addWidget(LabelEncryption, 1);
        row->addWidget(ButtonEncryption);
        row->addWidget(ButtonCrypto);
    }

    GroupBoxTerminalAddressLength =
        NewGroup("GroupBoxTerminalAddressLength", "Terminal address length and maximum route count", content);
    // Left empty here; ViewUpdate fills it from the static choices of the terminal address length
    // ID.
    ComboBoxTerminalAddressLength = new QComboBox(GroupBoxTerminalAddressLength);
    ComboBoxTerminalAddressLength->setObjectName("ComboBoxTerminalAddressLength");
    (new QVBoxLayout(GroupBoxTerminalAddressLength))->addWidget(ComboBoxTerminalAddressLength);

    RadioGroupReturnRoutes = NewGroup("RadioGroupReturnRoutes", "Substation modem return routes", content);
    // The two radio buttons share a parent, and Qt makes such buttons exclusive, so checking one
    // unchecks the other.
    RadioButtonNoReturnRoutes = new QRadioButton("Do not generate default return routes", RadioGroupReturnRoutes);
    RadioButtonNoReturnRoutes->setObjectName("RadioButtonNoReturnRoutes");
    RadioButtonReturnRoutes = new QRadioButton(
        "Generate default return routes (FW V4.0.13.32 or later required)", RadioGroupReturnRoutes);
    RadioButtonReturnRoutes->setObjectName("RadioButtonReturnRoutes");
    {
        auto* column = new QVBoxLayout(RadioGroupReturnRoutes);
        column->addWidget(RadioButtonNoReturnRoutes);
        column->addWidget(RadioButtonReturnRoutes);
    }

    GroupBoxProtocolFilter = NewGroup("GroupBoxProtocolFilter", "Protocol", content);
    SpeedButtonProtocol = ActionButton("Select Protocol", "SpeedButtonProtocol", actions::kNetworkProtocol,
                                       GroupBoxProtocolFilter);
    LabelFilter = NewLabel("LabelFilter", GroupBoxProtocolFilter, "No filter");
    LabelEntry = NewLabel("LabelEntry", GroupBoxProtocolFilter);
    LabelFormat = NewLabel("LabelFormat", GroupBoxProtocolFilter);
    LabelAddressLength = NewLabel("LabelAddressLength", GroupBoxProtocolFilter);
    // Opens the filter editor through the main window's action; this page starts no program
    // itself.
    ButtonStartWyxfed = ActionButton("Launch Filter Editor", "ButtonStartWyxfed", "ToolsStartWyxfed",
                                     GroupBoxProtocolFilter);
    {
        auto* grid = new QGridLayout(GroupBoxProtocolFilter);
        grid->addWidget(SpeedButtonProtocol, 0, 0);
        grid->addWidget(LabelFilter, 0, 1);
        grid->addWidget(LabelEntry, 1, 1);
        grid->addWidget(LabelFormat, 2, 1);
        grid->addWidget(LabelAddressLength, 3, 1);
        grid->addWidget(ButtonStartWyxfed, 4, 0);
        grid->setColumnStretch(1, 1);
    }

    GroupBoxRedundancy = NewGroup(
        "GroupBoxRedundancy", "Redundancy - If this is a secondary network, select the primary network", content);
    ComboBoxRedundancy = new QComboBox(GroupBoxRedundancy);
    ComboBoxRedundancy->setObjectName("ComboBoxRedundancy");
    {
        auto* row = new QHBoxLayout(GroupBoxRedundancy);
        auto* primary = new QLabel("Primary Network", GroupBoxRedundancy);
        primary->setBuddy(ComboBoxRedundancy);
        row->addWidget(primary);
        row->addWidget(ComboBoxRedundancy, 1);
    }

    // The order of this list is the order of the groups from top to bottom.
    for (QWidget* group : std::initializer_list<QWidget*>{
             GroupBoxNetworkName, GroupBoxMessageMode, GroupBoxNetID, GroupBoxNetworkIDLevel, GroupBoxEncryption,
             GroupBoxTerminalAddressLength, RadioGroupReturnRoutes, GroupBoxProtocolFilter, GroupBoxRedundancy})
        groups->addWidget(group);
    // Takes up spare height at the bottom, so the groups stay together at the top.
    groups->addStretch(1);
    // Set after the layout has been filled; from here on the scroll area owns the content.
    ScrollBox1->setWidget(content);

    GroupBoxVariableIds = NewGroup("GroupBoxVariableIds",
                                   "Settings common to all modems in the network (double-click to edit)", Splitter1);
    // Starts with one blank row, the same minimum FillCommonSettings keeps.
    StringGridVariableIdList = new QTableWidget(1, 4, GroupBoxVariableIds);
    StringGridVariableIdList->setObjectName("StringGridVariableIdList");
    StringGridVariableIdList->setHorizontalHeaderLabels({"WYX ID", "Name", "Value (dblclick to edit)", "RW"});
    StringGridVariableIdList->verticalHeader()->hide();
    // Cells are never edited in place; a double click goes through
    // StringGridVariableIdListDblClick and its dialog.
    StringGridVariableIdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridVariableIdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridVariableIdList->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridVariableIdList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    StringGridVariableIdList->setColumnWidth(1, 180);
    StringGridVariableIdList->setColumnWidth(3, 40);
    (new QVBoxLayout(GroupBoxVariableIds))->addWidget(StringGridVariableIdList);
    // The upper part gets the larger share of the height, in the ratio 3 to 2.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    // clicked comes from a user's click and not from setChecked, so ShowOnlinePanels can set the
    // buttons without switching the mode.
    connect(PanelOnline, &QPushButton::clicked, this, [this] { CheckBoxOnlineClick(true); });
    connect(PanelOffline, &QPushButton::clicked, this, [this] { CheckBoxOnlineClick(false); });
    // Unlike clicked, currentIndexChanged and toggled are also emitted when code changes the
    // control. The handlers behind them therefore test Updating, which ViewUpdate holds while it
    // fills the page.
    connect(ComboBoxRedundancy, &QComboBox::currentIndexChanged, this, [this] { ComboBoxRedundancyChange(); });
    connect(ComboBoxNetworkIDLevel, &QComboBox::currentIndexChanged, this, [this] { CheckBoxNetIDImprovedClick(); });
    connect(ComboBoxTerminalAddressLength, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxTerminalAddressLengthChange(); });
    // One change toggles both buttons and so calls the handler twice; the second call finds the
    // setting already equal and does nothing.
    connect(RadioButtonNoReturnRoutes, &QRadioButton::toggled, this, [this] { RadioGroupReturnRoutesClick(); });
    connect(RadioButtonReturnRoutes, &QRadioButton::toggled, this, [this] { RadioGroupReturnRoutesClick(); });
    connect(ButtonFrequency, &QPushButton::clicked, this, [this] { ButtonFrequencyClick(); });
    connect(ButtonEncryption, &QPushButton::clicked, this, [this] { ButtonEncryptionClick(); });
    connect(ButtonCrypto, &QPushButton::clicked, this, [this] { ButtonCryptoClick(); });
    // Remembers the cell pressed last, whichever button was used.
    connect(StringGridVariableIdList, &QTableWidget::cellPressed, this, [this](int row, int column) {
        GridRow = row;
        GridCol = column;
    });
    connect(StringGridVariableIdList, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { StringGridVariableIdListDblClick(row); });
}

TMPropertyNetworkView::~TMPropertyNetworkView() = default;

// The base class attaches to the new network, or to none, and sets NetworkID, so it has to run
// before the refresh that looks the network up by that ID. On a hidden page the refresh returns at
// once and the base's showEvent makes up for it.
void TMPropertyNetworkView::SetNetwork(TMNetwork* network)
{
    TMNetworkView::SetNetwork(network);
    ViewUpdate();
}

// Fills the whole page from the network. The network is looked up by ID at each call, and the
// device model decides which groups are shown. Without a topology or a model, the groups that
// depend on a feature are hidden.
void TMPropertyNetworkView::ViewUpdate()
{
    // A hidden page does no work; the base's showEvent refreshes it when it appears.
    if (!isVisible())
        return;
    // Held to the end of the method. Clearing and filling boxes and checking radio buttons emit
    // change signals, and without the flag their handlers would write half-filled control states
    // back into the network.
    TFlagScope updating(Updating);
    TMNetwork* network = GetNetwork();
    if (!network) {
        DebugLog("TMPropertyNetworkView::ViewUpdateMan(): Network does not exist");
        LabelNetID->clear();
        return;
    }
    TMNetworkTopology* topology = network->GetTopology();
    const TMDeviceModel* model = topology ? topology->GetDeviceModel() : nullptr;
    // Answers false when there is no model, so the callers need no null test of their own.
    auto has = [model](TdModemFeature feature) { return model && model->HasFeature(feature); };
    TMModem* master = network->GetMaster();

    LabelConnectionSettings->setText(ToQString("Connection: " + network->GetComm()->GetDescription()));
    LabelNetworkName->setText(ToQString("Name: " + network->GetName()));
    LabelNetID->setText(ToQString(network->GetNetID()));

    GroupBoxNetworkIDLevel->setVisible(has(mfNetworkIdLevel));
    ComboBoxNetworkIDLevel->setCurrentIndex(network->IsNetIDImproved() ? 1 : 0);

    // The text comes from the master, so the group needs one as well as the feature. A master
    // without the property shows an empty text, and the property is not created by looking.
    if (has(mfAirEncryption) && master) {
        GroupBoxEncryption->setVisible(true);
        TMProperty* encryption = Existing(master, kIdEncryption);
        LabelEncryption->setText(ToQString(encryption ? encryption->GetValue() : std::string()));
    } else {
        GroupBoxEncryption->setVisible(false);
    }

    const std::string frequency = network->GetFrequency();
    // A network without frequency says so instead of showing a made-up number.
    LabelFrequency->setText(ToQString(
        frequency == TMNetwork::kFrequencyNotSet || frequency.empty() ? TMNetwork::kFrequencyNotSet
                                                                      : FormatFrequencyText(frequency)));
    ShowOnlinePanels(network);
    LabelDeviceModel->setText(ToQString("Device Model: " + (model ? model->Name : std::string())));

    const TWYXFilterSet* filters = network->GetFilterSet();
    // Both are needed: the filter gives the texts, and without a master the group is hidden. The
    // labels are cleared in that case so that no text of an earlier network stays in them.
    if (master && filters) {
        GroupBoxProtocolFilter->setVisible(true);
        LabelFilter->setText(ToQString(filters->Name));
        LabelEntry->setText(ToQString("Terminal address entry format: " + filters->GetEntryText()));
        LabelFormat->setText(ToQString("Terminal address frame format: " + filters->GetFormatText()));
        LabelAddressLength->setText(
            ToQString("Terminal address length: " + std::to_string(filters->GetAddressLength()) + " bytes"));
    } else {
        GroupBoxProtocolFilter->setVisible(false);
        for (QLabel* label : {LabelFilter, LabelEntry, LabelFormat, LabelAddressLength})
            label->clear();
    }

    // Hidden first and shown again in two cases: there is no master yet, or the master has the
    // property or a last sync of 0. A master with a later sync but no such property leaves the
    // group hidden.
    GroupBoxTerminalAddressLength->setVisible(false);
    if (has(mfTerminalAddressLength)) {
        // Rebuilt at each refresh; without the clear, the choices would be appended again every
        // time.
        ComboBoxTerminalAddressLength->clear();
        for (const auto& [text, value] : TWYXIdentifiers::GetStaticChoices(kIdTerminalAddressLength))
            ComboBoxTerminalAddressLength->addItem(ToQString(text));
        // The first choice is the default when no usable value follows; -1 is the index for an
        // empty box.
        ComboBoxTerminalAddressLength->setCurrentIndex(ComboBoxTerminalAddressLength->count() > 0 ? 0 : -1);
        if (!master) {
            GroupBoxTerminalAddressLength->setVisible(true);
        } else if (master->Properties.Contains(kIdTerminalAddressLength) || master->GetLastSync() == 0) {
            GroupBoxTerminalAddressLength->setVisible(true);
            // The stored value is itself the index of the choice. With 4 choices, a value of 2
            // selects the third entry, while 7 is out of range and leaves the first. A missing
            // property counts as 0.
            const int index = NumericValue(Existing(master, kIdTerminalAddressLength));
            if (index >= 0 && index < ComboBoxTerminalAddressLength->count())
                ComboBoxTerminalAddressLength->setCurrentIndex(index);
        }
    }

    LabelRoutingMode->setText(
        ToQString("Routing mode: " + (topology ? topology->GetRoutingProtocol() : std::string())));

    // Without a master the model's feature alone decides. With one, its firmware property must
    // exist and pass the version test too, so a master whose firmware is not known hides the
    // group.
    bool returnRoutes = has(mfReturnRoutes);
    if (returnRoutes && master) {
        TMProperty* firmware = Existing(master, kIdFirmware);
        returnRoutes = firmware && IsVersionAtLeast(kReturnRoutesVersion, firmware->GetValue());
    }
    RadioGroupReturnRoutes->setVisible(returnRoutes);
    // Stays empty when there is no topology or no stored entry, which selects the button for no
    // return routes, as does any value other than "true".
    std::string routesSetting;
    if (topology) {
        // Uses find because operator[] would insert an empty entry, and showing the page must not
        // change the settings.
        auto it = topology->Settings.find(TMNetworkTopology::kReturnRoutesKey);
        if (it != topology->Settings.end())
            routesSetting = it->second;
    }
    (routesSetting == "true" ? RadioButtonReturnRoutes : RadioButtonNoReturnRoutes)->setChecked(true);

    ComboBoxRedundancy->clear();
    // Runs parallel to the box: entry i is the object ID behind item i, and item 0, "none", has
    // the empty ID. Each addItem needs its push_back. With networks A, B and C and B shown, the
    // box holds none, A, C and the IDs are empty, A, C; if C is the stored primary, chosen becomes
    // 2.
    redundancyIds_.assign(1, std::string());
    ComboBoxRedundancy->addItem("none");
    int chosen = 0;
    if (TMSystem* system = GetCurrentSystem()) {
        for (uint32_t i = 0; i < system->GetNetworkCount(); ++i) {
            TMNetwork* other = system->GetNetwork(i);
            // A network cannot be its own primary, so it is left out of the list.
            if (!other || other == network)
                continue;
            ComboBoxRedundancy->addItem(ToQString(other->GetName()));
            redundancyIds_.push_back(other->ObjectId);
            // An empty stored ID means no primary and must not match anything; chosen then stays
            // 0.
            if (!network->GetRedundantNetID().empty() && other->ObjectId == network->GetRedundantNetID())
                chosen = static_cast<int>(redundancyIds_.size()) - 1;
        }
    }
    // Set after the box is complete. A stored ID that matches no other network shows as "none",
    // and because of Updating the display does not overwrite what is stored.
    ComboBoxRedundancy->setCurrentIndex(chosen);

    FillCommonSettings(network);
}

// Takes the state from the network instead of from the click, so both buttons, the colour and the
// help text agree with the mode really in force. ViewUpdate and CheckBoxOnlineClick both use it.
void TMPropertyNetworkView::ShowOnlinePanels(TMNetwork* network)
{
    const bool online = network->IsOnline();
    PanelOnline->setChecked(online);
    PanelOffline->setChecked(!online);
    PanelOnline->setStyleSheet(online ? "QPushButton { background-color: #00FF00; }" : QString());
    LabelOnlineHelp->setVisible(online);
    LabelOfflineHelp->setVisible(!online);
}

// The device model supplies the IDs to list, and the network's prototype modem supplies their
// values. Without either of them, one blank row remains.
void TMPropertyNetworkView::FillCommonSettings(TMNetwork* network)
{
    QTableWidget* grid = StringGridVariableIdList;
    TMNetworkTopology* topology = network->GetTopology();
    TMDeviceModel* model = topology ? topology->GetDeviceModel() : nullptr;
    TMModem* prototype = network->GetPrototype();
    // Removes the items but keeps the headers. The blank rows then have no items, which is how
    // StringGridVariableIdListDblClick recognises a row without a setting.
    grid->clearContents();
    if (!model || !prototype) {
        grid->setRowCount(1);
        return;
    }
    const TdWYXValues ids = model->GetValues(idtNetworkCommon);
    // Sized for all IDs first and cut to the rows really filled at the end: with 5 IDs of which 2
    // have no property, it goes from 5 rows to 3.
    grid->setRowCount(std::max<int>(1, static_cast<int>(ids.size())));
    int row = 0;
    for (const TWYXValue& id : ids) {
        TMProperty* property = prototype->GetProperty(id.ID);
        if (!property)
            continue;
        // The order matches the four column headers. Column 0 must stay the ID's text, because a
        // double click parses it back into an ID.
        const std::string cells[] = {WyxIdToString(id.ID), property->GetDefinition().Name(), property->GetValue(),
                                     property->GetAccessText()};
        for (int column = 0; column < 4; ++column)
            grid->setItem(row, column, new QTableWidgetItem(ToQString(cells[column])));
        // Advances for filled rows alone, so a skipped ID leaves no gap.
        ++row;
    }
    grid->setRowCount(std::max(1, row));
}

// ---- handlers ----

void TMPropertyNetworkView::CheckBoxOnlineClick(bool online)
{
    if (Updating)
        return;
    if (TMNetwork* network = GetNetwork()) {
        network->SetOnline(online);
        // The network is found again by its ID after the switch, so the panels are drawn from one
        // that still exists.
        if ((network = GetNetwork()))
            ShowOnlinePanels(network);
    }
}

void TMPropertyNetworkView::ComboBoxRedundancyChange()
{
    if (Updating)
        return;
    TMNetwork* network = GetNetwork();
    // The index is -1 when nothing is selected. Testing it against redundancyIds_ keeps the lookup
    // below inside the list.
    const int index = ComboBoxRedundancy->currentIndex();
    if (!network || index < 0 || index >= static_cast<int>(redundancyIds_.size()))
        return;
    // Item 0 has the empty ID, so choosing "none" clears the primary network.
    network->SetRedundantNetID(redundancyIds_[static_cast<size_t>(index)]);
}

void TMPropertyNetworkView::CheckBoxNetIDImprovedClick()
{
    if (Updating)
        return;
    TMNetwork* network = GetNetwork();
    if (!network)
        return;
    // If storing the level leads to a refresh of this page, the flag keeps the controls' change
    // signals from calling the handlers again.
    TFlagScope updating(Updating);
    network->SetNetIDImproved(ComboBoxNetworkIDLevel->currentIndex() == 1);
}

void TMPropertyNetworkView::ComboBoxTerminalAddressLengthChange()
{
    // Filling the box must not write into the master (the property may just have been created).
    if (Updating)
        return;
    TMNetwork* network = GetNetwork();
    TMModem* master = network ? network->GetMaster() : nullptr;
    // isHidden() tells whether the group itself was hidden, as ViewUpdate does for a network
    // without this setting, and not whether it can be seen on screen. In that state nothing is
    // written.
    if (!master || GroupBoxTerminalAddressLength->isHidden() || ComboBoxTerminalAddressLength->currentIndex() < 0)
        return;
    // GetProperty is used here instead of Existing, since a choice by the user may create the
    // property. The index is stored as text, "2" for the third entry, and ViewUpdate reads it back
    // through NumericValue.
    if (TMProperty* property = master->GetProperty(kIdTerminalAddressLength))
        property->SetValue(std::to_string(ComboBoxTerminalAddressLength->currentIndex()));
}

void TMPropertyNetworkView::RadioGroupReturnRoutesClick()
{
    if (Updating)
        return;
    TMNetwork* network = GetNetwork();
    TMNetworkTopology* topology = network ? network->GetTopology() : nullptr;
    if (!topology)
        return;
    // The two buttons are exclusive, so reading one of them is enough.
    const std::string value = RadioButtonReturnRoutes->isChecked() ? "true" : "false";
    // A missing entry is created empty here. Empty differs from both "true" and "false", so the
    // first choice is stored and marks the network as modified; choosing the value already stored
    // does not.
    std::string& setting = topology->Settings[TMNetworkTopology::kReturnRoutesKey];
    if (setting != value) {
        setting = value;
        network->SetModified(true);
    }
}

void TMPropertyNetworkView::ButtonFrequencyClick()
{
    TMNetwork* network = GetNetwork();
    if (!network)
        return;
    // A function set from outside takes the place of the form in the main window.
    if (ShowFrequencyForm) {
        ShowFrequencyForm(network);
        return;
    }
    TSetupMainForm* form = GetSetupMainForm();
    // Without a main form or its frequency form, the click has no effect.
    if (form && form->FrequencyForm) {
        form->FrequencyForm->Network = network;
        form->FrequencyForm->ShowModal();
        // The form outlives this call, so the pointer is lent for the modal run and taken back;
        // otherwise the form could keep a network that is deleted later.
        form->FrequencyForm->Network = nullptr;
    }
}

// The dialog opens on the prototype's property, while the label beside the button shows the
// master's; EditNetworkValue writes the result to both through SetValueOnAll.
void TMPropertyNetworkView::ButtonEncryptionClick() { EditNetworkValue(kIdEncryption); }

// Takes the same path as the encryption mode, with the radio key's ID.
void TMPropertyNetworkView::ButtonCryptoClick() { EditNetworkValue(kIdRadioKey); }

void TMPropertyNetworkView::StringGridVariableIdListDblClick(int row)
{
    GridRow = row;
    TMNetwork* network = GetNetwork();
    TMModem* prototype = network ? network->GetPrototype() : nullptr;
    // Null for a blank row, so a double click there does nothing.
    QTableWidgetItem* cell = StringGridVariableIdList->item(row, 0);
    if (!prototype || !cell)
        return;
    WyxId id = 0;
    try {
        // The ID is recovered from the text FillCommonSettings put in column 0; text that does not
        // parse throws, and the click is ignored.
        id = StringToWyxId(FromQString(cell->text()));
    } catch (const std::exception&) {
        return;
    }
    // Tested before GetProperty so that a double click does not create a property on the
    // prototype.
    if (!prototype->Properties.Contains(id))
        return;
    TMProperty* property = prototype->GetProperty(id);
    // Read-only settings are listed in the grid but open no editor.
    if (property && property->GetDefinition().writable)
        EditNetworkValue(id);
}

// The common path for the encryption buttons and the grid: the prototype's property is the
// starting value, the editor returns the changes, and they are applied to the whole network.
void TMPropertyNetworkView::EditNetworkValue(WyxId id)
{
    TMNetwork* network = GetNetwork();
    TMModem* prototype = network ? network->GetPrototype() : nullptr;
    if (!prototype)
        return;
    TMProperty* property = prototype->GetProperty(id);
    if (!property)
        return;
    // A list, since one edit may change more than one ID; each entry carries its own ID and need
    // not be the one that was opened.
    TdWYXValues changed;
    // EditValue, when set, replaces the built-in dialog. Either way, false means cancelled and
    // nothing is written.
    const bool ok = EditValue ? EditValue(property, changed) : DefaultEditValue(this, property, changed);
    if (!ok)
        return;
    // The dialog ran a nested event loop: the network may have gone meanwhile.
    network = GetNetwork();
    if (!network)
        return;
    for (const TWYXValue& value : changed)
        network->SetValueOnAll(value.ID, value.Value);
    // Called once after the loop, so observers are told when all changed values are in place.
    network->Notify();
}

}  // namespace wyx
