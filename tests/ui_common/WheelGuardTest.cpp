// The wheel guard on its own: each kind of drop-down and number box, made after the guard came,
// keeps its value under the wheel without the focus and hands the wheel to the scroll area
// around it (the outer one when the inner is at its end); with the focus it takes the wheel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>

#include "QtEventSupport.h"
#include "WheelSupport.h"
#include "ui_common/WheelGuard.h"

using namespace wyx;
using wyx::test::WaitUntil;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ui_common_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    return *qobject_cast<QApplication*>(qApp);
}

// A page taller than its window: a focusable line edit on top, the control in the middle of a
// column of spacers, inside an inner scroll area that itself lies in the page's scroll area.
class WheelGuardPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallWheelGuard();
        InstallWheelGuard();  // once is enough; a second call changes nothing
        window_.resize(300, 200);
        outer_ = new QScrollArea(&window_);
        outer_->setWidgetResizable(true);
        (new QVBoxLayout(&window_))->addWidget(outer_);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        edit_ = new QLineEdit(page);
        column->addWidget(edit_);
        column->addSpacing(300);
        inner_ = new QScrollArea(page);
        inner_->setWidgetResizable(true);
        inner_->setFixedHeight(120);
        column->addWidget(inner_);
        column->addSpacing(300);
        outer_->setWidget(page);
        innerPage_ = new QWidget;
        innerColumn_ = new QVBoxLayout(innerPage_);
        innerColumn_->addSpacing(100);
        inner_->setWidget(innerPage_);
    }
    // The control in the inner page, shown, with the focus on the line edit.
    void Show(QWidget* control)
    {
        innerColumn_->addWidget(control);
        innerColumn_->addSpacing(100);
        window_.show();
        // A control added to a window on the screen shows (and is polished) a moment later.
        ASSERT_TRUE(WaitUntil([&] { return control->isVisible(); }));
        window_.activateWindow();
        edit_->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == edit_; }));
        ASSERT_TRUE(WaitUntil([&] { return inner_->verticalScrollBar()->maximum() > 0; }));
        outer_->ensureWidgetVisible(inner_);
    }

    // The application comes before the window.
    bool app_ = (App(), true);
    QWidget window_;
    QScrollArea* outer_ = nullptr;
    QScrollArea* inner_ = nullptr;
    QWidget* innerPage_ = nullptr;
    QVBoxLayout* innerColumn_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

}  // namespace

TEST_F(WheelGuardPage, EveryKindOfControlTakesTheWheelOnlyWithTheFocus)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"drop-down",
         [] {
             auto* box = new QComboBox;
             box->addItems({"Level 0", "Level 1", "Level 2"});
             box->setCurrentIndex(1);
             return box;
         }},
        {"editable drop-down",
         [] {
             auto* box = new QComboBox;
             box->setEditable(true);
             box->addItems({"9600", "19200", "38400"});
             box->setCurrentIndex(1);
             return box;
         }},
        {"number box",
         [] {
             auto* box = new QSpinBox;
             box->setRange(0, 10);
             box->setValue(5);
             return box;
         }},
        {"decimal number box",
         [] {
             auto* box = new QDoubleSpinBox;
             box->setRange(0, 10);
             box->setValue(5);
             return box;
         }},
        {"date box", [] { return new QDateEdit(QDate(2024, 6, 15)); }},
        {"time box", [] { return new QTimeEdit(QTime(12, 30)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = c.make();
        Show(control);
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
        QScrollBar* inner = inner_->verticalScrollBar();
        QScrollBar* outer = outer_->verticalScrollBar();
        const QString shown = test::ShownValue(control);

        // Without the focus: the inner page scrolls, and at its end the outer one.
        inner->setValue(0);
        const int outerAt = outer->value();
        test::TurnWheel(control, -1);
        EXPECT_GT(inner->value(), 0);
        EXPECT_EQ(outer->value(), outerAt);
        inner->setValue(inner->maximum());
        test::TurnWheel(control, -1);
        EXPECT_GT(outer->value(), outerAt);
        test::TurnWheel(control, 1);
        EXPECT_LT(inner->value(), inner->maximum());
        EXPECT_EQ(test::ShownValue(control), shown);

        // With the focus, the control steps.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return control->hasFocus(); }));
        test::TurnWheel(control, 1);
        EXPECT_NE(test::ShownValue(control), shown);
        delete control;
    }
}
