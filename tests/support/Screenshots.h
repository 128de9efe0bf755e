#pragma once
// Pictures of the windows GUI tests build: grabbed for pixel checks and, when WYX_SCREENSHOTS
// names a folder, saved there as PNG files.

#include <QImage>
#include <QString>

class QWidget;

namespace wyx::test {

// Grabs the window as it would show now; saves it as <folder>/<name>.png when WYX_SCREENSHOTS
// names a folder. Names say what the picture shows, e.g. "draw_panel_selected_link".
QImage Screenshot(QWidget* window, const QString& name);

}  // namespace wyx::test
