// The wheel guard: an event filter on the application that keeps the wheel from unfocused
// drop-downs and number boxes and hands it to the scroll area around them.

#include "ui_common/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace wyx {

namespace {

// The guarded control that the widget is or lies in, within its window; null for none.
QWidget* GuardedControlOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (IsWheelGuarded(w))
            return w;
    return nullptr;
}

bool HasFocusWithin(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// A real wheel gives the focus to the widget under the pointer before any filter sees the event
// when its focus policy asks for that: guarded controls take the focus by click and Tab only.
void TakeNoFocusByWheel(QWidget* widget)
{
    if (IsWheelGuarded(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

// The wheel over the control goes to the scroll areas around it, the nearest first, until one
// scrolls; the control itself never sees it.
void ScrollThePage(QWidget* receiver, QWidget* control, QWheelEvent* wheel)
{
    for (QWidget* w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area || !area->viewport()->isAncestorOf(control))
            continue;
        QWidget* viewport = area->viewport();
        QWheelEvent passed(receiver->mapTo(viewport, wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                           wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                           wheel->source(), wheel->pointingDevice());
        passed.setTimestamp(wheel->timestamp());
        QApplication::sendEvent(viewport, &passed);
        if (passed.isAccepted())
            return;
    }
}

class TWheelGuard : public QObject {
public:
    explicit TWheelGuard(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (watched->isWidgetType())
                TakeNoFocusByWheel(static_cast<QWidget*>(watched));
            return false;
        case QEvent::Wheel:
            return watched->isWidgetType() && Divert(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event));
        default:
            return false;
        }
    }

private:
    // True when the event was kept from the control.
    static bool Divert(QWidget* receiver, QWheelEvent* wheel)
    {
        QWidget* control = GuardedControlOf(receiver);
        if (!control || HasFocusWithin(control))
            return false;
        ScrollThePage(receiver, control, wheel);
        // Handled here: a real wheel event goes no further up (the scroll areas had it).
        wheel->accept();
        return true;
    }
};

}  // namespace

bool IsWheelGuarded(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

void InstallWheelGuard()
{
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    auto* guard = new TWheelGuard(app);
    installed = guard;
    app->installEventFilter(guard);
    // The controls polished before it came.
    for (QWidget* widget : QApplication::allWidgets())
        TakeNoFocusByWheel(widget);
}

}  // namespace wyx
