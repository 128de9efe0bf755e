// Keys, failure test and status texts of a monitoring result.
#include "model/MLogEntry.h"

#include <cstdio>

#include "foundation/WellKnownIds.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

// Time of day of an age in days: hours, minutes and seconds, starting again after a day.
std::string AgeText(TDateTime age)
{
    // An entry stamped later than now, for instance after the clock was set back, shows 00:00:00.
    if (age < 0)
        age = 0;
    int h = 0, m = 0, s = 0, ms = 0;
    // Only the fraction of the day counts: an age of 1.5 days gives 12:00:00.
    DecodeTime(age, h, m, s, ms);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

}  // namespace

std::string TMMLogEntry::GetKey() const
{
    // The partner's address is part of the key, so levels measured from different partners do not
    // replace each other.
    if (WYXID == kIdRssi)
        return Target.ID + "linkaddr" + LinkAddress;
    return Target.ID + WyxIdToString(WYXID);
}

bool TMMLogEntry::IsError() const
{
    if (CommandType == kWyxCmdError)
        return true;
    // The value is lowered once, so the phrases below must be written in lower case to match.
    const std::string value = LowerCase(Value);
    for (const char* failure : {"no response", "timeout", "port is already open", "cannot open port"})
        if (value.find(failure) != std::string::npos)
            return true;
    return false;
}

std::string TMMLogEntry::GetStatusValueText() const
{
    const std::string suffix = WYXID == kIdRssi ? " from " + Partner.Name : std::string();
    try {
        // A voltage text of "123" is read as 12.3 before its unit is added. Text that is no number
        // arrives in the handler and is shown without unit or partner.
        return FloatToStr(GetNumericValue()) + TWYXIdentifiers::GetUnit(WYXID) + suffix;
    } catch (const NotANumberException&) {
        return Value;
    }
}

std::string TMMLogEntry::GetStatusRowText(TDateTime now) const
{
    return Target.NetworkName + "\r\n" + Target.Name + "\r\n" + WyxIdToString(WYXID) + "\r\n" +
           TWYXIdentifiers::GetName(WYXID) + "\r\n" + AgeText(now - Time) + "\r\n" + GetStatusValueText();
}

}  // namespace wyx
