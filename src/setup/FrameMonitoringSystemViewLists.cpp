// The trigger and action pages of the monitoring configuration view and the import of triggers
// and actions from an older system file.

#include <QTableWidget>

#include "files/MonitoringImport.h"
#include "foundation/Dialogs.h"
#include "model/MMonitoringSettings.h"
#include "model/MProgress.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "setup/FormAction.h"
#include "setup/FormTrigger.h"
#include "setup/FrameMonitoringSystemView.h"
#include "setup/ModalRunner.h"
#include "ui_FrameMonitoringSystemView.h"

namespace wyx {

// ---- triggers ----

void TMMonitoringSystemView::ButtonAddTriggerClick()
{
    TTriggerForm& form = TriggerForm();
    // The form is reused between calls, so a fresh trigger replaces whatever the previous edit
    // left in it.
    form.EditedTrigger = TMTrigger();
    // Settings() is asked after the dialog has closed; when there are no settings by then, the new
    // trigger is dropped.
    if (ExecModal(form) == QDialog::Accepted)
        if (TMMonitoringSettings* settings = Settings())
            settings->AddTrigger(form.EditedTrigger);
    RefreshView();
}

// Edits a copy: the form gets the list entry by value and the result is written back by
// SetTrigger, so a cancelled dialog leaves the list as it was.
void TMMonitoringSystemView::ButtonEditTriggerClick()
{
    TMMonitoringSettings* settings = Settings();
    // With an empty list even row 0 fails the size test below, so no dialog opens.
    const auto row = static_cast<uint32_t>(SelectedRow(ui->DrawGridTriggers));
    if (!settings || row >= settings->TriggerList.size())
        return;
    TTriggerForm& form = TriggerForm();
    form.EditedTrigger = settings->TriggerList[row];
    if (ExecModal(form) != QDialog::Accepted)
        return;
    // The settings are fetched again because the dialog ran an event loop in which the current
    // system may have changed; row is still the index taken before it.
    if ((settings = Settings()))
        settings->SetTrigger(row, form.EditedTrigger);
    RefreshView();
}

void TMMonitoringSystemView::ButtonRemoveTriggerClick()
{
    // Read before the question is asked, so the row deleted is the one that was selected at the
    // click.
    const auto row = static_cast<uint32_t>(SelectedRow(ui->DrawGridTriggers));
    if (!ConfirmYesNo("Really delete selected trigger?"))
        return;
    if (TMMonitoringSettings* settings = Settings())
        settings->DeleteTrigger(row);
    RefreshView();
}

void TMMonitoringSystemView::ButtonDuplicateTriggerClick()
{
    TMMonitoringSettings* settings = Settings();
    const auto row = static_cast<uint32_t>(SelectedRow(ui->DrawGridTriggers));
    if (!settings || row >= settings->TriggerList.size())
        return;
    // The copy watches the same and runs the same actions.
    const TMTrigger copy = settings->TriggerList[row].Clone();
    // Copied out as a string before AddTrigger changes the list, so nothing here refers into the
    // list while it grows.
    const std::string sourceId = settings->TriggerList[row].ObjectId;
    settings->AddTrigger(copy);
    // Actions are matched to triggers by object ID, so they are copied in a second step from the
    // source's ID to the copy's.
    settings->CopyTriggerActions(sourceId, copy.ObjectId);
    RefreshView();
}

void TMMonitoringSystemView::ButtonUpClick()
{
    TMMonitoringSettings* settings = Settings();
    const int row = SelectedRow(ui->DrawGridTriggers);
    // Row 0 has nothing above it to swap with.
    if (!settings || row < 1 || row >= static_cast<int>(settings->TriggerList.size()))
        return;
    settings->SwapTriggers(static_cast<uint32_t>(row), static_cast<uint32_t>(row - 1));
    RefreshView();
    // The cursor follows the moved trigger, so repeated clicks keep moving the same one: from row
    // 2 it goes to row 1, then to row 0. currentColumn() is -1 when no cell is current, hence the
    // lower bound of 0.
    ui->DrawGridTriggers->setCurrentCell(row - 1, std::max(ui->DrawGridTriggers->currentColumn(), 0));
}

void TMMonitoringSystemView::ButtonDownClick()
{
    TMMonitoringSettings* settings = Settings();
    const int row = SelectedRow(ui->DrawGridTriggers);
    // The last row has no neighbour below: with 3 triggers, row 2 gives 3 >= 3 and nothing
    // happens. An empty list stops here too.
    if (!settings || row + 1 >= static_cast<int>(settings->TriggerList.size()))
        return;
    settings->SwapTriggers(static_cast<uint32_t>(row), static_cast<uint32_t>(row + 1));
    RefreshView();
    ui->DrawGridTriggers->setCurrentCell(row + 1, std::max(ui->DrawGridTriggers->currentColumn(), 0));
}

// ---- actions ----

void TMMonitoringSystemView::ButtonAddActionClick()
{
    TActionForm& form = ActionForm();
    form.ClearAction();
    // Accepting is not enough; the form must also hold an action, as it starts this dialog with
    // none.
    if (ExecModal(form) == QDialog::Accepted && form.EditedAction)
        if (TMMonitoringSettings* settings = Settings())
            settings->CloneAction(form.EditedAction);
    // Cleared on cancel as well, so the reused form starts empty the next time.
    form.ClearAction();
    RefreshView();
}

void TMMonitoringSystemView::ButtonEditActionClick()
{
    TMMonitoringSettings* settings = Settings();
    TMAction* action = settings ? settings->GetAction(static_cast<uint32_t>(SelectedRow(ui->DrawGridActions))) : nullptr;
    if (!action)
        return;
    TActionForm& form = ActionForm();
    // Unlike a trigger, the action is handed over as the pointer from the settings, not as a copy,
    // so no store step follows the dialog.
    form.EditedAction = action;
    const bool changed = ExecModal(form) == QDialog::Accepted;
    // The form must not keep the pointer after the dialog, since the action can be deleted later.
    form.ClearAction();
    if (changed)
        RefreshView();
}

void TMMonitoringSystemView::ButtonRemoveActionClick()
{
    TMMonitoringSettings* settings = Settings();
    const auto row = static_cast<uint32_t>(SelectedRow(ui->DrawGridActions));
    // Checked before the question, so nobody is asked about an action that does not exist.
    if (!settings || !settings->GetAction(row))
        return;
    if (!ConfirmYesNo("Really delete selected action?"))
        return;
    // Fetched again after the question; row was taken before it.
    if ((settings = Settings()))
        settings->DeleteAction(row);
    RefreshView();
}

void TMMonitoringSystemView::ButtonDuplicateActionClick()
{
    TMMonitoringSettings* settings = Settings();
    TMAction* action = settings ? settings->GetAction(static_cast<uint32_t>(SelectedRow(ui->DrawGridActions))) : nullptr;
    if (!action)
        return;
    settings->CloneAction(action);
    RefreshView();
}

// ---- import ----

void TMMonitoringSystemView::ButtonImportClick()
{
    std::string fileName;
    if (!ExecuteImportDialog(fileName))
        return;
    TMMonitoringImport import;
    try {
        // The progress object lives inside the try block, so it is destroyed before the error box
        // or the confirmation appears.
        TMProgress progress(3, "Opening file");
        import = ReadMonitoringImportFile(fileName, &progress);
    } catch (const Exception& e) {
        ShowErrorBox(e.what());
        return;
    }
    TMMonitoringSettings* settings = Settings();
    if (!settings)
        return;
    // The text serves twice: empty means there is nothing to import, otherwise it is what the
    // person confirms.
    const std::string list = MonitoringImportListText(import, *settings);
    if (list.empty()) {
        ShowInfoBox("No triggers or Actions found in file " + fileName);
        return;
    }
    // The person sees what every action would run or write, and which trigger gets a new ID,
    // before anything is added.
    if (!ConfirmYesNo("Import the following?\r\n" + list))
        return;
    // The settings may have changed while the question was open; without any, the parsed import is
    // discarded.
    if ((settings = Settings()))
        AddMonitoringImport(*settings, import);
    RefreshView();
}

}  // namespace wyx
