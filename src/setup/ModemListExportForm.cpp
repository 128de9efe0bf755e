// The modem list export dialog.

#include "setup/ModemListExportForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/MModemListTexts.h"
#include "model/MNetwork.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

// Shows a network's modem list as separated text and copies it to the clipboard. Prepare stores
// the network and builds the text, and each change of format builds it again. exportText_ holds
// the text for the clipboard, while the box only displays a version of it. The copy button
// triggers the copy action and then accepts, which is how Execute knows that the person copied.
TFormModemListExport::TFormModemListExport(QWidget* owner) : QDialog(owner)
{
    setObjectName("FormModemListExport");
    setWindowTitle("Export modem list");
    resize(475, 297);
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    setFont(tahoma);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({"Tab-separated list", "Comma-separated list"});
    ComboBox1->setCurrentIndex(0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->clear();
    LabelHint = new QLabel("Hint: Select format, click copy to clipboard, then paste into Excel", this);
    LabelHint->setObjectName("LabelHint");
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    EditCopy1 = new QAction("&Copy", this);
    EditCopy1->setObjectName("EditCopy1");
    EditCopy1->setShortcut(QKeySequence::Copy);
    EditCopy1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(EditCopy1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelHint, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ComboBox1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Takes exportText_ and not the box's selection, so the whole list is copied with its CR LF
    // line ends whatever is selected.
    connect(EditCopy1, &QAction::triggered, this, [this] {
        QApplication::clipboard()->setText(ToQString(exportText_));
    });
}

TFormModemListExport::~TFormModemListExport() = default;

void TFormModemListExport::Prepare(TMNetwork* network)
{
    // Has to be set before ComboBox1Change, which returns at once without a network.
    Network = network;
    Button1->setText("C&opy to clipboard");
    Button2->setText("&Close");
    setWindowTitle("Modem List export");
    ComboBox1Change();
}

bool TFormModemListExport::Execute(TMNetwork* network)
{
    Prepare(network);
    const bool copied = ExecModal(*this) == QDialog::Accepted;
    // The dialog can outlive the network, so the pointer is dropped after each run. exportText_
    // stays, and GetExportText still gives the last text.
    Network = nullptr;
    return copied;
}

void TFormModemListExport::ComboBox1Change()
{
    if (!Network)
        return;
    // Row 0 is the tab format, in the order the constructor adds the entries; reordering them
    // there would swap the separators.
    exportText_ = ModemListExportText(*Network, ComboBox1->currentIndex() == 0 ? "\t" : ",");
    // The box shows the lines; the clipboard gets them with CR LF.
    QString shown = ToQString(exportText_);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Memo1->setPlainText(shown);
}

void TFormModemListExport::Button1Click()
{
    // The selection only shows the person what is copied; the action does not read it.
    Memo1->setFocus();
    Memo1->selectAll();
    EditCopy1->trigger();
    accept();
}

}  // namespace wyx
