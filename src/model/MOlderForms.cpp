// Number texts and section names of the older file forms.

#include "model/MOlderForms.h"

#include "foundation/ObjectId.h"
#include "platform/Convert.h"

namespace wyx {

bool ReadOlderInt(std::string_view text, int32_t& out) { return TryStrToInt(text, out); }

// Parsing in 64 bits lets one range check cover both the signed and the unsigned readings. On
// failure the caller's variable is left untouched.
bool ReadOlderWord(std::string_view text, uint32_t& out)
{
    int64_t value = 0;
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > UINT32_MAX)
        return false;
    // The conversion wraps modulo 2^32, so -2 becomes 4294967294, while values from 0 up are
    // unchanged.
    out = static_cast<uint32_t>(value);
    return true;
}

uint32_t StrictOlderWord(std::string_view text, const char* what)
{
    uint32_t value = 0;
    if (!ReadOlderWord(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
    return value;
}

bool IsModemSectionName(const std::string& section)
{
    return IsObjectIdOfType(section, otModem) || section == kIniModemSection;
}

}  // namespace wyx
