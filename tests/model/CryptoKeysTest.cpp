// Encryption keys from a pass phrase: known answers, the escaped texts, masking, and writing only
// the keys that were generated or typed.

#include <gtest/gtest.h>

#include <string>

#include "PropertyListIds.h"
#include "foundation/HexEscape.h"
#include "foundation/WellKnownIds.h"
#include "model/MCryptoKeys.h"
#include "model/MModem.h"

using namespace wyx;

namespace {

std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// SHA-256 digests of the FIPS 180-4 examples and of a phrase, split into the two keys, and the
// CRC-16/MCRF4XX of each digest behind the 0x10 0x10 prefix.
struct KeyCase {
    const char* phrase;
    const char* radio;
    const char* aux;
    const char* hash;
};

const KeyCase kKeyCases[] = {
    {"abc", "ba7816bf8f01cfea414140de5dae2223", "b00361a396177a9cb410ff61f20015ad", "101093a3"},
    {"", "e3b0c44298fc1c149afbf4c8996fb924", "27ae41e4649b934ca495991b7852b855", "101026a6"},
    {"ZorvaNet secret", "94e2b7f979a6dd6d0439748ca562b68f", "c59bba21a652eddb6f70b74cbc557ac3", "10102b68"},
};

}  // namespace

TEST(CryptoKeys, KnownAnswersOfTheDerivation)
{
    for (const KeyCase& c : kKeyCases) {
        TRadioKey radio{};
        TAuxKey aux{};
        TKeyMaterialHash hash{};
        GenerateKeysFromPassword(c.phrase, radio, aux, hash);
        EXPECT_EQ(Hex(radio.data(), radio.size()), c.radio) << c.phrase;
        EXPECT_EQ(Hex(aux.data(), aux.size()), c.aux) << c.phrase;
        EXPECT_EQ(Hex(hash.data(), hash.size()), c.hash) << c.phrase;
    }
}

TEST(CryptoKeys, TextsAreEscapedBytesAndFollowThePhrase)
{
    const TGeneratedKeyTexts abc = GenerateKeyTexts("abc");
    EXPECT_EQ(abc.RadioKey, "\\BA\\78\\16\\BF\\8F\\01\\CF\\EA\\41\\41\\40\\DE\\5D\\AE\\22\\23");
    EXPECT_EQ(abc.AuxKey.size(), 48u);  // three characters a byte
    EXPECT_EQ(abc.KeyMaterialHash, "\\10\\10\\93\\A3");

    const TGeneratedKeyTexts again = GenerateKeyTexts("abc");
    EXPECT_EQ(again.RadioKey, abc.RadioKey);
    EXPECT_EQ(again.AuxKey, abc.AuxKey);
    const TGeneratedKeyTexts other = GenerateKeyTexts("abd");
    EXPECT_NE(other.RadioKey, abc.RadioKey);
    EXPECT_NE(other.AuxKey, abc.AuxKey);
    EXPECT_EQ(other.KeyMaterialHash.substr(0, 6), "\\10\\10");
}

TEST(CryptoKeys, KeyValuesAreShownMasked)
{
    for (WyxId id : {kIdRadioKey, kIdAuxKey, kIdKeyMaterialHash}) {
        EXPECT_EQ(ShownValueText(id, "\\01\\02"), "********") << WyxIdToString(id);
        EXPECT_EQ(ShownValueText(id, ""), "") << WyxIdToString(id);
    }
    EXPECT_EQ(ShownValueText(kIdModemName, "North"), "North");
}

TEST(CryptoKeys, OnlyGivenKeysAreWritten)
{
    test::InstallPropertyListIds();
    TMModem modem;
    modem.GetProperty(kIdRadioKey)->LoadValue("\\AA");
    modem.GetProperty(kIdAuxKey)->LoadValue("\\BB");
    modem.GetProperty(kIdKeyMaterialHash)->LoadValue("\\10\\10\\00\\01");

    // Nothing generated or typed: nothing is written, not even the checksum.
    EXPECT_EQ(WriteKeyTexts(modem, {"", "", "\\10\\10\\12\\34"}), 0);
    EXPECT_EQ(modem.GetProperty(kIdRadioKey)->GetValue(), "\\AA");
    EXPECT_EQ(modem.GetProperty(kIdAuxKey)->GetValue(), "\\BB");
    EXPECT_EQ(modem.GetProperty(kIdKeyMaterialHash)->GetValue(), "\\10\\10\\00\\01");
    EXPECT_FALSE(modem.GetProperty(kIdRadioKey)->IsSyncNeeded());

    // One typed key: that key and the checksum; the other key stays.
    EXPECT_EQ(WriteKeyTexts(modem, {"\\CC", "", "\\10\\10\\12\\34"}), 2);
    EXPECT_EQ(modem.GetProperty(kIdRadioKey)->GetValue(), "\\CC");
    EXPECT_TRUE(modem.GetProperty(kIdRadioKey)->IsSyncNeeded());
    EXPECT_EQ(modem.GetProperty(kIdAuxKey)->GetValue(), "\\BB");
    EXPECT_EQ(modem.GetProperty(kIdKeyMaterialHash)->GetValue(), "\\10\\10\\12\\34");

    const TGeneratedKeyTexts generated = GenerateKeyTexts("abc");
    EXPECT_EQ(WriteKeyTexts(modem, generated), 3);
    EXPECT_EQ(modem.GetProperty(kIdAuxKey)->GetValue(), generated.AuxKey);
}
