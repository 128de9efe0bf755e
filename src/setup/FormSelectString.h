#pragma once
// The parameter selection dialog: a basic face with a few common parameter names and an
// advanced face with every text the caller offers. Created once and reused; the text taken by
// OK stays until the next OK.

#include <QDialog>
#include <QStringList>
#include <string>

#include "operations/MSelectWyxID.h"

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace wyx {

class TSelectStringDialog : public QDialog, public ISelectStringDialog {
    Q_OBJECT
public:
    explicit TSelectStringDialog(QWidget* parent = nullptr);
    ~TSelectStringDialog() override;

    void SetCaption(const std::string& caption) override;
    void SetStringList(const std::string& lines) override;
    void SetAdvanced(bool advanced) override;
    bool Execute() override;
    std::string GetSelectedText() const override { return SelectedText; }

    // The radio buttons of the basic face, top to bottom.
    QStringList BasicChoices() const;

    // Handlers.
    void RadioGroup1Click();
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SetRadioItems(const QStringList& items);

    QStringList BasicItems;
    bool Advanced = false;
    std::string SelectedText;

    QWidget* PanelBasic;
    QGroupBox* RadioGroup1;
    QVBoxLayout* radioLayout_;
    QButtonGroup* radioButtons_;
    QPushButton* ButtonAdvanced;
    QWidget* PanelAdvanced;
    QListWidget* ListBox1;
    QPushButton* ButtonBasic;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

}  // namespace wyx
