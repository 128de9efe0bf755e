#pragma once
// The detect-modem dialog "Unknown Modem Found": the modem attached to a network's port has a
// serial number no modem of the network carries; the person picks the modem it is or has it
// added as a new one. Created once and reused.

#include <QDialog>
#include <string>
#include <vector>

#include "model/MServices.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace wyx {

class TMModem;
class TMNetwork;

class TDetectModemForm : public QDialog, public IDetectModemDialog {
    Q_OBJECT
public:
    explicit TDetectModemForm(QWidget* parent = nullptr);
    ~TDetectModemForm() override;

    void SetNetwork(TMNetwork* network) override { Network = network; }
    void SetSerialNumber(const std::string& serial) override;
    bool ShowModal() override;
    bool IsAddNew() const override { return AddNew; }
    TMModem* GetModem() const override { return Modem; }

    // Handlers.
    void ButtonOKClick();
    void ButtonNewClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    TMNetwork* Network = nullptr;
    std::vector<TMModem*> Candidates;
    TMModem* Modem = nullptr;
    bool AddNew = false;

    QLabel* LabelNewModem;
    QLabel* LabelSerial;
    QTableWidget* StringGrid1;
    QPushButton* ButtonOK;
    QPushButton* ButtonNew;
};

}  // namespace wyx
