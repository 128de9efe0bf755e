// Grabbing windows in GUI tests and saving them for review.

#include "Screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <QtGlobal>

namespace wyx::test {

QImage Screenshot(QWidget* window, const QString& name)
{
    const QPixmap picture = window->grab();
    const QString folder = qEnvironmentVariable("WYX_SCREENSHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        picture.save(QDir(folder).filePath(name + ".png"), "PNG");
    return picture.toImage();
}

}  // namespace wyx::test
