#pragma once
// Radio frequencies between their digit form and their displayed form ("433.125000 MHz").

#include <string>
#include <string_view>

namespace wyx {

// Removes the first ".", then the first "MHz", then the first "kHz", then every blank.
std::string FrequencyTextToDigits(std::string_view text);
// Digits of a value above 99999: a dot before the last multiple of three digits (at least
// one digit in front) and " MHz"; smaller values: a dot before the last multiple of three
// digits and " kHz".
std::string FormatFrequencyText(std::string_view digits);

}  // namespace wyx
