// The value editors: which editor an ID gets, the free-text and choice editors, and the key
// editor that writes only keys that were generated or typed.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Screenshots.h"
#include "UiTestSupport.h"
#include "foundation/WellKnownIds.h"
#include "model/MCryptoKeys.h"
#include "model/MModem.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormWyxIdEditor.h"
#include "setup/FrameCryptoEditor.h"
#include "setup/FrameWyxValueEditor.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;

namespace {

// Creates value editors, changes their widgets as a person would and checks what reaches the
// modem's properties. The usual path is to create the editor, let ViewUpdate fill its widgets,
// change them, call Apply and read the result back. The key tests go through the ID dialog
// instead, where ButtonOkClick takes the place of Apply. An editor works on a property or on a
// bare value, and both are covered. The modem is new for each test, while the application object
// lasts for the whole process.
class ValueEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any widget: Qt aborts when a QWidget is built without a QApplication.
        App();
        // A fatal failure here makes gtest skip the test body, so no test runs without the
        // definitions.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    }
    // Built before SetUp runs and destroyed after the test body's locals, so property pointers
    // held by the editors stay valid throughout.
    TMModem modem_;
};

}  // namespace

TEST_F(ValueEditors, TheFactoryPicksTheEditorByTheDefinition)
{
    struct Case {
        const char* id;
        const char* editor;  // objectName; "" for none
    } cases[] = {
        {"1.3208", ""},                            // a prefixed text: no editor
        {"5.348", ""},
        {"1.427", "MFrameCryptoEditor"},
        {"1.429", "MFrameCryptoEditor"},
        {"1.512", "MFrameStaticChoiceEditor"},     // STATIC
        {"1.769", "MFrameDynamicValueEditor"},
        {"1.3999", "MFrameDynamicValueEditor"},    // no definition
    };
    for (const Case& c : cases) {
        // With no property given, the ID in the value alone decides.
        auto editor = TMWyxValueEditor::CreateEditor(nullptr, TWYXValue(StringToWyxId(c.id), ""), nullptr, "");
        // A null editor becomes an empty string, so "no editor" is compared like any name.
        EXPECT_EQ(editor ? editor->objectName().toStdString() : std::string(), c.editor) << c.id;
    }
}

TEST_F(ValueEditors, FreeTextIsBoldWithResetWhileChangedAndEscapeRestores)
{
    TMProperty* name = modem_.GetProperty(kIdModemName);
    // LoadValue sets a starting value without marking the property for sync; the IsSyncNeeded
    // check below relies on that.
    name->LoadValue("North");
    auto editor = TMWyxValueEditor::CreateEditor(name, TWYXValue(kWyxNoId, ""), nullptr, "DYNAMIC");
    auto* text = dynamic_cast<TMFrameDynamicValueEditor*>(editor.get());
    ASSERT_NE(text, nullptr);
    // isVisible is true only once the parent is shown too, so the reset button checks need this.
    text->show();
    text->ViewUpdate();
    EXPECT_EQ(text->EditValue->text(), "North");
    EXPECT_EQ(text->LabelName->text(), "Modem Name");
    text->EditValue->setText("South");
    EXPECT_TRUE(text->EditValue->font().bold());
    EXPECT_TRUE(text->ButtonReset->isVisible());
    test::Screenshot(text, "value_editor_text_changed");
    QTest::keyClick(text->EditValue, Qt::Key_Escape);
    EXPECT_EQ(text->EditValue->text(), "North");
    EXPECT_FALSE(text->ButtonReset->isVisible());
    text->Apply();  // unchanged: the property stays unmarked
    EXPECT_FALSE(name->IsSyncNeeded());
    text->EditValue->setText("South");
    text->Apply();
    EXPECT_EQ(name->GetValue(), "South");
    EXPECT_EQ(text->GetValue().Value, "South");
    EXPECT_EQ(text->GetProperties(), std::vector<TMProperty*>{name});
}

TEST_F(ValueEditors, ChoiceEditorWithoutAChoiceWritesNothing)
{
    // A bare value that is none of the choices: nothing is selected and OK keeps it.
    const WyxId portFunction = StringToWyxId("1.512");
    auto bare = TMWyxValueEditor::CreateEditor(nullptr, TWYXValue(portFunction, "not a choice"), nullptr, "");
    auto* choice = dynamic_cast<TMFrameStaticChoiceEditor*>(bare.get());
    ASSERT_NE(choice, nullptr);
    choice->ViewUpdate();
    // -1 is the combo box's index for no selection.
    EXPECT_EQ(choice->ComboBoxStaticChoices->currentIndex(), -1);
    choice->Apply();
    EXPECT_EQ(choice->GetValue().Value, "not a choice");
    EXPECT_TRUE(choice->GetProperties().empty());

    // On a property the chosen text is written, never the choice's number.
    TMProperty* port = modem_.GetProperty(portFunction);
    auto editor = TMWyxValueEditor::CreateEditor(port, TWYXValue(kWyxNoId, ""), nullptr, "STATIC");
    choice = dynamic_cast<TMFrameStaticChoiceEditor*>(editor.get());
    ASSERT_NE(choice, nullptr);
    choice->ViewUpdate();
    // Index 1 is selected next, so fewer than two choices must stop the test here.
    ASSERT_GE(choice->ComboBoxStaticChoices->count(), 2);
    choice->ComboBoxStaticChoices->setCurrentIndex(1);
    choice->Apply();
    // Compared with the box's own text, so the wording in the definition file may change freely.
    EXPECT_EQ(port->GetValue(), FromQString(choice->ComboBoxStaticChoices->itemText(1)));
    EXPECT_EQ(choice->GetValue().Value, port->GetValue());
}

TEST_F(ValueEditors, TheKeyEditorWritesOnlyGeneratedOrTypedKeys)
{
    // The two keys differ so that a mix-up between them would show.
    modem_.GetProperty(kIdRadioKey)->LoadValue("\\AA");
    modem_.GetProperty(kIdAuxKey)->LoadValue("\\BB");
    modem_.GetProperty(kIdKeyMaterialHash)->LoadValue("\\10\\10\\00\\01");

    TMWyxIdEditorForm dialog;
    // One editor serves both keys and the hash, whichever key opens it: the aux key here, the
    // radio key below.
    dialog.SetProperty(modem_.GetProperty(kIdAuxKey));
    auto* keys = dynamic_cast<TMFrameCryptoEditor*>(dialog.GetEditor());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->LabelRadioKey->text(), "Radio Encryption Key");
    EXPECT_EQ(keys->LabelAuxKey->text(), "Aux Encryption Key");
    EXPECT_EQ(keys->LabeledEditKeyMaterialHash->text(), "\\10\\10\\00\\01");
    EXPECT_EQ(keys->LabeledEditRadioKey->text(), "");  // stored keys are never shown
    dialog.show();
    test::Screenshot(&dialog, "key_editor");

    // OK without keys writes nothing, and reports no value to copy elsewhere.
    dialog.ButtonOkClick();
    EXPECT_TRUE(dialog.GetValues().empty());
    EXPECT_EQ(modem_.GetProperty(kIdRadioKey)->GetValue(), "\\AA");
    EXPECT_EQ(modem_.GetProperty(kIdAuxKey)->GetValue(), "\\BB");

    TMWyxIdEditorForm again;
    again.SetProperty(modem_.GetProperty(kIdRadioKey));
    keys = dynamic_cast<TMFrameCryptoEditor*>(again.GetEditor());
    ASSERT_NE(keys, nullptr);
    keys->LabeledEditPasswd->setText("abc");
    // The click makes the keys from the pass phrase. The hash shown goes from the stored
    // \10\10\00\01 to \10\10\93\A3.
    keys->ButtonGenerateKey->click();
    EXPECT_EQ(keys->LabeledEditRadioKey->echoMode(), QLineEdit::Password);
    EXPECT_EQ(keys->LabeledEditKeyMaterialHash->text(), "\\10\\10\\93\\A3");
    again.show();
    test::Screenshot(&again, "key_editor_generated");
    again.ButtonOkClick();
    // Computed by the model's own function, so these checks cover the way from editor to
    // properties; the literal hash above pins the generated result.
    const TGeneratedKeyTexts expected = GenerateKeyTexts("abc");
    EXPECT_EQ(modem_.GetProperty(kIdRadioKey)->GetValue(), expected.RadioKey);
    EXPECT_EQ(modem_.GetProperty(kIdAuxKey)->GetValue(), expected.AuxKey);
    EXPECT_EQ(again.GetValues().size(), 3u);
}

TEST_F(ValueEditors, AMissingPropertyOrEditorIsSaidNotDereferenced)
{
    TMWyxIdEditorForm dialog;
    dialog.SetProperty(nullptr);
    EXPECT_EQ(dialog.GetEditor(), nullptr);
    // isHidden is used because the dialog is never shown, and isVisible would be false for every
    // label in it.
    EXPECT_FALSE(dialog.LabelNoEditor->isHidden());
    dialog.ButtonOkClick();
    EXPECT_TRUE(dialog.GetValues().empty());

    // The same dialog takes a second property, this time one that exists but whose ID gets no
    // editor.
    dialog.SetProperty(modem_.GetProperty(StringToWyxId("1.3208")));
    EXPECT_EQ(dialog.GetEditor(), nullptr);
    EXPECT_FALSE(dialog.LabelNoEditor->isHidden());

    // A key editor for a bare value has no modem: it shows so and writes nothing.
    auto editor = TMWyxValueEditor::CreateEditor(nullptr, TWYXValue(kIdRadioKey, ""), nullptr, "");
    auto* keys = dynamic_cast<TMFrameCryptoEditor*>(editor.get());
    ASSERT_NE(keys, nullptr);
    keys->ViewUpdate();
    EXPECT_FALSE(keys->LabelNoModem->isHidden());
    // A key is typed so that the empty result comes from the lack of a modem and not from empty
    // fields.
    keys->LabeledEditRadioKey->setText("\\01");
    keys->Apply();
    EXPECT_TRUE(keys->GetProperties().empty());
}
