// Message boxes with the standard captions and buttons, the input box and the three-button dialog.

#include "ui_common/QtUserDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "foundation/GuiThread.h"
#include "ui_common/FormCustomButtonDlg.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

bool InGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QPushButton* AddButton(QMessageBox& mb, const char* caption, const char* name,
                       QMessageBox::ButtonRole role, int result)
{
    QPushButton* b = mb.addButton(QString::fromLatin1(caption), role);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("modalResult", result);
    return b;
}

// Runs a dialog in the GUI thread; from another thread it waits for the GUI thread, and a
// GUI thread that is gone or shut down answers with the declining result.
template <typename F>
void RunInGui(F&& show)
{
    if (InGuiThread()) {
        show();
        return;
    }
    if (IGuiThread* gui = GetGuiThread())
        gui->Synchronize(std::forward<F>(show));
}

}  // namespace

TQtUserDialogs::TQtUserDialogs() = default;

TQtUserDialogs::~TQtUserDialogs()
{
    delete customButtonDlg_.data();
}

QWidget* TQtUserDialogs::Owner() const
{
    if (mainWindow_)
        return mainWindow_.data();
    return QApplication::activeWindow();
}

int TQtUserDialogs::ShowMessageBox(const TMessageBox& box)
{
    QMessageBox mb(IconOf(box.type), ToQString(box.caption), ToQString(box.text),
                   QMessageBox::NoButton, Owner());
    mb.setObjectName(QStringLiteral("MessageDlg"));
    mb.setTextFormat(Qt::PlainText);
    QPushButton* escape = nullptr;
    switch (box.buttons) {
    case TMsgDlgButtons::mbOK:
        escape = AddButton(mb, "OK", "ButtonOK", QMessageBox::AcceptRole, mrOk);
        mb.setDefaultButton(escape);
        break;
    case TMsgDlgButtons::mbYesNo:
        mb.setDefaultButton(AddButton(mb, "&Yes", "ButtonYes", QMessageBox::YesRole, mrYes));
        escape = AddButton(mb, "&No", "ButtonNo", QMessageBox::NoRole, mrNo);
        break;
    case TMsgDlgButtons::mbOKCancel:
        mb.setDefaultButton(AddButton(mb, "OK", "ButtonOK", QMessageBox::AcceptRole, mrOk));
        escape = AddButton(mb, "Cancel", "ButtonCancel", QMessageBox::RejectRole, mrCancel);
        break;
    case TMsgDlgButtons::mbYesNoCancel:
        mb.setDefaultButton(AddButton(mb, "&Yes", "ButtonYes", QMessageBox::YesRole, mrYes));
        AddButton(mb, "&No", "ButtonNo", QMessageBox::NoRole, mrNo);
        escape = AddButton(mb, "Cancel", "ButtonCancel", QMessageBox::RejectRole, mrCancel);
        break;
    }
    mb.setEscapeButton(escape);
    mb.exec();
    QAbstractButton* chosen = mb.clickedButton();
    if (!chosen)
        chosen = escape;
    return chosen->property("modalResult").toInt();
}

int TQtUserDialogs::MessageDlg(const TMessageBox& box)
{
    int result = box.buttons == TMsgDlgButtons::mbOK      ? mrOk
                 : box.buttons == TMsgDlgButtons::mbYesNo ? mrNo
                                                           : mrCancel;
    RunInGui([&] { result = ShowMessageBox(box); });
    return result;
}

bool TQtUserDialogs::ShowInputQuery(const std::string& caption, const std::string& prompt,
                                    std::string& value, bool secret)
{
    QInputDialog dlg(Owner());
    dlg.setObjectName(QStringLiteral("InputQuery"));
    dlg.setInputMode(QInputDialog::TextInput);
    if (secret)
        dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setWindowTitle(ToQString(caption));
    dlg.setLabelText(ToQString(prompt));
    dlg.setTextValue(ToQString(value));
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancel"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = FromQString(dlg.textValue());
    return true;
}

bool TQtUserDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                std::string& value)
{
    bool ok = false;
    std::string entered = value;
    RunInGui([&] { ok = ShowInputQuery(caption, prompt, entered, false); });
    if (ok)
        value = std::move(entered);
    return ok;
}

bool TQtUserDialogs::PasswordQuery(const std::string& caption, const std::string& prompt,
                                   std::string& value)
{
    bool ok = false;
    std::string entered = value;
    RunInGui([&] { ok = ShowInputQuery(caption, prompt, entered, true); });
    if (ok)
        value = std::move(entered);
    return ok;
}

int TQtUserDialogs::CustomButtonDlg(const std::string& caption, const std::string& text,
                                    const std::string& customCaption)
{
    int result = kCustomButtonCancel;
    RunInGui([&] {
        if (!customButtonDlg_)
            customButtonDlg_ = new TFormCustomButtonDlg(Owner());
        result = customButtonDlg_->Execute(caption, text, customCaption);
    });
    return result;
}

}  // namespace wyx
