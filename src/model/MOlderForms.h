#pragma once
// Shared rules of the older file forms (the older XML element tree and the version-1.0 INI
// sections): how their number texts are read and which section names hold a modem.

#include <cstdint>
#include <string>
#include <string_view>

namespace wyx {

// The text of the exception raised for a section that is not of the kind expected.
inline constexpr const char* kInvalidFileText = "Invalid file";
// The fixed section names of a version-1.0 file that holds a single object.
inline constexpr const char* kIniModemSection = "MODEM";
inline constexpr const char* kIniNetworkSection = "NETWORK";

// An integer text (the platform's StrToInt forms) within the signed 32-bit range.
bool ReadOlderInt(std::string_view text, int32_t& out);
// An integer text written for an unsigned 32-bit field: 0 to 4294967295, or a negative value
// within the signed range, which older readers took as its two's complement (-1 is 4294967295).
bool ReadOlderWord(std::string_view text, uint32_t& out);
// The same, raising EConvertError "'<text>' is not a valid <what>" when the text is none.
uint32_t StrictOlderWord(std::string_view text, const char* what);

// True for a modem object ID and for the section name "MODEM".
bool IsModemSectionName(const std::string& section);

// "0" or "1".
inline std::string FlagText(bool flag) { return flag ? "1" : "0"; }

}  // namespace wyx
