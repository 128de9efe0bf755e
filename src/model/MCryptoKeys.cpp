// Key derivation from a pass phrase and the masking of key values.

#include "model/MCryptoKeys.h"

#include <sodium.h>

#include "foundation/Crc16.h"
#include "foundation/HexEscape.h"
#include "model/MModem.h"
#include "protocol/WYXParameter.h"

namespace wyx {

// Derives two keys and a checksum from a pass phrase and handles their way to the modem and to the
// screen. One SHA-256 run feeds all three values, which GenerateKeyTexts turns into escaped texts;
// WriteKeyTexts then puts those texts into a modem's properties, while ShownValueText masks stored
// keys for display. Raw key bytes live only in local arrays, which GenerateKeyTexts wipes once the
// texts exist.
void GenerateKeysFromPassword(std::string_view passPhrase, TRadioKey& radioKey, TAuxKey& auxKey,
                              TKeyMaterialHash& keyMaterialHash)
{
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(passPhrase.data()),
                       passPhrase.size());
    // Taken over the whole digest, so the checksum depends on both keys, and it has to be computed
    // before the digest is wiped below.
    const uint16_t crc = CalcCRC16(digest.data(), static_cast<uint32_t>(digest.size()), 0xFFFF, 0x1021, 1, 1, 0);
    std::copy(digest.begin(), digest.begin() + 16, radioKey.begin());
    std::copy(digest.begin() + 16, digest.end(), auxKey.begin());
    keyMaterialHash = {0x10, 0x10, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)};
    // Unlike a plain memset of a dying local, this call is not optimized away.
    sodium_memzero(digest.data(), digest.size());
}

namespace {

template <size_t N>
std::string Escaped(const std::array<uint8_t, N>& bytes)
{
    return EscapeBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), N), emAllBytes);
}

}  // namespace

TGeneratedKeyTexts GenerateKeyTexts(std::string_view passPhrase)
{
    TRadioKey radio{};
    TAuxKey aux{};
    TKeyMaterialHash hash{};
    GenerateKeysFromPassword(passPhrase, radio, aux, hash);
    TGeneratedKeyTexts texts{Escaped(radio), Escaped(aux), Escaped(hash)};
    sodium_memzero(radio.data(), radio.size());
    sodium_memzero(aux.data(), aux.size());
    return texts;
}

std::string ShownValueText(WyxId id, const std::string& value)
{
    // An empty value stays empty, so a person can tell an unset key from a hidden one.
    if (IsCryptoKeyId(id) && !value.empty())
        return kMaskedValueText;
    return value;
}

int WriteKeyTexts(TMModem& modem, const TGeneratedKeyTexts& texts)
{
    int written = 0;
    if (!texts.RadioKey.empty()) {
        modem.GetProperty(kIdRadioKey)->SetValue(texts.RadioKey);
        ++written;
    }
    if (!texts.AuxKey.empty()) {
        modem.GetProperty(kIdAuxKey)->SetValue(texts.AuxKey);
        ++written;
    }
    // A checksum alone writes nothing and gives 0; both keys with their checksum give 3.
    if (written > 0 && !texts.KeyMaterialHash.empty()) {
        modem.GetProperty(kIdKeyMaterialHash)->SetValue(texts.KeyMaterialHash);
        ++written;
    }
    return written;
}

}  // namespace wyx
