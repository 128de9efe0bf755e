// Geometry of the drawing control.

#include "drawing/DrawGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace wyx {

namespace {

// Computes line ends, arrow heads, boxes and sizes from plain coordinates, without any state of
// its own. CountRPos and CountArrowPoints derive the direction and the offset point in the same
// way, so a line shortened by some distance ends exactly at the tip of an arrow head set off by
// that distance. MaxRadius and BackgroundSize round up, where the line and arrow points are cut
// off towards zero.
int32_t Truncate(double value)
{
    return static_cast<int32_t>(std::trunc(value));
}

// Rounded up and kept within the integer range.
int32_t CeilToInt(double value)
{
    // Clamped before the cast, since converting a double outside the integer range is undefined.
    return static_cast<int32_t>(std::clamp(std::ceil(value), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

}  // namespace

TPoint CountRPos(TPoint p1, TPoint p2, int32_t distance)
{
    if (p1 == p2)
        return p1;
    // The angle points from p2 to p1, so subtracting steps back towards p2: p1 (100, 50), p2 (0,
    // 50) and distance 20 give (80, 50). A distance longer than the line runs past p2.
    const double theta = std::atan2(static_cast<double>(p1.Y) - p2.Y, static_cast<double>(p1.X) - p2.X);
    return {Truncate(p1.X - distance * std::cos(theta)), Truncate(p1.Y - distance * std::sin(theta))};
}

bool CountArrowPoints(TPoint p1, TPoint p2, int32_t distance, int32_t arrowSize, TArrowPoints& arrow)
{
    const double dx = static_cast<double>(p1.X) - p2.X;
    const double dy = static_cast<double>(p1.Y) - p2.Y;
    if (dx == 0 && dy == 0)
        return false;
    const double theta = std::atan2(dy, dx);
    const double alpha = kArrowHalfAngleDegrees * std::numbers::pi / 180.0;
    // With theta 0, arrowSize 10 and the tip at (80, 50), w1 truncates to (8, -5) and w2 to (8,
    // 5), so the wings land at (72, 55) and (72, 45).
    const TPoint w1{Truncate(arrowSize * std::cos(theta - alpha)), Truncate(arrowSize * std::sin(theta - alpha))};
    const TPoint w2{Truncate(arrowSize * std::cos(theta + alpha)), Truncate(arrowSize * std::sin(theta + alpha))};
    arrow.Tip = {Truncate(p1.X - distance * std::cos(theta)), Truncate(p1.Y - distance * std::sin(theta))};
    arrow.Wing1 = {arrow.Tip.X - w1.X, arrow.Tip.Y - w1.Y};
    arrow.Wing2 = {arrow.Tip.X - w2.X, arrow.Tip.Y - w2.Y};
    return true;
}

int32_t MaxRadius(int32_t iconWidth, int32_t iconHeight, int32_t labelFontSize, int32_t hiliteDistance,
                  int32_t hiliteWidth)
{
    const double halfW = iconWidth / 2;
    const double halfH = iconHeight / 2;
    return static_cast<int32_t>(std::ceil(std::sqrt(halfW * halfW + halfH * halfH))) + labelFontSize +
           hiliteDistance + hiliteWidth;
}

bool PointInIconBox(TPoint iconPos, int32_t iconWidth, int32_t iconHeight, TPoint point)
{
    return iconPos.X - iconWidth / 2 <= point.X && point.X < iconPos.X + iconWidth / 2 &&
           iconPos.Y - iconHeight / 2 <= point.Y && point.Y < iconPos.Y + iconHeight / 2;
}

TRect IconBox(TPoint iconPos, int32_t iconWidth, int32_t iconHeight)
{
    const int32_t left = iconPos.X - iconWidth / 2;
    const int32_t top = iconPos.Y - iconHeight / 2;
    return {left, top, left + iconWidth, top + iconHeight};
}

TPoint ClampIntoPlane(TPoint point, int32_t radius, int32_t width, int32_t height)
{
    // A plane smaller than the icon still keeps the icon's centre on the plane.
    const auto clampAxis = [radius](int32_t value, int32_t size) {
        // The upper bound is applied last and wins: size 80, radius 50 and value 10 give 30. With
        // size 40, kept is -10, which the next line lifts to 0.
        const int32_t kept = std::min(std::max(value, radius), size - radius);
        return std::max(0, std::min(kept, std::max(size, 0)));
    };
    return {clampAxis(point.X, width), clampAxis(point.Y, height)};
}

bool PointInSpannedRect(TPoint a, TPoint b, TPoint point)
{
    return std::min(a.X, b.X) <= point.X && point.X < std::max(a.X, b.X) && std::min(a.Y, b.Y) <= point.Y &&
           point.Y < std::max(a.Y, b.Y);
}

TSize BackgroundSize(TSize size, TSize original, bool keepAspect, bool widthLeading)
{
    // Without a positive original there is no usable ratio, and a zero side would mean dividing by
    // zero.
    if (!keepAspect || original.cx <= 0 || original.cy <= 0)
        return size;
    const double ratio = static_cast<double>(original.cx) / original.cy;
    // An original of 300 x 200 has ratio 1.5, so a leading width of 100 gives a height of 66.7,
    // rounded up to 67.
    if (widthLeading)
        size.cy = CeilToInt(size.cx / ratio);
    else
        size.cx = CeilToInt(ratio * size.cy);
    return size;
}

}  // namespace wyx
