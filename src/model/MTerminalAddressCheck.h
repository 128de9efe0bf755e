#pragma once
// Entering one terminal address under a network's protocol: the text converted by the
// protocol's entry mode and format, checked against the address length and against the
// addresses the network's modems already hold; the byte texts the terminal address dialog shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "filter/WYXFilterSet.h"

namespace wyx {

class TMNetwork;

// How the protocol has an address typed and stored.
struct TTerminalAddressRules {
    TWYXFilterFormat Format = wffByte;
    TWYXFilterEntry Entry = wfeDecimal;
    // 1 to 4 bytes.
    uint32_t Length = 4;
};

// Reserved: the text stands for the one value with all 32 bits set, which means "no address".
enum class TTerminalAddressCheck { Empty, Illegal, Reserved, InUse, Legal };

// The rules of the network's protocol; false (rules unchanged) without a network, a master or
// a protocol. A length of 0 or above 4 counts as 4.
bool TakeTerminalAddressRules(const TMNetwork* network, TTerminalAddressRules& rules);
// The rules of a protocol itself.
TTerminalAddressRules TerminalAddressRulesOf(const TWYXFilterSet& set);

// The largest address of the length: every bit of its bytes set.
uint32_t LargestTerminalAddress(uint32_t length);

// The address a text (ANSI bytes) stands for under the rules; false when it stands for none: no
// number, too many digits, a text of the wrong length, above the largest address, or all 32
// bits set (that value means "no address").
bool TerminalAddressFromText(std::string_view text, const TTerminalAddressRules& rules, uint32_t& address);
// TerminalAddressFromText with its reason: Legal (address set), Reserved for the value with all
// 32 bits set, Illegal for every other text that gives no address.
TTerminalAddressCheck ConvertTerminalAddress(std::string_view text, const TTerminalAddressRules& rules,
                                             uint32_t& address);

// The whole check (Empty, Illegal, Reserved, InUse, Legal): Legal puts the address into
// address; every other result leaves it. A candidate that a modem of the network holds is InUse
// unless it is the address being edited.
TTerminalAddressCheck CheckTerminalAddress(std::string_view text, const TTerminalAddressRules& rules,
                                           const TMNetwork* network, int64_t editing, uint32_t& address);

// The text of byte n (1 the least significant) of the address: empty above the length, else
// "0x" and two hexadecimal digits, followed by " ('c')" for a printable character.
std::string TerminalAddressByteText(uint32_t address, int byteNumber, uint32_t length);

}  // namespace wyx
