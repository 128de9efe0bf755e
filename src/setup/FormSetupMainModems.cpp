// The main window's modem and link commands: new, detected and added modems, names, the master,
// copies, the device model, unsupported IDs, links and the replacement of a modem's hardware.
// Every handler looks its objects up again by ID, also after a dialog or a progress wait.

#include <QTreeWidget>
#include <algorithm>
#include <string_view>

#include "devices/MDeviceModel.h"
#include "foundation/Dialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "operations/ModemDetection.h"
#include "operations/SetupOperations.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "setup/FormRadioButtons.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/ModalRunner.h"
#include "setup/ModemListForm.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Carries out the window's modem and link commands on the model. A handler typically takes the
// active IDs from the window, finds the network and modem behind them, asks the person or the
// hardware, changes the model and has the network notify its views or be checked again. IDs, not
// pointers, are carried across dialogs and hardware work, since the objects can disappear while
// those run. A missing object mostly ends the command quietly.
constexpr std::string_view kIllegalNameCharacters = "<>:\"\\/|";

// An OK/Cancel question with a caption of its own; true on OK.
bool AskOkCancel(const std::string& caption, const std::string& text)
{
    // With no dialog service set the plain question is used, which has no caption.
    IUserDialogs* dialogs = GetUserDialogs();
    if (!dialogs)
        return ConfirmOkCancel(text);
    return dialogs->MessageDlg({caption, text, TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbOKCancel}) == mrOk;
}

}  // namespace

void TSetupMainForm::ModemNewExecute()
{
    const std::string networkId = GetActiveNetworkId();
    if (networkId.empty()) {
        ShowInfoBox("No network selected");
        return;
    }
    TMNetwork* network = ActiveNetwork();
    // An active ID without a network behind it means window and model disagree, so this throws,
    // unlike the ordinary case of nothing selected.
    if (!network)
        throw Exception("Pointer to network is NULL");
    network->CreateModemFromPrototype();
}

void TSetupMainForm::ModemAddExecute()
{
    const std::string networkId = GetActiveNetworkId();
    if (!ActiveNetwork())
        return;
    AddModemUsingHardware(ActiveNetwork(), false);
    // The ID was taken before the hardware work, so the notification goes to the network the
    // command started with, if it still exists.
    if (TMNetwork* network = GetCurrentSystem()->FindNetwork(networkId))
        network->Changed();
}

void TSetupMainForm::ModemDetectExecute()
{
    const std::string networkId = GetActiveNetworkId();
    if (!ActiveNetwork() || !CheckNetworkConnection(ActiveNetwork()))
        return;
    // The connection check can take time, so the network is fetched anew before detection works on
    // it.
    TMNetwork* network = GetCurrentSystem()->FindNetwork(networkId);
    if (!network)
        return;
    const std::string modemId = DetectModem(*network, "");
    // An empty ID means there is no modem to show, and the network is not reported as changed.
    if (modemId.empty())
        return;
    TreeView()->Select(modemId, "");
    if (TMNetwork* again = GetCurrentSystem()->FindNetwork(networkId))
        again->Changed();
}

void TSetupMainForm::ModemPropertiesExecute()
{
    const std::string modemId = GetActiveModemId();
    if (modemId.empty()) {
        ShowInfoBox("No modem selected ");
        return;
    }
    SelectInTree(modemId, "");
}

void TSetupMainForm::ModemDeleteExecute()
{
    TMSystem* system = GetCurrentSystem();
    // The network comes from the tree's selection, and the modem must belong to it; a modem of
    // another network gives null and ends the command.
    TMNetwork* network = system ? system->FindNetwork(TreeView()->GetSelectedNetwork()) : nullptr;
    const std::string modemId = GetActiveModemId();
    TMModem* modem = network ? network->FindModem(modemId) : nullptr;
    if (!modem)
        return;
    // Deleting the master would leave the network without one, so another must be chosen first.
    if (modem == network->GetMaster()) {
        ShowInfoBox("Modem " + modem->GetName() + " is the master modem.\n" +
                    "New master must be set before deleting this modem ");
        return;
    }
    // The prototype holds the settings for new modems and is not a modem of the network to delete;
    // it is treated as if nothing were selected.
    if (network->GetPrototype() && modem->ObjectId == network->GetPrototype()->ObjectId) {
        ShowInfoBox("No modem selected");
        return;
    }
    const std::string networkId = network->ObjectId;
    const bool ok = AskOkCancel("Delete modem", "Are you sure you want to delete modem named " + modem->GetName() +
                                                    ", which is part of the network " + network->GetNetID() + "?");
    // Found again by ID because the question kept the window running. A network that has gone
    // skips the deletion.
    network = system->FindNetwork(networkId);
    if (ok && network) {
        // The tree must not keep a deleted node selected.
        const QTreeWidgetItem* node = TreeView()->Tree()->currentItem();
        // The selection moves to the network's modem list just when the selected node is this
        // modem under "Modems". It has to happen before DeleteModem, while the node still stands
        // for an existing object.
        if (TreeView()->GetSelectedModem() == modemId && node && node->parent() &&
            node->parent()->text(0) == QLatin1String("Modems"))
            TreeView()->Select(networkId, views::kListNetworkView);
        network->DeleteModem(modemId);
    }
    // Also reached when the person declines or the network has gone.
    system->RequestNetworkCheck();
}

void TSetupMainForm::ModemNameExecute()
{
    TMSystem* system = GetCurrentSystem();
    TMNetwork* network = ActiveNetwork();
    const std::string modemId = GetActiveModemId();
    TMModem* modem = network ? network->FindModem(modemId) : nullptr;
    if (!modem)
        return;
    std::string name = modem->GetName();
    if (IUserDialogs* dialogs = GetUserDialogs())
        dialogs->InputQuery("Modem Name", "Enter new modem name", name);
    // Trimmed before the checks, so a name of blanks counts as empty. "Pump 1" passes, while
    // "Pump/1" is refused for its slash.
    name = Trim(name);
    modem = system->FindModem(modemId);
    if (name.empty())
        ShowInfoBox("Modem name cannot be empty");
    else if (name.find_first_of(kIllegalNameCharacters) != std::string::npos)
        ShowInfoBox("Not a legal name");
    else if (modem)
        modem->SetName(name);
    // Requested for a refused name as well as for a new one.
    system->RequestNetworkCheck();
}

void TSetupMainForm::ModemSetMasterExecute()
{
    TMNetwork* network = ActiveNetwork();
    TMModem* modem = network ? network->FindModem(GetActiveModemId()) : nullptr;
    if (!modem)
        return;
    TMModem* old = network->GetMaster();
    // Skipped when the modem is already master; otherwise it would lose its own filters to the
    // Clear below.
    if (old && old != modem) {
        old->SetRole(roleRepeater);
        // The filters go with the master's role, so they must be handed over before the old
        // master's set is cleared.
        modem->SetFilterSet(old->GetFilterSet());
        old->GetFilterSet()->Clear();
    }
    modem->SetRole(roleMasterStation);
    // The role is stored in the modem and the master in the network; both are set before the views
    // are told, so they do not see the two disagree.
    network->SetMaster(modem);
    network->Changed();
    // Routes depend on which modem is the master, so they are calculated after the change is
    // complete.
    ExecuteAction("NetworkCalculateRoutes");
}

void TSetupMainForm::ModemCopyToDefaultsExecute()
{
    TMNetwork* network = ActiveNetwork();
    TMModem* modem = network ? network->FindModem(GetActiveModemId()) : nullptr;
    TMModem* prototype = network ? network->GetPrototype() : nullptr;
    if (!modem || !prototype)
        return;
    prototype->CopyPropertiesFrom(modem);
    // Set after the copy, so the prototype keeps its fixed name whatever the copied properties
    // brought along.
    prototype->SetName("Default Modem Settings");
}

void TSetupMainForm::ModemDuplicateExecute()
{
    TMNetwork* network = ActiveNetwork();
    TMModem* modem = network ? network->FindModem(GetActiveModemId()) : nullptr;
    if (!modem)
        return;
    TMModem* copy = network->CopyModem(*modem);
    // The shift keeps the copy from covering the original: a modem at 100, 40 gets its copy at
    // 110, 50.
    copy->SetX(modem->X + 10);
    copy->SetY(modem->Y + 10);
    copy->SetName("Copy of " + modem->GetName());
    // The copy gets this role whatever the original had, so duplicating the master does not make a
    // second one.
    copy->SetRoleText("Substation");
    network->Changed();
}

void TSetupMainForm::ModemModelExecute()
{
    TMSystem* system = GetCurrentSystem();
    const std::string modemId = GetActiveModemId();
    TMNetwork* network = nullptr;
    // Finds the modem in the whole system and fills in the network that holds it; both are needed
    // below.
    TMModem* modem = system ? system->FindModem(modemId, &network) : nullptr;
    if (!modem || !network)
        return;
    const TMDeviceModel* deviceModel =
        network->GetTopology() ? network->GetTopology()->GetDeviceModel() : nullptr;
    TRadioButtonsForm* dialog = RadioButtonsForm1;
    // The form is shared and reused, so the choices of an earlier use must go first.
    dialog->ClearItems();
    dialog->setWindowTitle("Choose device model");
    dialog->SetGroupCaption("Available models");
    // The names offered depend on the topology's device model; without one an empty name is
    // passed.
    for (const std::string& name : TMDeviceModel::GetModelNames(deviceModel ? deviceModel->Name : std::string()))
        dialog->AddItem(name);
    dialog->SelectItem(TMDeviceModel::GetModel(modem->GetModel())->Name);
    const std::string networkId = network->ObjectId;
    if (ExecModal(*dialog) != QDialog::Accepted || dialog->GetSelected().empty())
        return;
    // The modal dialog may have outlived the modem, so both pointers are refreshed before the
    // model is set.
    modem = system->FindModem(modemId, &network);
    if (!modem || !network)
        return;
    modem->SetModel(dialog->GetSelected());
    modem->Notify();
    network->Notify();
}

void TSetupMainForm::ModemDeleteUnsupportedIdsExecute()
{
    TMSystem* system = GetCurrentSystem();
    // The text that DeleteUnsupported returns is shown to the person as the result.
    if (TMModem* modem = system ? system->FindModem(GetActiveModemId()) : nullptr)
        ShowInfoBox(modem->Properties.DeleteUnsupported());
}

void TSetupMainForm::ModemDeleteIncomingLinksExecute()
{
    const std::string modemId = GetActiveModemId();
    TMNetwork* network = ActiveNetwork();
    if (modemId.empty() || !network)
        return;
    // The network refills its list on every query: take a copy.
    const TStringList& incoming = network->GetLinkIDs(modemId, ldIncoming);
    // The IDs are gathered in full before the first deletion, so the loop below does not depend on
    // a list that changes under it.
    std::vector<std::string> ids;
    for (int i = 0; i < incoming.Count(); ++i)
        ids.push_back(incoming[i]);
    for (const std::string& id : ids)
        network->DeleteLink(id);
}

void TSetupMainForm::ModemAddLinkExecute()
{
    // How a link is added is up to the active view; without one the command does nothing.
    if (TMObserverFrame* view = GetActiveView())
        view->AddLink();
}

TMModem* TSetupMainForm::PickModem(TMNetwork* network)
{
    TfrmModemList* picker = frmModemList1;
    picker->SetNetwork(network);
    picker->SetMultiSelect(false);
    // Null means the person cancelled. The picker runs modally, so a caller must not rely on
    // pointers it took before this call.
    if (!picker->ShowModal())
        return nullptr;
    picker->ResetSelection();
    return picker->GetSelectedModem();
}

void TSetupMainForm::ModemReplaceExecute()
{
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return;
    std::string modemId = GetActiveModemId();
    if (modemId.empty()) {
        ShowInfoBox("Select the modem you wish to replace");
        TMModem* picked = PickModem(ActiveNetwork());
        if (!picked)
            return;
        // The ID is taken from the picked modem straight away and serves for the lookup below, as
        // the selected modem's ID does.
        modemId = picked->ObjectId;
    }
    // Looked up again: the picker ran a nested loop.
    TMNetwork* network = nullptr;
    TMModem* modem = system->FindModem(modemId, &network);
    // Replacing hardware needs a network with a communication object, so without one the command
    // ends here.
    if (!modem || !network || !network->GetComm())
        return;
    ReplaceModemHardware(modem, ActiveNetwork());
}

void TSetupMainForm::LinkDeleteExecute()
{
    const std::string linkId = GetActiveLinkId();
    TMNetwork* network = ActiveNetwork();
    // Both are needed: an empty ID means that no link is selected.
    if (linkId.empty() || !network)
        return;
    network->DeleteLink(linkId);
    network->Changed();
}

void TSetupMainForm::LinkReverseExecute()
{
    TMNetwork* network = ActiveNetwork();
    TMLink* link = network ? network->FindLinkByID(GetActiveLinkId()) : nullptr;
    if (!link)
        return;
    // Reversing can be refused. Just crConnected counts as a change that the views must hear of;
    // any other result is turned into a message for the person.
    const int result = network->ReverseLink(link);
    if (result == crConnected)
        network->Changed();
    else
        ShowInfoBox(ConnectResultText(result));
}

}  // namespace wyx
