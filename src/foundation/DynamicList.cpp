// Key draws of the keyed list.

#include "foundation/DynamicList.h"

#include <cstdlib>

namespace wyx::detail {

// Appends four uppercase hex digits per rand() draw, from its low 16 bits; digits is rounded down
// to a multiple of four, so 6 gives four.
std::string DrawListKey(int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string key;
    for (int group = 0; group < digits / 4; ++group) {
        unsigned value = static_cast<unsigned>(std::rand()) % 0x7FFFFFFFu;
        for (int shift = 12; shift >= 0; shift -= 4)
            key += kHex[(value >> shift) & 0xF];
    }
    return key;
}

}  // namespace wyx::detail
