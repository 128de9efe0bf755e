#pragma once
// Keeps a painter's pen and brush across a drawing step of the graph controls.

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

}  // namespace wyx
