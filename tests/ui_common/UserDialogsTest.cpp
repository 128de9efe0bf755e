// The Qt boxes and the three-button dialog answered by clicking their buttons, offscreen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "foundation/Dialogs.h"
#include "foundation/GuiThread.h"
#include "ui_common/QtGuiThread.h"
#include "ui_common/QtUserDialogs.h"

using namespace wyx;

namespace {

// The static pointer makes the application once, on the first call. It is never deleted, so every
// test shares it.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "ui_common_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Once the next modal dialog is up (polled by a timer of the event loop it runs), does act on it.
void WhenModal(std::function<void(QWidget*)> act)
{
    // Call this before opening the dialog: the opening call blocks until the dialog is answered,
    // so nothing after it could give the answer.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // timer and act are captured by value because the lambda runs after this function has
    // returned.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before acting, so that a later tick cannot answer another dialog by mistake.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// title and text are optional results. They are written only when the dialog is up, so the
// variables behind them must live until the dialog call returns.
void ClickWhenModal(const char* buttonName, QString* title = nullptr, QString* text = nullptr)
{
    WhenModal([=](QWidget* modal) {
        if (title)
            *title = modal->windowTitle();
        // The text is kept in different places: a message box returns it itself, while the
        // three-button dialog shows it in Label1.
        if (text) {
            if (auto* mb = qobject_cast<QMessageBox*>(modal))
                *text = mb->text();
            else if (auto* label = modal->findChild<QLabel*>(QStringLiteral("Label1")))
                *text = label->text();
        }
        auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
        if (!button) {
            ADD_FAILURE() << "no button " << buttonName;
            // Without closing the dialog, the call that opened it would never return and the test
            // would hang instead of failing.
            modal->close();
            return;
        }
        button->click();
    });
}

class QtDialogs : public ::testing::Test {
protected:
    // The members are constructed before SetUp runs, so qt_ must not need an application in its
    // constructor. The boxes open later, inside the tests.
    void SetUp() override { App(); }
    TQtUserDialogs qt_;
    // Routes the free functions such as ConfirmYesNo to qt_ for the length of one test. It is
    // declared after qt_ so that it is undone first.
    TScopedUserDialogs scope_{&qt_};
};

}  // namespace

TEST_F(QtDialogs, MessageBoxesAnswerWithTheClickedButton)
{
    // ask wraps each call as a bool so that one loop can serve them all. Boxes without an answer
    // simply return true once they are closed.
    struct Case {
        std::function<bool()> ask;
        const char* button;
        const char* caption;
        bool expected;
    };
    // The optional 1 changes the caption from "Confirmation" to "Warning" but leaves the buttons
    // and the answers as they are.
    const Case cases[] = {
        {[] { return ConfirmYesNo("Really Exit?"); }, "ButtonYes", "Confirmation", true},
        {[] { return ConfirmYesNo("Really Exit?", 1); }, "ButtonNo", "Warning", false},
        {[] { return ConfirmOkCancel("Go on?"); }, "ButtonOK", "Confirmation", true},
        {[] { return ConfirmOkCancel("Go on?"); }, "ButtonCancel", "Confirmation", false},
        {[] { ShowErrorBox("Broken"); return true; }, "ButtonOK", "Error", true},
        {[] { ShowWarningBox("Careful"); return true; }, "ButtonOK", "Warning", true},
        {[] { ShowInfoBox("Note"); return true; }, "ButtonOK", "Information", true},
    };
    for (const Case& c : cases) {
        QString title;
        // Armed before ask, which blocks until the click. By the time ask returns, title has been
        // filled.
        ClickWhenModal(c.button, &title);
        EXPECT_EQ(c.ask(), c.expected) << c.button;
        EXPECT_EQ(title.toStdString(), c.caption);
    }
}

// A text of more lines than the screen holds comes in a box that fits the screen and scrolls,
// with the text as it was given and the same buttons and answers; escape declines.
TEST_F(QtDialogs, ALongTextFitsTheScreenAndScrollsWithTheSameButtons)
{
    std::string longText;
    // The line break goes before each line but the first, so the text does not end in one and can
    // be compared exactly.
    for (int i = 1; i <= 400; ++i)
        longText += (i > 1 ? "\n" : "") + std::string("Problem number ") + std::to_string(i) + ".";
    struct Case {
        std::function<bool()> ask;
        const char* button;  // null: escape
        const char* caption;
        bool expected;
    };
    // The three-way question returns a code, so its rows compare it with the expected one. True in
    // the escape row therefore means that the answer was mrCancel, not that the user agreed.
    const Case cases[] = {
        {[&] { return ConfirmYesNo(longText); }, "ButtonYes", "Confirmation", true},
        {[&] { return ConfirmYesNo(longText); }, "ButtonNo", "Confirmation", false},
        {[&] { return ConfirmYesNo(longText); }, nullptr, "Confirmation", false},
        {[&] { return ConfirmOkCancel(longText, 1); }, "ButtonOK", "Warning", true},
        {[&] { return ConfirmOkCancel(longText, 1); }, "ButtonCancel", "Warning", false},
        {[&] { return ConfirmYesNoCancel(longText) == mrYes; }, "ButtonYes", "Confirmation", true},
        {[&] { return ConfirmYesNoCancel(longText) == mrCancel; }, nullptr, "Confirmation", true},
        {[&] { ShowInfoBox(longText); return true; }, "ButtonOK", "Information", true},
        {[&] { ShowErrorBox(longText); return true; }, nullptr, "Error", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "escape");
        QString title, text;
        QRect frame, screen;
        // If the dialog has no MessageText view, scroll stays 0 and text stays empty, and the
        // checks after the call fail.
        int scroll = 0;
        WhenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            frame = modal->frameGeometry();
            // The available area leaves out space the desktop reserves, such as task bars, so the
            // box has to fit into what is really usable.
            screen = modal->screen()->availableGeometry();
            if (auto* view = modal->findChild<QPlainTextEdit*>(QStringLiteral("MessageText"))) {
                text = view->toPlainText();
                scroll = view->verticalScrollBar()->maximum();
            }
            if (!c.button) {
                // reject() is what QDialog does on escape, so no key event has to be sent.
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(c.button));
            if (!button) {
                ADD_FAILURE() << "no button " << c.button;
                modal->close();
                return;
            }
            // A button's own position is relative to its parent, so it is mapped to the screen
            // first. The whole button must be reachable, not just its corner.
            EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
            button->click();
        });
        EXPECT_EQ(c.ask(), c.expected);
        EXPECT_EQ(title.toStdString(), c.caption);
        EXPECT_EQ(text.toStdString(), longText);
        // A maximum above 0 means that the text is longer than the view, so the box fits the
        // screen by scrolling and not by dropping lines.
        EXPECT_GT(scroll, 0);
        EXPECT_TRUE(screen.contains(frame)) << frame.height() << " high on a screen of " << screen.height();
    }
}

TEST_F(QtDialogs, EscapeDeclinesAQuestion)
{
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(ConfirmYesNo("Escape?"));
}

TEST_F(QtDialogs, InputTextReturnsTheEditedTextOnlyOnOk)
{
    WhenModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The caller's string serves as the starting text of the input field.
        EXPECT_EQ(edit->text(), QStringLiteral("4711"));
        edit->setText(QStringLiteral("4712"));
        static_cast<QDialog*>(modal)->accept();
    });
    std::string text = "4711";
    EXPECT_TRUE(InputText("Enter terminal address", text));
    EXPECT_EQ(text, "4712");

    // The second round changes the text and then cancels. The caller's string must keep "4712"
    // from the first round and not take over "lost".
    WhenModal([](QWidget* modal) {
        modal->findChild<QLineEdit*>()->setText(QStringLiteral("lost"));
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(InputText("Enter terminal address", text));
    EXPECT_EQ(text, "4712");
}

TEST_F(QtDialogs, CustomButtonDialogReturnsOneSixOrTwo)
{
    struct Case {
        const char* button;
        int expected;
    };
    // Each button has its own fixed result, and callers tell the answers apart by these numbers.
    const Case cases[] = {{"ButtonOK", 1}, {"ButtonCustom", 6}, {"ButtonCancel", 2}};
    for (const Case& c : cases) {
        QString title, text;
        ClickWhenModal(c.button, &title, &text);
        EXPECT_EQ(TCustomButtonDlg::Execute("Unknown modem address", "Connect the modem.",
                                            "Set Address..."),
                  c.expected);
        EXPECT_EQ(title, QStringLiteral("Unknown modem address"));
        EXPECT_EQ(text, QStringLiteral("Connect the modem."));
    }
    WhenModal([](QWidget* modal) {
        auto* custom = modal->findChild<QAbstractButton*>(QStringLiteral("ButtonCustom"));
        ASSERT_NE(custom, nullptr);
        // The third argument of Execute becomes the caption of the custom button.
        EXPECT_EQ(custom->text(), QStringLiteral("Change Port"));
        modal->close();  // the window's close button
    });
    // Closing the window gives 2, the same result as the Cancel button.
    EXPECT_EQ(TCustomButtonDlg::Execute("Add modem", "Please connect", "Change Port"), 2);
}

TEST_F(QtDialogs, AWorkerThreadsQuestionIsShownInTheGuiThread)
{
    TQtGuiThread gui;
    // Makes gui the way into this thread, so that the question asked by the worker is shown here,
    // where widgets may be used.
    TScopedGuiThread guiScope(&gui);
    // The timer belongs to the thread that creates it, so this has to be called here and not in
    // the worker.
    ClickWhenModal("ButtonYes");
    // -1 stands for no answer yet, as the worker stores only 0 or 1.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = ConfirmYesNo("From a worker") ? 1 : 0; });
    // Events must be processed until the answer is in. Joining first would block both threads: the
    // worker waits for the dialog, and the dialog needs this thread.
    while (answer < 0)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_EQ(answer.load(), 1);
}
