#pragma once
// Per-user protection of stored secrets (connection passwords): libsodium secretbox with a random
// key kept in the user's config folder, readable by the user alone.

#include <string>
#include <string_view>

namespace wyx {

// Marks a protected value: the prefix, then the nonce and the sealed bytes in hex.
constexpr std::string_view kProtectedValuePrefix = "wyxdp1:";

// $XDG_CONFIG_HOME (default ~/.config) + "/Zorva/ZorvaWYX/1.0/", ending with "/".
std::string UserConfigFolder();
// The key file of UserConfigFolder().
std::string UserDataKeyFile();

// True when the text carries the prefix of a protected value.
bool IsProtectedValue(std::string_view text);
// Seals plain with the user's key (created on first use, mode 0600). False when no key can be
// read or made; out is then empty.
bool ProtectUserData(std::string_view plain, std::string& out);
// Opens a protected value. False when it is not one, is damaged, or was sealed with another key.
bool UnprotectUserData(std::string_view text, std::string& plain);

}  // namespace wyx
