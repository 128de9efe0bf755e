/*
 * Lets the user edit a serial line's port, speed and framing, all exchanged with the caller as
 * texts. The caller fills the fields through the setters, shows the dialog, and reads the getters
 * after it was accepted. The getters read the input fields directly, so they also return edits
 * that the user cancelled. Data bits, parity and stop bits travel as one text of three characters,
 * in which parity is a letter whose position in kParityLetters equals its position in the parity
 * list. A setter may leave a list without a selection, and speed and parity then read back as
 * "9600" and "N".
 */
#include "setup/FormSerialSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cctype>
#include <cstring>

#include "platform/Convert.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The initial text must be one of the items: in a list that cannot be edited, setCurrentText
// ignores a text it does not find, and the first item would stay selected.
QComboBox* List(QWidget* parent, const char* name, const QStringList& items, const QString& initial)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(false);
    combo->addItems(items);
    combo->setCurrentText(initial);
    return combo;
}

constexpr const char* kParityLetters = "NOEMS";  // in the order of the parity list

}  // namespace

TSerialSettingsForm::TSerialSettingsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SerialSettingsForm");
    setWindowTitle("Serial port settings");
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    EditPort = new QLineEdit(this);
    EditPort->setObjectName("EditPort");
    auto* top = new QFormLayout;
    top->addRow("Serial Port", EditPort);

    auto* group = new QGroupBox("Serial Settings", this);
    group->setObjectName("GroupSerialSettings");
    ComboSpeed = List(group, "ComboSpeed",
                      {"300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}, "9600");
    ComboDataBits = List(group, "ComboDataBits", {"8", "7"}, "8");
    // The order is tied to kParityLetters: "even" has index 2 and so has 'E'. An entry added or
    // moved here needs the same change there, or settings would be read and written with the wrong
    // parity.
    ComboParity = List(group, "ComboParity", {"none", "odd", "even", "mark", "space"}, "none");
    ComboStopBits = List(group, "ComboStopBits", {"1", "2"}, "1");
    auto* form = new QFormLayout(group);
    form->addRow("Speed", ComboSpeed);
    form->addRow("Data Bits", ComboDataBits);
    form->addRow("Parity", ComboParity);
    form->addRow("Stop bits", ComboStopBits);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("ButtonOk");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("ButtonCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

// The port is taken over as it is, with no check of its form here or on OK.
void TSerialSettingsForm::SetPort(const std::string& port) { EditPort->setText(ToQString(port)); }

std::string TSerialSettingsForm::GetPort() const { return FromQString(EditPort->text()); }

void TSerialSettingsForm::SetSpeed(const std::string& speed)
{
    const int32_t n = StrToIntDef(speed, 9600);
    // findText gives -1 for a speed that is not in the list, which clears the selection.
    // SetSpeed("14400") therefore shows an empty field, and GetSpeed answers "9600" until the user
    // selects a speed.
    ComboSpeed->setCurrentIndex(ComboSpeed->findText(QString::number(n)));
}

std::string TSerialSettingsForm::GetSpeed() const
{
    return ComboSpeed->currentIndex() < 0 ? std::string("9600") : FromQString(ComboSpeed->currentText());
}

void TSerialSettingsForm::SetSettings(const std::string& settings)
{
    // The length test also protects the three index accesses below.
    if (settings.size() != 3)
        return;
    ComboDataBits->setCurrentIndex(ComboDataBits->findText(QString(QChar::fromLatin1(settings[0]))));
    // The cast to unsigned char is required: toupper is undefined for the negative values that a
    // signed char can hold.
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(settings[1])));
    // strchr also finds the terminating zero, so a zero character would give index 5, one past the
    // five parities. It is sorted out before the search.
    const char* at = parity ? std::strchr(kParityLetters, parity) : nullptr;
    // The distance from the start of the letters is the list index: "8e2" gives 'E', two places
    // in, and selects "even".
    ComboParity->setCurrentIndex(at ? static_cast<int>(at - kParityLetters) : -1);
    ComboStopBits->setCurrentIndex(ComboStopBits->findText(QString(QChar::fromLatin1(settings[2]))));
}

std::string TSerialSettingsForm::GetSettings() const
{
    const int parity = ComboParity->currentIndex();
    // The index is tested first, as -1 would read in front of the letters.
    const char letter = parity < 0 ? 'N' : kParityLetters[parity];
    return FromQString(ComboDataBits->currentText()) + letter + FromQString(ComboStopBits->currentText());
}

}  // namespace wyx
