// The main window's network and system commands: new, delete, rename, re-identify and duplicate
// a network, routes, connection, firmware information, and the system's name and monitoring.

#include <QApplication>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProgress.h"
#include "model/MSystem.h"
#include "operations/NetworkCommands.h"
#include "operations/SetupOperations.h"
#include "platform/Convert.h"
#include "filter/WYXFilterSet.h"
#include "devices/MDeviceModel.h"
#include "model/MModem.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormAddTerminalAddress.h"
#include "setup/FormDetectModem.h"
#include "setup/FormDiff.h"
#include "setup/FormFrequency.h"
#include "setup/FormPing.h"
#include "setup/FormProtocol.h"
#include "setup/FormRadioButtons.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"
#include "ui_FormSetupMain.h"

namespace wyx {

namespace {

// Runs the main window's commands on the network selected in the tree and on the current system.
// Handlers resolve the selected network by its object ID, ask the person for input, change the
// model and then announce the change through Notify or Changed. A dialog can outlast the network
// it was opened for, so handlers keep the ID across the wait and look the network up again, giving
// up quietly when it is gone. Tree selection is the shared state: commands that create, copy or
// delete a network move it, and follow-up commands started by name act on whatever it then points
// to.
constexpr const char* kNewNetworkId = "ZorvaNet";
// Counted in bytes of the std::string, so a character that takes several bytes uses up more than
// one of the eight.
constexpr size_t kMaxNetworkIdLength = 8;

// The input box; false on Cancel (value unchanged then) or without any dialogs.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    IUserDialogs* dialogs = GetUserDialogs();
    return dialogs && dialogs->InputQuery(caption, prompt, value);
}

}  // namespace

// Has to run before the commands that use these forms: NetworkProtocolExecute and
// NetworkDiffExecute dereference ProtocolForm and DiffForm without a check, and the two getters
// below hand out whatever pointer is stored here.
void TSetupMainForm::CreateDialogForms()
{
    AddTerminalAddressForm = new TAddTerminalAddressForm(this);
    DetectModemForm = new TDetectModemForm(this);
    DiffForm = new TDiffForm(this);
    FrequencyForm = new TFrequencyForm(this);
    ProtocolForm = new TProtocolForm(this);
    PingForm1 = new TPingForm(this);
}

IDetectModemDialog* TSetupMainForm::GetDetectModemDialog() { return DetectModemForm; }

ITerminalAddressDialog* TSetupMainForm::GetTerminalAddressDialog() { return AddTerminalAddressForm; }

// Resolves the ID anew at every call instead of caching a pointer, so the result follows the tree.
// It is null when no network matches the selected ID, and callers have to test for that.
TMNetwork* TSetupMainForm::ActiveNetwork()
{
    return GetCurrentSystem()->FindNetwork(GetActiveNetworkId());
}

void TSetupMainForm::FileNewNetworkExecute()
{
    TMNetwork* network = GetCurrentSystem()->AddNetwork();
    if (!network)
        return;
    network->SetNetID(kNewNetworkId);
    // The fixed ID is only a starting value; the flag stays false until the person enters an ID in
    // NetworkChangeIDExecute, which sets it to true.
    network->SetNetIDSelected(false);
    network->SetNotifyEnabled(true);
    ui->MTreeSystemView1->Select(network->ObjectId, {});
    network->Changed();
}

void TSetupMainForm::FileDeleteNetworkExecute()
{
    TMNetwork* network = ActiveNetwork();
    if (!network)
        return;
    // The ID is copied before the question is shown, so the deletion below does not depend on the
    // pointer still being good after the wait.
    const std::string networkId = network->ObjectId;
    if (!ConfirmOkCancel("Really remove " + network->GetName() + " from the current system?"))
        return;
    // The selection is emptied first, so that the tree does not refer to a network while it is
    // being deleted. Afterwards the first remaining network is selected; when the last one was
    // deleted, nothing stays selected.
    ui->MTreeSystemView1->Select({}, {});
    TMSystem* system = GetCurrentSystem();
    system->DeleteNetwork(networkId);
    if (system->GetNetworkCount() > 0)
        ui->MTreeSystemView1->Select(system->GetNetwork(0)->ObjectId, {});
}

void TSetupMainForm::NetworkNameExecute()
{
    TMNetwork* network = ActiveNetwork();
    if (!network)
        return;
    const std::string networkId = network->ObjectId;
    std::string name = network->GetName();
    // The result is not needed: on Cancel the text is still the present name, so the steps below
    // run with that name.
    InputQuery("Network Name", "Enter new Network Name", name);
    name = Trim(name);
    // The box waited: the network is looked up again.
    network = GetCurrentSystem()->FindNetwork(networkId);
    if (!network)
        return;
    if (!TMSystem::IsValidName(name)) {
        ShowInfoBox("Input contains invalid characters or empty.");
        return;
    }
    network->SetName(name);
    network->Notify();
}

void TSetupMainForm::NetworkChangeIDExecute()
{
    TMNetwork* network = ActiveNetwork();
    if (!network)
        return;
    const std::string networkId = network->ObjectId;
    std::string id = network->GetNetID();
    // Cancel keeps the network as it is.
    if (!InputQuery("Network ID", "Enter new Network ID (1-8 characters)", id))
        return;
    network = GetCurrentSystem()->FindNetwork(networkId);
    if (!network)
        return;
    // The length is taken from the text as typed, blanks included: seven letters with a blank on
    // either side make nine characters and are refused. The validity check looks at the trimmed
    // text, so an entry of blanks alone counts as empty.
    if (id.size() > kMaxNetworkIdLength || !TMSystem::IsValidName(Trim(id))) {
        ShowInfoBox("Not a legal network ID");
        return;
    }
    network->SetNetID(id);
    network->SetNetIDSelected(true);
    network->Notify();
}

// Copies by writing the source into an XML node and reading that node into a newly added network.
// Without an active network the copying is skipped, and the new network is still selected and
// offered for naming.
void TSetupMainForm::NetworkDuplicateExecute()
{
    TMSystem* system = GetCurrentSystem();
    TMNetwork* source = ActiveNetwork();
    TMNetwork* copy = system->AddNetwork();
    if (!copy)
        return;
    // The total of 3 matches the three Step calls below: before writing, before loading and after
    // loading.
    TMProgress progress(3, "Duplicating");
    // Notifications are held back while the copy is only partly loaded. Both ways out, normal and
    // by exception, must switch them on again, or later changes to the copy would go unannounced.
    copy->SetNotifyEnabled(false);
    try {
        if (source) {
            TQVXMLNode node;
            progress.Step();
            // Writing the older element clears the source's own modified mark: keep it.
            const bool modified = source->IsModified();
            source->SaveToWQX(&node);
            source->SetModified(modified);
            progress.Step();
            copy->LoadFromWQX(&node);
            progress.Step();
            // Must follow the loading, which brings in the source's object IDs. With the same IDs
            // in both networks, a lookup by ID could not tell the copy from its source.
            copy->RenewObjectIds();
        }
    } catch (...) {
        copy->SetNotifyEnabled(true);
        throw;
    }
    copy->SetNotifyEnabled(true);
    copy->Notify();
    // The copy must be selected before the naming command starts, because that command works on
    // the active network; otherwise the person would be renaming the source.
    ui->MTreeSystemView1->Select(copy->ObjectId, {});
    copy->Changed();
    ExecuteAction("NetworkName");
}

void TSetupMainForm::NetworkCalculateRoutesExecute()
{
    TMNetwork* network = ActiveNetwork();
    if (network && network->GetTopology())
        network->GetTopology()->ApplyToMaster();
}

void TSetupMainForm::NetworkRefreshModemInfosExecute()
{
    if (TMNetwork* network = ActiveNetwork())
        RefreshModemInfos(*network);
}

void TSetupMainForm::ConnectExecute()
{
    TMNetwork* network = ActiveNetwork();
    if (!network) {
        ShowInfoBox(GetCurrentSystem()->GetNetworkCount() > 0 ? "Please select a network first"
                                                               : "Create or open a network first");
        return;
    }
    const std::string networkId = network->ObjectId;
    if (!EditNetworkConnection(network))
        return;
    // The edited network may have gone in the meantime, in which case only the notification is
    // dropped; the question about the modem is asked either way.
    if (TMNetwork* edited = GetCurrentSystem()->FindNetwork(networkId))
        edited->Notify();
    if (ConfirmYesNo("Detect connected modem?"))
        ExecuteAction("ModemDetect");
}

// Needs a master modem that supports filter sets, since the chosen set goes to the network and to
// that modem alike.
void TSetupMainForm::NetworkProtocolExecute()
{
    TMNetwork* network = ActiveNetwork();
    if (!network)
        return;
    const std::string networkId = network->ObjectId;
    TMModem* master = network->GetMaster();
    if (!master) {
        ShowInfoBox("Master modem has not been selected");
        return;
    }
    if (!master->SupportsFilterSet()) {
        ShowInfoBox("Modem does not seem to support filters");
        return;
    }
    ProtocolForm->CurrentSetName = network->GetFilterSet() ? network->GetFilterSet()->Name : std::string();
    const bool ok = ProtocolForm->ShowModal();
    // The dialog waited: the network is looked up again.
    network = GetCurrentSystem()->FindNetwork(networkId);
    if (!network)
        return;
    // A null pointer means that the present protocol stays. Cancel, no selection and a set with
    // unwritable filters all lead there, and the closing Notify and Changed run in those cases
    // too.
    const TWYXFilterSet* chosen = ok ? ProtocolForm->GetSelectedSet() : nullptr;
    // A protocol whose filters would not all reach the modem is not taken: the person is told
    // which cannot and why, and the network keeps the protocol it has.
    if (const std::vector<std::string> unwritable = chosen ? UnwritableFilters(*chosen) : std::vector<std::string>();
        !unwritable.empty()) {
        std::string text = "The protocol \"" + chosen->Name + "\" cannot be written into the modem:";
        for (const std::string& line : unwritable)
            text += "\r\n  " + line;
        ShowInfoBox(text + "\r\nThe network keeps its protocol. Correct the filters in the filter editor and select "
                           "the protocol again.");
        chosen = nullptr;
    }
    if (chosen) {
        // The formats have to be compared before the new set replaces the old one. A network
        // without a protocol gets no warning, as there is no earlier address format to differ
        // from.
        if (network->GetFilterSet() && chosen->Format != network->GetFilterSet()->Format)
            ShowInfoBox("The protocol you have selected uses different terminal \r\n"
                        "address representation than the previously \r\n"
                        "selected protocol. \r\n"
                        "Please make sure your terminal addresses are \r\n"
                        "correct, and re-enter them if necessary.");
        network->SetFilterSet(chosen);
        // The master is fetched again, because the pointer taken before the dialog may no longer
        // be valid.
        if (TMModem* current = network->GetMaster())
            current->SetFilterSet(chosen);
    }
    network->Notify();
    network->Changed();
}

void TSetupMainForm::NetworkDiffExecute()
{
    {
        // The inner block ends the progress display before the modal window opens. Its total is
        // the number of known identifiers, and Fill receives it to report the steps.
        TMProgress progress(TWYXIdentifiers::GetCount(), "Comparing modems");
        DiffForm->SetNetworkId(GetActiveNetworkId());
        DiffForm->Fill(&progress);
    }
    DiffForm->ShowModal();
}

// Uses ExecuteChoiceDialog in place of the form when one is set, and passes its answer on as it
// is; that is why callers also test for an empty selection. With the form, true means a non-empty
// choice was stored, and on false the choice is unchanged.
bool TSetupMainForm::RunChoiceDialog(TChoice& choice)
{
    if (ExecuteChoiceDialog)
        return ExecuteChoiceDialog(choice);
    TRadioButtonsForm* dialog = RadioButtonsForm1;
    // The form is reused, so the items of the previous question must go first. The preselection
    // comes after the items are added, since it refers to one of them.
    dialog->ClearItems();
    dialog->setWindowTitle(ToQString(choice.Caption));
    dialog->SetGroupCaption(choice.GroupCaption);
    for (const std::string& item : choice.Items)
        dialog->AddItem(item);
    dialog->SelectItem(choice.Selected);
    if (ExecModal(*dialog) != QDialog::Accepted || dialog->GetSelected().empty())
        return false;
    choice.Selected = dialog->GetSelected();
    return true;
}

void TSetupMainForm::NetworkDeviceModelExecute()
{
    const std::string networkId = GetActiveNetworkId();
    TMNetwork* network = ActiveNetwork();
    if (!network || !network->GetTopology())
        return;
    TChoice choice{"Choose device model", "Available models", TMDeviceModel::GetModelNames({}), {}};
    if (const TMDeviceModel* current = network->GetTopology()->GetDeviceModel())
        choice.Selected = current->Name;
    if (!RunChoiceDialog(choice) || choice.Selected.empty())
        return;
    network = GetCurrentSystem()->FindNetwork(networkId);
    if (!network || !network->GetTopology())
        return;
    TMNetworkTopology* topology = network->GetTopology();
    std::unique_ptr<TMDeviceModel> model = TMDeviceModel::NewModel(choice.Selected);
    const TMDeviceModel* current = topology->GetDeviceModel();
    // Compared while the old model is still in place: choosing the model the network already has
    // does not mark it as modified, whereas a first model or a different one does.
    if (!current || current->Name != model->Name)
        network->SetModified(true);
    // Moving the model away leaves this pointer null, so the name needed for the prototype is
    // copied beforehand.
    const std::string name = model->Name;
    topology->SetDeviceModel(std::move(model));
    network->GetPrototype()->SetModel(name);
    network->Notify();
}

void TSetupMainForm::NetworkRoutingModeExecute()
{
    const std::string networkId = GetActiveNetworkId();
    TMNetwork* network = ActiveNetwork();
    if (!network || !network->GetTopology())
        return;
    TMNetworkTopology* topology = network->GetTopology();
    TChoice choice{"Choose routing mode", "Available routing modes", {}, topology->GetRoutingProtocol()};
    // The device model determines which modes are offered; without one the list stays empty.
    if (const TMDeviceModel* model = topology->GetDeviceModel())
        choice.Items = model->GetRoutingProtocols();
    if (!RunChoiceDialog(choice) || choice.Selected.empty())
        return;
    network = GetCurrentSystem()->FindNetwork(networkId);
    if (!network || !network->GetTopology())
        return;
    network->GetTopology()->SetRoutingProtocol(choice.Selected);
    network->Notify();
}

void TSetupMainForm::SystemNameExecute()
{
    TMSystem* system = GetCurrentSystem();
    std::string name = system->GetName();
    InputQuery("System name", "Enter new system name", name);
    name = Trim(name);
    system = GetCurrentSystem();
    // Ends the command after Cancel as well, because the text is then unchanged. Standing before
    // the validity check, it also spares the person an error message when an empty present name is
    // left as it is.
    if (name == system->GetName())
        return;
    if (!TMSystem::IsValidName(name)) {
        ShowInfoBox("Not a legal name.");
        return;
    }
    system->SetName(name);
    UpdateCaption();
    system->Notify();
    system->RequestNetworkCheck();
}

void TSetupMainForm::SystemMonitoringSettingsExecute()
{
    // The second argument names the view to open for the selected object; the other Select calls
    // here leave it empty.
    ui->MTreeSystemView1->Select(GetCurrentSystem()->ObjectId, "MMonitoringSystemView1");
}

}  // namespace wyx
