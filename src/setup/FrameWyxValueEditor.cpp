// The value editor base, its factory and the free-text and choice editors.

#include "setup/FrameWyxValueEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/WYXIds.h"
#include "model/MProperty.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FrameCryptoEditor.h"
#include "ui_common/QtText.h"

namespace wyx {

// Edits one WYX ID value in a single row of controls. The factory picks an editor class from the
// ID and hands it the property and the value; it does not fill the controls, so ViewUpdate has to
// follow. The text and choice editors read the property when there is one and the bare value
// otherwise. Their change handlers compare the control with that reference to show the reset
// button, and Apply checks a changed text before writing it back.
TMWyxValueEditor::TMWyxValueEditor(QWidget* owner) : TMObserverFrame(owner)
{
    setObjectName("MWyxValueEditor");
    // Derived constructors put their controls and their own layout on Panel1, which exists by then
    // because this constructor runs first.
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
}

TMWyxValueEditor::~TMWyxValueEditor() = default;

std::vector<TMProperty*> TMWyxValueEditor::GetProperties()
{
    if (!EditedProperty)
        return {};
    return {EditedProperty};
}

uint16_t TMWyxValueEditor::EditedId() const
{
    // Must agree with the source of the reference text: with a property set, EditedValue.ID is
    // ignored.
    return EditedProperty ? EditedProperty->GetWyxId() : EditedValue.ID;
}

std::unique_ptr<TMWyxValueEditor> TMWyxValueEditor::CreateEditor(TMProperty* property, const TWYXValue& value,
                                                                 QWidget* parent, const std::string& title)
{
    const uint16_t id = property ? property->GetDefinition().id : value.ID;
    const _WyxParameterInfo definition = TWYXIdentifiers::GetDefinitionByID(id);
    if (IsPrefixedStringId(id))
        return nullptr;
    std::unique_ptr<TMWyxValueEditor> editor;
    // The key test comes first, so a key ID gets the key editor even if its definition is static.
    // A definition counts only when it carries the ID that was asked for; otherwise the ID falls
    // through to free text.
    if (IsCryptoKeyId(id))
        editor = std::make_unique<TMFrameCryptoEditor>();
    else if (definition.id == id && definition.kind == ekStatic)
        editor = std::make_unique<TMFrameStaticChoiceEditor>();
    else
        editor = std::make_unique<TMFrameDynamicValueEditor>();
    editor->SetProperty(property);
    editor->SetValue(value);
    // The Qt parent and the returned pointer both own the editor from here on. Deleting the editor
    // first takes it out of the parent, so the caller must destroy or release the pointer before
    // the parent goes. Changing the parent also hides the widget until it is shown again.
    editor->setParent(parent);
    editor->SetTitle(title);
    return editor;
}

// ---- free text ----

TMFrameDynamicValueEditor::TMFrameDynamicValueEditor(QWidget* owner) : TMWyxValueEditor(owner)
{
    setObjectName("MFrameDynamicValueEditor");
    LabelName = new QLabel(Panel1);
    LabelName->setObjectName("LabelName");
    // Plain text keeps a name that looks like markup from being rendered as such.
    LabelName->setTextFormat(Qt::PlainText);
    ButtonReset = new QPushButton("reset", Panel1);
    ButtonReset->setObjectName("ButtonReset");
    ButtonReset->setFixedWidth(39);
    ButtonReset->hide();
    EditValue = new QLineEdit(Panel1);
    EditValue->setObjectName("EditValue");
    EditValue->setFixedWidth(200);
    EditValue->setToolTip("Press ENTER to save ESC to cancel");
    EditValue->installEventFilter(this);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(10, 2, 2, 2);
    layout->addWidget(LabelName, 1);
    layout->addWidget(ButtonReset);
    layout->addWidget(EditValue);
    resize(400, 30);
    // textChanged also fires when setText changes the text from code, so loading and resetting run
    // the same comparison as typing.
    connect(EditValue, &QLineEdit::textChanged, this, [this] { EditValueChange(); });
    connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
}

std::string TMFrameDynamicValueEditor::ReferenceText()
{
    return EditedProperty ? EditedProperty->GetValue() : EditedValue.Value;
}

void TMFrameDynamicValueEditor::ViewUpdate()
{
    // Cleared by hand because setText emits no textChanged when the text stays the same.
    QFont font = EditValue->font();
    font.setBold(false);
    EditValue->setFont(font);
    EditValue->setText(ToQString(EditedValue.Value));
    if (EditedProperty)
        EditValue->setText(ToQString(EditedProperty->GetValue()));
    LabelName->setText(ToQString(TWYXIdentifiers::GetName(EditedId())));
}

void TMFrameDynamicValueEditor::EditValueChange()
{
    // The comparison is with the current value, not with the previous keystroke: with "12" stored,
    // typing "123" turns the text bold and shows the button, and deleting the "3" undoes both.
    const bool changed = FromQString(EditValue->text()) != ReferenceText();
    QFont font = EditValue->font();
    font.setBold(changed);
    EditValue->setFont(font);
    ButtonReset->setVisible(changed);
    EditValue->repaint();
}

void TMFrameDynamicValueEditor::ButtonResetClick()
{
    EditValue->setText(ToQString(ReferenceText()));
    ViewUpdate();
}

bool TMFrameDynamicValueEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key. Otherwise Escape could travel on to an enclosing dialog and
    // close it instead of only undoing the edit.
    if (watched == EditValue && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        ButtonResetClick();
        return true;
    }
    return TMWyxValueEditor::eventFilter(watched, event);
}

void TMFrameDynamicValueEditor::Apply()
{
    const std::string text = FromQString(EditValue->text());
    // Checked before anything is written; an unchanged text is no new value.
    if (text != ReferenceText())
        CheckTypedValue(EditedId(), text);
    // EditedValue gets the text in both cases, so GetValue() returns what was applied. An
    // exception from the check above skips both writes.
    if (EditedProperty)
        EditedProperty->SetValue(text);
    EditedValue.Value = text;
}

// ---- static choices ----

TMFrameStaticChoiceEditor::TMFrameStaticChoiceEditor(QWidget* owner) : TMWyxValueEditor(owner)
{
    setObjectName("MFrameStaticChoiceEditor");
    LabelTitle = new QLabel(Panel1);
    LabelTitle->setObjectName("LabelTitle");
    LabelTitle->setTextFormat(Qt::PlainText);
    ButtonReset = new QPushButton("reset", Panel1);
    ButtonReset->setObjectName("ButtonReset");
    ButtonReset->setFixedWidth(39);
    ButtonReset->hide();
    ComboBoxStaticChoices = new QComboBox(Panel1);
    ComboBoxStaticChoices->setObjectName("ComboBoxStaticChoices");
    ComboBoxStaticChoices->setFixedWidth(200);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(10, 2, 2, 2);
    layout->addWidget(LabelTitle, 1);
    layout->addWidget(ButtonReset);
    layout->addWidget(ComboBoxStaticChoices);
    resize(400, 29);
    // activated fires only for a choice the person makes, so refilling the box in LoadChoices does
    // not run ChoiceChange.
    connect(ComboBoxStaticChoices, &QComboBox::activated, this, [this] { ChoiceChange(); });
    connect(ButtonReset, &QPushButton::clicked, this, [this] { LoadChoices(); });
}

void TMFrameStaticChoiceEditor::LoadChoices()
{
    ComboBoxStaticChoices->clear();
    // Choices and the rows of the box are filled in the same order; Apply relies on this when it
    // uses the row as an index into Choices.
    Choices = TWYXIdentifiers::GetStaticChoices(EditedId());
    for (const auto& choice : Choices)
        ComboBoxStaticChoices->addItem(ToQString(choice.first));
    // A bare value that matches no choice gives -1, which leaves the box without a selection, and
    // Apply then writes nothing.
    const int index = EditedProperty ? EditedProperty->GetChoiceIndex()
                                     : ComboBoxStaticChoices->findText(ToQString(EditedValue.Value), Qt::MatchExactly);
    ComboBoxStaticChoices->setCurrentIndex(index);
}

void TMFrameStaticChoiceEditor::ViewUpdate()
{
    LabelTitle->setText(ToQString(EditedProperty ? EditedProperty->GetDisplayText()
                                                 : TWYXIdentifiers::GetName(EditedValue.ID)));
    raise();
    LoadChoices();
    ComboBoxStaticChoices->update();
    show();
}

void TMFrameStaticChoiceEditor::ChoiceChange()
{
    const std::string reference = EditedProperty ? EditedProperty->GetValue() : EditedValue.Value;
    ButtonReset->setVisible(FromQString(ComboBoxStaticChoices->currentText()) != reference);
}

void TMFrameStaticChoiceEditor::Apply()
{
    const int index = ComboBoxStaticChoices->currentIndex();
    if (index < 0 || index >= static_cast<int>(Choices.size()))
        return;
    const std::string& choice = Choices[static_cast<size_t>(index)].first;
    // A choice equal to the current value skips the check, as in the free-text editor. The
    // property takes the row number rather than the text, so its choices must be numbered in the
    // order of the box.
    if (choice != (EditedProperty ? EditedProperty->GetValue() : EditedValue.Value))
        CheckTypedValue(EditedId(), choice);
    if (EditedProperty)
        EditedProperty->SetChoiceIndex(index);
    EditedValue.Value = Choices[static_cast<size_t>(index)].first;
}

}  // namespace wyx
