#pragma once
// The encryption key editor: both keys and their checksum of one modem, derived from a pass
// phrase or typed. Stored keys are never shown, and only keys that were generated or typed are
// written.

#include <vector>

#include "setup/FrameWyxValueEditor.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QButtonGroup;
class QRadioButton;

namespace wyx {

class TMModem;

class TMFrameCryptoEditor : public TMWyxValueEditor {
    Q_OBJECT
public:
    explicit TMFrameCryptoEditor(QWidget* owner = nullptr);
    ~TMFrameCryptoEditor() override;

    void ViewUpdate() override;
    // A property of a modem: the editor edits that modem's three key properties, whichever of
    // them was asked for. Anything else leaves the editor without properties.
    void SetProperty(TMProperty* property) override;
    // Writes the keys that were generated or typed (and then the checksum); with neither it
    // writes nothing. The value stays.
    void Apply() override;
    // The properties the last Apply wrote to.
    std::vector<TMProperty*> GetProperties() override;

    void ButtonGenerateKeyClick();

    TMProperty* RadioKeyProperty = nullptr;
    TMProperty* AuxKeyProperty = nullptr;
    TMProperty* KeyMaterialHashProperty = nullptr;

    QGroupBox* RadioGroup1;
    QRadioButton* RadioGenerate;
    QRadioButton* RadioManual;
    QGroupBox* GroupBoxgenerate;
    QLabel* LabelPasswd;
    QLineEdit* LabeledEditPasswd;
    QCheckBox* CheckBoxShowPassword;
    QPushButton* ButtonGenerateKey;
    QGroupBox* GroupBoxManualFeed;
    QLabel* LabelRadioKey;
    QLineEdit* LabeledEditRadioKey;
    QLabel* LabelAuxKey;
    QLineEdit* LabeledEditAuxKey;
    QGroupBox* GroupBox1;
    QLabel* LabelNotes;
    QGroupBox* GroupBox2;
    QLabel* LabelKeyMaterialHash;
    QLineEdit* LabeledEditKeyMaterialHash;
    QLabel* LabelNoModem;

private:
    void RadioGroup1Click();
    void CheckBoxShowPasswordClick();

    std::vector<TMProperty*> written_;
};

}  // namespace wyx
