// The modem page's commands: send command, change address, reset, restore, synchronise and the
// prototype's import. The work over the air is in the operations; this is the page's side.

#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QListWidget>

#include "foundation/Dialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "operations/ModemCommands.h"
#include "setup/FormRadioButtons.h"
#include "setup/FrameModemView.h"
#include "setup/ModalRunner.h"
#include "setup/ModemListForm.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The one-of-N choice when the program gives no dialog of its own: a one-of-N dialog for this
// question, the first item chosen.
std::string ChooseOneDefault(QWidget* parent, const std::string& caption, const std::string& group,
                             const std::vector<std::string>& items)
{
    TRadioButtonsForm dialog(parent);
    dialog.setWindowTitle(ToQString(caption));
    dialog.SetGroupCaption(group);
    for (const std::string& item : items)
        dialog.AddItem(item);
    // The first item is preselected, so accepting the dialog straight away returns items.front().
    // An empty list leaves nothing selected here.
    if (!items.empty())
        dialog.SelectItem(items.front());
    // Cancelling gives an empty string, which ButtonImportClick takes as "no choice made" and
    // stops before it touches the network.
    if (ExecModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.GetSelected();
}

// Hands back the modem's ObjectId instead of a pointer, so the caller finds the modem again with
// FindModem. The result is empty when the network has no modems, the picker is cancelled or no
// modem is selected.
std::string PickModemDefault(QWidget* parent, TMNetwork& network)
{
    if (network.GetModemCount() == 0)
        return {};
    TfrmModemList picker(parent);
    picker.SetNetwork(&network);
    picker.SetMultiSelect(false);
    if (!picker.ShowModal())
        return {};
    picker.ResetSelection();
    TMModem* modem = picker.GetSelectedModem();
    return modem ? modem->ObjectId : std::string();
}

}  // namespace

void TMModemView::SpeedButtonSendCommandClick()
{
    TMModem* modem = GetModem();
    if (!modem || !Network)
        return;
    // A current index below zero means no command is chosen, and an empty command name is passed
    // on. The argument comes from the box's current text, so it can be typed as well as picked.
    SendModemCommand(*Network, *modem, ComboBoxCommands->currentIndex() < 0 ? std::string()
                                                                            : FromQString(ComboBoxCommands->currentText()),
                     FromQString(ComboBoxCmdValue->currentText()));
}

void TMModemView::ButtonChangeAddressClick()
{
    if (Updating)
        return;
    TMModem* modem = GetModem();
    if (!modem || !Network)
        return;
    ChangeModemAddress(*modem, [this] { ViewUpdate(); });
}

void TMModemView::ButtonResetClick()
{
    TMModem* modem = GetModem();
    if (!modem || !Network)
        return;
    ResetModem(*Network, *modem, [this] { ViewUpdate(); });
}

void TMModemView::ButtonRestoreClick()
{
    TMModem* modem = GetModem();
    if (!modem || !Network)
        return;
    RestoreFactorySettings(*Network, *modem, [this] { ViewUpdate(); });
}

void TMModemView::ButtonSyncClick()
{
    TMModem* modem = GetModem();
    if (!modem)
        return;
    SynchronizeModemNow(*modem);
    // Synchronisation may have run nested loops: look everything up again.
    modem = GetModem();
    // Both are tested a second time because an event loop run by the synchronisation may have
    // changed what the page shows or taken it away.
    if (!modem || !Network)
        return;
    Network->Changed();
    // The property list is rebuilt before the view update, so the update works from the rows made
    // after the synchronisation.
    MakePropertyList();
    ViewUpdate();
}

void TMModemView::ButtonImportClick()
{
    // These texts are both the labels shown and the values compared afterwards. A ChooseOne
    // function must return one of them unchanged: any non-empty text other than kFromNetwork takes
    // the port branch.
    static const char* const kFromNetwork = "A modem already in the network";
    static const char* const kFromPort = "A modem connected to a port";
    const std::vector<std::string> items{kFromNetwork, kFromPort};
    const std::string choice = ChooseOne ? ChooseOne("Import default modem settings", "Import from", items)
                                         : ChooseOneDefault(this, "Import default modem settings", "Import from", items);
    if (choice.empty())
        return;
    TMModem* prototype = GetModem();
    if (!prototype || !Network || !Network->GetComm())
        return;
    // The id is copied as a string so that SetSubject can be called on every way out below, even
    // when GetModem no longer returns a modem.
    const std::string prototypeId = prototype->ObjectId;
    try {
        if (choice == kFromNetwork) {
            const std::string picked = PickModem ? PickModem(*Network) : PickModemDefault(this, *Network);
            // An empty pick, or an id the network no longer knows, skips the import alone. Control
            // still reaches FinishImport and SetSubject after the try block.
            if (TMModem* source = picked.empty() ? nullptr : Network->FindModem(picked))
                ImportFromModem(*prototype, *source);
        } else {
            ShowInfoBox("Select the port where the modem is connected");
            INetworkOperations* operations = GetServices().Operations;
            // Without an operations service there is no connection editor to run, so ok is true
            // and the import goes ahead with the connection the network already has. When the
            // editor returns false, the port is not read.
            const bool ok = operations ? operations->EditNetworkConnection(Network) : true;
            if (ok)
                ImportFromPort(*Network, *prototype);
        }
    } catch (...) {
        // The prototype is marked as imported whatever happened; the failure is still shown.
        if ((prototype = GetModem()) && Network)
            FinishImport(*Network, *prototype);
        SetSubject(prototypeId);
        // Rethrown only after the prototype is finished and the subject set, so the caller sees
        // the failure with the page already in its final state.
        throw;
    }
    // The modem is fetched again because the dialogs above run their own event loops. If it or the
    // network is gone, FinishImport is left out.
    if ((prototype = GetModem()) && Network)
        FinishImport(*Network, *prototype);
    SetSubject(prototypeId);
}

}  // namespace wyx
