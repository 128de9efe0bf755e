#pragma once
// Drawing steps that the graph controls share.

#include <QBrush>
#include <QPainter>
#include <QPen>

namespace wyx {

// Saves the painter's pen and brush and gives them back on every way out.
class TPenGuard {
public:
    explicit TPenGuard(QPainter& p) : p_(p), pen_(p.pen()), brush_(p.brush()) {}
    ~TPenGuard()
    {
        p_.setPen(pen_);
        p_.setBrush(brush_);
    }
    TPenGuard(const TPenGuard&) = delete;
    TPenGuard& operator=(const TPenGuard&) = delete;

private:
    QPainter& p_;
    QPen pen_;
    QBrush brush_;
};

// Fills the whole picture with the background and frames it with a border of the given width
// (none when the width is 0 or less).
inline void FillFramedPlane(QPainter& p, const QRect& all, const QColor& background, int border,
                            const QColor& borderColor)
{
    p.fillRect(all, background);
    if (border <= 0)
        return;
    const int w = all.width();
    const int h = all.height();
    p.fillRect(0, 0, w, border, borderColor);
    p.fillRect(0, h - border, w, border, borderColor);
    p.fillRect(0, 0, border, h, borderColor);
    p.fillRect(w - border, 0, border, h, borderColor);
}

}  // namespace wyx
