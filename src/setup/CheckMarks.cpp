// Pictures of inclusion marks.

#include "setup/CheckMarks.h"

#include <QPainter>
#include <QPolygonF>

namespace wyx {

QPixmap CheckMarkPicture(bool ticked)
{
    QPixmap picture(16, 16);
    // A new QPixmap has undefined content, so it is filled before anything is painted.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(80, 80, 80), 1));
    painter.setBrush(Qt::white);
    // The half-pixel offset makes the one-pixel pen cover whole pixels, which keeps the outline
    // sharp despite antialiasing.
    painter.drawRect(QRectF(1.5, 1.5, 12, 12));
    if (ticked) {
        painter.setPen(QPen(QColor(0, 110, 0), 2));
        painter.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(6.5, 11), QPointF(12, 4)}));
    }
    return picture;
}

}  // namespace wyx
