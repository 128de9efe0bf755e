#pragma once
// The mouse wheel changes a drop-down or a number box only while it has the keyboard focus: over
// one that has not, the wheel scrolls the page that holds it, so that resting the pointer on a
// setting, or scrolling a page past one, never changes it.

class QWidget;

namespace wyx {

// Installs the guard on the application once; later calls do nothing. Every program's main
// window calls it when it is made, so every window and control of the program, those made later
// included, is covered. The guard also keeps such controls from taking the focus by the wheel.
void InstallWheelGuard();

// The controls whose value the wheel steps: drop-downs and number boxes (date and time boxes
// among them).
bool IsWheelGuarded(const QWidget* widget);

}  // namespace wyx
