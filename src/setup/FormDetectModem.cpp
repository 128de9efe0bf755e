// The detect-modem dialog.

#include "setup/FormDetectModem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/MModem.h"
#include "model/MNetwork.h"
#include "protocol/WYXCommModule.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

// Settles which modem an unknown serial number belongs to: one already in the network, or a new
// one to be added. The constructor builds the widgets once; showEvent then calls FormShow, which
// refills the grid from Network, so the network has to be set before ShowModal. Candidates holds
// the modem pointers in grid row order, and the button used leaves its outcome in Modem and
// AddNew. Callers read these two after ShowModal has returned true; closing the dialog another way
// leaves them untouched.
TDetectModemForm::TDetectModemForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("DetectModemForm");
    setWindowTitle("Unknown Modem Found");
    setModal(true);

    LabelNewModem = new QLabel("An unknown modem was found", this);
    LabelNewModem->setObjectName("LabelNewModem");
    auto* serialCaption = new QLabel("Serial number:", this);
    LabelSerial = new QLabel(this);
    LabelSerial->setObjectName("LabelSerial");
    QFont bold = LabelSerial->font();
    bold.setBold(true);
    LabelSerial->setFont(bold);
    auto* explanation = new QLabel("You can either associate the connected modem with one of the already existing "
                                   "modems, or add a new modem.",
                                   this);
    explanation->setWordWrap(true);

    StringGrid1 = new QTableWidget(1, 2, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({"Modem", "Serial Number"});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    StringGrid1->setColumnWidth(0, 180);

    ButtonOK = new QPushButton("&Use Selected", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonNew = new QPushButton("&Add To Network", this);
    ButtonNew->setObjectName("ButtonNew");

    auto* serialRow = new QHBoxLayout;
    serialRow->addWidget(serialCaption);
    serialRow->addWidget(LabelSerial, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonNew);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelNewModem);
    layout->addLayout(serialRow);
    layout->addWidget(explanation);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);
    resize(460, 320);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonNew, &QPushButton::clicked, this, [this] { ButtonNewClick(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { ButtonOKClick(); });
}

TDetectModemForm::~TDetectModemForm() = default;

void TDetectModemForm::SetSerialNumber(const std::string& serial) { LabelSerial->setText(ToQString(serial)); }

// Both buttons accept the dialog, so true does not tell them apart; IsAddNew does.
bool TDetectModemForm::ShowModal() { return ExecModal(*this) == QDialog::Accepted; }

void TDetectModemForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TDetectModemForm::FormShow()
{
    if (!Network)
        return;
    // The pointers are borrowed from the network's own list and gathered afresh here, so a modem
    // removed since the last showing is not offered again.
    Candidates.clear();
    StringGrid1->clearContents();
    StringGrid1->setRowCount(1);
    LabelNewModem->setText(ToQString("New modem was found in " + Network->GetComm()->Address));
    // Null slots are skipped, so a position in Candidates need not equal the modem's position in
    // the network.
    for (auto it = Network->ModemsBegin(); it != Network->ModemsEnd(); ++it)
        if (*it)
            Candidates.push_back(it->get());
    // One row is the minimum: zero or one candidate keeps the single row, three candidates give
    // three.
    if (Candidates.size() >= 2)
        StringGrid1->setRowCount(static_cast<int>(Candidates.size()));
    for (size_t i = 0; i < Candidates.size(); ++i) {
        StringGrid1->setItem(static_cast<int>(i), 0, new QTableWidgetItem(ToQString(Candidates[i]->GetName())));
        StringGrid1->setItem(static_cast<int>(i), 1, new QTableWidgetItem(ToQString(Candidates[i]->GetSerial())));
    }
    // selectRow also makes row 0 the current row, which is what ButtonOKClick reads.
    if (!Candidates.empty())
        StringGrid1->selectRow(0);
    ButtonOK->setEnabled(!Candidates.empty());
}

void TDetectModemForm::ButtonOKClick()
{
    const int row = StringGrid1->currentRow();
    // A double-click gets here even while the button is disabled; with no candidates the grid
    // still has one blank row, and its row 0 must not index the empty vector.
    if (Candidates.empty() || row < 0 || row >= static_cast<int>(Candidates.size()))
        return;
    Modem = Candidates[static_cast<size_t>(row)];
    AddNew = false;
    accept();
}

void TDetectModemForm::ButtonNewClick()
{
    AddNew = true;
    // The dialog is reused, so a modem picked in an earlier run is cleared.
    Modem = nullptr;
    accept();
}

}  // namespace wyx
