// The value editor dialog.

#include "setup/FormWyxIdEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/WYXIds.h"
#include "model/MProperty.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FrameWyxValueEditor.h"
#include "ui_common/QtText.h"

namespace wyx {

// Edits one value in a modal dialog: SetProperty or SetValue builds the matching editor inside
// PanelFrame, and PlaceEditor shows it or the label that says there is none. OK has the editor
// apply its input and then copies the results into Value and Values, which the caller reads after
// the dialog has closed. Hiding the dialog destroys the editor, so SetProperty or SetValue has to
// be called again before each showing.
TMWyxIdEditorForm::TMWyxIdEditorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("MWyxIdEditorForm");
    PanelFrame = new QWidget(this);
    PanelFrame->setObjectName("PanelFrame");
    auto* frameLayout = new QVBoxLayout(PanelFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    LabelNoEditor = new QLabel("This value cannot be edited here.", this);
    LabelNoEditor->setObjectName("LabelNoEditor");
    LabelNoEditor->hide();
    ButtonOk = new QPushButton("&OK", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("&Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelFrame);
    layout->addWidget(LabelNoEditor);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMWyxIdEditorForm::~TMWyxIdEditorForm() = default;

void TMWyxIdEditorForm::PlaceEditor()
{
    // CreateEditor can give back null, so the label and the editor take turns here.
    LabelNoEditor->setVisible(!Editor);
    if (!Editor)
        return;
    PanelFrame->layout()->addWidget(Editor.get());
    Editor->show();
    // The editor fills its fields before adjustSize, so that the dialog is sized for the finished
    // content.
    Editor->ViewUpdate();
    adjustSize();
}

void TMWyxIdEditorForm::SetProperty(TMProperty* property)
{
    // The old editor and its results go first; otherwise GetValues could still return the
    // properties of an earlier edit.
    Editor.reset();
    Values.clear();
    if (!property) {
        DebugLog("TMWyxIdEditorForm::SetProperty: no property");
        LabelNoEditor->show();
        return;
    }
    const _WyxParameterInfo definition = property->GetDefinition();
    Value = TWYXValue(kWyxNoId, "");
    Editor = TMWyxValueEditor::CreateEditor(property, TWYXValue(kWyxNoId, ""), PanelFrame,
                                            EditorKindName(definition.kind));
    setWindowTitle(ToQString("Editing " + property->GetDisplayText()));
    PlaceEditor();
}

void TMWyxIdEditorForm::SetValue(const TWYXValue& value)
{
    Editor.reset();
    Values.clear();
    // Until OK there is no result: Cancel gives back no value.
    Value = TWYXValue(kWyxNoId, "");
    Editor = TMWyxValueEditor::CreateEditor(nullptr, value, PanelFrame, "");
    setWindowTitle(ToQString("Editing " + TWYXIdentifiers::GetName(value.ID)));
    PlaceEditor();
}

void TMWyxIdEditorForm::ButtonOkClick()
{
    if (Editor) {
        try {
            Editor->Apply();
        } catch (const EInvalidValue& e) {
            // The dialog stays open on the typed text, which the person may correct.
            ShowInfoBox(e.what());
            return;
        }
        // The results are copied before accept, because accept hides the dialog and hideEvent then
        // destroys the editor. An editor that wrote several properties, such as two keys and a
        // checksum, gives three entries in Values.
        Value = Editor->GetValue();
        Values.clear();
        for (TMProperty* property : Editor->GetProperties())
            if (property)
                Values.emplace_back(property->GetWyxId(), property->GetValue());
    }
    accept();
}

void TMWyxIdEditorForm::hideEvent(QHideEvent* event)
{
    // This runs for OK and Cancel alike.
    QDialog::hideEvent(event);
    Editor.reset();
}

}  // namespace wyx
