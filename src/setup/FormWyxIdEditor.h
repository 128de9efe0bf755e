#pragma once
// The dialog that edits one WYX ID value with the editor its definition asks for: a modem's
// property (the key editor edits all three keys of that modem) or a bare value.

#include <QDialog>
#include <memory>

#include "protocol/WYXValue.h"

class QLabel;
class QPushButton;

namespace wyx {

class TMProperty;
class TMWyxValueEditor;

class TMWyxIdEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TMWyxIdEditorForm(QWidget* parent = nullptr);
    ~TMWyxIdEditorForm() override;

    // Null, or an ID that has no editor here, leaves the dialog without an editor: it says so
    // and OK writes nothing.
    void SetProperty(TMProperty* property);
    void SetValue(const TWYXValue& value);
    TWYXValue GetValue() const { return Value; }
    // (value text, ID) of every property the editor wrote on OK.
    TdWYXValues GetValues() const { return Values; }
    TMWyxValueEditor* GetEditor() const { return Editor.get(); }

    void ButtonOkClick();

    QWidget* PanelFrame;
    QLabel* LabelNoEditor;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void PlaceEditor();

    std::unique_ptr<TMWyxValueEditor> Editor;
    TWYXValue Value;
    TdWYXValues Values;
};

}  // namespace wyx
