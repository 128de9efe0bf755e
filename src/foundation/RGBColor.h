#pragma once
// A colour of four bytes: a leading byte (always 0 in use), red, green and blue.

#include <cstdint>

namespace wyx {

class TRGBColor {
public:
    TRGBColor() = default;

    void SetRGB(uint8_t red, uint8_t green, uint8_t blue, uint8_t leading = 0);
    // The platform's colour value: red + green * 256 + blue * 65536 (the leading byte left out).
    uint32_t ToColor() const;
    // Takes a platform colour value: the leading byte from bits 24-31, red from bits 0-7, green
    // from bits 8-15, blue from bits 16-23.
    TRGBColor& AssignColor(uint32_t color);

    uint8_t Leading = 0;
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

}  // namespace wyx
