// Direct line drawing into 32-bit images.

#include "ui_common/LineRaster.h"

#include <algorithm>
#include <cstdlib>

namespace wyx {

namespace {

// Division rounded up and down for a positive divisor.
int64_t CeilDiv(int64_t num, int64_t den)
{
    return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

int64_t FloorDiv(int64_t num, int64_t den)
{
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

}  // namespace

TLineRaster::TLineRaster(QImage& image, QPoint origin)
    : bits_(reinterpret_cast<uint32_t*>(image.bits())),
      stride_(image.bytesPerLine() / 4),
      width_(image.width()),
      height_(image.height()),
      origin_(origin)
{
}

void TLineRaster::DrawLine(TPoint a, TPoint b, int width, TColor color)
{
    if (!bits_ || width_ <= 0 || height_ <= 0)
        return;
    width = std::max(width, 1);
    const uint32_t pixel =
        0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
    const int64_t x0 = int64_t{a.X} - origin_.x();
    const int64_t y0 = int64_t{a.Y} - origin_.y();
    const int64_t x1 = int64_t{b.X} - origin_.x();
    const int64_t y1 = int64_t{b.Y} - origin_.y();
    if (std::llabs(x1 - x0) >= std::llabs(y1 - y0))
        Draw<false>(x0, y0, x1, y1, width, pixel);
    else
        Draw<true>(y0, x0, y1, x1, width, pixel);
}

template <bool Transposed>
void TLineRaster::Plot(int64_t major, int64_t minor, int low, int high, uint32_t pixel)
{
    const int64_t minorLimit = Transposed ? width_ : height_;
    const int64_t from = std::max<int64_t>(minor - low, 0);
    const int64_t to = std::min<int64_t>(minor + high, minorLimit - 1);
    if (from > to)
        return;
    if constexpr (Transposed) {
        uint32_t* line = bits_ + major * stride_;
        std::fill(line + from, line + to + 1, pixel);
    } else {
        for (int64_t y = from; y <= to; ++y)
            bits_[y * stride_ + major] = pixel;
    }
}

template <bool Transposed>
void TLineRaster::Draw(int64_t major0, int64_t minor0, int64_t major1, int64_t minor1, int width, uint32_t pixel)
{
    if (major0 > major1) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    // Across the line the run reaches low pixels to one side and high to the other; along it the
    // caps add the same, so a point becomes a square of the width.
    const int low = (width - 1) / 2;
    const int high = width / 2;
    const int64_t majorLimit = Transposed ? height_ : width_;
    const int64_t minorLimit = Transposed ? width_ : height_;
    const int64_t length = major1 - major0;  // >= the minor distance
    const int64_t rise = std::llabs(minor1 - minor0);
    const int64_t step = minor1 >= minor0 ? 1 : -1;

    // Steps k along the major axis, caps included, that land inside the image.
    int64_t kLow = std::max<int64_t>(-low, -major0);
    int64_t kHigh = std::min<int64_t>(length + high, majorLimit - 1 - major0);
    // Those whose run across the line can reach the image's rows (or columns): the offset
    // across is round(k * rise / length), so bound k from the offsets allowed, one step loose.
    if (rise > 0) {
        const int64_t lowest = -high;               // the run reaches minor - low .. minor + high
        const int64_t highest = minorLimit - 1 + low;
        const int64_t offA = step > 0 ? lowest - minor0 : minor0 - highest;
        const int64_t offB = step > 0 ? highest - minor0 : minor0 - lowest;
        if (offB < 0 || offA > rise)
            return;
        // The caps keep the end offsets, so they widen the bounds by their own length.
        kLow = std::max(kLow, FloorDiv((2 * offA - 1) * length, 2 * rise) - 1 - low);
        kHigh = std::min(kHigh, CeilDiv((2 * offB + 1) * length, 2 * rise) + 1 + high);
    } else if (minor0 + high < 0 || minor0 - low >= minorLimit) {
        return;
    }
    if (kLow > kHigh)
        return;

    // Offset across at the first step inside the line, and the remainder of its rounding.
    const int64_t twiceLength = 2 * length;
    int64_t start = std::clamp<int64_t>(kLow, 0, length);
    int64_t offset = 0;
    int64_t error = 0;
    if (length > 0) {
        const int64_t num = 2 * start * rise + length;
        offset = num / twiceLength;
        error = num % twiceLength;
    }
    for (int64_t k = kLow; k <= kHigh; ++k) {
        int64_t across = offset;
        if (k < 0)
            across = 0;
        else if (k > length)
            across = rise;
        Plot<Transposed>(major0 + k, minor0 + step * across, low, high, pixel);
        if (k >= start && k < length) {
            error += 2 * rise;
            if (error >= twiceLength) {
                error -= twiceLength;
                ++offset;
            }
        }
    }
}

}  // namespace wyx
