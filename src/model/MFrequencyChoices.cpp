// Channel frequencies from a reference modem's limits.

#include "model/MFrequencyChoices.h"

#include <algorithm>
#include <cmath>

#include "model/MModem.h"
#include "model/MProperty.h"

namespace wyx {

// Reads a modem's frequency settings and turns them into the list of channels to offer.
// ModemFrequencyValue folds a missing, non-numeric or non-positive value into 0, which lets
// TakeModemFrequencyLimits test for presence with a plain comparison. The limits it fills are then
// stepped through by ListChannelFrequencies, which needs no modem.
uint32_t ModemFrequencyValue(TMModem& modem, WyxId id)
{
    if (!modem.Properties.Contains(id))
        return 0;
    const double value = modem.GetProperty(id)->Parameter.GetNumericValue();
    // NaN passes the comparison with 0, so it needs the separate test.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    // Capped before the cast, because converting a double beyond the 32-bit range is undefined.
    return value >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(value);
}

bool TakeModemFrequencyLimits(TMModem* modem, TFrequencyLimits& limits)
{
    const bool known = modem && ModemFrequencyValue(*modem, kIdBaseFrequency) != 0 &&
                       ModemFrequencyValue(*modem, kIdUpperLimitB) != 0 &&
                       ModemFrequencyValue(*modem, kIdLowerLimitA) != 0 &&
                       ModemFrequencyValue(*modem, kIdChannelSpacing) != 0;
    if (!known) {
        limits.Lower1 = TFrequencyLimits::kDefaultLower;
        limits.Upper1 = TFrequencyLimits::kDefaultUpper;
        return false;
    }
    limits.Base = ModemFrequencyValue(*modem, kIdBaseFrequency);
    limits.Lower1 = std::min(ModemFrequencyValue(*modem, kIdLowerLimitB), ModemFrequencyValue(*modem, kIdLowerLimitA));
    limits.Upper1 = std::min(ModemFrequencyValue(*modem, kIdUpperLimitB), ModemFrequencyValue(*modem, kIdUpperLimitA));
    // A second band is read from the same IDs: its labels show the same range.
    limits.Lower2 = limits.Lower1;
    limits.Upper2 = limits.Upper1;
    limits.Band2 = ModemFrequencyValue(*modem, kIdSecondBand) != 0;
    limits.Spacing = ModemFrequencyValue(*modem, kIdChannelSpacing);
    return true;
}

std::vector<uint32_t> ListChannelFrequencies(const TFrequencyLimits& limits)
{
    std::vector<uint32_t> list;
    if (limits.Spacing == 0)
        return list;
    // Signed 64-bit steps can fall below 0 or pass the 32-bit maximum, where unsigned 32-bit ones
    // would wrap around and might never end the loops.
    const int64_t lower = std::min(limits.Lower1, limits.Lower2);
    const int64_t upper = std::max(limits.Upper1, limits.Upper2);
    const int64_t spacing = limits.Spacing;
    auto listed = [&](int64_t f) { return f >= lower && f <= upper; };
    // With base 450000000, spacing 25000 and limits 449950000 to 450050000, this pass takes
    // 450000000, 449975000 and 449950000 and stops at 449925000.
    for (int64_t f = limits.Base; f >= 0; f -= spacing) {
        if (listed(f))
            list.push_back(static_cast<uint32_t>(f));
        if (f < lower)
            break;
    }
    // Starts one spacing above the base, which the downward pass has already handled; in the same
    // example it adds 450025000 and 450050000.
    for (int64_t f = int64_t{limits.Base} + spacing; f <= upper; f += spacing)
        if (listed(f))
            list.push_back(static_cast<uint32_t>(f));
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace wyx
