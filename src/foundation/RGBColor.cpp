// Four-byte colours.

#include "foundation/RGBColor.h"

namespace wyx {

// Converts between four separate colour bytes and one 32-bit value with red in its lowest byte.
void TRGBColor::SetRGB(uint8_t red, uint8_t green, uint8_t blue, uint8_t leading)
{
    Leading = leading;
    Red = red;
    Green = green;
    Blue = blue;
}

uint32_t TRGBColor::ToColor() const
{
    // Red 1, green 2, blue 3 give 1 + 512 + 196608 = 197121.
    return Red + Green * 256u + Blue * 65536u;
}

TRGBColor& TRGBColor::AssignColor(uint32_t color)
{
    Leading = static_cast<uint8_t>(color >> 24);
    Red = static_cast<uint8_t>(color);
    Green = static_cast<uint8_t>(color >> 8);
    Blue = static_cast<uint8_t>(color >> 16);
    return *this;
}

}  // namespace wyx
