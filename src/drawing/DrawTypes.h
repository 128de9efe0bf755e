#pragma once
// Points, sizes, rectangles, colours and mouse states of the drawing control, free of any GUI
// library.

#include <cstdint>

namespace wyx {

// A point of the back plane or of the control (origin upper left, y downwards).
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const TSize&) const = default;
};

// Right and bottom are exclusive or inclusive as each test using the rectangle says.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// 0x00BBGGRR: red in the low byte.
using TColor = uint32_t;

inline constexpr TColor RGBToColor(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event.
enum TShiftFlag : uint8_t {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
using TShiftState = uint8_t;

inline constexpr bool InShift(TShiftState state, TShiftFlag flag) { return (state & flag) != 0; }

}  // namespace wyx
