// Whether a result fires a trigger: its target, the response conditions and the value
// conditions with their threshold.
#include <cmath>

#include "foundation/ObjectId.h"
#include "model/MLogEntry.h"
#include "model/MTrigger.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

// Thresholds are typed by people: either "." or "," may separate the decimals.
double ReadDecimal(std::string text)
{
    // A comma is taken as the decimal separator only when there is no point: "1,5" is read as
    // "1.5". A text with both keeps its comma and is left to StrToFloat, and of several commas
    // only the first is replaced.
    if (text.find('.') == std::string::npos) {
        const size_t comma = text.find(',');
        if (comma != std::string::npos)
            text[comma] = '.';
    }
    return StrToFloat(text);
}

// Values scaled from tenths are not exact binary fractions: equal within a billionth.
bool NearlyEqual(double a, double b)
{
    // The 1.0 makes the tolerance absolute for small values, so that numbers near zero can still
    // match; above 1 it grows with the larger value. At 1000 a difference of up to 0.000001 counts
    // as equal.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

}  // namespace

double TMTrigger::GetThresholdValue() const
{
    return ReadDecimal(Threshold);
}

bool TMTrigger::HasNumericThreshold() const
{
    try {
        // The number is dropped; what matters is whether the conversion raises. Other exceptions
        // than EConvertError pass on to the caller.
        GetThresholdValue();
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool ConditionComparesThreshold(int32_t condition)
{
    switch (condition) {
    case tcEquals:
    case tcLessThan:
    case tcGreaterThan:
    case tcDropsBelow:
    case tcRaisesAbove:
        return true;
    default:
        return false;
    }
}

bool TMTrigger::Evaluate(const TMMLogEntry& result, const TMMLogEntry& previousResult,
                         const TMMLogEntry& previousValue) const
{
    try {
        // The target is tested before any condition, so a result from elsewhere never fires. A
        // system target accepts every result, and a target id of another type accepts none.
        switch (GetObjectIdType(TargetID)) {
        case otModem:
            if (result.Target.ID != TargetID)
                return false;
            break;
        case otNetwork:
            if (result.Target.NetworkID != TargetID)
                return false;
            break;
        case otSystem:
            break;
        default:
            return false;
        }
        const bool failed = result.IsError();
        const bool previousOk = previousResult.CommandType != kWyxCmdError;
        // The response conditions are decided before the ID and the numbers are looked at, because
        // they depend on neither. For the results good, failed, failed, "not responding" fires on
        // both failures but "link breaks" only on the first; "link ok" fires on the first good
        // result after a failure.
        switch (Condition) {
        case tcNotResponding: return failed;
        case tcLinkBreaks: return failed && previousOk;
        case tcLinkOk: return !failed && !previousOk;
        default: break;
        }
        if (result.WYXID != WYXID)
            return false;
        const double value = result.GetNumericValue();
        // The previous value counts only if it belongs to the same ID. Otherwise there is nothing
        // to compare with, and the two crossing conditions below look at the new value alone.
        const bool previousKnown = previousValue.WYXID == result.WYXID;
        switch (Condition) {
        case tcEquals: return NearlyEqual(value, GetThresholdValue());
        case tcLessThan: return value < GetThresholdValue();
        case tcGreaterThan: return value > GetThresholdValue();
        case tcDropsBelow: {
            const double threshold = GetThresholdValue();
            // Fires on the crossing and not for as long as the value stays low. With threshold 10,
            // 12 followed by 8 fires, and 7 after that does not. With no known previous value, a
            // first 8 fires at once.
            return (!previousKnown || previousValue.GetNumericValue() > threshold) && value < threshold;
        }
        case tcRaisesAbove: {
            const double threshold = GetThresholdValue();
            // The mirror of the case above: with threshold 10, 8 followed by 12 fires, and a
            // further 13 does not.
            return (!previousKnown || previousValue.GetNumericValue() < threshold) && value > threshold;
        }
        default: return false;
        }
    } catch (const std::exception&) {
        return false;  // a value or threshold that is no number fires nothing
    }
}

}  // namespace wyx
