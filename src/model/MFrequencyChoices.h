#pragma once
// The channel frequencies a network can be set to: the limits, spacing and base frequency of a
// reference modem when it reports them, a wide default range otherwise, and the list stepped
// from the base frequency.

#include <cstdint>
#include <vector>

#include "foundation/WYXIds.h"

namespace wyx {

class TMModem;

// The IDs a reference modem reports its radio's frequency range with.
inline constexpr WyxId kIdBaseFrequency = 0x9106;
inline constexpr WyxId kIdChannelSpacing = 0x5105;
inline constexpr WyxId kIdLowerLimitA = 0x5107;
inline constexpr WyxId kIdUpperLimitA = 0x5108;
inline constexpr WyxId kIdLowerLimitB = 0x5109;
inline constexpr WyxId kIdUpperLimitB = 0x510A;
inline constexpr WyxId kIdSecondBand = 0x9125;

struct TFrequencyLimits {
    static constexpr uint32_t kDefaultLower = 100000000;
    static constexpr uint32_t kDefaultUpper = 990000000;
    static constexpr uint32_t kDefaultSpacing = 25000;

    uint32_t Lower1 = kDefaultLower;
    uint32_t Upper1 = kDefaultUpper;
    uint32_t Lower2 = kDefaultLower;
    uint32_t Upper2 = kDefaultUpper;
    bool Band2 = false;
    uint32_t Spacing = kDefaultSpacing;
    uint32_t Base = 0;
};

// The modem's numeric value of the ID in whole Hz; 0 when it lacks the ID or the value is none.
uint32_t ModemFrequencyValue(TMModem& modem, WyxId id);

// Takes the modem's limits when it reports base, upper limit, lower limit and spacing (all
// non-zero): true. Otherwise only band 1 goes back to the default range: false.
bool TakeModemFrequencyLimits(TMModem* modem, TFrequencyLimits& limits);

// The frequencies base ± n spacings within the limits, ascending; none for a spacing of 0.
std::vector<uint32_t> ListChannelFrequencies(const TFrequencyLimits& limits);

}  // namespace wyx
