#pragma once
// Geometry of the drawing pass and the hit tests: link ends, arrow heads, the icon radius, icon
// boxes and background sizes. Floating-point results are truncated towards zero.

#include <cstdint>

#include "drawing/DrawTypes.h"

namespace wyx {

// The point distance pixels from p1 towards p2; p1 itself when the two are equal.
TPoint CountRPos(TPoint p1, TPoint p2, int32_t distance);

struct TArrowPoints {
    TPoint Tip;
    TPoint Wing1;
    TPoint Wing2;
};

inline constexpr double kArrowHalfAngleDegrees = 35.0;

// The arrow head at p1 for a line coming from p2: its tip distance pixels from p1, its wings
// arrowSize long, 35 degrees either side of the line. False (arrow untouched) when p1 = p2.
bool CountArrowPoints(TPoint p1, TPoint p2, int32_t distance, int32_t arrowSize, TArrowPoints& arrow);

// Radius of the circle around an icon that holds its label and highlight frame.
int32_t MaxRadius(int32_t iconWidth, int32_t iconHeight, int32_t labelFontSize, int32_t hiliteDistance,
                  int32_t hiliteWidth);

// The icon's box: half-open, left and top inclusive.
bool PointInIconBox(TPoint iconPos, int32_t iconWidth, int32_t iconHeight, TPoint point);

// The box an icon is drawn in (right and bottom exclusive).
TRect IconBox(TPoint iconPos, int32_t iconWidth, int32_t iconHeight);

// A point clamped into (r, r)-(width - r, height - r), the larger bound taking precedence.
TPoint ClampIntoPlane(TPoint point, int32_t radius, int32_t width, int32_t height);

// Whether the rectangle spanned by two corners (in any order) holds the point, left and top
// inclusive.
bool PointInSpannedRect(TPoint a, TPoint b, TPoint point);

// The size of a background whose original is originalWidth x originalHeight, dragged to size:
// with keepAspect the other side follows the leading one, rounded up.
TSize BackgroundSize(TSize size, TSize original, bool keepAspect, bool widthLeading);

}  // namespace wyx
