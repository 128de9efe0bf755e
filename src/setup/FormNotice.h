#pragma once
// The notice dialog: a notice over a box of details, closed only with OK.

#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace wyx {

class TNoticeForm : public QDialog {
    Q_OBJECT
public:
    explicit TNoticeForm(QWidget* parent = nullptr);

    void SetNotice(const std::string& text);
    void SetDetails(const std::string& text);

    QFrame* PanelNotice;
    QLabel* LabelNotice;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
};

}  // namespace wyx
