#pragma once
// "Select Modems": lists the modems of a network by name and gives back the ones the person
// selects (the main window's modem replacement and the modem page's import use it).

#include <QDialog>
#include <string>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace wyx {

class TMModem;
class TMNetwork;

class TfrmModemList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModemList(QWidget* owner = nullptr);
    ~TfrmModemList() override;

    // Lists the network's modems in network order; null leaves the list empty.
    void SetNetwork(TMNetwork* network);
    // Multiple selection with the "All" and "None" buttons, or single selection without them.
    void SetMultiSelect(bool multi);
    void ResetSelection() { Cursor = 0; }
    // The next selected modem from the cursor on (the cursor stays on it, so a second call gives
    // the same one); null when no further item is selected or its modem is gone.
    TMModem* GetSelectedModem();
    // The dialog shown modally; true on OK.
    bool ShowModal();

    // Not owned. The modems are kept by object ID and found again in it on every use.
    TMNetwork* Network = nullptr;
    std::vector<std::string> ModemIds;
    int Cursor = 0;

    QGroupBox* GroupBox1;
    QListWidget* ListBox1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace wyx
