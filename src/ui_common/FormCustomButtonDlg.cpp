// The three-button dialog's behaviour; its controls are in FormCustomButtonDlg.ui.

#include "ui_common/FormCustomButtonDlg.h"

#include <QLayout>
#include <QPushButton>
#include <algorithm>

#include "foundation/Dialogs.h"
#include "ui_common/QtText.h"
#include "ui_FormCustomButtonDlg.h"

namespace wyx {

TFormCustomButtonDlg::TFormCustomButtonDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CustomButtonDlg>())
{
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->ButtonOK, &QPushButton::clicked, this, [this] { done(kCustomButtonOk); });
    connect(ui_->ButtonCustom, &QPushButton::clicked, this, [this] { done(kCustomButtonCustom); });
    connect(ui_->ButtonCancel, &QPushButton::clicked, this, [this] { done(kCustomButtonCancel); });
    designedMinimumHeight_ = minimumHeight();
}

TFormCustomButtonDlg::~TFormCustomButtonDlg() = default;

int TFormCustomButtonDlg::Execute(const std::string& caption, const std::string& text,
                                  const std::string& customCaption)
{
    setWindowTitle(ToQString(caption));
    ui_->Label1->setText(ToQString(text));
    ui_->ButtonCustom->setText(ToQString(customCaption));
    FitMessage();
    ui_->ButtonOK->setFocus();
    const int result = exec();
    // Escape and the close button reject the dialog with 0.
    if (result != kCustomButtonOk && result != kCustomButtonCustom)
        return kCustomButtonCancel;
    return result;
}

void TFormCustomButtonDlg::FitMessage()
{
    // A word-wrapped label does not raise the minimum height of the window it stands in: the
    // window is made as high as the message needs at its width (the dialog is reused, so it may
    // also shrink back to its designed height).
    QLayout* main = layout();
    main->activate();
    const int needed = main->hasHeightForWidth() ? main->totalHeightForWidth(width()) : main->totalSizeHint().height();
    const int height = std::max(designedMinimumHeight_, needed);
    setMinimumHeight(height);
    resize(width(), height);
}

}  // namespace wyx
