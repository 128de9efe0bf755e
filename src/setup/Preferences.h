#pragma once
// The set-up tool's preferences as typed values with their defaults, where they are stored, and
// the service mode that the command line selects with the access codes.

#include <string>

namespace wyx {

// The stored preferences ([Preferences] of PreferencesFile()); `wyxmon` reads WorkingDir too.
struct TPreferenceValues {
    // Where the file dialogs start; the program folder when nothing is stored.
    std::string WorkingDir;
    bool ModemPropertiesAutoShow = false;
    bool ShowModemNames = true;
    bool ShowNetworkWizard = false;
    bool CopyDefaultSettings = true;
    bool ConfigurationModeWantPassword = false;
    bool AutoloadSystemFile = false;
    bool AutodetectPorts = true;
    // Empty for no password; a salted hash (PasswordHash.h), or the password itself as older
    // versions stored it, which the next save replaces by its hash.
    std::string ConfigurationModePassword;
    std::string SystemFilename;
    double LogDays = 7.0;
};

// The two codes that select a service mode from the command line ([Service] of
// PreferencesFile(), FirstAccessCode and SecondAccessCode). A stored code may be a password hash.
struct TAccessCodes {
    std::string First = "glowbrickly";
    std::string Second = "plomvirk";
};

enum TServiceMode { smNormal = 0, smMaintenance = 1, smFactory = 2 };

// $XDG_CONFIG_HOME/Zorva/ZorvaWYX/1.0/ZorvaWYX.ini.
std::string PreferencesFile();

// The mode the command line's arguments (without the program name), joined with ",", select:
// the first code gives maintenance, the second factory (the second wins when both are equal),
// anything else normal. An empty code selects nothing.
TServiceMode ServiceModeOf(const std::string& commandLineText, const TAccessCodes& codes);

}  // namespace wyx
