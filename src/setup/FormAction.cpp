// The action dialog.

#include "setup/FormAction.h"

#include "foundation/Dialogs.h"
#include "model/MAction.h"
#include "model/MSystem.h"
#include "ui_FormAction.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Each element becomes one line of the memo; the $OtherModem$ entry runs over four of them, so
// keep those together and in order.
const char* const kVariableLines[] = {
    "$t$ -- Tab Character",
    "$n$ -- Newline (windows style)",
    "$ModemName$ -- Name of the modem",
    "$NetworkName$ -- Name of the network",
    "$WyxID$ -- ID of the WYX parameter",
    "$WyxName$ -- Name of the WYX parameter",
    "$WyxValue$ -- Value of the WYX parameter",
    "$NumValue$ -- Numeric value of a WYX Parameter",
    "$LogTime$ -- Time part of the time when the action was run (hh:mm:ss:nnn) (n=msecs)",
    "$LogDate$ -- Date part of the time, eg. 20080112 (yyyymmdd)",
    "$DashedDate$ -- Date with dashes, eg.2008-01-12 (yyyy-mm-dd)",
    "$TriggerName$ -- Name of the trigger",
    "$TriggerDescription$ -- Human-readable description of the trigger",
    "$ActionName$ -- Name of the action",
    "$ActionDescription$ -- Human-readable description of the action",
    "$Unit$ -- Unit of the value: V for volts, C for Celsius, dBm",
    "$OtherModem$ -- The modem which originated the transmission ",
    "whose signal strength was measured by $ModemName$. Applicable ",
    "only with the RSSI WYX Parameter, otherwise this will be an empty ",
    "string.",
};

}  // namespace

TActionForm::TActionForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::ActionForm>())
{
    ui->setupUi(this);
    QStringList lines;
    for (const char* line : kVariableLines)
        lines << QString::fromLatin1(line);
    ui->Memo1->setPlainText(lines.join('\n'));
    connect(ui->ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the unique_ptr members need the complete types to delete them, and the
// header only declares Ui::ActionForm and TMAction.
TActionForm::~TActionForm() = default;

void TActionForm::ClearAction()
{
    // May point at the action that created_ owns, so it is dropped before the reset can leave it
    // dangling. An action of the caller's is merely forgotten.
    EditedAction = nullptr;
    created_.reset();
}

// Used in both directions: FormShow goes from an action's type to its page, and ButtonOKClick
// finds the type by comparing the page in front with the result for each kind.
QWidget* TActionForm::PageOfType(int32_t type) const
{
    switch (type) {
    case atShell:
        return ui->TabSheetCommand;
    case atWriteToFile:
        return ui->TabSheetWriteToFile;
    case atOVent:
        return ui->TabSheetOVENT;
    case atEmail:
        return ui->TabSheetEmail;
    case atOperation:
        return ui->TabSheetWYXOperation;
    default:
        return nullptr;
    }
}

void TActionForm::showEvent(QShowEvent* event)
{
    // Loading at show time lets one dialog serve many actions. EditedAction must therefore be set,
    // or cleared, before the dialog is shown.
    FormShow();
    QDialog::showEvent(event);
}

// A null page matches no tab, so all of them are hidden and the current one is left alone.
void TActionForm::ShowOnlyPage(QWidget* page)
{
    QTabWidget* pages = ui->PageControl1;
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, pages->widget(i) == page);
    if (page)
        pages->setCurrentWidget(page);
}

void TActionForm::FormShow()
{
    QTabWidget* pages = ui->PageControl1;
    TMAction* action = EditedAction;
    // The dialog is reused, so the fields may still hold the texts of the action shown before and
    // have to be emptied for a new one.
    if (!action) {
        for (QLineEdit* edit : {ui->LabeledEditName, ui->EditCommand, ui->EditParameters, ui->LabeledEditFilename,
                                ui->LabeledEditOutput, ui->EditEmailRecipient, ui->EditEmailSubject})
            edit->clear();
        ui->MemoEmailBody->clear();
        // A new action runs a command or writes to a file.
        for (int i = 0; i < pages->count(); ++i) {
            QWidget* page = pages->widget(i);
            pages->setTabVisible(i, page == ui->TabSheetCommand || page == ui->TabSheetWriteToFile);
        }
        // The tab used last stays in front if it is one of the two on offer. After an e-mail
        // action was edited, for example, it is not, and the command page takes over.
        if (!pages->isTabVisible(pages->currentIndex()))
            pages->setCurrentWidget(ui->TabSheetCommand);
        return;
    }
    ui->LabeledEditName->setText(ToQString(action->GetName()));
    ShowOnlyPage(PageOfType(action->GetType()));
    // The visible page follows the type code, but the fields are filled by the object's class. An
    // action of none of these three classes shows just its name.
    if (auto* shell = dynamic_cast<TMShellAction*>(action)) {
        ui->EditCommand->setText(ToQString(shell->GetCommand()));
        ui->EditParameters->setText(ToQString(shell->GetParameters()));
    } else if (auto* file = dynamic_cast<TMWriteToFileAction*>(action)) {
        ui->LabeledEditFilename->setText(ToQString(file->GetFilename()));
        ui->LabeledEditOutput->setText(ToQString(file->GetOutput()));
    } else if (auto* email = dynamic_cast<TMEmailAction*>(action)) {
        ui->EditEmailRecipient->setText(ToQString(email->GetRecipient()));
        ui->EditEmailSubject->setText(ToQString(email->GetSubject()));
        ui->MemoEmailBody->setPlainText(ToQString(email->GetBody()));
    }
}

// The name and the page are checked before anything is stored, so a refused name leaves the dialog
// open and the action untouched.
void TActionForm::ButtonOKClick()
{
    const std::string name = FromQString(ui->LabeledEditName->text());
    if (!TMSystem::IsValidName(name)) {
        ShowInfoBox("Invalid input in action name");
        return;
    }
    QWidget* page = ui->PageControl1->currentWidget();
    int32_t type = atNone;
    // The kind is read from the page in front. For a new action this is how the person chooses
    // between a command and a file; for an existing one only its own page is visible.
    for (const int32_t kind : {atShell, atWriteToFile, atEmail, atOperation})
        if (page == PageOfType(kind))
            type = kind;
    if (type == atNone) {
        // The O-Vent page of an existing O-Vent action: nothing to store.
        reject();
        return;
    }
    // created_ keeps the ownership and EditedAction only points at the object. Because it is now
    // set, showing the dialog again without ClearAction edits this same action and makes no second
    // one.
    if (!EditedAction) {
        created_ = CreateAction(type);
        EditedAction = created_.get();
    }
    TMAction* action = EditedAction;
    action->SetName(name);
    // Class and page must agree before a page's fields are stored, so text never lands in an
    // action of another kind. With the operation page in front no branch applies and only the name
    // is saved.
    if (auto* shell = dynamic_cast<TMShellAction*>(action); shell && type == atShell) {
        shell->SetCommand(FromQString(ui->EditCommand->text()));
        shell->SetParameters(FromQString(ui->EditParameters->text()));
    } else if (auto* file = dynamic_cast<TMWriteToFileAction*>(action); file && type == atWriteToFile) {
        file->SetFilename(FromQString(ui->LabeledEditFilename->text()));
        file->SetOutput(FromQString(ui->LabeledEditOutput->text()));
    } else if (auto* email = dynamic_cast<TMEmailAction*>(action); email && type == atEmail) {
        email->SetRecipient(FromQString(ui->EditEmailRecipient->text()));
        email->SetSubject(FromQString(ui->EditEmailSubject->text()));
        // The editor separates lines with a bare \n while the stored body uses \r\n: "a\nb" is
        // saved as "a\r\nb".
        email->SetBody(FromQString(ui->MemoEmailBody->toPlainText().split('\n').join("\r\n")));
    }
    accept();
}

}  // namespace wyx
