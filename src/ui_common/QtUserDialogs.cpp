// Message boxes with the standard captions and buttons, the input box and the three-button dialog.

#include "ui_common/QtUserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "foundation/GuiThread.h"
#include "ui_common/FormCustomButtonDlg.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Shows modal message boxes, input boxes and a three-button dialog, and returns the answer to
// callers in the GUI thread or in another one. Each public query first sets a declining result,
// then passes a lambda to RunInGui; if the lambda never runs, that result stands. Message boxes
// take their buttons from ButtonsOf and carry each answer as a property on the button, and a long
// text goes to a scrolling dialog instead of a QMessageBox.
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

// The counterpart of IconOf for the long box, which draws its own icon; a type outside the four
// gets the information icon here and none there.
QStyle::StandardPixmap PixmapOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_MessageBoxInformation;
}

// One button of a box: its caption, objectName, role and modal result.
struct TdButton {
    const char* caption;
    const char* name;
    QMessageBox::ButtonRole role;
    int result;
};

// The buttons of a set, the default one first; escape is the index of the cancelling one.
std::vector<TdButton> ButtonsOf(TMsgDlgButtons buttons, size_t& escape)
{
    const TdButton ok{"OK", "ButtonOK", QMessageBox::AcceptRole, mrOk};
    const TdButton yes{"&Yes", "ButtonYes", QMessageBox::YesRole, mrYes};
    const TdButton no{"&No", "ButtonNo", QMessageBox::NoRole, mrNo};
    const TdButton cancel{"Cancel", "ButtonCancel", QMessageBox::RejectRole, mrCancel};
    switch (buttons) {
    case TMsgDlgButtons::mbOK:
        escape = 0;
        return {ok};
    case TMsgDlgButtons::mbYesNo:
        escape = 1;
        return {yes, no};
    case TMsgDlgButtons::mbOKCancel:
        escape = 1;
        return {ok, cancel};
    case TMsgDlgButtons::mbYesNoCancel:
        escape = 2;
        return {yes, no, cancel};
    }
    // Reached only by a value outside the enumeration, which gets a single OK button.
    escape = 0;
    return {ok};
}

QPushButton* Named(QPushButton* b, const TdButton& spec)
{
    b->setObjectName(QString::fromLatin1(spec.name));
    // Both message boxes read this property back from the clicked button, so the answer does not
    // depend on Qt's own result codes.
    b->setProperty("modalResult", spec.result);
    return b;
}

QScreen* ScreenOf(QWidget* owner)
{
    QScreen* screen = owner ? owner->screen() : nullptr;
    // The primary screen can be null as well, which is why the callers have fallback sizes.
    return screen ? screen : QGuiApplication::primaryScreen();
}

// A text taller than half the screen (or too long to lay out as a label quickly) does not fit
// a plain box.
bool IsLongText(const QString& text, QWidget* owner)
{
    constexpr qsizetype kMaxLabelChars = 4000;
    // Tested first because it is cheap and spares counting the lines of a huge text.
    if (text.size() > kMaxLabelChars)
        return true;
    const QScreen* screen = ScreenOf(owner);
    const int height = screen ? screen->availableGeometry().height() : 600;
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    return lines * QFontMetrics(QApplication::font()).lineSpacing() > height / 2;
}

// A box for a long text: the icon, the text in a read-only scrolling field, the buttons; as
// large as the text needs, at most most of the screen.
int ShowLongMessageBox(const TMessageBox& box, const QString& text, QWidget* owner)
{
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("MessageDlg"));
    dlg.setWindowTitle(ToQString(box.caption));
    auto* layout = new QVBoxLayout(&dlg);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(&dlg);
    icon->setObjectName(QStringLiteral("MessageIcon"));
    const int iconSize = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dlg);
    icon->setPixmap(dlg.style()->standardIcon(PixmapOf(box.type), nullptr, &dlg).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    auto* view = new QPlainTextEdit(&dlg);
    view->setObjectName(QStringLiteral("MessageText"));
    view->setReadOnly(true);
    // Without wrapping each line of the text takes one row, which the height computed below relies
    // on.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setPlainText(text);
    row->addWidget(view, 1);
    layout->addLayout(row, 1);
    auto* buttons = new QDialogButtonBox(&dlg);
    size_t escapeIndex = 0;
    const std::vector<TdButton> specs = ButtonsOf(box.buttons, escapeIndex);
    std::vector<QPushButton*> made;
    // The two ButtonRole enumerations number these roles alike, so the cast keeps their meaning.
    // The button box may arrange the buttons by platform custom, but made keeps the order of
    // specs, which escapeIndex refers to.
    for (const TdButton& spec : specs)
        made.push_back(Named(buttons->addButton(QString::fromLatin1(spec.caption),
                                                static_cast<QDialogButtonBox::ButtonRole>(spec.role)),
                             spec));
    made.front()->setDefault(true);
    made.front()->setFocus();
    layout->addWidget(buttons);
    QPushButton* chosen = nullptr;
    // accept() only ends exec(), for No and Cancel too; the answer comes from chosen. The downcast
    // holds because every button here was made by addButton as a QPushButton.
    QObject::connect(buttons, &QDialogButtonBox::clicked, &dlg, [&](QAbstractButton* b) {
        chosen = static_cast<QPushButton*>(b);
        dlg.accept();
    });

    // Wide enough for the longest line and tall enough for every line, within the screen.
    const QScreen* screen = ScreenOf(owner);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QFontMetrics metrics(view->font());
    int widest = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Measuring stops after 2000 lines to bound the time; a wider line further down is reached by
    // scrolling.
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 2000); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(lines[i]));
    const int chromeWidth = iconSize + 80;
    const int chromeHeight = buttons->sizeHint().height() + 60;
    // With a 32 pixel icon the extra width is 112, so a longest line of 300 gives 412; short lines
    // still give 360.
    const int width = std::clamp(widest + chromeWidth, 360, area.width() * 9 / 10);
    const int height = std::clamp(static_cast<int>(lines.size()) * metrics.lineSpacing() + chromeHeight, 200,
                                  area.height() * 8 / 10);
    dlg.resize(width, height);
    dlg.move(area.center() - QPoint(width / 2, height / 2));
    dlg.exec();
    // Closing the dialog without a button counts as the cancelling one, such as No for a yes/no
    // box.
    return (chosen ? chosen : made[escapeIndex])->property("modalResult").toInt();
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
    // The lambdas hold references to the caller's locals, so this must be Synchronize, which
    // waits, and not Post. Its returned flag is not needed: a call that did not run leaves the
    // preset result untouched.
    if (IGuiThread* gui = GetGuiThread())
        gui->Synchronize(std::forward<F>(show));
}

}  // namespace

TQtUserDialogs::TQtUserDialogs() = default;

TQtUserDialogs::~TQtUserDialogs()
{
    // Deleting null does nothing, so this also covers a dialog that was never needed.
    delete customButtonDlg_.data();
}

QWidget* TQtUserDialogs::Owner() const
{
    if (mainWindow_)
        return mainWindow_.data();
    // Can be null when no window of the program is active; the boxes then have no parent.
    return QApplication::activeWindow();
}

int TQtUserDialogs::ShowMessageBox(const TMessageBox& box)
{
    const QString text = ToQString(box.text);
    if (IsLongText(text, Owner()))
        return ShowLongMessageBox(box, text, Owner());
    QMessageBox mb(IconOf(box.type), ToQString(box.caption), text, QMessageBox::NoButton, Owner());
    mb.setObjectName(QStringLiteral("MessageDlg"));
    // Otherwise Qt guesses the format, and a text containing markup would be rendered instead of
    // shown as written.
    mb.setTextFormat(Qt::PlainText);
    size_t escapeIndex = 0;
    std::vector<QPushButton*> made;
    for (const TdButton& spec : ButtonsOf(box.buttons, escapeIndex))
        made.push_back(Named(mb.addButton(QString::fromLatin1(spec.caption), spec.role), spec));
    mb.setDefaultButton(made.front());
    QPushButton* escape = made[escapeIndex];
    mb.setEscapeButton(escape);
    mb.exec();
    QAbstractButton* chosen = mb.clickedButton();
    // A box that ended without a click counts as its cancelling button, which for a lone OK is OK
    // itself.
    if (!chosen)
        chosen = escape;
    return chosen->property("modalResult").toInt();
}

int TQtUserDialogs::MessageDlg(const TMessageBox& box)
{
    // The answer if the box cannot be shown: No or Cancel where the set has one, and mrOk for a
    // plain OK box, which offers nothing to decline.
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
    // Leaves value as it was; only an accepted box writes to it.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = FromQString(dlg.textValue());
    return true;
}

bool TQtUserDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                std::string& value)
{
    bool ok = false;
    // The dialog edits a copy, so the caller's value changes only after OK and stays whole when
    // the call is cancelled or never runs.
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
    // The last argument masks the characters, including those of the value filled in beforehand;
    // the rest works as in InputQuery.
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
        // Created on first use and kept for later calls. This happens inside the lambda because
        // widgets must be made in the GUI thread.
        if (!customButtonDlg_)
            customButtonDlg_ = new TFormCustomButtonDlg(Owner());
        result = customButtonDlg_->Execute(caption, text, customCaption);
    });
    return result;
}

}  // namespace wyx
