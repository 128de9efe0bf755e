#pragma once
// The small dialog in which a new setup-mode password is typed twice.

#include <QDialog>
#include <string>

class QLineEdit;

namespace wyx {

class TChangePasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TChangePasswordForm(QWidget* parent = nullptr);

    // The "New password" edit's text.
    std::string GetPassword() const;
    // Empties both edits, so that no password stays in the dialog after its use.
    void ClearPasswords();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ButtonOKClick();

    QLineEdit* EditNewPassword;
    QLineEdit* EditRetypePassword;
};

}  // namespace wyx
