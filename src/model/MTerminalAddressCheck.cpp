// The conversions and checks of an entered terminal address.

#include "model/MTerminalAddressCheck.h"

#include <cstdio>

#include "foundation/ByteHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// Only a four-byte address can reach this value: for shorter lengths the range test in
// ConvertTerminalAddress refuses it first, as Illegal and not as Reserved.
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

bool IsDecimal(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A decimal text without sign that fits 32 bits.
bool DecimalValue(std::string_view text, uint32_t& value)
{
    if (!IsDecimal(text))
        return false;
    // The sum is 64 bits wide so that the overflow test can see a value past 32 bits: v is at most
    // 4294967295 before a step, and ten times that plus 9 still fits. "4294967296" is refused at
    // its last digit, while leading zeros change nothing.
    uint64_t v = 0;
    for (char c : text) {
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// Hexadecimal digits, every "\" ignored; more than eight significant digits do not fit.
bool HexValue(std::string_view text, uint32_t& value)
{
    std::string digits;
    for (char c : text)
        if (c != '\\')
            digits += c;
    if (digits.empty() || !IsHexString(digits))
        return false;
    // Leading zeros do not count towards the eight digits: "0000000012" has two significant ones
    // and passes. A text of zeros alone has no first significant digit and skips the length test.
    const size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 8)
        return false;
    try {
        value = ZorvaBase::StringHexToInt(digits);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Gives the raw value of a text by entry mode. It tests neither the largest address nor the
// reserved value, so callers go through ConvertTerminalAddress, which does both. On false the
// candidate must not be used.
bool Candidate(std::string_view text, const TTerminalAddressRules& rules, uint32_t& candidate)
{
    switch (rules.Entry) {
    case wfeDecimal: {
        uint32_t n = 0;
        if (!DecimalValue(text, n))
            return false;
        if (rules.Format != wffAsciiHex) {
            candidate = n;
            return true;
        }
        // In this format the address bytes are the characters of the number's hexadecimal form, so
        // the digits must fit the length in characters. With Length 2, 18 becomes "12" and is
        // stored as 0x3132, while 256 needs three digits ("100") and is refused. The buffer holds
        // the eight digits of the largest number and the terminating zero.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%X", n);
        if (std::string_view(hex).size() > rules.Length)
            return false;
        candidate = StringToUInt32BE(IntToHexWidth(static_cast<int32_t>(n), static_cast<int>(rules.Length)));
        return true;
    }
    case wfeHexadecimal:
        return HexValue(text, candidate);
    case wfeText:
        // The characters themselves are the address bytes, so a shorter text is refused and not
        // padded. With Length 2, "AB" gives 0x4142.
        if (text.size() != rules.Length)
            return false;
        candidate = StringToUInt32BE(text);
        return true;
    }
    // Reached only for an entry mode outside the three above: every text then stands for address
    // 0.
    candidate = 0;
    return true;
}

bool InUse(const TMNetwork* network, uint32_t candidate)
{
    // Without a network there is nothing to collide with, so a text can be checked on its rules
    // alone.
    if (!network)
        return false;
    for (unsigned i = 0; i < network->GetModemCount(); ++i) {
        const TMModem* modem = network->GetModem(i);
        if (modem && modem->IndexOfTerminal(candidate) >= 0)
            return true;
    }
    return false;
}

}  // namespace

bool TakeTerminalAddressRules(const TMNetwork* network, TTerminalAddressRules& rules)
{
    if (!network || !network->GetMaster() || !network->GetFilterSet())
        return false;
    rules = TerminalAddressRulesOf(*network->GetFilterSet());
    return true;
}

TTerminalAddressRules TerminalAddressRulesOf(const TWYXFilterSet& set)
{
    TTerminalAddressRules rules;
    rules.Entry = set.Entry;
    rules.Format = set.Format;
    const int length = set.GetAddressLength();
    // The clamp keeps Length within 1 to 4 for the shifts and digit counts that use it. The test
    // is made on the signed value, because a negative length cast to unsigned would become a huge
    // one.
    rules.Length = length <= 0 || length > 4 ? 4 : static_cast<uint32_t>(length);
    return rules;
}

uint32_t LargestTerminalAddress(uint32_t length)
{
    // Four bytes need their own case, since shifting a 32-bit value by 32 is undefined. Length 2
    // gives (1 << 16) - 1 = 65535.
    return length >= 4 ? 0xFFFFFFFFu : (1u << (8 * length)) - 1;
}

TTerminalAddressCheck ConvertTerminalAddress(std::string_view text, const TTerminalAddressRules& rules,
                                             uint32_t& address)
{
    uint32_t candidate = 0;
    // The range test comes before the reserved test and covers all entry modes. With Length 2,
    // "65536" in decimal entry is Illegal although it converts.
    if (!Candidate(text, rules, candidate) || candidate > LargestTerminalAddress(rules.Length))
        return TTerminalAddressCheck::Illegal;
    if (candidate == kNoAddress)
        return TTerminalAddressCheck::Reserved;
    address = candidate;
    return TTerminalAddressCheck::Legal;
}

bool TerminalAddressFromText(std::string_view text, const TTerminalAddressRules& rules, uint32_t& address)
{
    return ConvertTerminalAddress(text, rules, address) == TTerminalAddressCheck::Legal;
}

TTerminalAddressCheck CheckTerminalAddress(std::string_view text, const TTerminalAddressRules& rules,
                                           const TMNetwork* network, int64_t editing, uint32_t& address)
{
    if (text.empty())
        return TTerminalAddressCheck::Empty;
    uint32_t candidate = 0;
    // The conversion writes to a local, so that an address found to be in use does not reach the
    // caller's variable.
    const TTerminalAddressCheck converted = ConvertTerminalAddress(text, rules, candidate);
    if (converted != TTerminalAddressCheck::Legal)
        return converted;
    // The comparison is made in 64 bits, so a negative editing value equals no candidate and
    // exempts nothing; that is how a caller checks a new address.
    if (InUse(network, candidate) && static_cast<int64_t>(candidate) != editing)
        return TTerminalAddressCheck::InUse;
    address = candidate;
    return TTerminalAddressCheck::Legal;
}

std::string TerminalAddressByteText(uint32_t address, int byteNumber, uint32_t length)
{
    if (byteNumber < 1 || static_cast<uint32_t>(byteNumber) > length)
        return {};
    // Byte 1 needs no shift and byte 4 a shift by 24, so length must not exceed 4. For address
    // 0x3132, byte 1 gives "0x32 ('2')" and byte 2 gives "0x31 ('1')".
    const auto byte = static_cast<uint8_t>(address >> (8 * (byteNumber - 1)));
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    std::string result = text;
    if (byte >= 0x20 && byte <= 0x7E)
        result += std::string(" ('") + static_cast<char>(byte) + "')";
    return result;
}

}  // namespace wyx
