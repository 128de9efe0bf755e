// Small helpers for groups of controls.

#include "ui_common/ControlHelpers.h"

#include <QWidget>

namespace wyx {

void SetControlsEnabled(QWidget* control, bool enabled)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    const auto children = control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        child->setEnabled(enabled);
}

}  // namespace wyx
