// The parameter selection dialog.

#include "setup/FormSelectString.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The full set of basic choices. The constructor turns it into buttons, and FormShow later keeps
// those that the caller's list also contains.
const QStringList kDesignItems = {"RSSI", "Voltage", "Temperature", "Standing Wave Ratio"};

}  // namespace

TSelectStringDialog::TSelectStringDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectStringDialog");
    setModal(true);

    PanelBasic = new QWidget(this);
    PanelBasic->setObjectName("PanelBasic");
    RadioGroup1 = new QGroupBox("Select parameter", PanelBasic);
    RadioGroup1->setObjectName("RadioGroup1");
    radioLayout_ = new QVBoxLayout(RadioGroup1);
    // Clicks are connected to the group and not to single buttons, so the connection survives when
    // SetRadioItems replaces the buttons.
    radioButtons_ = new QButtonGroup(this);
    ButtonAdvanced = new QPushButton("Advanced...", PanelBasic);
    ButtonAdvanced->setObjectName("ButtonAdvanced");
    auto* basicLayout = new QVBoxLayout(PanelBasic);
    basicLayout->setContentsMargins(0, 0, 0, 0);
    basicLayout->addWidget(RadioGroup1, 1);
    basicLayout->addWidget(ButtonAdvanced, 0, Qt::AlignLeft);

    PanelAdvanced = new QWidget(this);
    PanelAdvanced->setObjectName("PanelAdvanced");
    ListBox1 = new QListWidget(PanelAdvanced);
    ListBox1->setObjectName("ListBox1");
    ButtonBasic = new QPushButton("Basic...", PanelAdvanced);
    ButtonBasic->setObjectName("ButtonBasic");
    auto* advancedLayout = new QVBoxLayout(PanelAdvanced);
    advancedLayout->setContentsMargins(0, 0, 0, 0);
    advancedLayout->addWidget(ListBox1, 1);
    advancedLayout->addWidget(ButtonBasic, 0, Qt::AlignLeft);
    // The dialog starts on its basic face. Exactly one of the two panels is meant to be visible,
    // and SetAdvanced switches them together.
    PanelAdvanced->hide();

    ButtonOK = new QPushButton("&OK", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton("&Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelBasic, 1);
    layout->addWidget(PanelAdvanced, 1);
    layout->addLayout(bottom);
    resize(300, 260);

    SetRadioItems(kDesignItems);
    connect(radioButtons_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(ButtonAdvanced, &QPushButton::clicked, this, [this] { SetAdvanced(true); });
    connect(ButtonBasic, &QPushButton::clicked, this, [this] { SetAdvanced(false); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        // The text is taken before accept closes the dialog, so GetSelectedText is up to date when
        // Execute returns true.
        ButtonOKClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click takes the line; OK still closes the dialog.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ButtonOKClick(); });
}

TSelectStringDialog::~TSelectStringDialog() = default;

void TSelectStringDialog::SetCaption(const std::string& caption) { setWindowTitle(ToQString(caption)); }

// Splits the text into one entry per line, with either kind of line end. "RSSI\r\nVoltage\r\n"
// splits into "RSSI\r", "Voltage\r" and an empty rest; the loop cuts the "\r" and the rest is
// dropped, leaving two entries. Empty lines in the middle stay as entries.
void TSelectStringDialog::SetStringList(const std::string& lines)
{
    ListBox1->clear();
    QStringList entries = ToQString(lines).split('\n');
    for (QString& entry : entries)
        if (entry.endsWith('\r'))
            entry.chop(1);
    if (!entries.isEmpty() && entries.last().isEmpty())
        entries.removeLast();
    ListBox1->addItems(entries);
    // With the first row current, OK on the advanced face yields a text even if the user clicks
    // nothing.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void TSelectStringDialog::SetAdvanced(bool advanced)
{
    Advanced = advanced;
    PanelAdvanced->setVisible(advanced);
    PanelBasic->setVisible(!advanced);
}

bool TSelectStringDialog::Execute() { return ExecModal(*this) == QDialog::Accepted; }

// Reads the texts from the buttons themselves, so after a show it gives the filtered choices and
// not the full set.
QStringList TSelectStringDialog::BasicChoices() const
{
    QStringList texts;
    for (QAbstractButton* button : radioButtons_->buttons())
        texts << button->text();
    return texts;
}

void TSelectStringDialog::SetRadioItems(const QStringList& items)
{
    // The old buttons go first, and the checked one with them, so no basic choice is selected
    // after a rebuild. The loop runs over a returned list, which the removals do not change.
    for (QAbstractButton* button : radioButtons_->buttons()) {
        radioButtons_->removeButton(button);
        delete button;
    }
    int id = 0;
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, RadioGroup1);
        button->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(id));
        // The ID goes up only after it has been used for both the object name and the group, so
        // name and ID agree, counting from 0 at the top.
        radioButtons_->addButton(button, id++);
        radioLayout_->addWidget(button);
    }
}

void TSelectStringDialog::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Rebuilds the basic face against the list box, so the caller has to call SetStringList before
// Execute.
void TSelectStringDialog::FormShow()
{
    // The full set is saved at the first show, before any filtering. Later shows filter this copy;
    // filtering the buttons instead would lose for good every choice that one caller did not
    // offer.
    if (BasicItems.isEmpty())
        BasicItems = BasicChoices();
    // Only the common parameters that the caller offers too.
    QStringList offered;
    // MatchFixedString ignores case, so an entry "voltage" is enough to offer "Voltage". The
    // button keeps the spelling of the basic set, and that spelling is what the caller receives.
    for (const QString& item : BasicItems)
        if (!ListBox1->findItems(item, Qt::MatchFixedString).isEmpty())
            offered << item;
    SetRadioItems(offered);
}

void TSelectStringDialog::RadioGroup1Click()
{
    // With no button checked the previously taken text is kept.
    if (QAbstractButton* checked = radioButtons_->checkedButton())
        SelectedText = FromQString(checked->text());
}

void TSelectStringDialog::ButtonOKClick()
{
    // isHidden tells whether the panel itself was hidden, even while the whole dialog is not on
    // the screen; isVisible would be false then on either face.
    if (!PanelAdvanced->isHidden()) {
        if (QListWidgetItem* item = ListBox1->currentItem())
            SelectedText = FromQString(item->text());
        return;
    }
    // On the basic face a click has already stored the text; reading it again also covers a button
    // that was checked without a click.
    RadioGroup1Click();
}

}  // namespace wyx
