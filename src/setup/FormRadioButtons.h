#pragma once
// The one-of-N choice dialog: the caller sets the caption, the group's caption and the choices,
// shows it modally and reads the chosen text after OK.

#include <QDialog>
#include <string>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace wyx {

class TRadioButtonsForm : public QDialog {
    Q_OBJECT
public:
    explicit TRadioButtonsForm(QWidget* parent = nullptr);

    // Removes every choice; none is chosen afterwards.
    void ClearItems();
    void AddItem(const std::string& text);
    void SetGroupCaption(const std::string& text);
    // Chooses the first choice with exactly this text; without one the choice stays as it was.
    void SelectItem(const std::string& text);
    // The chosen choice's text; empty when none is chosen.
    std::string GetSelected() const;
    int ItemCount() const;

    QGroupBox* RadioGroup1;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    QButtonGroup* choices_;
    QVBoxLayout* choiceLayout_;
};

}  // namespace wyx
