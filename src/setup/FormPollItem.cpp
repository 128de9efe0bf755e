// The poll item dialog.

#include "setup/FormPollItem.h"

#include "foundation/Dialogs.h"
#include "foundation/ObjectId.h"
#include "model/MModem.h"
#include "model/MMonitoringPages.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "operations/MSelectWyxID.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "setup/TargetChoice.h"
#include "ui_FormPollItem.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Characters that a comm port text or a value may not hold.
bool HasNoForbiddenCharacter(const std::string& text)
{
    // An empty text passes, so a cleared port or value field is not refused here.
    return text.find_first_of("<>\\|/\"") == std::string::npos;
}

// Cuts blanks and tabs from both ends; line breaks and other white space stay.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    // An all-blank text has no first character to keep. Without this return, substr would get npos
    // as its start and throw.
    if (first == std::string::npos)
        return {};
    // For "  12 " the first kept position is 2 and the last is 3, so 3 - 2 + 1 = 2 characters,
    // "12", are returned.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TPollItemForm::TPollItemForm(ISelectStringDialog& selectDialog, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PollItemForm>()), selectDialog_(selectDialog)
{
    ui->setupUi(this);
    // The buttons report through clicked, which Qt emits for a user's click and not for
    // setChecked. Setting a button in code therefore never runs the handler, and FormShow has to
    // call RadioGroupTypeClick itself.
    ui->RadioGroupTypeItem0->setChecked(true);
    // The dialog takes the size its layout asks for, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->RadioGroupTypeItem0, &QRadioButton::clicked, this, [this] { RadioGroupTypeClick(); });
    connect(ui->RadioGroupTypeItem1, &QRadioButton::clicked, this, [this] { RadioGroupTypeClick(); });
    // activated comes from the user's choice alone, not from setCurrentIndex. FormShow can thus
    // preselect a network without the handler replacing the item's stored comm port by the
    // network's own.
    connect(ui->ComboBoxTargetNetwork, &QComboBox::activated, this, [this] { ComboBoxTargetNetworkSelect(); });
    connect(ui->ButtonSelect, &QPushButton::clicked, this, [this] { ButtonSelectClick(); });
    connect(ui->ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TPollItemForm::~TPollItemForm() = default;

void TPollItemForm::showEvent(QShowEvent* event)
{
    // The fields are filled before the base class handles the event, so that a reused dialog shows
    // the new EditedItem and nothing of the previous one.
    FormShow();
    QDialog::showEvent(event);
}

void TPollItemForm::FormShow()
{
    // Any command other than SETVAL shows as the first choice, and OK then stores it as GETVAL.
    const bool setVal = EditedItem.CommandType == kWyxCmdSetVal;
    // One of the two calls always passes true. Both are needed, because Qt ignores unchecking the
    // checked button of an exclusive group; it goes off when the other one is checked.
    ui->RadioGroupTypeItem1->setChecked(setVal);
    ui->RadioGroupTypeItem0->setChecked(!setVal);
    RadioGroupTypeClick();
    ui->EditValue->setText(ToQString(EditedItem.Value));
    ui->EditCommPort->setText(ToQString(EditedItem.MasterPort));
    // The field holds the identifier's name, not its number; ButtonOKClick looks the number up
    // again from the name.
    ui->EditNMSID->setText(ToQString(TWYXIdentifiers::GetName(EditedItem.WYXID)));
    ui->EditTimeout->setText(QString::number(EditedItem.Timeout));
    ui->EditRetryCount->setText(QString::number(EditedItem.RetryCount));

    // The modem list always shows the selected network's modems: a list left from the previous
    // use would offer modems of another network.
    TMSystem* system = GetCurrentSystem();
    // The target decides the network in three ways. A modem that is found selects the network that
    // owns it; a network ID keeps the choice FillNetworks made; anything else, such as a modem
    // that no longer exists, selects none.
    const std::string& target = EditedItem.TargetID;
    TMNetwork* network = nullptr;
    FillNetworks();
    // The network's position in the system is used as the list index, so the list must hold the
    // networks in the system's order.
    if (IsObjectIdOfType(target, otModem) && system && system->FindModem(target, &network) && network)
        ui->ComboBoxTargetNetwork->setCurrentIndex(system->IndexOfNetwork(network->ObjectId));
    else if (!IsObjectIdOfType(target, otNetwork))
        ui->ComboBoxTargetNetwork->setCurrentIndex(-1);
    // FillModems does nothing without a selected network, so the list has to be emptied here for
    // that case.
    ui->ComboBoxTargetModem->clear();
    FillModems();
}

// A disabled value field keeps its text, and OK still checks and stores that text for a GETVAL.
void TPollItemForm::RadioGroupTypeClick() { ui->EditValue->setEnabled(ui->RadioGroupTypeItem1->isChecked()); }

TMNetwork* TPollItemForm::SelectedNetwork() const { return NetworkOfChoice(ui->ComboBoxTargetNetwork); }

void TPollItemForm::ComboBoxTargetNetworkSelect()
{
    // Choosing a network overwrites whatever was typed as comm port; with no network selected the
    // port stays.
    if (TMNetwork* network = SelectedNetwork())
        ui->EditCommPort->setText(ToQString(network->GetComm()->GetDescription()));
    FillModems();
}

void TPollItemForm::FillNetworks()
{
    ui->ComboBoxTargetNetwork->setToolTip("Network name");
    FillNetworkChoice(ui->ComboBoxTargetNetwork, EditedItem.TargetID);
}

void TPollItemForm::FillModems()
{
    // Without a selected network the modem list is left as it is, so a caller that needs it empty
    // clears it first.
    if (TMNetwork* network = SelectedNetwork())
        FillNamedChoice(ui->ComboBoxTargetModem, network->GetModems(), EditedItem.TargetID);
}

void TPollItemForm::ButtonSelectClick() { ui->EditNMSID->setText(ToQString(SelectWyxID(selectDialog_))); }

// Checks the fields one after another and stops at the first bad one with a message, leaving the
// dialog open. The results gather in a copy, and EditedItem changes only after the last check, so
// a refused OK or a Cancel leaves the caller's item as it was.
void TPollItemForm::ButtonOKClick()
{
    const std::string commPort = FromQString(ui->EditCommPort->text());
    if (!HasNoForbiddenCharacter(commPort)) {
        ShowInfoBox("Invalid comm port input.");
        return;
    }
    const std::string value = FromQString(ui->EditValue->text());
    // The trimmed text is what gets checked, while the item stores the text as typed, with its
    // outer blanks.
    if (!HasNoForbiddenCharacter(Trimmed(value))) {
        ShowInfoBox("Value field contains invalid input.");
        return;
    }
    // Read as 64 bits so that a number too large for the item's field can still be compared with
    // the range before it is narrowed.
    int64_t timeout = 0;
    if (!TryStrToInt64(FromQString(ui->EditTimeout->text()), timeout)) {
        ShowInfoBox("Timeout is not a number.");
        return;
    }
    // A time-out or retry count that the poll cannot use is refused, not cut to fit: the
    // connection waits at most a signed 32-bit number of milliseconds.
    if (timeout < kPollTimeoutRange.Min || timeout > kPollTimeoutRange.Max) {
        ShowInfoBox("Timeout must be between " + std::to_string(kPollTimeoutRange.Min) + " and " +
                    std::to_string(kPollTimeoutRange.Max) + " milliseconds.");
        return;
    }
    int64_t retries = 0;
    if (!TryStrToInt64(FromQString(ui->EditRetryCount->text()), retries)) {
        ShowInfoBox("RetryCount is not a number.");
        return;
    }
    if (retries < kPollRetryCountRange.Min || retries > kPollRetryCountRange.Max) {
        ShowInfoBox("RetryCount must be between " + std::to_string(kPollRetryCountRange.Min) + " and " +
                    std::to_string(kPollRetryCountRange.Max) + ".");
        return;
    }
    TMSystem* system = GetCurrentSystem();
    // Starting from the edited item carries over the fields that this dialog has no input for.
    TMPollItem item = EditedItem;
    // Both casts rely on the range checks above. The ranges must stay within what 32 and 16
    // unsigned bits hold: a retry count of 70000 let through would be stored as 70000 - 65536 =
    // 4464.
    item.Timeout = static_cast<uint32_t>(timeout);
    item.RetryCount = static_cast<uint16_t>(retries);
    // The target is narrowed step by step from system to network to modem. As a missing network or
    // modem returns early, the ID that reaches EditedItem is always the modem's.
    item.TargetID = system ? system->ObjectId : std::string();
    item.CommandType = ui->RadioGroupTypeItem1->isChecked() ? kWyxCmdSetVal : kWyxCmdGetVal;
    item.MasterPort = commPort;
    // An ID of 0 skips the typed check below, which is made against the identifier.
    item.WYXID = TWYXIdentifiers::FindDefinitionByName(FromQString(ui->EditNMSID->text())).id;
    item.Value = value;
    // The value a SETVAL sends is checked as the codec will convert it, as every typed value is;
    // an empty one is left for the poll to send as it is.
    if (item.CommandType == kWyxCmdSetVal && item.WYXID != 0 && !value.empty()) {
        try {
            CheckTypedValue(item.WYXID, value);
        } catch (const EInvalidValue& e) {
            ShowInfoBox(e.what());
            return;
        }
    }

    TMNetwork* network = SelectedNetwork();
    if (!network) {
        ShowInfoBox("Invalid network");
        return;
    }
    // The network's number and name are copied beside the target ID, so all three must come from
    // the same selected network.
    item.NetworkID = network->GetNetID();
    item.NetworkName = network->GetName();
    item.TargetID = network->ObjectId;
    const int modemIndex = ui->ComboBoxTargetModem->currentIndex();
    // The list index serves as the modem's index in the network, so the list must keep the
    // network's order. The test for -1, nothing selected, comes before the cast, which would turn
    // it into a huge unsigned index.
    TMModem* modem = modemIndex >= 0 ? network->GetModem(static_cast<unsigned>(modemIndex)) : nullptr;
    if (!modem) {
        ShowInfoBox("Invalid modem");
        return;
    }
    item.TargetID = modem->ObjectId;
    // The item is stored before accept, so it is complete when the caller sees the dialog end.
    EditedItem = item;
    accept();
}

}  // namespace wyx
