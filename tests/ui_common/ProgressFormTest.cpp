// The progress window: collapsed and expanded states, the wait for OK on a local event loop,
// and the main window disabled while a progress session runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "Screenshots.h"
#include "model/MProgress.h"
#include "ui_common/FormProgress.h"
#include "ui_common/NestedLoop.h"

using namespace wyx;

namespace {

void EnsureApp()
{
    // The application refers to these for as long as it lives, so they are static.
    static int argc = 1;
    static char name[] = "ui_common_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Installs a real progress form next to a main window, so that the TMProgress sessions in the
// tests drive both.
class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        main_.resize(600, 400);
        main_.show();
        form_.SetMainWindow(&main_);
    }
    template <typename T>
    T* Find(const char* name)
    {
        T* w = form_.findChild<T*>(QString::fromLatin1(name));
        // ASSERT_NE only works in functions returning void, so a missing widget is reported by
        // name with EXPECT_NE.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Runs the check and presses OK from inside the wait's local loop.
    void PressOkDuringWait(const std::function<void()>& check)
    {
        // The wait blocks the test's own code, so this has to be set up before ShowInfo is called.
        // The timer then fires from the loop that the wait runs.
        auto* timer = new QTimer(&form_);
        QObject::connect(timer, &QTimer::timeout, [this, timer, check] {
            // Ticks before the wait has begun are ignored and the timer keeps running.
            if (!form_.IsWaiting())
                return;
            // Stopped before the check, which may process events itself. Another tick would run
            // the check a second time.
            timer->stop();
            timer->deleteLater();
            check();
            Find<QPushButton>("ButtonOk")->click();
        });
        timer->start(5);
    }

    // Members are built in the order of declaration, so this one creates the application before
    // the widgets below need it.
    bool app_ = (EnsureApp(), true);
    QMainWindow main_;
    TProgressForm form_;
    // Declared last so that it is removed first, while the form it points to still exists.
    TScopedProgressWindow install_{&form_};
};

}  // namespace

TEST_F(ProgressWindow, ASessionShowsStepsAndDisablesTheMainWindow)
{
    {
        // The session lasts as long as this object: its constructor shows the form and disables
        // the main window, and leaving the block undoes both.
        TMProgress progress(3, "Reading modems");
        EXPECT_FALSE(main_.isEnabled());
        EXPECT_TRUE(form_.isVisible());
        // The form must stay usable while the main window is disabled, or its OK button could not
        // be pressed.
        EXPECT_TRUE(form_.isEnabled());
        EXPECT_FALSE(form_.IsExpanded());
        EXPECT_EQ(Find<QLabel>("LabelProgressInfo")->text(), "Reading modems");
        EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->maximum(), 3);
        EXPECT_FALSE(Find<QPushButton>("ButtonOk")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("ButtonCancel")->isVisible());
        progress.Step("Hilltop");
        // A step without a text moves the bar but keeps the last text, which is why the tooltip
        // still reads "Hilltop" below.
        progress.Step();
        EXPECT_EQ(progress.GetPosition(), 2);
        EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->toolTip(), "Hilltop");
        progress.Step();
        progress.Step();  // past the end the bar stays full
        EXPECT_EQ(progress.GetPosition(), 3);
        wyx::test::Screenshot(&form_, "progress_window_collapsed");
    }
    EXPECT_TRUE(main_.isEnabled());
    EXPECT_FALSE(form_.isVisible());
}

TEST_F(ProgressWindow, TheSecondOperationStartsCollapsedEvenAfterTheFirstEndedExpanded)
{
    {
        TMProgress progress(2, "Saving System");
        progress.Step("Generating content...");
        PressOkDuringWait([&] {
            EXPECT_TRUE(form_.IsExpanded());
            EXPECT_TRUE(Find<QPushButton>("ButtonOk")->isEnabled());
            EXPECT_EQ(Find<QPlainTextEdit>("MemoDetails")->toPlainText(), "2 modems did not answer");
            // A depth above 0 shows that the wait runs a nested event loop and that this check is
            // called from inside it.
            EXPECT_GT(NestedLoopDepth(), 0);
            // Neither Escape nor a close ends the wait.
            form_.close();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form_, &escape);
            EXPECT_TRUE(form_.isVisible());
            EXPECT_TRUE(form_.IsWaiting());
            wyx::test::Screenshot(&form_, "progress_window_details");
        });
        // Returns only after OK was clicked, so the two checks that follow see the form after the
        // wait.
        progress.ShowInfo("2 modems did not answer");
        EXPECT_FALSE(form_.IsWaiting());
        EXPECT_FALSE(Find<QPushButton>("ButtonOk")->isEnabled());
    }
    // A click outside a wait does not cut the next wait short.
    Find<QPushButton>("ButtonOk")->click();
    // The same form is used again, so whatever the first session left behind must be reset: the
    // expanded state, the bar's position and the text "Generating content...".
    TMProgress next(5, "Loading.");
    EXPECT_FALSE(form_.IsExpanded());
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->toolTip(), "");
    EXPECT_FALSE(Find<QPushButton>("ButtonOk")->isEnabled());
    bool pressed = false;
    PressOkDuringWait([&] { pressed = true; });
    next.ShowInfo("done");
    // Had the earlier click been remembered, ShowInfo would have returned before the timer acted,
    // and pressed would still be false.
    EXPECT_TRUE(pressed);
}
