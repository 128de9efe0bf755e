#pragma once
// Small helpers for groups of controls.

class QWidget;

namespace wyx {

// Sets the enabled state of the control and of each of its direct child controls; children of
// the children keep their own state.
void SetControlsEnabled(QWidget* control, bool enabled);

}  // namespace wyx
