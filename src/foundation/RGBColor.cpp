// Four-byte colours.

#include "foundation/RGBColor.h"

namespace wyx {

void TRGBColor::SetRGB(uint8_t red, uint8_t green, uint8_t blue, uint8_t leading)
{
    Leading = leading;
    Red = red;
    Green = green;
    Blue = blue;
}

uint32_t TRGBColor::ToColor() const
{
    return Red + Green * 256u + Blue * 65536u;
}

}  // namespace wyx
