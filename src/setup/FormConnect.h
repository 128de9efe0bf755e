#pragma once
// The connection dialog: how the set-up tool reaches a modem (a serial port of the serial-port
// server on this machine or on another one, or a raw TCP port), the serial line's settings, the
// ports a server offers ("Detect serial ports") and a test that reads the attached modem's serial
// number, name and model. It edits one comm module's settings in place; only OK writes them.

#include <QDialog>
#include <array>
#include <string>

#include "model/MServices.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace wyx {

class TSerialSettingsForm;
class TWYXCommModule;

class TConnectForm : public QDialog, public IConnectionDialog {
    Q_OBJECT
public:
    explicit TConnectForm(QWidget* parent = nullptr);
    ~TConnectForm() override;

    // ---- what callers use ----
    void SetConnection(TWYXCommModule* comm) override;
    TWYXCommModule* GetConnection() override { return comm_; }
    bool ShowModal() override;

    // ---- the dialog's operations (tests call them as the buttons do) ----
    void LoadSettings();
    // Writes the controls into the module; raises Exception when a number field is no decimal
    // integer, before anything is written.
    void ApplySettings();
    void UpdateButtons();
    // "Detect serial ports": failures reach the caller after the module has its settings back.
    void DetectPorts();
    // "&Test connection": the module keeps its settings whatever happens.
    void TestConnection();
    // Copies the grid row's port, speed and settings into the serial edits; rows beyond the
    // grid are ignored.
    void UseGridRow(int row);
    // "Change port settings...." and a click on a serial edit.
    void ChangePortSettings();
    // "&OK": true when the settings were written (the dialog then ends with OK).
    bool OkClick();
    int SelectedStyle() const;
    void SelectStyle(int style);

    TSerialSettingsForm* SerialSettingsForm() const { return serialForm_; }

    QTabWidget* PageControl1;
    QGroupBox* RadioGroupConnectUsing;
    QButtonGroup* styleButtons_;
    QLabel* LabelAddress;
    QLineEdit* EditAddress;
    QLabel* LabelPort;
    QLineEdit* EditPort;
    QLabel* LabelDefaultPort;
    QGroupBox* GroupSerialPort;
    QLineEdit* EditSerialPort;
    QLineEdit* EditSerialBPS;
    QLineEdit* EditSerialSettings;
    QPushButton* ButtonChangePortSettings;
    QPushButton* ButtonDetectPorts;
    QLabel* LabelPortsAvailable;
    QTableWidget* GridPorts;
    QLabel* LabelNote;
    QGroupBox* RadioGroupSendingMode;
    QRadioButton* RadioOffline;
    QRadioButton* RadioOnline;
    QSpinBox* EditTimeout;
    QSpinBox* EditOnlineTimeout;
    QCheckBox* CheckBoxPassword;
    QGroupBox* GroupPasswordOptions;
    QLineEdit* EditTrigger;
    QLineEdit* EditPassword;
    QLabel* LabelTest;
    QPushButton* ButtonTest;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StyleChanged(int style);
    void SetTitleRow();
    // Runs an operation of a button; its failure is shown.
    void Guarded(void (TConnectForm::*operation)());

    TWYXCommModule* comm_ = nullptr;
    TSerialSettingsForm* serialForm_;
    // The address and IP port remembered per connection style.
    std::array<QString, 3> addresses_{QStringLiteral("localhost"), QString(), QString()};
    std::array<QString, 3> ports_{QStringLiteral("55555"), QStringLiteral("55555"), QStringLiteral("55555")};
    int style_ = 0;
    bool loading_ = false;
};

}  // namespace wyx
