// To-do items: their texts and where each takes the person. Targets are looked up anew at every
// call, so an item whose target is gone shows a plain text and does nothing.

#include "model/MTodoItems.h"

#include "foundation/Dialogs.h"
#include "foundation/ObjectId.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSubjectLookup.h"
#include "model/MSystem.h"
#include "model/MTerminalAddressCheck.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// The modem among the objects of the current system.
TMModem* FindTargetModem(const std::string& id) { return dynamic_cast<TMModem*>(FindSubject(id)); }

std::string TextWithModemName(const std::string& id, const std::string& prefix, const std::string& fallback)
{
    // The name is read from the modem at each call, so the text follows a rename, and an id that
    // no longer leads to a modem gives the fallback.
    TMModem* modem = FindTargetModem(id);
    return modem ? prefix + modem->GetName() : fallback;
}

void SelectAndRun(const std::string& id, const char* view, const char* action)
{
    // The selection has to come first: the action is given no target, and this call is the only
    // one that passes the id on.
    SelectInTree(id, view);
    ExecuteMainWindowAction(action);
}

// A check request through the current system's first network (its change callback is the
// system's request), so that the lists show what the item changed; without a current system
// through the modem's own network.
void RequestCheck(TMModem* modem)
{
    TMSystem* system = GetCurrentSystem();
    // The modem's network is used only when there is no current system. A current system without a
    // first network leads to no request at all, even if a modem was given.
    TMNetwork* network = system ? system->GetNetwork(0) : modem ? modem->GetNetwork() : nullptr;
    if (network)
        network->Changed();
}

}  // namespace

void TMTodoAddModem::Execute() { SelectAndRun(TargetId, views::kGraphicalNetworkView, actions::kModemAdd); }

void TMTodoNewModem::Execute() { SelectAndRun(TargetId, views::kGraphicalNetworkView, actions::kModemNew); }

std::string TMTodoTerminalAddress::GetText()
{
    return TextWithModemName(TargetId, "Set Terminal of ", "error: modem not found");
}

void TMTodoTerminalAddress::Execute()
{
    TMModem* modem = FindTargetModem(TargetId);
    IMainWindow* window = GetServices().MainWindow;
    ITerminalAddressDialog* dialog = window ? window->GetTerminalAddressDialog() : nullptr;
    // Everything needed is tested before the dialog or the tree is touched, so a missing modem,
    // window or dialog leaves both as they were.
    if (!modem || !dialog)
        return;
    // The dialog belongs to the main window and is not created here, so its modem and its text are
    // set before each showing; otherwise it could open with what an earlier use left in it.
    dialog->SetModem(modem);
    SelectInTree(TargetId, views::kModemView);
    dialog->SetValueText("");
    if (!dialog->ShowModal())
        return;
    // A dialog that ends with OK but without an address adds nothing.
    const int address = dialog->GetAddress();
    if (address >= 0)
        modem->AddTerminal(static_cast<uint32_t>(address));
    // Puts back the negative value that stands for no address, so that a later showing that ends
    // with OK but sets none does not add this address again.
    dialog->SetAddress(-1);
}

void TMTodoProtocol::Execute() { ExecuteMainWindowAction(actions::kNetworkProtocol); }

std::string TMTodoFixAddress::GetText()
{
    return IsTerminal ? "Fix duplicate terminal address" : "Fix duplicate modem address";
}

void TMTodoFixAddress::Execute()
{
    // This first lookup serves the message texts and ends the action early when the modem is gone.
    // The pointer is not used for the change itself, because the boxes below wait for the person.
    TMModem* modem = FindTargetModem(TargetId);
    if (!modem)
        return;
    if (IsTerminal) {
        ShowInfoBox("The terminal address " + Address + " used in modem " + modem->GetName() +
                    " is already in use in another modem. Please use another one");
        // NewValue is both the text offered and the text entered. It stays in the item, so an
        // entry refused further on is offered again when the same item is executed once more.
        if (!InputText("Enter terminal address", NewValue))
            return;
        // The box waited: the modem is looked up again.
        if ((modem = FindTargetModem(TargetId)))
            FixTerminal(*modem);
        return;
    }
    ShowInfoBox("The address " + Address + " used by modem " + modem->GetName() +
                " is already in use in another modem. Please use another one");
    if (!InputText("Enter address", NewValue))
        return;
    // The text is converted before the modem is touched: an entry that raises is reported and
    // leaves the modem's address as it was.
    uint16_t address = 0;
    try {
        address = ModemAddressFromText(NewValue);
    } catch (const Exception& e) {
        ShowErrorBox(e.what());
        return;
    }
    // As for a terminal address, the modem is looked up again after the boxes, and the entry is
    // dropped without a message if it has gone.
    if ((modem = FindTargetModem(TargetId)))
        modem->SetAddress(address);
}

void TMTodoFixAddress::FixTerminal(TMModem& modem)
{
    // The check wrote the duplicate in the notation the network's protocol enters addresses in;
    // the person answers in it too.
    const TMNetwork* network = modem.GetNetwork();
    const TWYXFilterSet* set = network ? network->GetFilterSet() : nullptr;
    // Without a protocol the default rules apply: decimal entry and four bytes. The comparison
    // further down then writes held addresses in decimal as well, so both sides keep one notation.
    const TTerminalAddressRules rules = set ? TerminalAddressRulesOf(*set) : TTerminalAddressRules{};
    uint32_t entered = 0;
    // Blanks around the entry are ignored for the conversion; the error messages show the entry as
    // it was typed.
    const TTerminalAddressCheck converted = ConvertTerminalAddress(Trim(NewValue), rules, entered);
    if (converted == TTerminalAddressCheck::Reserved) {
        ShowErrorBox("The terminal address " + NewValue + " cannot be used: it is reserved for \"no address\".");
        return;
    }
    if (converted != TTerminalAddressCheck::Legal) {
        const std::string entry = set ? LowerCase(set->GetEntryText()) : "decimal";
        ShowErrorBox("The terminal address " + NewValue + " does not fit the network's protocol: it takes " + entry +
                     " addresses of " + std::to_string(rules.Length) + " bytes.");
        return;
    }
    for (int i = 0; i < modem.GetTerminalCount(); ++i) {
        const uint32_t held = modem.GetTerminal(i);
        // The duplicate is known only as text, so each held address is written in the protocol's
        // entry notation and the texts are compared. Without a protocol, terminals 5 and 18 with
        // Address "18" match at index 1, which is set to the entered address. The first match ends
        // the search, so one entry at most is replaced.
        if ((set ? set->AddressToText(held, set->Entry) : std::to_string(held)) == Address) {
            modem.SetTerminal(i, entered);
            return;
        }
    }
    modem.AddTerminal(entered);
}

std::string TMTodoLink::GetText() { return TextWithModemName(TargetId, "Add link to ", "Add link"); }

void TMTodoLink::Execute()
{
    TMModem* modem = FindTargetModem(TargetId);
    if (!modem)
        return;
    // The action at the end is given neither network nor modem, so both are selected before it
    // runs. A modem without a network skips the tree selection but still goes on to the action.
    if (TMNetwork* network = modem->GetNetwork())
        SelectInTree(network->ObjectId, views::kGraphicalNetworkView);
    if (IMainWindow* window = GetServices().MainWindow)
        window->SelectModemInDesignView(modem->ObjectId);
    ExecuteMainWindowAction(actions::kModemAddLink);
}

void TMTodoNameSystem::Execute() { ExecuteMainWindowAction(actions::kSystemName); }

void TMTodoNameNetwork::Execute() { ExecuteMainWindowAction(actions::kNetworkName); }

std::string TMTodoSync::GetText() { return TextWithModemName(TargetId, "Synchronize ", "Synchronize"); }

void TMTodoSync::Execute()
{
    TMModem* modem = FindTargetModem(TargetId);
    INetworkOperations* operations = GetServices().Operations;
    // The operations service may not be installed; then, as with a modem that is gone, nothing
    // happens and no message appears.
    if (modem && operations)
        operations->SynchronizeModem(modem);
}

void TMTodoCheckRouting::Execute() { ExecuteMainWindowAction(actions::kNetworkCalculateRoutes); }

void TMTodoNetID::Execute() { ExecuteMainWindowAction(actions::kNetworkChangeID); }

void TMTodoSaveSystem::Execute()
{
    ExecuteMainWindowAction(actions::kFileSaveSystem);
    // The system is looked up after the save action, so the request goes to the one that is
    // current by then. It is made whatever became of the save, and the check decides from the
    // system's state whether the item stays.
    if (TMSystem* system = GetCurrentSystem())
        system->RequestNetworkCheck();
}

std::string TMTodoShowSettingPage::GetText()
{
    if (GetObjectIdType(TargetId) == otSystem)
        return "Choose monitoring settings";
    return TextWithModemName(TargetId, "Choose settings for ", "Choose settings for modem");
}

void TMTodoShowSettingPage::Execute()
{
    // The type held in the target id chooses the branch, the same test GetText makes, so text and
    // action agree. Every id that is not a system's is treated as a modem's.
    if (GetObjectIdType(TargetId) == otSystem) {
        SelectInTree(TargetId, views::kMonitoringSystemView);
        // The flag is set before the check is requested, or the check could run on the old state
        // and list this item again.
        if (TMSystem* system = GetCurrentSystem())
            system->SetSettingsShown(true);
        ShowInfoBox("This is the System Monitoring Settings View. Please make sure all the settings are "
                    "correct for your system");
        RequestCheck(nullptr);
        return;
    }
    if (IMainWindow* window = GetServices().MainWindow)
        window->ShowModemViewFirstPage();
    SelectInTree(TargetId, views::kModemView);
    TMModem* modem = FindTargetModem(TargetId);
    // A modem that is gone only skips this step: the request below still goes through the current
    // system's network, so the list is renewed.
    if (modem)
        modem->SetSettingsUnchanged(false);
    RequestCheck(modem);
}

}  // namespace wyx
