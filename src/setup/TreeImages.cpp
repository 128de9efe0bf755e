// Small pictures drawn for the navigation tree, so they look the same on every desktop.

#include "setup/TreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>

namespace wyx {

namespace {

// The coordinates below are written for this size and do not scale with it.
constexpr int kSize = 18;

// Runs paint at once on a fresh canvas, so the callbacks need not outlive the call. The fill comes
// first because a new pixmap's contents are undefined.
QIcon Draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pixmap);
}

// A modem box with its antenna; the body colour tells the role.
void Modem(QPainter& p, QColor body, int x = 2, int y = 7)
{
    // With the default x and y the antenna runs from (12.5, 7) to (14.5, 1.5) and the box spans
    // 2.5 to 15.5 across, which leaves room for the pen inside 18 pixels.
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.drawLine(QPointF(x + 10.5, y), QPointF(x + 12.5, y - 5.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(x + 0.5, y + 0.5, 13, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 220, 80));
    p.drawEllipse(QPointF(x + 3.5, y + 4), 1.2, 1.2);
}

}  // namespace

QList<QIcon> MakeTreeSystemImages()
{
    // Fills all twelve slots first, so that assigning by index is valid; indexes 4 to 7 and 10
    // keep their null icons.
    QList<QIcon> images;
    for (int i = 0; i < tiImageCount; ++i)
        images << QIcon();
    images[tiModem] = Draw([](QPainter& p) { Modem(p, QColor(190, 200, 215)); });
    images[tiMaster] = Draw([](QPainter& p) {
        Modem(p, QColor(240, 170, 60));
        p.setPen(QPen(QColor(200, 40, 30), 1.4));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
        // runs from 30 to 150 degrees, a cap over the antenna's tip.
        p.drawArc(QRectF(10, 0, 7, 7), 30 * 16, 120 * 16);
    });
    images[tiRepeater] = Draw([](QPainter& p) {
        Modem(p, QColor(120, 180, 120));
        p.setPen(QPen(QColor(40, 110, 40), 1.2));
        // A second antenna at the left, leaning away from the first, sets this picture apart by
        // shape as well as colour.
        p.drawLine(QPointF(4, 7), QPointF(2, 1.5));
    });
    images[tiModems] = Draw([](QPainter& p) {
        // The rear box is drawn first so that the front one overlaps it.
        Modem(p, QColor(170, 180, 200), 4, 4);
        Modem(p, QColor(190, 200, 215), 1, 9);
    });
    images[tiNetwork] = Draw([](QPainter& p) {
        const QPointF a(4, 4), b(14, 6), c(8, 14);
        p.setPen(QPen(QColor(70, 110, 170), 1.3));
        // Lines come before the dots, which then cover their ends.
        p.drawLine(a, b);
        p.drawLine(b, c);
        p.drawLine(c, a);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 170));
        for (const QPointF& point : {a, b, c})
            p.drawEllipse(point, 2.6, 2.6);
    });
    images[tiCommLog] = Draw([](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 11, 15));
        p.setPen(QPen(QColor(60, 110, 180), 1));
        // Gives three lines, at 5.5, 8.5 and 11.5; the half pixel centres a pen of width 1 on a
        // pixel row.
        for (int y = 5; y <= 13; y += 3)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(12.5, y + 0.5));
    });
    images[tiSettings] = Draw([](QPainter& p) {
        const QPointF centre(9, 9);
        p.setPen(QPen(QColor(90, 90, 100), 2.4, Qt::SolidLine, Qt::RoundCap));
        // Eight teeth, 45 degrees apart, from radius 4.5 to 7. The disc of radius 4.8 drawn
        // afterwards hides their inner ends.
        for (int i = 0; i < 8; ++i) {
            const double angle = i * M_PI / 4;
            p.drawLine(centre + QPointF(4.5 * std::cos(angle), 4.5 * std::sin(angle)),
                       centre + QPointF(7 * std::cos(angle), 7 * std::sin(angle)));
        }
        p.setPen(QPen(QColor(90, 90, 100), 1.2));
        p.setBrush(QColor(170, 170, 180));
        p.drawEllipse(centre, 4.8, 4.8);
        p.setBrush(Qt::white);
        p.drawEllipse(centre, 1.8, 1.8);
    });
    return images;
}

}  // namespace wyx
