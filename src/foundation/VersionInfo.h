#pragma once
// The program's version block and the comparison of modem firmware version texts.

#include <map>
#include <string>
#include <string_view>

namespace wyx {

using TVersionInfo = std::map<std::string, std::string>;

// The keys of the version block, in their usual order.
extern const char* const kVersionInfoKeys[12];

// The running program's version block: "CompanyName", "FileDescription", "FileVersion",
// "InternalName", "LegalCopyright", "LegalTradeMarks", "OriginalFileName", "ProductName",
// "ProductVersion", "Comments", "PrivateBuild", "SpecialBuild"; keys without a value are absent.
TVersionInfo ReadVersionInfo();
// "FileVersion", followed by " DEVELOPMENT VERSION " + "PrivateBuild" + " - NOT FOR PUBLIC
// RELEASE" when that is present and not empty; empty without a "FileVersion".
std::string FormatProgramVersionText(const TVersionInfo& info);
std::string GetProgramVersionText();

// True when actual is equal to or later than minimum: four numbers separated by "." or "_"
// and an optional last letter (a = 1 ... z = 26, either case) compared in that order. False
// when either text is empty or a number is not a decimal integer.
bool IsVersionAtLeast(std::string_view minimum, std::string_view actual);

}  // namespace wyx
