#pragma once
// Splitting texts, hexadecimal texts and numbers, random hex keys and the conversion errors
// that callers must see. Texts are byte strings: NUL bytes are data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/StringList.h"

namespace wyx {

// Cuts text at every sep into list (cleared first). Two separators in a row give an empty
// piece, a leading one an empty first piece; a trailing one adds no empty piece, so "," gives
// one empty piece. The empty text gives no piece.
void SplitTextByChar(char sep, std::string_view text, TStringList& list);
// As SplitTextByChar with a separator text, except that when what is left equals sep it is
// dropped without a piece: a text that is only sep gives no piece. An empty sep gives the
// whole text as one piece.
void SplitTextByString(std::string_view sep, std::string_view text, TStringList& list);
// As SplitTextByChar with a separator text; an empty sep gives the whole text as one piece.
std::vector<std::string> SplitTextToVector(std::string_view text, std::string_view sep);
// Cuts text at every sep, keeping every piece: n separators give n + 1 pieces, so a trailing
// separator gives an empty last piece and the empty text one empty piece.
std::vector<std::string> CutAtEverySeparator(std::string_view text, char sep);

// Upper case by the Windows-1252 case mapping (ASCII letters and the accented letters).
std::string UpperCaseText(std::string_view text);
// Upper-case hex of value (negative: its 32-bit two's complement), zero-padded to at least
// digits, then cut to its first digits characters: (0x12345, 4) gives "1234".
std::string IntToHexWidth(int32_t value, int digits);
// Four upper-case hex digits.
std::string WordToHex(uint16_t value);
// True when every character is a hex digit (either case); true for the empty text.
bool IsHexString(std::string_view text);
// n upper-case hex digits from a process-wide pseudo-random generator; n <= 0 gives "".
std::string RandomHexString(int n);

// The message of a conversion error: "Exception Error => " + detail + " => [" + routine + "]".
std::string ConversionErrorText(std::string_view detail, std::string_view routine);
// Throws Exception with ConversionErrorText(detail, routine).
[[noreturn]] void ThrowConversionError(std::string_view detail, std::string_view routine);

namespace ZorvaBase {
// Hex digits (either case, every "\" ignored) to an unsigned number modulo 2^32; "" gives 0.
// Any other character throws Exception "Exception Error => Invalid HexString '<TEXT>' =>
// [ZorvaBase::StringHexToInt]" with the upper-cased text without backslashes.
uint32_t StringHexToInt(std::string_view text);
}  // namespace ZorvaBase

}  // namespace wyx
