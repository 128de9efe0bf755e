// The trigger dialog.

#include "setup/FormTrigger.h"

#include "foundation/Dialogs.h"
#include "foundation/ObjectId.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MMonitoringSettings.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "operations/MSelectWyxID.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/TargetChoice.h"
#include "ui_FormTrigger.h"
#include "ui_common/QtText.h"

#include <algorithm>

namespace wyx {

namespace {

// Loads a trigger into the dialog's fields at each showing and, on OK, checks the input and stores
// it with its action mappings. The path runs from showEvent through FormShow, which fills the
// lists and fields from EditedTrigger, to ButtonOKClick, which builds a changed copy and writes it
// back only after the checks pass. The condition type decides whether the threshold and ID fields
// are usable, and the radio buttons decide which target lists are. The target and action lists are
// read back by position, so their order has to match the model's.
bool WatchesNoValue(int32_t condition)
{
    return condition == tcNotResponding || condition == tcLinkBreaks || condition == tcLinkOk;
}

}  // namespace

TTriggerForm::TTriggerForm(ISelectStringDialog& selectDialog, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TriggerForm>()), selectDialog_(selectDialog)
{
    ui->setupUi(this);
    // These signals come only from the person's actions, not from setChecked or setCurrentIndex.
    // Code that sets a control itself must therefore call the handler too, as SetAppliesTo and
    // FormShow do.
    for (QRadioButton* item : {ui->RadioGroup1Item0, ui->RadioGroup1Item1, ui->RadioGroup1Item2})
        connect(item, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
    connect(ui->ComboBoxType, &QComboBox::activated, this, [this] { ComboBoxTypeSelect(); });
    connect(ui->ComboBoxTargetNetwork, &QComboBox::activated, this, [this] { ComboBoxTargetNetworkSelect(); });
    connect(ui->ButtonSelect, &QPushButton::clicked, this, [this] { ButtonSelectClick(); });
    connect(ui->ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only declares Ui::TriggerForm, and unique_ptr needs the complete
// type to delete it.
TTriggerForm::~TTriggerForm() = default;

void TTriggerForm::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the dialog starts from EditedTrigger and
    // not from what an earlier use left in the fields.
    FormShow();
    QDialog::showEvent(event);
}

void TTriggerForm::FillTypes()
{
    // The list is built at the first showing; once it holds all seven conditions, later showings
    // leave it alone.
    if (ui->ComboBoxType->count() == static_cast<int>(ConditionCodes.size()))
        return;
    ui->ComboBoxType->clear();
    for (const int32_t code : ConditionCodes)
        ui->ComboBoxType->addItem(ToQString(TriggerConditionToText(code)));
}

void TTriggerForm::FormShow()
{
    FillTypes();
    const TMTrigger& trigger = EditedTrigger;
    ui->EditName->setText(ToQString(trigger.Name));
    ui->EditNMSID->setText(ToQString(TWYXIdentifiers::GetName(trigger.WYXID)));
    ui->EditThreshold->setText(ToQString(trigger.Threshold));
    // The match is exact, including case. A condition text that is not in the list gives index -1,
    // which leaves the box without a selection.
    ui->ComboBoxType->setCurrentIndex(ui->ComboBoxType->findText(ToQString(TriggerConditionToText(trigger.Condition)),
                                                                 Qt::MatchFixedString | Qt::MatchCaseSensitive));
    ui->CheckBoxAlarm->setChecked(trigger.IsAlarm != 0);
    // Must come after the ID and type fields are set: it reads the type and, for conditions that
    // watch no value, replaces the ID text just written.
    ComboBoxTypeSelect();

    TMSystem* system = GetCurrentSystem();
    TMNetwork* network = nullptr;
    // The kind of target is read from the object ID. A modem that the system can no longer find
    // falls through to the last branch, and the trigger is shown as applying to the system.
    if (IsObjectIdOfType(trigger.TargetID, otNetwork)) {
        SetAppliesTo(1);
    } else if (IsObjectIdOfType(trigger.TargetID, otModem) && system && system->FindModem(trigger.TargetID, &network) &&
               network) {
        SetAppliesTo(2);
        // SetAppliesTo filled the network list with a modem's ID as the target, which names no
        // network. The modem's own network is therefore selected here, and the modem list is
        // filled again to match it.
        ui->ComboBoxTargetNetwork->setCurrentIndex(system->IndexOfNetwork(network->ObjectId));
        FillModems();
    } else {
        SetAppliesTo(0);
    }

    ui->CheckListBoxAction->clear();
    TMMonitoringSettings* settings = system ? system->GetMonitoringSettings() : nullptr;
    if (!settings)
        return;
    const std::vector<TMAction*> mapped = settings->GetActionsOfTrigger(trigger.ObjectId);
    // Row i of the list stands for action i of the settings, and ButtonOKClick relies on this when
    // it maps the checked rows. Sorting or filtering the list would attach the wrong actions.
    for (uint32_t i = 0; i < settings->GetActionCount(); ++i) {
        TMAction* action = settings->GetAction(i);
        auto* item = new QListWidgetItem(ToQString(action->GetName()), ui->CheckListBoxAction);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool checked = std::find(mapped.begin(), mapped.end(), action) != mapped.end();
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TTriggerForm::ComboBoxTypeSelect()
{
    const int32_t condition = TextToTriggerCondition(FromQString(ui->ComboBoxType->currentText()));
    const bool valued = !WatchesNoValue(condition);
    ui->EditThreshold->setEnabled(valued);
    ui->ButtonSelect->setEnabled(valued);
    // The ID text is replaced, while the threshold text stays in its disabled field and is there
    // again if the person returns to a condition that uses it.
    if (!valued)
        ui->EditNMSID->setText(kNotApplicable);
}

// Gives -1 when no button is checked; both RadioGroup1Click and ButtonOKClick treat that like 0,
// the whole system.
int TTriggerForm::AppliesTo() const
{
    if (ui->RadioGroup1Item1->isChecked())
        return 1;
    if (ui->RadioGroup1Item2->isChecked())
        return 2;
    return ui->RadioGroup1Item0->isChecked() ? 0 : -1;
}

void TTriggerForm::SetAppliesTo(int item)
{
    ui->RadioGroup1Item0->setChecked(item == 0);
    ui->RadioGroup1Item1->setChecked(item == 1);
    ui->RadioGroup1Item2->setChecked(item == 2);
    RadioGroup1Click();
}

void TTriggerForm::RadioGroup1Click()
{
    switch (AppliesTo()) {
    case 1:
        ui->ComboBoxTargetNetwork->setEnabled(true);
        ui->ComboBoxTargetModem->setEnabled(false);
        FillNetworks();
        break;
    case 2:
        ui->ComboBoxTargetNetwork->setEnabled(true);
        ui->ComboBoxTargetModem->setEnabled(true);
        // The networks come first, because FillModems takes its entries from the network selected
        // in that list.
        FillNetworks();
        FillModems();
        break;
    default:
        ui->ComboBoxTargetNetwork->setEnabled(false);
        ui->ComboBoxTargetModem->setEnabled(false);
        break;
    }
}

TMNetwork* TTriggerForm::SelectedNetwork() const { return NetworkOfChoice(ui->ComboBoxTargetNetwork); }

void TTriggerForm::FillNetworks() { FillNetworkChoice(ui->ComboBoxTargetNetwork, EditedTrigger.TargetID); }

// Without a selected network the list is left as it stands. The modems must keep the network's own
// order, since ButtonOKClick turns the chosen position back into a modem.
void TTriggerForm::FillModems()
{
    TMNetwork* network = SelectedNetwork();
    if (!network)
        return;
    if (AppliesTo() == 2)
        FillNamedChoice(ui->ComboBoxTargetModem, network->GetModems(), EditedTrigger.TargetID);
    else
        FillNamedChoice(ui->ComboBoxTargetModem, network->GetLinks(), EditedTrigger.TargetID);
}

void TTriggerForm::ComboBoxTargetNetworkSelect() { FillModems(); }

void TTriggerForm::ButtonSelectClick() { ui->EditNMSID->setText(ToQString(SelectWyxID(selectDialog_))); }

void TTriggerForm::ButtonOKClick()
{
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return;
    // The changes go into a copy, so a failed check returns with EditedTrigger untouched and the
    // dialog open. The target starts as the system and is narrowed to a network or modem below.
    TMTrigger trigger = EditedTrigger;
    trigger.TargetID = system->ObjectId;
    trigger.IsAlarm = ui->CheckBoxAlarm->isChecked() ? 1 : 0;
    const std::string name = FromQString(ui->EditName->text());
    if (!TMSystem::IsValidName(name)) {
        ShowInfoBox("Invalid input in trigger name");
        return;
    }
    trigger.Name = name;
    const int appliesTo = AppliesTo();
    if (appliesTo == 1 || appliesTo == 2) {
        TMNetwork* network = SelectedNetwork();
        if (!network) {
            ShowInfoBox("Invalid network");
            return;
        }
        trigger.TargetID = network->ObjectId;
        if (appliesTo == 2) {
            const int index = ui->ComboBoxTargetModem->currentIndex();
            // With no modem chosen the index is -1, which must be caught before the cast, as it
            // would become a huge unsigned number.
            TMModem* modem = index >= 0 ? network->GetModem(static_cast<unsigned>(index)) : nullptr;
            if (!modem) {
                ShowInfoBox("Invalid modem");
                return;
            }
            trigger.TargetID = modem->ObjectId;
        }
    }
    trigger.WYXID = TWYXIdentifiers::FindDefinitionByName(FromQString(ui->EditNMSID->text())).id;
    trigger.Threshold = FromQString(ui->EditThreshold->text());
    trigger.Condition = TextToTriggerCondition(FromQString(ui->ComboBoxType->currentText()));
    // The monitoring program compares the value with the threshold as a number: any other
    // threshold would make a trigger that never fires.
    if (ConditionComparesThreshold(trigger.Condition) && !trigger.HasNumericThreshold()) {
        ShowInfoBox("Threshold is not a number.");
        return;
    }
    EditedTrigger = trigger;

    TMMonitoringSettings& settings = *system->GetMonitoringSettings();
    // The old mappings are removed first; otherwise actions that are now unchecked would stay
    // attached to the trigger.
    settings.RemoveMapItemsOfTrigger(trigger.ObjectId);
    for (int i = 0; i < ui->CheckListBoxAction->count(); ++i)
        if (ui->CheckListBoxAction->item(i)->checkState() == Qt::Checked)
            settings.AddActionToTrigger(trigger.ObjectId, static_cast<uint32_t>(i));
    accept();
}

}  // namespace wyx
