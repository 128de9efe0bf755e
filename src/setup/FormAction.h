#pragma once
// The action dialog: defines a new monitoring action (a shell command or a line written to a
// file) or edits an existing one of any kind in place. Created once and reused.

#include <QDialog>
#include <memory>

namespace Ui {
class ActionForm;
}

class QWidget;

namespace wyx {

class TMAction;

class TActionForm : public QDialog {
    Q_OBJECT
public:
    explicit TActionForm(QWidget* parent = nullptr);
    ~TActionForm() override;

    // The action edited in place (the caller's), or null for a new one. After OK on a new action
    // it points at the action the dialog made, which stays the dialog's until ClearAction.
    TMAction* EditedAction = nullptr;
    // Forgets the edited action and frees one that the dialog made.
    void ClearAction();

    // The page of each action kind; null for another code.
    QWidget* PageOfType(int32_t type) const;

    // Handlers.
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ShowOnlyPage(QWidget* page);

    std::unique_ptr<Ui::ActionForm> ui;
    std::unique_ptr<TMAction> created_;
};

}  // namespace wyx
