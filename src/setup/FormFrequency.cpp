// The frequency picker.

#include "setup/FormFrequency.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/FrequencyText.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Lets the user pick a network's frequency from a list worked out from band limits and a channel
// spacing. FormShow does the central work at each showing and again after a change of source or
// spacing: it chooses a reference modem, has TakeLimits fill Limits, has BuildList list the
// channels and then selects the present frequency. The model side uses plain digit strings and the
// controls show formatted text, so values are converted whenever they cross over. Network must be
// set beforehand, and its frequency is written only by ButtonOKClick.
const char* const kSpacings[] = {"25000", "20000", "12500"};

// The combo box and the list are searched by exact text, so their entries and the texts looked up
// must come from the same formatter.
QString Formatted(uint32_t hz) { return ToQString(FormatFrequencyText(std::to_string(hz))); }

QLabel* NamedLabel(const char* name, QWidget* parent, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Restores the cursor on every way out.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy's destructor would restore the cursor a second time and unbalance Qt's stack of
    // override cursors.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

TFrequencyForm::TFrequencyForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrequencyForm");
    setWindowTitle("Select Frequency");
    setModal(true);
    setMinimumSize(400, 350);

    RadioGroupSource = new QGroupBox("Use limits from", this);
    RadioGroupSource->setObjectName("RadioGroupSource");
    sourceLayout_ = new QVBoxLayout(RadioGroupSource);
    sourceButtons_ = new QButtonGroup(this);
    ComboBoxCS = new QComboBox(this);
    ComboBoxCS->setObjectName("ComboBoxCS");
    ListBoxFrequencies = new QListWidget(this);
    ListBoxFrequencies->setObjectName("ListBoxFrequencies");
    LabelCurrent = NamedLabel("LabelCurrent", this);
    LabelMin = NamedLabel("LabelMin", this);
    LabelMax = NamedLabel("LabelMax", this);
    LabelBand2 = NamedLabel("LabelBand2", this, "Band 2:");
    LabelMin2 = NamedLabel("LabelMin2", this);
    LabelMax2 = NamedLabel("LabelMax2", this);
    LabelStatus = NamedLabel("LabelStatus", this);
    LabelStatus->setWordWrap(true);
    ButtonOK = new QPushButton("&OK", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton("&Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");

    auto* spacingRow = new QHBoxLayout;
    spacingRow->addWidget(new QLabel("Channel spacing", this));
    spacingRow->addWidget(ComboBoxCS, 1);
    auto* limits = new QVBoxLayout;
    for (QLabel* label : {LabelCurrent, LabelMin, LabelMax, LabelBand2, LabelMin2, LabelMax2})
        limits->addWidget(label);
    limits->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(RadioGroupSource);
    right->addLayout(spacingRow);
    right->addLayout(limits, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ListBoxFrequencies, 1);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelStatus, 1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(520, 400);

    SetSourceItems({"All Frequencies", "Default Modem Settings"}, 0);
    // idClicked and activated report user actions, not setChecked or setCurrentIndex, so the
    // changes FormShow makes to these controls do not start it again.
    connect(sourceButtons_, &QButtonGroup::idClicked, this, [this] { RadioGroupSourceClick(); });
    connect(ComboBoxCS, &QComboBox::activated, this, [this] { ComboBoxCSSelect(); });
    connect(ListBoxFrequencies, &QListWidget::itemDoubleClicked, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrequencyForm::~TFrequencyForm() = default;

bool TFrequencyForm::ShowModal() { return ExecModal(*this) == QDialog::Accepted; }

void TFrequencyForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrequencyForm::SetSourceItems(const QStringList& items, int index)
{
    for (QAbstractButton* button : sourceButtons_->buttons()) {
        sourceButtons_->removeButton(button);
        delete button;
    }
    // The button IDs count from 0 in item order; FormShow relies on 0, 1 and 2 meaning all
    // frequencies, default settings and master.
    int id = 0;
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, RadioGroupSource);
        button->setObjectName(QStringLiteral("RadioGroupSourceItem%1").arg(id));
        sourceButtons_->addButton(button, id++);
        sourceLayout_->addWidget(button);
    }
    // An index without a button leaves nothing checked, and SourceIndex then gives -1.
    if (QAbstractButton* chosen = sourceButtons_->button(index))
        chosen->setChecked(true);
}

int TFrequencyForm::SourceIndex() const { return sourceButtons_->checkedId(); }

void TFrequencyForm::FormShow()
{
    if (!Network)
        return;
    ListBoxFrequencies->setEnabled(true);
    ComboBoxCS->clear();
    for (const char* spacing : kSpacings)
        ComboBoxCS->addItem(ToQString(FormatFrequencyText(spacing)));

    int index = std::max(SourceIndex(), 0);
    TMModem* master = Network->GetMaster();
    if (Network->GetModemCount() > 0 && master) {
        // A master with a nonzero last sync takes the place of source 0, so index 0 becomes 2
        // while 1 stays 1.
        if (index == 0 && master->GetLastSync() != 0)
            index = 2;
        SetSourceItems({"All Frequencies", "Default Modem Settings", "Master Modem"}, index);
    } else {
        // The master entry is not offered here, so an index of 2 left from an earlier showing
        // drops to 1.
        index = std::min(index, 1);
        SetSourceItems({"All Frequencies", "Default Modem Settings"}, index);
    }
    // Source 0 has no reference modem; the null pointer is passed on and makes the status line
    // warn about hardware support.
    TMModem* reference = index == 1 ? Network->GetPrototype() : index == 2 ? master : nullptr;
    TakeLimits(reference);

    if (!reference)
        LabelStatus->setText("Listing all frequencies. Warning! Actual HW may not support selection!");
    else if (reference->GetLastSync() == 0)
        LabelStatus->setText("Modem properties unknown");
    else
        LabelStatus->setText(ToQString("Modem properties known, modem model is " +
                                       reference->GetProperty(kIdModel)->GetValue()));
    BuildList();
    // Selection searches the list items, so it has to follow BuildList. The network's own
    // frequency is tried first, and the reference modem's value is the fallback when that is not
    // listed.
    if (!SelectFrequency(Network->GetFrequency()) && reference && reference->Properties.Contains(kIdFrequency))
        SelectFrequency(reference->GetProperty(kIdFrequency)->GetValue());
}

void TFrequencyForm::TakeLimits(TMModem* reference)
{
    Known = TakeModemFrequencyLimits(reference, Limits);
    // Limits known from the modem bring their own spacing, so the user may choose one only when
    // they are unknown.
    ComboBoxCS->setEnabled(!Known);
    const uint32_t current = reference ? ModemFrequencyValue(*reference, kIdSecondFrequency) : 0;

    const int spacing = ComboBoxCS->findText(Formatted(Limits.Spacing));
    ComboBoxCS->setCurrentIndex(spacing);
    LabelCurrent->setText("Current frequency " + Formatted(current));
    LabelMin->setText("Minimum frequency " + Formatted(Limits.Lower1));
    LabelMax->setText("Maximum frequency " + Formatted(Limits.Upper1));
    // Without a second band these texts keep their old values, which is harmless because the
    // labels are hidden below.
    if (Limits.Band2) {
        LabelMin2->setText("Minimum frequency " + Formatted(Limits.Lower2));
        LabelMax2->setText("Maximum frequency " + Formatted(Limits.Upper2));
    }
    LabelBand2->setVisible(Limits.Band2);
    LabelMin2->setVisible(Limits.Band2);
    LabelMax2->setVisible(Limits.Band2);
    // A spacing that is not in kSpacings, such as 10000, is found at index -1. The first entry,
    // 25000, is then selected and written back so that the list is built with the spacing shown.
    // The combo box must already be filled, since std::stoul throws on empty text.
    if (ComboBoxCS->currentIndex() < 0) {
        ComboBoxCS->setCurrentIndex(0);
        Limits.Spacing = static_cast<uint32_t>(std::stoul(FrequencyTextToDigits(FromQString(ComboBoxCS->currentText()))));
    }
}

void TFrequencyForm::BuildList()
{
    // A zero spacing gives no channel step, so the list stays as it is.
    if (Limits.Spacing == 0)
        return;
    TBusyCursor busy;
    QStringList items;
    for (uint32_t hz : ListChannelFrequencies(Limits))
        items << Formatted(hz);
    // Clearing also drops the current item, so callers must select again afterwards.
    ListBoxFrequencies->clear();
    ListBoxFrequencies->addItems(items);
}

bool TFrequencyForm::SelectFrequency(const std::string& digits)
{
    const QList<QListWidgetItem*> found =
        ListBoxFrequencies->findItems(ToQString(FormatFrequencyText(digits)), Qt::MatchExactly);
    // A frequency that is not exactly a listed channel changes nothing and lets the caller try
    // another one.
    if (found.isEmpty())
        return false;
    ListBoxFrequencies->setCurrentItem(found.front());
    ListBoxFrequencies->scrollToItem(found.front());
    return true;
}

void TFrequencyForm::ComboBoxCSSelect()
{
    const std::string digits = FrequencyTextToDigits(FromQString(ComboBoxCS->currentText()));
    // The choice is stored before FormShow runs, because FormShow empties the combo box and
    // TakeLimits selects the entry again from Limits.Spacing.
    Limits.Spacing = digits.empty() ? 0 : static_cast<uint32_t>(std::stoul(digits));
    FormShow();
}

void TFrequencyForm::RadioGroupSourceClick() { FormShow(); }

void TFrequencyForm::ButtonOKClick()
{
    QListWidgetItem* item = ListBoxFrequencies->currentItem();
    // An item can stay current after being deselected, so both are checked. With nothing selected
    // the network keeps its frequency, although the dialog still ends as accepted.
    if (Network && item && item->isSelected())
        Network->SetFrequency(FrequencyTextToDigits(FromQString(item->text())));
}

}  // namespace wyx
