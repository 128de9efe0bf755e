// The protocol selection dialog.

#include "setup/FormProtocol.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "filter/WYXFilterSet.h"
#include "foundation/Paths.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

// An empty folder stands for the program's folder. The test runs before the move, so the argument
// is still whole when it is examined.
TProtocolForm::TProtocolForm(QWidget* parent, std::string folder)
    : QDialog(parent), Folder(folder.empty() ? GetExeDirectory() : std::move(folder))
{
    setObjectName("ProtocolForm");
    setWindowTitle("Select Protocol");
    setModal(true);

    ComboBoxProtocol = new QComboBox(this);
    ComboBoxProtocol->setObjectName("ComboBoxProtocol");
    ComboBoxProtocol->setEditable(false);
    ComboBoxProtocol->setMinimumWidth(260);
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
    layout->addWidget(ComboBoxProtocol);
    layout->addStretch();
    layout->addLayout(buttons);

    // This signal also comes while FormShow clears and fills the list, so UpdateOk must cope with
    // a half-filled one; it looks at the current index alone.
    connect(ComboBoxProtocol, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TProtocolForm::~TProtocolForm() = default;

bool TProtocolForm::ShowModal() { return ExecModal(*this) == QDialog::Accepted; }

void TProtocolForm::showEvent(QShowEvent* event)
{
    // Reading the folder here, before the window appears, makes each show start from the files as
    // they are now.
    FormShow();
    QDialog::showEvent(event);
}

// Flattens the sets of all files into one list, file by file. GetSelectedSet counts through the
// same order, so entries must not be sorted, skipped or added in one place alone.
void TProtocolForm::FormShow()
{
    ComboBoxProtocol->clear();
    Files.LoadFromFolder(Folder);
    for (int f = 0; f < Files.GetCount(); ++f) {
        const TWYXFilterFile* file = Files.GetFile(f);
        for (int s = 0; s < file->GetCount(); ++s)
            ComboBoxProtocol->addItem(ToQString(file->GetFilterSet(s)->Name));
    }
    // The first match ends the search, so of two sets with the same name the earlier file's wins.
    // An empty wanted name matches nothing and leaves -1.
    int selected = -1;
    const QString wanted = ToQString(CurrentSetName);
    for (int i = 0; i < ComboBoxProtocol->count() && selected < 0 && !wanted.isEmpty(); ++i)
        if (ComboBoxProtocol->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
            selected = i;
    // Qt selects the first entry by itself when an empty list is filled. Setting -1 explicitly
    // undoes that, so OK stays disabled until the user chooses.
    ComboBoxProtocol->setCurrentIndex(selected);
    UpdateOk();
}

void TProtocolForm::UpdateOk() { ButtonOk->setEnabled(ComboBoxProtocol->currentIndex() >= 0); }

// Turns the flat list index back into a file and a set by taking off each file's count. With files
// of 3 and 2 sets, index 4 is not below 3, becomes 1, and gives the second set of the second file.
TWYXFilterSet* TProtocolForm::GetSelectedSet() const
{
    int index = ComboBoxProtocol->currentIndex();
    if (index < 0)
        return nullptr;
    for (int f = 0; f < Files.GetCount(); ++f) {
        const TWYXFilterFile* file = Files.GetFile(f);
        if (index < file->GetCount())
            return file->GetFilterSet(index);
        index -= file->GetCount();
    }
    return nullptr;
}

}  // namespace wyx
