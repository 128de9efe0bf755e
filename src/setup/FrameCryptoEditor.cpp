// The encryption key editor.

#include "setup/FrameCryptoEditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MCryptoKeys.h"
#include "model/MModem.h"
#include "model/MProperty.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Edits the two encryption keys of one modem together with their checksum. SetProperty finds the
// three properties through the modem that owns the given one, and ViewUpdate shows their names and
// the stored checksum but leaves the key fields alone. Generate turns the password into texts in
// the three fields without touching the modem. Apply then reads those fields, whether generated or
// typed, checks them and writes them, and it remembers the properties written for GetProperties. A
// key field left empty means that this key is not to be changed.
QLineEdit* KeyEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

TMFrameCryptoEditor::TMFrameCryptoEditor(QWidget* owner) : TMWyxValueEditor(owner)
{
    setObjectName("MFrameCryptoEditor");
    auto* layout = new QVBoxLayout(Panel1);

    RadioGroup1 = new QGroupBox("Key input method", Panel1);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGenerate = new QRadioButton("Generate keys from password", RadioGroup1);
    RadioGenerate->setObjectName("RadioGenerate");
    RadioManual = new QRadioButton("Input keys manually", RadioGroup1);
    RadioManual->setObjectName("RadioManual");
    RadioGenerate->setChecked(true);
    auto* radios = new QVBoxLayout(RadioGroup1);
    radios->addWidget(RadioGenerate);
    radios->addWidget(RadioManual);

    GroupBoxgenerate = new QGroupBox("Generate keys", Panel1);
    GroupBoxgenerate->setObjectName("GroupBoxgenerate");
    LabelPasswd = new QLabel("Password", GroupBoxgenerate);
    LabeledEditPasswd = KeyEdit(GroupBoxgenerate, "LabeledEditPasswd");
    LabeledEditPasswd->setEchoMode(QLineEdit::Password);
    LabelPasswd->setBuddy(LabeledEditPasswd);
    CheckBoxShowPassword = new QCheckBox("Show password while typing", GroupBoxgenerate);
    CheckBoxShowPassword->setObjectName("CheckBoxShowPassword");
    CheckBoxShowPassword->setChecked(true);
    ButtonGenerateKey = new QPushButton("Generate", GroupBoxgenerate);
    ButtonGenerateKey->setObjectName("ButtonGenerateKey");
    auto* generate = new QVBoxLayout(GroupBoxgenerate);
    generate->addWidget(LabelPasswd);
    generate->addWidget(LabeledEditPasswd);
    generate->addWidget(CheckBoxShowPassword);
    generate->addWidget(ButtonGenerateKey, 0, Qt::AlignLeft);

    GroupBoxManualFeed = new QGroupBox("Input keys manually", Panel1);
    GroupBoxManualFeed->setObjectName("GroupBoxManualFeed");
    LabelRadioKey = new QLabel(GroupBoxManualFeed);
    // The label's text comes from the property. Plain text keeps Qt from reading markup into a
    // name that happens to look like HTML.
    LabelRadioKey->setTextFormat(Qt::PlainText);
    LabeledEditRadioKey = KeyEdit(GroupBoxManualFeed, "LabeledEditRadioKey");
    LabeledEditRadioKey->setEchoMode(QLineEdit::Password);
    LabelAuxKey = new QLabel(GroupBoxManualFeed);
    LabelAuxKey->setTextFormat(Qt::PlainText);
    LabeledEditAuxKey = KeyEdit(GroupBoxManualFeed, "LabeledEditAuxKey");
    LabeledEditAuxKey->setEchoMode(QLineEdit::Password);
    auto* manual = new QVBoxLayout(GroupBoxManualFeed);
    manual->addWidget(LabelRadioKey);
    manual->addWidget(LabeledEditRadioKey);
    manual->addWidget(LabelAuxKey);
    manual->addWidget(LabeledEditAuxKey);

    auto* splitter = new QSplitter(Qt::Vertical, Panel1);
    splitter->setObjectName("Splitter1");
    splitter->addWidget(GroupBoxgenerate);
    splitter->addWidget(GroupBoxManualFeed);
    // Neither group can be dragged down to nothing, which would hide its fields from the person.
    splitter->setChildrenCollapsible(false);

    GroupBox1 = new QGroupBox("Notes", Panel1);
    GroupBox1->setObjectName("GroupBox1");
    LabelNotes = new QLabel(
        "Password is not saved by WYX PC (keys are saved). Keys are written into the modems during "
        "synchronization and cannot be read from a modem. The checksum (\"Material Hash\") can be used to "
        "determine if different devices have the same key.",
        GroupBox1);
    LabelNotes->setWordWrap(true);
    (new QVBoxLayout(GroupBox1))->addWidget(LabelNotes);

    GroupBox2 = new QGroupBox("Checksum", Panel1);
    GroupBox2->setObjectName("GroupBox2");
    LabelKeyMaterialHash = new QLabel(GroupBox2);
    LabelKeyMaterialHash->setTextFormat(Qt::PlainText);
    LabeledEditKeyMaterialHash = KeyEdit(GroupBox2, "LabeledEditKeyMaterialHash");
    // The checksum is a result and not an input, so the person can read it here but not type it.
    LabeledEditKeyMaterialHash->setEnabled(false);
    auto* checksum = new QVBoxLayout(GroupBox2);
    checksum->addWidget(LabelKeyMaterialHash);
    checksum->addWidget(LabeledEditKeyMaterialHash);

    LabelNoModem = new QLabel("There is no modem whose keys could be edited.", Panel1);
    LabelNoModem->setObjectName("LabelNoModem");
    // ViewUpdate decides whether this label is shown, once it is known if there are key
    // properties.
    LabelNoModem->hide();

    layout->addWidget(LabelNoModem);
    layout->addWidget(RadioGroup1);
    layout->addWidget(splitter);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch();
    resize(306, 467);

    connect(RadioGenerate, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
    connect(RadioManual, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
    connect(CheckBoxShowPassword, &QCheckBox::clicked, this, [this] { CheckBoxShowPasswordClick(); });
    connect(ButtonGenerateKey, &QPushButton::clicked, this, [this] { ButtonGenerateKeyClick(); });
}

TMFrameCryptoEditor::~TMFrameCryptoEditor()
{
    // The pass phrase and the keys leave no copy in the widgets' buffers.
    LabeledEditPasswd->clear();
    LabeledEditRadioKey->clear();
    LabeledEditAuxKey->clear();
}

void TMFrameCryptoEditor::SetProperty(TMProperty* property)
{
    // The cast yields null both for a property without a parent and for one whose parent is not a
    // modem. The three pointers then stay as they were, which in a new editor is null.
    auto* modem = property ? dynamic_cast<TMModem*>(property->GetParent()) : nullptr;
    if (!modem)
        return;
    EditedProperty = property;
    // All three are fetched whichever one was asked for, since generating replaces both keys and
    // the checksum together.
    RadioKeyProperty = modem->GetProperty(kIdRadioKey);
    AuxKeyProperty = modem->GetProperty(kIdAuxKey);
    KeyMaterialHashProperty = modem->GetProperty(kIdKeyMaterialHash);
}

void TMFrameCryptoEditor::ViewUpdate()
{
    // The editor counts as usable only with all three properties, so the lines further down may
    // use each of them without a test.
    const bool hasModem = RadioKeyProperty && AuxKeyProperty && KeyMaterialHashProperty;
    LabelNoModem->setVisible(!hasModem);
    for (QWidget* w : {static_cast<QWidget*>(RadioGroup1), static_cast<QWidget*>(GroupBoxgenerate),
                       static_cast<QWidget*>(GroupBoxManualFeed), static_cast<QWidget*>(GroupBox2)})
        w->setEnabled(hasModem);
    if (!hasModem)
        return;
    // The field keeps its own disabled state although its group has just been enabled.
    LabeledEditKeyMaterialHash->setEnabled(false);
    // Only the names of the keys are shown. Putting the stored keys into the fields would reveal
    // them, and Apply would take them for new input and write them again.
    LabelRadioKey->setText(ToQString(RadioKeyProperty->GetDisplayText()));
    LabelAuxKey->setText(ToQString(AuxKeyProperty->GetDisplayText()));
    LabelKeyMaterialHash->setText(ToQString(KeyMaterialHashProperty->GetDisplayText()));
    LabeledEditKeyMaterialHash->setText(ToQString(KeyMaterialHashProperty->GetValue()));
}

void TMFrameCryptoEditor::ButtonGenerateKeyClick()
{
    // The keys are made from the pass phrase's Windows-1252 bytes, as every peer makes them: a
    // character that code page lacks would silently become "?", and "a?" would give the key of
    // the phrase typed with another character in its place.
    const std::vector<int> outside = CharactersOutsideAnsi(LabeledEditPasswd->text());
    // The check comes before the conversion, because AnsiFromQString gives no sign that it
    // replaced a character. A refused password leaves the three fields as they were.
    if (!outside.empty()) {
        std::string list;
        // The positions are joined with commas, so 3 and 7 become "3, 7", and the message switches
        // between singular and plural by their number.
        for (int position : outside)
            list += (list.empty() ? "" : ", ") + std::to_string(position);
        ShowErrorBox(std::string("The password cannot be used: ") +
                     (outside.size() == 1 ? "character " + list + " is" : "characters " + list + " are") +
                     " not in the Windows-1252 code page, so the keys would be those of the same password with \"?\" "
                     "in place of " + (outside.size() == 1 ? "it" : "them") + ".\r\nPlease use other characters.");
        return;
    }
    // The phrase goes on as Windows-1252 bytes and not as UTF-8. A letter such as "é" is one byte
    // in the first and two in the second, which would lead to other keys.
    const std::string phrase = AnsiFromQString(LabeledEditPasswd->text());
    TGeneratedKeyTexts texts = GenerateKeyTexts(phrase);
    // The texts only land in the fields. The modem gets them in Apply, so Cancel after Generate
    // changes nothing in it.
    LabeledEditRadioKey->setText(ToQString(texts.RadioKey));
    LabeledEditAuxKey->setText(ToQString(texts.AuxKey));
    LabeledEditKeyMaterialHash->setText(ToQString(texts.KeyMaterialHash));
}

void TMFrameCryptoEditor::RadioGroup1Click()
{
    const bool manual = RadioManual->isChecked();
    // With generation chosen the key fields take no typing, yet Generate can still fill them,
    // since setText also works on a disabled field.
    GroupBoxManualFeed->setEnabled(manual);
    LabeledEditRadioKey->setEnabled(manual);
    LabeledEditAuxKey->setEnabled(manual);
}

void TMFrameCryptoEditor::CheckBoxShowPasswordClick()
{
    LabeledEditPasswd->setEchoMode(CheckBoxShowPassword->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TMFrameCryptoEditor::Apply()
{
    // Cleared before anything can return or throw, so that GetProperties does not report the
    // properties of an earlier Apply.
    written_.clear();
    // The modem is looked up again from the edited property, because WriteKeyTexts needs the modem
    // itself and SetProperty keeps only its properties.
    auto* modem = EditedProperty ? dynamic_cast<TMModem*>(EditedProperty->GetParent()) : nullptr;
    if (!modem)
        return;
    const TGeneratedKeyTexts texts{FromQString(LabeledEditRadioKey->text()), FromQString(LabeledEditAuxKey->text()),
                                   FromQString(LabeledEditKeyMaterialHash->text())};
    // All of them are checked before any is written: a refusal leaves every key as it was.
    for (const auto& [id, text] : {std::pair{kIdRadioKey, &texts.RadioKey},
                                   std::pair{kIdAuxKey, &texts.AuxKey},
                                   std::pair{kIdKeyMaterialHash, &texts.KeyMaterialHash}}) {
        // An empty text means no change, so it is not checked as a value.
        if (!text->empty())
            CheckTypedValue(id, *text);
    }
    // The keys to be written are noted before the call below, because their number is what its
    // result is compared with.
    if (!texts.RadioKey.empty())
        written_.push_back(RadioKeyProperty);
    if (!texts.AuxKey.empty())
        written_.push_back(AuxKeyProperty);
    // WriteKeyTexts returns how many values it wrote. With both keys given the list holds 2
    // entries, and a result of 3 means that the checksum was written too; with one key the same
    // holds for 1 and 2.
    if (WriteKeyTexts(*modem, texts) > static_cast<int>(written_.size()))
        written_.push_back(KeyMaterialHashProperty);
}

std::vector<TMProperty*> TMFrameCryptoEditor::GetProperties() { return written_; }

}  // namespace wyx
