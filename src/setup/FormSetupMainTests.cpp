// The main window's test and tool commands: the connection tests, each opening the connection
// tests window on the page of its test for the network selected in the tree; the network
// frequency change; the repair of modems that share an object ID; the filter editor's start.

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/Processes.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "operations/PingTests.h"
#include "operations/SetupOperations.h"
#include "setup/FormNotice.h"
#include "setup/FormPing.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/ModalRunner.h"

namespace wyx {

bool TSetupMainForm::ShowTestWindow(uint16_t page)
{
    TMSystem* system = GetCurrentSystem();
    TMNetwork* network = system ? system->FindNetwork(TreeView()->GetSelectedNetwork()) : nullptr;
    if (!network) {
        ShowInfoBox("No network selected");
        return false;
    }
    PingForm1->SetNetwork(network);
    PingForm1->PageControlTests->setCurrentIndex(page);
    PingForm1->Execute();
    return true;
}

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
    PingForm1->CheckBox1->setChecked(true);
    ShowTestWindow(ppRadioConnections);
}

void TSetupMainForm::ToolsFrequencyChangeExecute()
{
    if (TMNetwork* network = ActiveNetwork())
        ChangeNetworkFrequency(network);
}

void TSetupMainForm::ToolsCheckIDUniquenessExecute()
{
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return;
    const std::string report = system->RepairDuplicateModemIds();
    NoticeForm1->setWindowTitle("NoticeForm");
    NoticeForm1->SetNotice("The following duplicates were found and repaired.\r\nPlease save your system now.");
    NoticeForm1->SetDetails(report);
    ExecModal(*NoticeForm1);
}

void TSetupMainForm::ToolsStartWyxfedExecute()
{
    const bool started = StartFilterEditor ? StartFilterEditor(kFilterEditorProgram)
                                           : ShellOpenProgramFile(kFilterEditorProgram, "");
    // A failed start shows nothing.
    if (!started)
        DebugLog(std::string("The filter editor ") + kFilterEditorProgram + " could not be started");
}

}  // namespace wyx
