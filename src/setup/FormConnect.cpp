// The connection dialog and its port detection and connection test.

#include "setup/FormConnect.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MProgress.h"
#include "operations/PortDetection.h"
#include "operations/WYXOperations.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "protocol/WYXCommModule.h"
#include "setup/FormSerialSettings.h"
#include "setup/ModalRunner.h"
#include "ui_common/ControlHelpers.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Edits the settings of a connection in a dialog with two pages and can try them out before they
// are accepted. SetConnection loads the module's settings into the controls, and ApplySettings
// writes the controls back for OK, port detection and the connection test. Detection and test
// borrow the module with the typed values and afterwards restore the settings it had, so just OK
// leaves a lasting change. Address and IP port are remembered separately for each connection
// style, and the style buttons' ids serve as index for that. Without a module, loading, applying,
// detecting and testing do nothing.
constexpr int kGridColumns = 6;

int32_t DecimalOf(const QString& text)
{
    int32_t value = 0;
    // Blanks around the number are accepted, and the message quotes the text as typed. The
    // exception ends in a message box, either through OkClick or through Guarded.
    if (!TryStrToInt(FromQString(text.trimmed()), value))
        throw Exception("'" + FromQString(text) + "' is not a valid integer value");
    return value;
}

QSpinBox* TimeoutSpin(QWidget* parent, const char* name, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // A spin box pulls a loaded value into its range: a stored timeout of 50 would appear, and be
    // saved by OK, as 100.
    spin->setRange(100, maximum);
    spin->setSingleStep(100);
    // ApplySettings parses the box's text, so 10000 must not be shown with a group separator.
    spin->setGroupSeparatorShown(false);
    return spin;
}

QLineEdit* SerialEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

}  // namespace

// The signals are connected after all controls have their starting state, so building the dialog
// runs none of the handlers. The starting states set here must therefore agree with what the
// handlers would set.
TConnectForm::TConnectForm(QWidget* parent) : QDialog(parent), serialForm_(new TSerialSettingsForm(this))
{
    setObjectName("ConnectForm");
    setWindowTitle("Connection settings");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    // ---- "Port settings" ----
    auto* portPage = new QWidget;
    portPage->setObjectName("TabSheetPortSettings");
    RadioGroupConnectUsing = new QGroupBox("Connect using", portPage);
    RadioGroupConnectUsing->setObjectName("RadioGroupConnectUsing");
    styleButtons_ = new QButtonGroup(this);
    auto* styleLayout = new QVBoxLayout(RadioGroupConnectUsing);
    // The position in this array becomes the button id, which ApplySettings casts to
    // TdConnectionStyle. The order must therefore match that enumeration.
    const char* styles[3] = {"A serial port on this machine",
                             "A serial port on another machine on the internet running ZORVA Serial Server",
                             "Direct connection to a TCP/IP port"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(styles[i]), RadioGroupConnectUsing);
        radio->setObjectName(QStringLiteral("RadioConnectUsing%1").arg(i));
        styleButtons_->addButton(radio, i);
        styleLayout->addWidget(radio);
    }
    styleButtons_->button(0)->setChecked(true);

    LabelAddress = new QLabel("ZORVA Serial Server IP Address", portPage);
    LabelAddress->setObjectName("LabelAddress");
    EditAddress = new QLineEdit(portPage);
    EditAddress->setObjectName("EditAddress");
    // Matches the first style, selected above, for which StyleChanged also turns the address off.
    EditAddress->setEnabled(false);
    LabelPort = new QLabel("ZSS IP Port", portPage);
    LabelPort->setObjectName("LabelPort");
    EditPort = new QLineEdit(portPage);
    EditPort->setObjectName("EditPort");
    LabelDefaultPort = new QLabel("Default: 55555", portPage);
    LabelDefaultPort->setObjectName("LabelDefaultPort");
    // A label has no click signal, so eventFilter watches for the mouse release on it.
    LabelDefaultPort->installEventFilter(this);
    auto* serverGrid = new QGridLayout;
    serverGrid->addWidget(LabelAddress, 0, 0);
    serverGrid->addWidget(EditAddress, 0, 1, 1, 2);
    serverGrid->addWidget(LabelPort, 1, 0);
    serverGrid->addWidget(EditPort, 1, 1);
    serverGrid->addWidget(LabelDefaultPort, 1, 2);

    GroupSerialPort = new QGroupBox("Serial Port Settings", portPage);
    GroupSerialPort->setObjectName("GroupSerialPort");
    EditSerialPort = SerialEdit(GroupSerialPort, "EditSerialPort");
    EditSerialBPS = SerialEdit(GroupSerialPort, "EditSerialBPS");
    EditSerialSettings = SerialEdit(GroupSerialPort, "EditSerialSettings");
    for (QLineEdit* edit : {EditSerialPort, EditSerialBPS, EditSerialSettings})
        edit->installEventFilter(this);
    ButtonChangePortSettings = new QPushButton("Change port settings....", GroupSerialPort);
    ButtonChangePortSettings->setObjectName("ButtonChangePortSettings");
    auto* serialLayout = new QHBoxLayout(GroupSerialPort);
    serialLayout->addWidget(EditSerialPort);
    serialLayout->addWidget(EditSerialBPS);
    serialLayout->addWidget(EditSerialSettings);
    serialLayout->addWidget(ButtonChangePortSettings);

    ButtonDetectPorts = new QPushButton("Detect serial ports", portPage);
    ButtonDetectPorts->setObjectName("ButtonDetectPorts");
    LabelPortsAvailable = new QLabel("Serial ports available in the system", portPage);
    LabelPortsAvailable->setObjectName("LabelPortsAvailable");
    // Starts with one blank row; detection later sets the real number.
    GridPorts = new QTableWidget(1, kGridColumns, portPage);
    GridPorts->setObjectName("GridPorts");
    GridPorts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPorts->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPorts->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next control, as it does everywhere else in the dialog.
    GridPorts->setTabKeyNavigation(false);
    GridPorts->verticalHeader()->setVisible(false);
    GridPorts->horizontalHeader()->setStretchLastSection(true);
    LabelNote = new QLabel("Serial Server default settings. Use Serial Server to modify these. Click on a row to use "
                           "the port settings in Setup.",
                           portPage);
    LabelNote->setObjectName("LabelNote");
    LabelNote->setWordWrap(true);
    auto* detectRow = new QHBoxLayout;
    detectRow->addWidget(LabelPortsAvailable, 1);
    detectRow->addWidget(ButtonDetectPorts);

    auto* portLayout = new QVBoxLayout(portPage);
    portLayout->addWidget(RadioGroupConnectUsing);
    portLayout->addLayout(serverGrid);
    portLayout->addWidget(GroupSerialPort);
    portLayout->addLayout(detectRow);
    portLayout->addWidget(GridPorts, 1);
    portLayout->addWidget(LabelNote);
    PageControl1->addTab(portPage, "Port settings");

    // ---- "Additional settings" ----
    auto* morePage = new QWidget;
    morePage->setObjectName("TabSheetAdditionalSettings");
    RadioGroupSendingMode = new QGroupBox("WYX Message sending mode (only affects Setup)", morePage);
    RadioGroupSendingMode->setObjectName("RadioGroupSendingMode");
    RadioGroupSendingMode->setToolTip("Offline mode messages may collide with user messages. Online messages require "
                                      "user traffic in network to work");
    RadioOffline = new QRadioButton("Offline (Send immediately)", RadioGroupSendingMode);
    RadioOffline->setObjectName("RadioOffline");
    RadioOnline = new QRadioButton("Online (Send with user data)", RadioGroupSendingMode);
    RadioOnline->setObjectName("RadioOnline");
    RadioOffline->setChecked(true);
    auto* modeLayout = new QVBoxLayout(RadioGroupSendingMode);
    modeLayout->addWidget(RadioOffline);
    modeLayout->addWidget(RadioOnline);
    EditTimeout = TimeoutSpin(morePage, "EditTimeout", 10000);
    EditOnlineTimeout = TimeoutSpin(morePage, "EditOnlineTimeout", 30000);
    auto* timeouts = new QFormLayout;
    timeouts->addRow("Offline mode WYX message Timeout (ms)", EditTimeout);
    timeouts->addRow("Online mode WYX message Timeout (ms)", EditOnlineTimeout);
    CheckBoxPassword = new QCheckBox("Host requires a &password", morePage);
    CheckBoxPassword->setObjectName("CheckBoxPassword");
    GroupPasswordOptions = new QGroupBox("Password options", morePage);
    GroupPasswordOptions->setObjectName("GroupPasswordOptions");
    auto* labelTrigger = new QLabel("Trigger", GroupPasswordOptions);
    labelTrigger->setObjectName("LabelTrigger");
    EditTrigger = new QLineEdit(GroupPasswordOptions);
    EditTrigger->setObjectName("EditTrigger");
    auto* labelPassword = new QLabel("Password", GroupPasswordOptions);
    labelPassword->setObjectName("LabelPassword");
    EditPassword = new QLineEdit(GroupPasswordOptions);
    EditPassword->setObjectName("EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    auto* passwordLayout = new QFormLayout(GroupPasswordOptions);
    passwordLayout->addRow(labelTrigger, EditTrigger);
    passwordLayout->addRow(labelPassword, EditPassword);
    // Matches the unticked check box. Its toggled signal comes only with a change, so loading a
    // connection without a password would not turn these controls off.
    for (QWidget* w : {static_cast<QWidget*>(labelTrigger), static_cast<QWidget*>(EditTrigger),
                       static_cast<QWidget*>(labelPassword), static_cast<QWidget*>(EditPassword)})
        w->setEnabled(false);
    auto* moreLayout = new QVBoxLayout(morePage);
    moreLayout->addWidget(RadioGroupSendingMode);
    moreLayout->addLayout(timeouts);
    moreLayout->addWidget(CheckBoxPassword);
    moreLayout->addWidget(GroupPasswordOptions);
    moreLayout->addStretch();
    PageControl1->addTab(morePage, "Additional settings");

    // ---- below the pages ----
    LabelTest = new QLabel("Not tested yet", this);
    LabelTest->setObjectName("LabelTest");
    // Name and model read from the modem are shown here. With automatic format detection, angle
    // brackets in them could be taken for markup.
    LabelTest->setTextFormat(Qt::PlainText);
    ButtonTest = new QPushButton("&Test connection", this);
    ButtonTest->setObjectName("ButtonTest");
    ButtonOk = new QPushButton("&OK", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("&Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelTest, 1);
    bottom->addWidget(ButtonTest);
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);
    resize(640, 560);

    SetTitleRow();
    // A switch reports two toggles, one for the button left and one for the button chosen; just
    // the second is acted on.
    connect(styleButtons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            StyleChanged(id);
    });
    // Each change of the text, typed or set by code, is stored under the style selected at that
    // moment. StyleChanged brings it back when that style is chosen again.
    connect(EditAddress, &QLineEdit::textChanged, this, [this](const QString& text) {
        addresses_[static_cast<size_t>(SelectedStyle())] = text;
    });
    connect(EditPort, &QLineEdit::textChanged, this,
            [this](const QString& text) { ports_[static_cast<size_t>(SelectedStyle())] = text; });
    connect(CheckBoxPassword, &QCheckBox::toggled, this,
            [this](bool on) { SetControlsEnabled(GroupPasswordOptions, on); });
    // A row is used when it is chosen (clicked, or selected with the arrow keys), not when the grid
    // merely gets the focus: entering it with Tab makes a cell current without choosing a row.
    connect(GridPorts, &QTableWidget::itemSelectionChanged, this, [this] {
        const QModelIndexList rows = GridPorts->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            UseGridRow(rows.front().row());
    });
    // The first click of the double click has already chosen the row, so the test runs with that
    // row's port settings.
    connect(GridPorts, &QTableWidget::cellDoubleClicked, this, [this] { Guarded(&TConnectForm::TestConnection); });
    connect(ButtonChangePortSettings, &QPushButton::clicked, this, [this] { ChangePortSettings(); });
    connect(ButtonDetectPorts, &QPushButton::clicked, this, [this] { Guarded(&TConnectForm::DetectPorts); });
    connect(ButtonTest, &QPushButton::clicked, this, [this] { Guarded(&TConnectForm::TestConnection); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TConnectForm::~TConnectForm() = default;

void TConnectForm::SetConnection(TWYXCommModule* comm)
{
    comm_ = comm;
    // A null module is stored too, and the controls then keep what they show.
    if (comm_)
        LoadSettings();
}

bool TConnectForm::ShowModal() { return ExecModal(*this) == QDialog::Accepted; }

int TConnectForm::SelectedStyle() const
{
    const int id = styleButtons_->checkedId();
    // QButtonGroup gives -1 when no button is checked. Callers use the result as an array index,
    // so that becomes 0.
    return id < 0 ? 0 : id;
}

void TConnectForm::SelectStyle(int style)
{
    // An unknown style falls back to the first one.
    if (style < 0 || style > 2)
        style = 0;
    // Checking a button that is already checked sends no signal, so StyleChanged runs just when
    // the style really changes.
    if (QAbstractButton* button = styleButtons_->button(style); button && !button->isChecked())
        button->setChecked(true);
}

void TConnectForm::SetTitleRow()
{
    // UseGridRow reads columns 0, 2 and 3 as port, speed and settings, so a new order here needs a
    // change there too.
    GridPorts->setHorizontalHeaderLabels({"Port", "Status", "BPS", "Settings", "RAW IP Port", "Description"});
}

void TConnectForm::LoadSettings()
{
    if (!comm_)
        return;
    // The style comes first, because changing it fills address and port from the remembered texts.
    // Set afterwards, the module's own values replace those and are stored under the right style.
    SelectStyle(comm_->ConnectionStyle);
    EditAddress->setText(ToQString(comm_->Address));
    EditPort->setText(QString::number(comm_->IPPort));
    CheckBoxPassword->setChecked(comm_->PasswordEnabled);
    EditTrigger->setText(ToQString(comm_->PasswordTrigger));
    EditPassword->setText(ToQString(comm_->Password));
    EditTimeout->setValue(comm_->Timeout);
    EditOnlineTimeout->setValue(comm_->OnlineTimeout);
    (comm_->Online ? RadioOnline : RadioOffline)->setChecked(true);
    for (int row = 0; row < GridPorts->rowCount(); ++row) {
        const QTableWidgetItem* cell = GridPorts->item(row, 0);
        if (cell && FromQString(cell->text()) == comm_->SerialPort) {
            // Selecting the row runs UseGridRow, which copies the row's speed and settings into
            // the edits. The three assignments after the loop must follow it, so that the module's
            // own values win.
            GridPorts->setCurrentCell(row, 0);
            break;
        }
    }
    EditSerialPort->setText(ToQString(comm_->SerialPort));
    EditSerialBPS->setText(ToQString(comm_->SerialBPS));
    EditSerialSettings->setText(ToQString(comm_->SerialSettings));
    // The serial edits have no change handler, so code that sets them also updates the buttons.
    UpdateButtons();
}

void TConnectForm::ApplySettings()
{
    if (!comm_)
        return;
    // Starts from a copy, so settings without a control here keep their values. The module is
    // written once at the end, and a number that fails to parse throws before that and leaves it
    // unchanged.
    TWYXConnection settings = *comm_;
    settings.Address = FromQString(EditAddress->text());
    settings.IPPort = DecimalOf(EditPort->text());
    settings.PasswordEnabled = CheckBoxPassword->isChecked();
    settings.PasswordTrigger = FromQString(EditTrigger->text());
    settings.Password = FromQString(EditPassword->text());
    // Takes the text of the spin box, which is why the box shows plain digits.
    settings.Timeout = DecimalOf(EditTimeout->text());
    settings.OnlineTimeout = DecimalOf(EditOnlineTimeout->text());
    settings.SerialPort = FromQString(EditSerialPort->text());
    settings.SerialBPS = FromQString(EditSerialBPS->text());
    settings.SerialSettings = FromQString(EditSerialSettings->text());
    settings.Online = RadioOnline->isChecked();
    settings.ConnectionStyle = static_cast<TdConnectionStyle>(SelectedStyle());
    // For the local server the address edit is overruled; the edit itself and its remembered text
    // are not touched.
    if (settings.ConnectionStyle == csLocalServer)
        settings.Address = "localhost";
    comm_->SetConnection(settings);
}

void TConnectForm::StyleChanged(int style)
{
    style_ = style;
    const bool raw = style == csRawPort;
    EditAddress->setEnabled(style != 0);
    // A direct TCP/IP connection has no serial port to set up or detect, so these controls are
    // hidden as well as disabled, and come back with the other styles.
    for (QWidget* w : {static_cast<QWidget*>(GridPorts), static_cast<QWidget*>(ButtonDetectPorts),
                       static_cast<QWidget*>(ButtonChangePortSettings), static_cast<QWidget*>(EditSerialPort),
                       static_cast<QWidget*>(EditSerialBPS), static_cast<QWidget*>(EditSerialSettings),
                       static_cast<QWidget*>(GroupSerialPort), static_cast<QWidget*>(LabelPortsAvailable),
                       static_cast<QWidget*>(LabelNote)}) {
        w->setVisible(!raw);
        w->setEnabled(!raw);
    }
    LabelAddress->setText(raw ? "IP Address" : "ZORVA Serial Server IP Address");
    LabelPort->setText(raw ? "IP Port" : "ZSS IP Port");
    // Going from style 1 to style 2 puts back the texts last held under 2. The new button already
    // counts as checked, so the change handlers store these texts under 2 again and leave those of
    // style 1 alone.
    const QString address = addresses_[static_cast<size_t>(style)];
    const QString port = ports_[static_cast<size_t>(style)];
    EditAddress->setText(address);
    EditPort->setText(port);
    UpdateButtons();
}

void TConnectForm::UpdateButtons()
{
    // A direct connection is ready at once; the other styles need port, speed and settings all
    // filled in. Address and IP port play no part here, and a bad port number shows up in
    // ApplySettings.
    const bool ready = SelectedStyle() == csRawPort ||
                       (!EditSerialPort->text().isEmpty() && !EditSerialBPS->text().isEmpty() &&
                        !EditSerialSettings->text().isEmpty());
    ButtonOk->setEnabled(ready);
    ButtonTest->setEnabled(ready);
}

void TConnectForm::UseGridRow(int row)
{
    if (row < 0 || row >= GridPorts->rowCount())
        return;
    auto cell = [&](int column) {
        const QTableWidgetItem* item = GridPorts->item(row, column);
        // A cell that was never filled counts as empty. Choosing the blank last row thus empties
        // the three edits, and UpdateButtons turns OK and Test off.
        return item ? item->text() : QString();
    };
    EditSerialPort->setText(cell(0));
    EditSerialBPS->setText(cell(2));
    EditSerialSettings->setText(cell(3));
    UpdateButtons();
}

void TConnectForm::ChangePortSettings()
{
    serialForm_->SetPort(FromQString(EditSerialPort->text()));
    serialForm_->SetSpeed(FromQString(EditSerialBPS->text()));
    serialForm_->SetSettings(FromQString(EditSerialSettings->text()));
    // The edits take over the values only on acceptance; after Cancel they stay as they were.
    if (ExecModal(*serialForm_) == QDialog::Accepted) {
        EditSerialPort->setText(ToQString(serialForm_->GetPort()));
        EditSerialBPS->setText(ToQString(serialForm_->GetSpeed()));
        EditSerialSettings->setText(ToQString(serialForm_->GetSettings()));
    }
    UpdateButtons();
}

void TConnectForm::DetectPorts()
{
    if (!comm_)
        return;
    TMProgress progress(5, "Detecting");
    // Taken before ApplySettings overwrites the module, so that restore can bring back the
    // settings from before the detection.
    const TWYXConnection kept = *comm_;
    bool detected = true;
    // Used on success and on failure alike: the module is closed and gets its old settings back,
    // while the edits keep what was typed.
    auto restore = [&] {
        comm_->Close();
        comm_->SetConnection(kept);
        UpdateButtons();
    };
    try {
        // Stands inside the try block because a port number that cannot be parsed throws here.
        ApplySettings();
        SetTitleRow();
        const TPortDetection found = DetectSerialPorts(*comm_, progress);
        detected = found.ServerDetected;
        // If the server was not found, the grid keeps its earlier rows and the message follows
        // after the settings are restored.
        if (detected) {
            // Without this, emptying and refilling the grid could change the selection, and
            // UseGridRow would overwrite the serial edits.
            const QSignalBlocker block(GridPorts);
            GridPorts->clearContents();
            // One row more than the lines found, so three ports give four rows and the last stays
            // blank. With no ports there is still one row.
            GridPorts->setRowCount(static_cast<int>(found.Lines.size()) + 1);
            for (size_t i = 0; i < found.Lines.size(); ++i) {
                const std::vector<std::string> cells = ParsePortStatusLine(found.Lines[i]);
                // Cells beyond the sixth are dropped, and a line with fewer leaves the remaining
                // cells unset. The table takes ownership of the items.
                for (size_t c = 0; c < cells.size() && c < static_cast<size_t>(kGridColumns); ++c)
                    GridPorts->setItem(static_cast<int>(i), static_cast<int>(c), new QTableWidgetItem(ToQString(cells[c])));
            }
            // Leaves no row chosen. If a row were still selected, clicking it would be no change
            // of selection and its settings would not be taken over.
            GridPorts->setCurrentCell(-1, -1);
            GridPorts->clearSelection();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (!detected)
        ShowErrorBox("ZORVA Serial Server not detected");
}

void TConnectForm::TestConnection()
{
    if (!comm_)
        return;
    const TWYXConnection kept = *comm_;
    // Outside the try block: a number that cannot be parsed throws before the module is changed,
    // so there is nothing to restore yet.
    ApplySettings();
    LabelTest->setText("Testing...");
    // Painted at once, because the queries below start before control returns to the event loop.
    LabelTest->repaint();
    std::string serial, name, model;
    try {
        {
            // Lives in its own block, so it is gone before the module's settings are put back and
            // the connection is closed.
            TWYXOperations operations(comm_);
            serial = operations.GetSerialNumber().Value;
            name = comm_->GetValue(0, kIdModemName);
            model = comm_->GetValue(0, kIdModel);
        }
    } catch (...) {
        // The same restoring and closing as after a success. The exception then goes on to
        // Guarded, which shows its message.
        comm_->SetConnection(kept);
        comm_->Close();
        throw;
    }
    LabelTest->setText(ToQString("Detected modem, serial number: " + serial + "\r\nName: " + name + "\r\nModel: " +
                                 model));
    // The test leaves no trace in the module; the tested values stay in the controls and are kept
    // just by OK.
    comm_->SetConnection(kept);
    comm_->Close();
}

bool TConnectForm::OkClick()
{
    try {
        ApplySettings();
    } catch (const std::exception&) {
        // Settings that cannot be applied close the dialog as rejected, so ShowModal gives false
        // just as after Cancel. The return value tells the two outcomes of the click apart.
        ShowInfoBox("Error while setting port values");
        reject();
        return false;
    }
    accept();
    return true;
}

void TConnectForm::Guarded(void (TConnectForm::*operation)())
{
    // The operations clean up after themselves and throw on. This turns the exception into a
    // message box, since it must not leave a Qt signal handler.
    try {
        (this->*operation)();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

void TConnectForm::showEvent(QShowEvent* event)
{
    SetTitleRow();
    UpdateButtons();
    // Without a module the mode is -1 and the title has no prefix. Mode 0 gives "Network
    // connection settings" and mode 1 "Modem custom connection settings".
    const int mode = comm_ ? static_cast<int>(comm_->ConnectionMode) : -1;
    setWindowTitle(QString(mode == 0 ? "Network " : mode == 1 ? "Modem custom " : "") + "connection settings");
    QDialog::showEvent(event);
}

bool TConnectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == LabelDefaultPort) {
            // Setting the text runs the change handler too, so the default port is also remembered
            // for the selected style.
            EditPort->setText("55555");
            return true;
        }
        // The three edits are read-only, so a click on one opens the port settings instead, as the
        // button does. The enabled test keeps a click on a greyed edit from doing so.
        if ((watched == EditSerialPort || watched == EditSerialBPS || watched == EditSerialSettings) &&
            static_cast<QWidget*>(watched)->isEnabled()) {
            ChangePortSettings();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace wyx
