// The progress window: bar, details box, the wait for OK.

#include "ui_common/FormProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "foundation/DebugLog.h"
#include "ui_common/NestedLoop.h"
#include "ui_common/QtText.h"

namespace wyx {

// Builds and drives a single fixed-size progress window. An operation calls Start, moves the bar
// with Step, StepWithText or SetPosition, and may open the details box with ShowInfo and block in
// WaitForOk until the button sets okPressed_. Start takes the application's wait cursor; ShowInfo,
// hiding or destruction gives it back, and busyCursor_ keeps the two in balance.
TProgressForm::TProgressForm()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint)
{
    setObjectName("ProgressForm");
    setWindowTitle("Progress");

    auto* barPanel = new QWidget(this);
    barPanel->setObjectName("PanelProgress");
    LabelProgressInfo = new QLabel(barPanel);
    LabelProgressInfo->setObjectName("LabelProgressInfo");
    LabelProgressInfo->setMinimumWidth(360);
    LabelProgressInfo->setWordWrap(true);
    ProgressBar1 = new QProgressBar(barPanel);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setMinimum(0);
    ProgressBar1->setTextVisible(false);
    auto* barLayout = new QVBoxLayout(barPanel);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(LabelProgressInfo);
    barLayout->addWidget(ProgressBar1);

    PanelDetails = new QWidget(this);
    PanelDetails->setObjectName("PanelDetails");
    auto* detailsLabel = new QLabel("Details", PanelDetails);
    detailsLabel->setObjectName("LabelDetails");
    MemoDetails = new QPlainTextEdit(PanelDetails);
    MemoDetails->setObjectName("MemoDetails");
    MemoDetails->setReadOnly(true);
    MemoDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoDetails->setMinimumSize(360, 160);
    detailsLabel->setBuddy(MemoDetails);
    auto* detailsLayout = new QVBoxLayout(PanelDetails);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addWidget(detailsLabel);
    detailsLayout->addWidget(MemoDetails);

    auto* buttonPanel = new QWidget(this);
    buttonPanel->setObjectName("PanelButtons");
    ButtonOk = new QPushButton("&Ok", buttonPanel);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setEnabled(false);
    ButtonOk->setAutoDefault(false);
    ButtonCancel = new QPushButton("&Cancel", buttonPanel);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->setVisible(false);
    auto* buttonLayout = new QHBoxLayout(buttonPanel);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addStretch();
    buttonLayout->addWidget(ButtonOk);
    buttonLayout->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    // The layout holds the window at its size hint, so it cannot be resized by hand and it grows
    // or shrinks when PanelDetails is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(barPanel);
    layout->addWidget(PanelDetails);
    layout->addWidget(buttonPanel);

    // The flag is set only while a wait runs; the button is disabled otherwise.
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        if (waiting_)
            okPressed_ = true;
    });
    // Comes last because Reset touches the bar, the details panel and the OK button, which must
    // exist by then.
    Reset();
}

// An override cursor belongs to the application, not to this window, and would outlive it.
TProgressForm::~TProgressForm() { SetBusyCursor(false); }

void TProgressForm::Reset()
{
    ProgressBar1->setValue(ProgressBar1->minimum());
    ProgressBar1->setToolTip(QString());
    okPressed_ = false;
    SetExpanded(false);
    ButtonOk->setEnabled(false);
}

void TProgressForm::Start(int maximum, const std::string& text)
{
    Reset();
    // A negative maximum becomes 0, and with both ends at 0 Qt shows a busy indicator instead of a
    // share done.
    ProgressBar1->setMaximum(std::max(maximum, ProgressBar1->minimum()));
    SetPosition(0, text);
    SetBusyCursor(true);
}

void TProgressForm::StepWithText(const std::string& text)
{
    Step();
    // The tooltip carries the whole text, while the label gets the shortened one.
    ProgressBar1->setToolTip(ToQString(text));
    LabelProgressInfo->setText(ShownText(text));
}

void TProgressForm::Step() { ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum())); }

void TProgressForm::SetPosition(int position, const std::string& text)
{
    // QProgressBar ignores values outside its range; clamping moves it to the nearest end instead,
    // so position 15 of 10 fills the bar.
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
    LabelProgressInfo->setText(ShownText(text));
}

void TProgressForm::Complete(const std::string& text) { SetPosition(ProgressBar1->maximum(), text); }

void TProgressForm::SetMax(int maximum)
{
    ProgressBar1->setMaximum(std::max(maximum, ProgressBar1->minimum()));
}

int TProgressForm::GetPosition() { return ProgressBar1->value(); }

void TProgressForm::ShowInfo(const std::string& text)
{
    DebugLog("ShowInfo start");
    // The person now has something to read and a button to press, so the wait cursor goes first.
    SetBusyCursor(false);
    SetExpanded(true);
    MemoDetails->setPlainText(ToQString(text));
    DebugLog("ShowInfo end");
}

void TProgressForm::WaitForOk()
{
    ButtonOk->setEnabled(true);
    ButtonOk->setFocus();
    {
        // Raises NestedLoopDepth for the length of the wait, so commands started meanwhile can be
        // refused.
        TNestedLoopScope scope;
        QEventLoop loop;
        waiting_ = true;
        // Qt calls slots in the order they were connected, so the constructor's lambda has already
        // set okPressed_ when this one tests it.
        auto clicked = connect(ButtonOk, &QPushButton::clicked, &loop, [&loop, this] {
            if (okPressed_)
                loop.quit();
        });
        if (!okPressed_)
            loop.exec();
        disconnect(clicked);
        waiting_ = false;
    }
    // Cleared so that the next wait needs a press of its own.
    okPressed_ = false;
    ButtonOk->setEnabled(false);
}

void TProgressForm::Done() {}

void TProgressForm::ShowWindow()
{
    // Not a child of the main window: disabling that would disable this window too.
    if (mainWindow_ && mainWindow_->windowHandle()) {
        // Asking for the ID creates the native window; before the first show windowHandle() would
        // otherwise be null.
        winId();
        windowHandle()->setTransientParent(mainWindow_->windowHandle());
    }
    CentreOnOwner();
    show();
    raise();
}

void TProgressForm::HideWindow() { hide(); }

void TProgressForm::SetMainWindowEnabled(bool enabled)
{
    if (mainWindow_)
        mainWindow_->setEnabled(enabled);
}

void TProgressForm::ProcessMessages() { ProcessPendingEvents(); }

// isHidden reports the panel's own state; isVisible would also be false whenever the whole form is
// hidden.
bool TProgressForm::IsExpanded() const { return !PanelDetails->isHidden(); }

void TProgressForm::reject() {}

void TProgressForm::closeEvent(QCloseEvent* event) { event->ignore(); }

void TProgressForm::hideEvent(QHideEvent* event)
{
    // Gives the cursor back for operations that end without ShowInfo.
    SetBusyCursor(false);
    QDialog::hideEvent(event);
}

void TProgressForm::SetExpanded(bool expanded)
{
    PanelDetails->setVisible(expanded);
    adjustSize();
}

void TProgressForm::SetBusyCursor(bool busy)
{
    // Override cursors form a stack, so each set needs exactly one restore; two calls to Start
    // push only one cursor.
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TProgressForm::CentreOnOwner()
{
    QWidget* owner = mainWindow_.data();
    if (!owner || !owner->isVisible())
        return;
    // Settles the size before it is halved. For an owner of 1000 by 800 at (0, 0), whose centre is
    // (499, 399), a form of 400 by 200 goes to (299, 299).
    adjustSize();
    const QRect area = owner->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

}  // namespace wyx
