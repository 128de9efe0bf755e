// The new-password dialog: two edits that show "*" and must agree.

#include "setup/FormChangePassword.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Dialogs.h"
#include "ui_common/QtText.h"

namespace wyx {

// Asks for a new password twice and accepts only when both entries are equal. OK goes through the
// comparison, a mismatch leaves the dialog open with both texts in place, and Cancel rejects at
// once. Closing the dialog does not empty the edits, so a caller reads the password after
// acceptance and then clears both.
TChangePasswordForm::TChangePasswordForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ChangePasswordForm");
    setWindowTitle("Change password");
    EditNewPassword = new QLineEdit(this);
    EditNewPassword->setObjectName("EditNewPassword");
    EditRetypePassword = new QLineEdit(this);
    EditRetypePassword->setObjectName("EditRetypePassword");
    for (QLineEdit* edit : {EditNewPassword, EditRetypePassword})
        edit->setEchoMode(QLineEdit::Password);

    auto* fields = new QFormLayout;
    fields->addRow("New password", EditNewPassword);
    fields->addRow("Retype password", EditRetypePassword);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("ButtonOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("ButtonCancel");
    // QDialog makes its push buttons auto-default. With that off, Enter stays with OK even while
    // Cancel has the focus.
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TChangePasswordForm::GetPassword() const { return FromQString(EditNewPassword->text()); }

void TChangePasswordForm::ClearPasswords()
{
    EditNewPassword->clear();
    EditRetypePassword->clear();
}

void TChangePasswordForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    EditNewPassword->setFocus();
}

void TChangePasswordForm::ButtonOKClick()
{
    // The comparison is exact, including case and blanks. Two empty edits also agree, so an empty
    // password passes.
    if (EditNewPassword->text() != EditRetypePassword->text()) {
        ShowInfoBox("The two passwords do not match!");
        return;
    }
    accept();
}

}  // namespace wyx
