// Where the preferences live and the service mode of the command line.

#include "setup/Preferences.h"

#include "protocol/DataProtection.h"
#include "protocol/PasswordHash.h"

namespace wyx {

std::string PreferencesFile() { return UserConfigFolder() + "ZorvaWYX.ini"; }

TServiceMode ServiceModeOf(const std::string& commandLineText, const TAccessCodes& codes)
{
    auto matches = [&](const std::string& code) { return !code.empty() && PasswordMatches(code, commandLineText); };
    if (matches(codes.Second))
        return smFactory;
    if (matches(codes.First))
        return smMaintenance;
    return smNormal;
}

}  // namespace wyx
