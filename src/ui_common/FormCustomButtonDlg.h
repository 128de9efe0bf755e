#pragma once
// The three-button dialog: a word-wrapped message above OK, a custom button and Cancel.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CustomButtonDlg;
}

namespace wyx {

class TFormCustomButtonDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormCustomButtonDlg(QWidget* parent = nullptr);
    ~TFormCustomButtonDlg() override;

    // Sets caption, message and custom caption, shows the dialog modally and returns 1 (OK),
    // 6 (custom button) or 2 (Cancel, Escape or the window's close button).
    int Execute(const std::string& caption, const std::string& text,
                const std::string& customCaption);

private:
    // Makes the window high enough for the whole message at its width.
    void FitMessage();

    std::unique_ptr<Ui::CustomButtonDlg> ui_;
    int designedMinimumHeight_ = 0;
};

}  // namespace wyx
