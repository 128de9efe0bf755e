// The main window's connection test commands: each opens the connection tests window on the
// page of its test for the network selected in the tree.

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "foundation/Dialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "operations/PingTests.h"
#include "ui/FormPing.h"
#include "ui/FormSetupMain.h"
#include "ui/FrameTreeSystemView.h"

namespace wyx {

// Takes the network from the tree's selection, not from the active view, and tells the person when
// there is none. The result is true once the window's Execute has returned, whatever happened in
// it.
bool TSetupMainForm::ShowTestWindow(uint16_t page)
{
    TMSystem* system = GetCurrentSystem();
    TMNetwork* network = system ? system->FindNetwork(TreeView()->GetSelectedNetwork()) : nullptr;
    if (!network) {
        ShowInfoBox("No network selected");
        return false;
    }
    // The network and the page are set before Execute so that the window starts with them.
    PingForm1->SetNetwork(network);
    PingForm1->PageControlTests->setCurrentIndex(page);
    PingForm1->Execute();
    return true;
}

// Fills in the active modem and its address, as an unsigned decimal number, when both network and
// modem are found. Otherwise the window keeps its earlier values, and ShowTestWindow still makes
// its own check of the selection.
void TSetupMainForm::ModemPingExecute()
{
    if (TMNetwork* network = ActiveNetwork()) {
        if (TMModem* modem = network->FindModem(GetActiveModemId())) {
            PingForm1->SetModem(modem);
            PingForm1->EditAddress->setText(
                QString::asprintf("%hu", static_cast<unsigned short>(modem->GetAddress())));
        }
    }
    ShowTestWindow(ppPing);
}

void TSetupMainForm::TestLocalStatusExecute() { ShowTestWindow(ppLocalStatus); }

void TSetupMainForm::TestPingAllExecute() { ShowTestWindow(ppRadioConnections); }

void TSetupMainForm::TestPingAllCustomExecute()
{
    // This must come before ShowTestWindow, which runs the window before it returns.
    PingForm1->CheckBox1->setChecked(true);
    ShowTestWindow(ppRadioConnections);
}

}  // namespace wyx
