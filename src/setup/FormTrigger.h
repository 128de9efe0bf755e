#pragma once
// The trigger dialog: one monitoring trigger's name, condition, threshold, WYX ID, target (the
// system, a network or a modem), alarm flag and actions. Created once and reused: the caller
// puts a trigger into EditedTrigger and reads it back after OK; OK also maps the checked actions
// to the trigger in the current system's monitoring settings.

#include <QDialog>
#include <memory>
#include <vector>

#include "model/MTrigger.h"

namespace Ui {
class TriggerForm;
}

namespace wyx {

class ISelectStringDialog;
class TMNetwork;

class TTriggerForm : public QDialog {
    Q_OBJECT
public:
    // The text the WYX ID field shows for conditions that watch no value.
    static constexpr const char* kNotApplicable = "<not applicable>";

    // The selection dialog of "Select..." is the caller's and outlives this one.
    TTriggerForm(ISelectStringDialog& selectDialog, QWidget* parent = nullptr);
    ~TTriggerForm() override;

    TMTrigger EditedTrigger;
    // The conditions offered, in the order of the type list.
    const std::vector<int32_t> ConditionCodes = {tcNotResponding, tcLessThan,  tcGreaterThan, tcDropsBelow,
                                                 tcRaisesAbove,   tcLinkBreaks, tcLinkOk};

    // Handlers.
    void ComboBoxTypeSelect();
    void RadioGroup1Click();
    void ComboBoxTargetNetworkSelect();
    void ButtonSelectClick();
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FillTypes();
    void FillNetworks();
    void FillModems();
    int AppliesTo() const;
    void SetAppliesTo(int item);
    TMNetwork* SelectedNetwork() const;

    std::unique_ptr<Ui::TriggerForm> ui;
    ISelectStringDialog& selectDialog_;
};

}  // namespace wyx
