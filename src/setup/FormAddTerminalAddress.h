#pragma once
// The terminal address dialog: one terminal address typed in the notation of the network's
// protocol, checked while it is typed (legal, free in the network) and shown as the bytes of the
// packet. Created once and reused.

#include <QDialog>
#include <cstdint>

#include "model/MServices.h"
#include "model/MTerminalAddressCheck.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wyx {

class TMModem;
class TMNetwork;

class TAddTerminalAddressForm : public QDialog, public ITerminalAddressDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Terminal address of modem ";

    explicit TAddTerminalAddressForm(QWidget* parent = nullptr);
    ~TAddTerminalAddressForm() override;

    // The modem named in the caption and, as the network, its network; null changes nothing.
    void SetModem(TMModem* modem) override;
    // The network only, without a modem.
    void SetNetwork(TMNetwork* network);
    void SetValueText(const std::string& text) override;
    bool ShowModal() override;
    // The last legal address; -1 for none.
    int GetAddress() override { return static_cast<int>(Address); }
    void SetAddress(int address) override { Address = static_cast<uint32_t>(address); }
    // An address that counts as free although a modem holds it; -1 for none.
    void SetOriginalAddress(int address) override { Editing = address; }

    // What the indicator shows now.
    TTerminalAddressCheck GetCheck() const { return check_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void EditValueChange();
    void RefreshLabels();
    void ShowAddress();
    void ShowIndicator(const char* color, const QString& message, bool okEnabled);

    TMNetwork* Network = nullptr;
    TMModem* Modem = nullptr;
    TTerminalAddressRules Rules;
    uint32_t Address = 0xFFFFFFFFu;
    int64_t Editing = -1;
    TTerminalAddressCheck check_ = TTerminalAddressCheck::Empty;

    QFrame* ShapeIndicator;
    QLabel* LabelMessage;
    QLabel* LabelProtocol;
    QLabel* LabelInputAs;
    QLabel* LabelLength;
    QLineEdit* EditValue;
    QLabel* Addr4;
    QLabel* Addr3;
    QLabel* Addr2;
    QLabel* Addr1;
    QLabel* LabelFormat;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

}  // namespace wyx
