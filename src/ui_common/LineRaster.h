#pragma once
// Solid, aliased lines of any width written straight into a 32-bit image. The drawing control
// draws thousands of links a pass; the painter's stroker takes several microseconds a line, this
// takes about a store per covered pixel.

#include <QImage>
#include <QPoint>
#include <cstdint>

#include "drawing/DrawTypes.h"

namespace wyx {

class TLineRaster {
public:
    // The image must be 32 bits a pixel and must not be shared; origin is the plane point
    // that lands on pixel (0, 0).
    TLineRaster(QImage& image, QPoint origin);

    // A line from a to b in plane coordinates: every pixel the ideal line passes in its major
    // direction (rounded), widened to width pixels across it and lengthened by width - 1 pixels
    // shared between its ends, as square caps do. A line of no length is a square of that width.
    void DrawLine(TPoint a, TPoint b, int width, TColor color);

private:
    template <bool Transposed>
    void Draw(int64_t major0, int64_t minor0, int64_t major1, int64_t minor1, int width, uint32_t pixel);
    // Widens one point of the line across it.
    template <bool Transposed>
    void Plot(int64_t major, int64_t minor, int low, int high, uint32_t pixel);

    uint32_t* bits_;
    qsizetype stride_;
    int width_;
    int height_;
    QPoint origin_;
};

}  // namespace wyx
