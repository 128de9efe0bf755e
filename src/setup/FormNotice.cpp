// The notice dialog.

#include "setup/FormNotice.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui_common/QtText.h"

namespace wyx {

// Builds a dialog with a centred notice above a read-only details box, and fills the two through
// separate setters. Each setter replaces the earlier text, and they may be called in either order.
TNoticeForm::TNoticeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("NoticeForm");
    setWindowTitle("NoticeForm");
    setSizeGripEnabled(true);

    PanelNotice = new QFrame(this);
    PanelNotice->setObjectName("PanelNotice");
    LabelNotice = new QLabel(PanelNotice);
    LabelNotice->setObjectName("LabelNotice");
    LabelNotice->setAlignment(Qt::AlignCenter);
    LabelNotice->setWordWrap(true);
    // With the format fixed, Qt does not look for rich text, so angle brackets in a notice appear
    // literally.
    LabelNotice->setTextFormat(Qt::PlainText);
    auto* noticeLayout = new QVBoxLayout(PanelNotice);
    noticeLayout->addWidget(LabelNotice);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Button1 = new QPushButton("&OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelNotice);
    // The stretch factor of 1 gives the details box the extra height when the dialog is enlarged.
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(480, 320);
}

void TNoticeForm::SetNotice(const std::string& text) { LabelNotice->setText(ToQString(text)); }

void TNoticeForm::SetDetails(const std::string& text) { Memo1->setPlainText(ToQString(text)); }

}  // namespace wyx
