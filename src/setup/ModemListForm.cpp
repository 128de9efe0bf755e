// The modem picker.

#include "setup/ModemListForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/MNetwork.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

// Lets a person pick modems of a network from a list of names. SetNetwork fills the list and the
// matching IDs, ShowModal runs the dialog, and GetSelectedModem then searches from Cursor for a
// selected row. It stops on that row without stepping past it, so a caller that wants the next one
// must advance Cursor itself. ResetSelection starts the search again at the first row.
TfrmModemList::TfrmModemList(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmModemList");
    setWindowTitle("Select Modems");
    resize(298, 246);
    GroupBox1 = new QGroupBox("Activate the modems you wish to select", this);
    GroupBox1->setObjectName("GroupBox1");
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName("ListBox1");
    Button3 = new QPushButton("All", GroupBox1);
    Button3->setObjectName("Button3");
    Button4 = new QPushButton("None", GroupBox1);
    Button4->setObjectName("Button4");
    auto* side = new QVBoxLayout;
    side->addWidget(Button3);
    side->addWidget(Button4);
    side->addStretch(1);
    auto* group = new QHBoxLayout(GroupBox1);
    group->addWidget(ListBox1, 1);
    group->addLayout(side);

    Button1 = new QPushButton("&OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("&Cancel", this);
    Button2->setObjectName("Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, ListBox1, &QListWidget::selectAll);
    connect(Button4, &QPushButton::clicked, ListBox1, &QListWidget::clearSelection);
    // A double click stands for OK only when one modem is wanted; with multiple selection it would
    // close the dialog while rows are still being picked.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        if (ListBox1->selectionMode() == QAbstractItemView::SingleSelection)
            accept();
    });
    SetMultiSelect(false);
}

TfrmModemList::~TfrmModemList() = default;

void TfrmModemList::SetNetwork(TMNetwork* network)
{
    Network = network;
    // Rows and IDs are cleared together because a row number indexes both. This happens before the
    // null check, so no rows of an earlier network remain.
    ListBox1->clear();
    ModemIds.clear();
    Cursor = 0;
    if (!network)
        return;
    for (const auto& modem : network->GetModems()) {
        ListBox1->addItem(ToQString(modem->GetName()));
        ModemIds.push_back(modem->ObjectId);
    }
}

void TfrmModemList::SetMultiSelect(bool multi)
{
    ListBox1->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    Button3->setVisible(multi);
    Button4->setVisible(multi);
}

bool TfrmModemList::ShowModal() { return ExecModal(*this) == QDialog::Accepted; }

TMModem* TfrmModemList::GetSelectedModem()
{
    // The smaller count keeps the row valid for both the list and ModemIds.
    const int count = std::min(ListBox1->count(), static_cast<int>(ModemIds.size()));
    // With rows 1 and 3 selected and Cursor at 0, the search stops at 1; after the caller sets
    // Cursor to 2, it stops at 3.
    while (Cursor < count && !ListBox1->item(Cursor)->isSelected())
        ++Cursor;
    if (Cursor >= count || !Network)
        return nullptr;
    return Network->FindModem(ModemIds[static_cast<size_t>(Cursor)]);
}

}  // namespace wyx
