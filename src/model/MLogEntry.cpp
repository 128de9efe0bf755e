// Numeric reading and link partner of a monitoring result.

#include "model/MLogEntry.h"

#include "foundation/WellKnownIds.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

// The link level leads its text with the level itself, such as " -87 dBm from 12".
constexpr size_t kLinkRssiDigits = 4;

}  // namespace

TMMLogEntry::TMMLogEntry() : Time(Now()) {}

double TMMLogEntry::GetNumericValue() const
{
    if (Value.empty())
        throw NotANumberException();
    if (WYXID == kIdRssi) {
        int32_t level = 0;
        if (!TryStrToInt(Trim(Value.substr(0, kLinkRssiDigits)), level))
            throw NotANumberException();
        return level;
    }
    if (WYXID == kIdVoltage || WYXID == kIdInputVoltage || WYXID == kIdBackupVoltage) {
        double tenths = 0;
        if (!TryStrToFloat(Value, tenths))
            throw NotANumberException();
        return tenths * 0.1;
    }
    int32_t number = 0;
    if (!TryStrToInt(Value, number))
        throw NotANumberException();
    return number;
}

std::string TMMLogEntry::GetOtherModem() const
{
    if (WYXID == kIdRssi && CommandType == kWyxCmdValue)
        return Partner.Name;
    return {};
}

}  // namespace wyx
