#pragma once
// The editors of one WYX ID value: the common base, the factory that picks the editor by the
// ID's definition, and the free-text and choice editors. Each edits a modem's property or a
// bare value, and writes only on Apply.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/WYXValue.h"
#include "ui_common/MObserverFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wyx {

class TMProperty;

class TMWyxValueEditor : public TMObserverFrame {
    Q_OBJECT
public:
    explicit TMWyxValueEditor(QWidget* owner = nullptr);
    ~TMWyxValueEditor() override;

    // The editor for the property (or, without one, for the value's ID): none for the IDs whose
    // values carry a prefix byte, the key editor for the encryption-key IDs, the choice editor
    // for IDs with static choices, the free-text editor for every other ID.
    static std::unique_ptr<TMWyxValueEditor> CreateEditor(TMProperty* property, const TWYXValue& value,
                                                          QWidget* parent, const std::string& title);

    void ViewUpdate() override = 0;
    std::string GetSelection() override { return {}; }
    TMObserverFrame* CreateNew(QWidget*) override { return nullptr; }

    virtual void SetProperty(TMProperty* property) { EditedProperty = property; }
    // Writes the edit into the property (when there is one) and into the value. A changed text
    // that the ID's value type cannot take raises EInvalidValue (MProperty.h) and writes nothing.
    virtual void Apply() = 0;
    // The properties Apply wrote to.
    virtual std::vector<TMProperty*> GetProperties();
    virtual void SetTitle(const std::string& title) { EditorTitle = title; }

    TMProperty* GetProperty() const { return EditedProperty; }
    void SetValue(const TWYXValue& value) { EditedValue = value; }
    TWYXValue GetValue() const { return EditedValue; }

protected:
    // The ID being edited: the property's, else the value's.
    uint16_t EditedId() const;

    QWidget* Panel1;
    std::string EditorTitle;
    TMProperty* EditedProperty = nullptr;
    TWYXValue EditedValue;
};

// Free text: bold with a "reset" button while the text differs from the current value.
class TMFrameDynamicValueEditor : public TMWyxValueEditor {
    Q_OBJECT
public:
    explicit TMFrameDynamicValueEditor(QWidget* owner = nullptr);
    void ViewUpdate() override;
    void Apply() override;

    QLabel* LabelName;
    QLineEdit* EditValue;
    QPushButton* ButtonReset;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string ReferenceText();
    void EditValueChange();
    void ButtonResetClick();
};

// One of the ID's static choices.
class TMFrameStaticChoiceEditor : public TMWyxValueEditor {
    Q_OBJECT
public:
    explicit TMFrameStaticChoiceEditor(QWidget* owner = nullptr);
    void ViewUpdate() override;
    // Nothing chosen: nothing is written.
    void Apply() override;

    QLabel* LabelTitle;
    QComboBox* ComboBoxStaticChoices;
    QPushButton* ButtonReset;
    std::vector<std::pair<std::string, std::string>> Choices;

private:
    void LoadChoices();
    void ChoiceChange();
};

}  // namespace wyx
