#pragma once
// The modems' encryption keys: derivation of the radio key, the aux key and their checksum from
// a pass phrase, their texts, and the one rule for showing key values to a person (masked).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/WellKnownIds.h"

namespace wyx {

class TMModem;

using TRadioKey = std::array<uint8_t, 16>;
using TAuxKey = std::array<uint8_t, 16>;
using TKeyMaterialHash = std::array<uint8_t, 4>;

// SHA-256 of the pass phrase's bytes: the radio key is digest bytes 0-15, the aux key bytes
// 16-31; the checksum is 0x10, 0x10 and the CRC-16/MCRF4XX of the 32 digest bytes, high byte
// first. An empty pass phrase is hashed as empty input. Cannot fail.
void GenerateKeysFromPassword(std::string_view passPhrase, TRadioKey& radioKey, TAuxKey& auxKey,
                              TKeyMaterialHash& keyMaterialHash);

// The three values as the modem's properties hold them: every byte escaped ("\" and two
// upper-case hex digits), so a key gives 64 characters and the checksum 16.
struct TGeneratedKeyTexts {
    std::string RadioKey;
    std::string AuxKey;
    std::string KeyMaterialHash;
};
TGeneratedKeyTexts GenerateKeyTexts(std::string_view passPhrase);

// What a person may see of a value: the value itself, or for a non-empty value of an
// encryption-key ID (1.426, 1.427, 1.429) the mask "********".
std::string ShownValueText(WyxId id, const std::string& value);

// Writes keys into the modem's three key properties, only those that were generated or typed:
// an empty text leaves its property as it is (an empty key is never a key to send). The
// checksum is written only together with at least one key. Returns the number of properties
// whose text was given (written or equal already).
int WriteKeyTexts(TMModem& modem, const TGeneratedKeyTexts& texts);

}  // namespace wyx
