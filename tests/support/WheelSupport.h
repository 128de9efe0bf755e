#pragma once
// The mouse wheel in GUI tests: one notch turned with the pointer resting on a control, the value
// a drop-down or number box shows, and the drop-downs and number boxes of a window or page.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QList>
#include <QString>
#include <QWheelEvent>
#include <QWidget>

namespace wyx::test {

// Notches of the wheel (positive away from the person, as up) with the pointer at the widget's
// centre, delivered to the widget as the window delivers it to the widget under the pointer.
inline void TurnWheel(QWidget* widget, int notches)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The drop-downs and number boxes: the controls whose value a wheel steps.
inline bool IsWheelControl(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// What the control shows: a drop-down's index and text, a number box's text.
inline QString ShownValue(const QWidget* control)
{
    if (auto* box = qobject_cast<const QComboBox*>(control))
        return QString::number(box->currentIndex()) + ":" + box->currentText();
    if (auto* box = qobject_cast<const QAbstractSpinBox*>(control))
        return box->text();
    return {};
}

// A name to report a control by: its objectName, else its class and its parent's name.
inline QString ControlName(const QWidget* control)
{
    if (!control->objectName().isEmpty())
        return control->objectName();
    const QWidget* parent = control->parentWidget();
    return QString::fromLatin1(control->metaObject()->className()) + " in " +
           (parent ? parent->objectName() : QStringLiteral("?"));
}

// The drop-downs and number boxes inside the widget, in creation order; with shownOnly, only
// those that show when the widget's window does.
inline QList<QWidget*> WheelControls(QWidget* root, bool shownOnly)
{
    QList<QWidget*> controls;
    const QWidget* window = root->window();
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!IsWheelControl(widget) || (shownOnly && !widget->isVisibleTo(window)))
            continue;
        // A control inside another (the year box of a date box's calendar) counts as that one.
        bool inner = false;
        for (QWidget* up = widget->parentWidget(); up && up != root && !inner; up = up->parentWidget())
            inner = IsWheelControl(up);
        if (!inner)
            controls << widget;
    }
    return controls;
}

}  // namespace wyx::test
