#pragma once
// Stored passwords and access codes as salted one-way hashes, and the comparison of a typed text
// with a stored value that never leaves the text anywhere else.

#include <string>
#include <string_view>

namespace wyx {

// Marks a hashed value: the prefix, then libsodium's own text form (algorithm, limits, salt and
// hash).
constexpr std::string_view kPasswordHashPrefix = "wyxpw1:";

// True when the text carries the prefix of a hashed value.
bool IsPasswordHash(std::string_view stored);
// A fresh salted hash of the text; the empty text for the empty password (no password) and
// when hashing fails.
std::string HashPassword(std::string_view plain);
// Whether the typed text is the stored password: a hashed value is checked with its salt; any
// other stored value is a password in the clear and is compared in constant time. An empty
// stored value matches only the empty text.
bool PasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace wyx
