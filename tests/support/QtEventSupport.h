#pragma once
// The GUI thread in window tests: waiting on a condition while the window's events run, and acting
// on the next modal dialog from a timer that runs in the dialog's own event loop.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace wyx::test {

// Processes the GUI thread's events until the condition holds; false after the time-out.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Once a modal window of the type (any, unless named) is up, act runs on it (once).
template <typename Dialog = QWidget>
void WhenModal(std::function<void(std::type_identity_t<Dialog>&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

}  // namespace wyx::test
