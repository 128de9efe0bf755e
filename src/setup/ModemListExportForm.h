#pragma once
// "Export modem list": the network's modem list as tab- or comma-separated text that the person
// copies to the clipboard and pastes into a spreadsheet.

#include <QDialog>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wyx {

class TMNetwork;

class TFormModemListExport : public QDialog {
    Q_OBJECT
public:
    explicit TFormModemListExport(QWidget* owner = nullptr);
    ~TFormModemListExport() override;

    // Shows the list of the network modally; true when the person copied it.
    bool Execute(TMNetwork* network);
    // What the dialog shows when it opens: its captions and the text in the chosen format.
    void Prepare(TMNetwork* network);
    // Rebuilds the text in the chosen format; without a network nothing changes.
    void ComboBox1Change();
    // Copies the whole text to the clipboard and closes the dialog with OK.
    void Button1Click();

    // The text as it goes to the clipboard, every line ending with CR LF.
    const std::string& GetExportText() const { return exportText_; }

    // Not owned; null until Execute or Prepare. Only used while the dialog is shown.
    TMNetwork* Network = nullptr;
    QComboBox* ComboBox1;
    QPlainTextEdit* Memo1;
    QLabel* LabelHint;
    QPushButton* Button1;
    QPushButton* Button2;
    QAction* EditCopy1;

private:
    std::string exportText_;
};

}  // namespace wyx
