#pragma once
// "Serial port settings": the port name, speed, data bits, parity and stop bits of the serial
// line that the connection dialog edits.

#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;

namespace wyx {

class TSerialSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSerialSettingsForm(QWidget* parent = nullptr);

    void SetPort(const std::string& port);
    std::string GetPort() const;
    // A text that is no decimal number selects "9600"; a number that is no listed speed selects
    // none.
    void SetSpeed(const std::string& speed);
    // The selected speed; with none selected, "9600".
    std::string GetSpeed() const;
    // Exactly three characters: data bits, parity letter (E, M, N, O, S in any case; another
    // selects none), stop bits. Any other text changes nothing.
    void SetSettings(const std::string& settings);
    // Data bits, parity letter ("N" when none is selected), stop bits: "8E2".
    std::string GetSettings() const;

    QLineEdit* EditPort;
    QComboBox* ComboSpeed;
    QComboBox* ComboDataBits;
    QComboBox* ComboParity;
    QComboBox* ComboStopBits;
};

}  // namespace wyx
