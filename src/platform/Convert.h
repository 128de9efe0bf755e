#pragma once
// Number and case conversions with the platform's semantics: decimal and "$"/"0x" hexadecimal
// integers, fixed '.' decimal separator for floats, ASCII-only case folding of byte strings.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace wyx {

// The platform's conversion failure (EConvertError).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Integer text: optional blanks, optional sign, then decimal digits or a hexadecimal number
// after "$", "0x" or "0X"; nothing may follow. Out of the 32-bit range fails.
bool TryStrToInt(std::string_view s, int32_t& out);
bool TryStrToInt64(std::string_view s, int64_t& out);
int32_t StrToInt(std::string_view s);  // throws EConvertError "'<s>' is not a valid integer value"
int64_t StrToInt64(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
std::string IntToStr(int64_t v);
// Upper-case hexadecimal, padded with zeros to at least digits.
std::string IntToHex(uint64_t v, int digits);

// Float text with '.' as decimal separator (blanks around allowed, exponent allowed).
bool TryStrToFloat(std::string_view s, double& out);
double StrToFloat(std::string_view s);  // throws EConvertError "'<s>' is not a valid floating point value"
double StrToFloatDef(std::string_view s, double def);
// Shortest general form with '.', like the platform's FloatToStr (15 significant digits).
std::string FloatToStr(double v);

// Value of one hexadecimal digit (either case), -1 for any other byte.
int HexDigitValue(char c);

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config; no trailing "/".
std::string UserConfigHome();
// The user's data folder: $XDG_DATA_HOME, else ~/.local/share; no trailing "/".
std::string UserDataHome();

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
// Strips bytes <= ' ' at both ends (the platform's Trim).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

}  // namespace wyx
