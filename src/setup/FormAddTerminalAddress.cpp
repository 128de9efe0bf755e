// The terminal address dialog.

#include "setup/FormAddTerminalAddress.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/MModem.h"
#include "model/MNetwork.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The object name does more than identify the label: the style sheet of the indicator and the byte
// headings also rely on such names.
QLabel* NamedLabel(const char* name, QWidget* parent, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

TAddTerminalAddressForm::TAddTerminalAddressForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("AddTerminalAddressForm");
    setWindowTitle(kCaption);
    setModal(true);
    // setWindowFlags replaces the whole set, so the dialog flag and the title bar buttons have to
    // be listed again.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    ShapeIndicator = new QFrame(this);
    ShapeIndicator->setObjectName("ShapeIndicator");
    ShapeIndicator->setMinimumHeight(28);
    LabelMessage = NamedLabel("LabelMessage", ShapeIndicator);
    LabelMessage->setAlignment(Qt::AlignCenter);
    auto* indicatorLayout = new QHBoxLayout(ShapeIndicator);
    indicatorLayout->addWidget(LabelMessage);

    LabelProtocol = NamedLabel("LabelProtocol", this);
    LabelInputAs = NamedLabel("LabelInputAs", this);
    LabelLength = NamedLabel("LabelLength", this);
    EditValue = new QLineEdit(this);
    EditValue->setObjectName("EditValue");
    LabelFormat = NamedLabel("LabelFormat", this);
    auto* form = new QFormLayout;
    form->addRow("Protocol:", LabelProtocol);
    form->addRow("Input as:", LabelInputAs);
    form->addRow("Address length:", LabelLength);
    form->addRow("Value:", EditValue);

    auto* packet = new QFrame(this);
    packet->setObjectName("PanelAddress");
    packet->setFrameShape(QFrame::StyledPanel);
    auto* bytes = new QGridLayout(packet);
    Addr4 = NamedLabel("Addr4", packet);
    Addr3 = NamedLabel("Addr3", packet);
    Addr2 = NamedLabel("Addr2", packet);
    Addr1 = NamedLabel("Addr1", packet);
    // Each byte stands in its own column under its own heading, the most significant first.
    QLabel* byteLabels[] = {Addr4, Addr3, Addr2, Addr1};
    const char* const headings[] = {"LabelAddr4Header", "LabelAddr3Header", "LabelAddr2Header",
                                    "LabelAddr1Header"};
    for (int i = 0; i < 4; ++i) {
        // The heading shows the byte label's object name, so renaming a label changes what the
        // person reads.
        bytes->addWidget(NamedLabel(headings[i], packet, byteLabels[i]->objectName()), 0, i);
        byteLabels[i]->setMinimumWidth(70);
        bytes->addWidget(byteLabels[i], 1, i);
    }
    auto* formatRow = new QFormLayout;
    formatRow->addRow("Format:", LabelFormat);

    ButtonOk = new QPushButton("&OK", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("&Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShapeIndicator);
    layout->addLayout(form);
    layout->addWidget(new QLabel("Address in packet:", this));
    layout->addWidget(packet);
    layout->addLayout(formatRow);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's size hint, so it grows and shrinks with its labels and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(EditValue, &QLineEdit::textChanged, this, [this] { EditValueChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        // Clearing the field runs the check again. Address changes only on a Legal result, so the
        // accepted value stays there for the caller.
        EditValue->clear();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        // The value that ShowAddress takes as "no address". It marks the cancelled entry for the
        // caller, and the next show starts with an empty field.
        Address = 0xFFFFFFFFu;
        EditValue->clear();
        reject();
    });
    // No text has changed yet, so without this call the indicator would have no colour or message
    // and OK would not be disabled.
    EditValueChange();
}

TAddTerminalAddressForm::~TAddTerminalAddressForm() = default;

// Also takes over the modem's network, so a separate SetNetwork is needed only without a modem.
// Null is ignored and keeps the modem and network set before.
void TAddTerminalAddressForm::SetModem(TMModem* modem)
{
    if (!modem)
        return;
    Modem = modem;
    Network = modem->GetNetwork();
}

void TAddTerminalAddressForm::SetNetwork(TMNetwork* network) { Network = network; }

void TAddTerminalAddressForm::SetValueText(const std::string& text) { EditValue->setText(ToQString(text)); }

bool TAddTerminalAddressForm::ShowModal() { return ExecModal(*this) == QDialog::Accepted; }

void TAddTerminalAddressForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Undoes the settings of one use, so the caller must give the network or modem, and Editing where
// it matters, before every show. Address is left alone because the caller reads it after ShowModal
// has returned.
void TAddTerminalAddressForm::hideEvent(QHideEvent* event)
{
    Rules.Length = 4;
    Network = nullptr;
    Modem = nullptr;
    setWindowTitle(kCaption);
    Editing = -1;
    QDialog::hideEvent(event);
}

void TAddTerminalAddressForm::FormShow()
{
    if (Modem)
        setWindowTitle(ToQString(kCaption + Modem->GetName()));
    // Comes first because it takes the rules from the network, and the check that ShowAddress
    // starts depends on them.
    RefreshLabels();
    ShowAddress();
    // With everything selected, the first key typed replaces the old address.
    EditValue->selectAll();
    EditValue->setFocus();
}

void TAddTerminalAddressForm::ShowAddress()
{
    if (Address == 0xFFFFFFFFu || !Network || !Network->GetFilterSet()) {
        EditValue->clear();
        // clear() sends no textChanged when the field is already empty, so the check is run by
        // hand to bring the indicator up to date.
        EditValueChange();
        return;
    }
    // Setting the text runs the check.
    EditValue->setText(ToQString(Network->GetFilterSet()->AddressToText(Address, 3)));
    // Needed when the field already held this very text: setText then sends no signal and the
    // check would not run against the current rules.
    EditValueChange();
}

void TAddTerminalAddressForm::ShowIndicator(const char* color, const QString& message, bool okEnabled)
{
    // The selector names the frame, so the background does not spread to the message label inside
    // it. It must match the object name set in the constructor.
    ShapeIndicator->setStyleSheet(QStringLiteral("#ShapeIndicator { background: %1; border-radius: 8px; }")
                                      .arg(QLatin1String(color)));
    LabelMessage->setText(message);
    ButtonOk->setEnabled(okEnabled);
}

void TAddTerminalAddressForm::EditValueChange()
{
    const QString text = EditValue->text();
    // A character above 0xFF does not fit in one byte, so such a text is illegal without a further
    // check: "é" (0xE9) passes this test, "€" (0x20AC) does not.
    bool latin1 = true;
    for (QChar c : text)
        latin1 = latin1 && c.unicode() <= 0xFF;
    // The check works on a copy, so a text that is not legal leaves the last legal address in
    // place.
    uint32_t address = Address;
    check_ = latin1 ? CheckTerminalAddress(FromQString(text), Rules, Network, Editing, address)
                    : TTerminalAddressCheck::Illegal;
    switch (check_) {
    case TTerminalAddressCheck::Empty:
        ShowIndicator("yellow", "Please enter a value", false);
        break;
    case TTerminalAddressCheck::Illegal:
        ShowIndicator("red", "Illegal Value", false);
        break;
    case TTerminalAddressCheck::Reserved:
        ShowIndicator("red", "Reserved for \"no address\"", false);
        break;
    case TTerminalAddressCheck::InUse:
        ShowIndicator("red", "Terminal address is already in use", false);
        break;
    case TTerminalAddressCheck::Legal:
        // The only case that stores the address and enables OK, so the OK button can confirm
        // nothing but a value that passed the check.
        Address = address;
        ShowIndicator("lime", "Legal Value", true);
        break;
    }
    // Shows the bytes of Address, not of the typed text: after an illegal entry they still belong
    // to the last legal value.
    RefreshLabels();
}

void TAddTerminalAddressForm::RefreshLabels()
{
    // If no rules can be taken, the labels keep their texts. The network is used below only after
    // this call has returned true.
    if (!TakeTerminalAddressRules(Network, Rules))
        return;
    LabelProtocol->setText(ToQString(Network->GetFilterSet()->Name));
    LabelFormat->setText(Rules.Format == wffAsciiHex ? "ASCII hexadecimal" : "Byte format");
    LabelInputAs->setText(Rules.Entry == wfeHexadecimal ? "Hexadecimal"
                          : Rules.Entry == wfeText      ? "Text"
                                                        : "Decimal");
    LabelLength->setText(QString::number(Rules.Length) + " bytes");
    // Runs from Addr1 up, the reverse of the order on screen, so that index i goes with byte
    // number i + 1: Addr1 gets byte 1 and Addr4 gets byte 4.
    QLabel* byteLabels[] = {Addr1, Addr2, Addr3, Addr4};
    for (int i = 0; i < 4; ++i)
        byteLabels[i]->setText(ToQString(TerminalAddressByteText(Address, i + 1, Rules.Length)));
}

}  // namespace wyx
