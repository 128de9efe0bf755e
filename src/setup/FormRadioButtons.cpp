// The one-of-N choice dialog.

#include "setup/FormRadioButtons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui_common/QtText.h"

namespace wyx {

TRadioButtonsForm::TRadioButtonsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("RadioButtonsForm");
    setWindowTitle("RadioButtonsForm");
    RadioGroup1 = new QGroupBox("RadioGroup1", this);
    RadioGroup1->setObjectName("RadioGroup1");
    // The group tracks which button is checked, while choiceLayout_ only places the buttons;
    // AddItem has to register a new button with both.
    choices_ = new QButtonGroup(this);
    choices_->setExclusive(true);
    choiceLayout_ = new QVBoxLayout(RadioGroup1);

    ButtonOk = new QPushButton("&OK", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("&Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1, 1);
    layout->addLayout(buttons);
    setMinimumWidth(260);
}

void TRadioButtonsForm::ClearItems()
{
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop. Deleting a button also takes it out of its parent and layout.
    for (QAbstractButton* button : choices_->buttons()) {
        choices_->removeButton(button);
        delete button;
    }
}

void TRadioButtonsForm::AddItem(const std::string& text)
{
    auto* radio = new QRadioButton(ToQString(text), RadioGroup1);
    // The number is the count before this button joins the group: the first choice is RadioItem0,
    // and numbering restarts after ClearItems.
    radio->setObjectName(QStringLiteral("RadioItem%1").arg(choices_->buttons().size()));
    // No ID is given, because choices are found and reported by their text. Two choices with the
    // same text cannot be told apart by the caller.
    choices_->addButton(radio);
    choiceLayout_->addWidget(radio);
}

void TRadioButtonsForm::SetGroupCaption(const std::string& text) { RadioGroup1->setTitle(ToQString(text)); }

void TRadioButtonsForm::SelectItem(const std::string& text)
{
    const QString wanted = ToQString(text);
    // The comparison is exact, including case. The stored text is compared, so an "&" that Qt
    // displays as a shortcut mark must be in the wanted text too.
    for (QAbstractButton* button : choices_->buttons())
        if (button->text() == wanted) {
            button->setChecked(true);
            return;
        }
}

std::string TRadioButtonsForm::GetSelected() const
{
    const QAbstractButton* chosen = choices_->checkedButton();
    // Qt returns null when nothing is checked, as after ClearItems or before the first choice.
    return chosen ? FromQString(chosen->text()) : std::string();
}

int TRadioButtonsForm::ItemCount() const { return static_cast<int>(choices_->buttons().size()); }

}  // namespace wyx
