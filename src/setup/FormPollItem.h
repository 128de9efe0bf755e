#pragma once
// The poll item dialog: one entry of the monitoring poll list edited by hand (command, WYX ID,
// value, target modem, comm port, time-out, retry count). Created once and reused: the caller
// puts an item into EditedItem, shows the dialog and reads EditedItem after OK.

#include <QDialog>
#include <memory>

#include "model/MPollItem.h"

namespace Ui {
class PollItemForm;
}

namespace wyx {

class ISelectStringDialog;
class TMNetwork;

class TPollItemForm : public QDialog {
    Q_OBJECT
public:
    // The selection dialog of "Select..." is the caller's and outlives this one.
    TPollItemForm(ISelectStringDialog& selectDialog, QWidget* parent = nullptr);
    ~TPollItemForm() override;

    TMPollItem EditedItem;

    // Handlers.
    void RadioGroupTypeClick();
    void ComboBoxTargetNetworkSelect();
    void ButtonSelectClick();
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FillNetworks();
    void FillModems();
    TMNetwork* SelectedNetwork() const;

    std::unique_ptr<Ui::PollItemForm> ui;
    ISelectStringDialog& selectDialog_;
};

}  // namespace wyx
