// Salted one-way hashes of passwords with libsodium's password hashing.

#include "protocol/PasswordHash.h"

#include <mutex>
#include <sodium.h>

namespace wyx {

namespace {

bool SodiumReady()
{
    // call_once makes concurrent first callers wait for one initialisation, whose result then
    // holds for the whole process. sodium_init returns 1 when the library was already initialised,
    // hence the test for >= 0.
    static std::once_flag init;
    static bool ready = false;
    std::call_once(init, [] { ready = ::sodium_init() >= 0; });
    return ready;
}

}  // namespace

bool IsPasswordHash(std::string_view stored) { return stored.substr(0, kPasswordHashPrefix.size()) == kPasswordHashPrefix; }

std::string HashPassword(std::string_view plain)
{
    if (plain.empty() || !SodiumReady())
        return {};
    // libsodium fills this with zero-terminated text holding a fresh salt, so hashing one password
    // twice gives different results; compare with PasswordMatches.
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return std::string(kPasswordHashPrefix) + hash;
}

bool PasswordMatches(std::string_view stored, std::string_view typed)
{
    if (stored.empty())
        return typed.empty();
    if (!IsPasswordHash(stored)) {
        // sodium_memcmp takes a single length for both sides, so differing sizes must be settled
        // first.
        if (stored.size() != typed.size())
            return false;
        return ::sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0;
    }
    if (!SodiumReady())
        return false;
    // The verify call needs a terminated string, which a string_view does not promise.
    const std::string hash(stored.substr(kPasswordHashPrefix.size()));
    return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

}  // namespace wyx
