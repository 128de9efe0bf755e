// Per-user protection of stored secrets with a random key file.

#include "protocol/DataProtection.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Convert.h"

namespace wyx {

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

// Creates each level in turn, open to the owner only, and accepts those that exist. For "/a/b/" it
// tries "/a", "/a/b" and "/a/b/"; starting at 1 skips the empty name before the first slash.
bool MakeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool ReadKey(const std::string& path, unsigned char* key)
{
    // O_NOFOLLOW refuses a symbolic link as the key file. The checks below use fstat on the open
    // descriptor, so they apply to the very file that is read: a regular file of this user with
    // exactly the key's length.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              st.st_size == static_cast<off_t>(kKeySize);
    ok = ok && ::read(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize);
    ::close(fd);
    return ok;
}

// Writes a fresh key beside the key file and links it into place, so that two processes that
// start at once agree on one key and nobody reads a half-written file.
bool CreateKey(const std::string& path)
{
    // The temporary file lies in the same folder because a hard link cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    unsigned char key[kKeySize];
    crypto_secretbox_keygen(key);
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize) &&
                         ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ::close(fd);
    // Unlike a rename, link does not replace an existing file. EEXIST counts as success: another
    // process was first, and its key is the one to use.
    const bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(temp.c_str());
    return linked;
}

// Reads the key and, if allowed, creates it when that fails. An existing file that ReadKey rejects
// is not overwritten; the call then returns false.
bool UserKey(unsigned char* key, bool create)
{
    static std::once_flag init;
    static bool ready = false;
    // sodium_init returns 1 when the library is already initialised, so only negative values are
    // failures.
    std::call_once(init, [] { ready = ::sodium_init() >= 0; });
    if (!ready)
        return false;
    const std::string path = UserDataKeyFile();
    if (ReadKey(path, key))
        return true;
    if (!create || !MakeFolders(UserConfigFolder()) || !CreateKey(path))
        return false;
    // Read back from the file rather than kept from CreateKey, so that the process that lost the
    // race gets the winner's key.
    return ReadKey(path, key);
}

}  // namespace

std::string UserConfigFolder()
{
    return UserConfigHome() + "/Zorva/ZorvaWYX/1.0/";
}

std::string UserDataKeyFile()
{
    return UserConfigFolder() + "userdata.key";
}

bool IsProtectedValue(std::string_view text)
{
    // substr shortens the count for a short text, so this does not throw. Only the prefix is
    // checked, not whether the value can be opened.
    return text.substr(0, kProtectedValuePrefix.size()) == kProtectedValuePrefix;
}

bool ProtectUserData(std::string_view plain, std::string& out)
{
    out.clear();
    unsigned char key[kKeySize];
    if (!UserKey(key, true))
        return false;
    // Layout: nonce, then authentication tag, then ciphertext. With a 24-byte nonce and a 16-byte
    // tag, 5 plain bytes give 45 bytes, or 90 hex digits after the prefix.
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each call is required for secretbox under one key; it also makes equal
    // texts give different results.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    static const char* digits = "0123456789ABCDEF";
    out.assign(kProtectedValuePrefix);
    for (unsigned char b : sealed) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return true;
}

bool UnprotectUserData(std::string_view text, std::string& plain)
{
    plain.clear();
    if (!IsProtectedValue(text))
        return false;
    const std::string_view hex = text.substr(kProtectedValuePrefix.size());
    constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // The size must be checked before kOverhead is subtracted below, where a shorter value would
    // wrap around. An empty text still needs 80 hex digits.
    if (hex.size() % 2 != 0 || hex.size() / 2 < kOverhead)
        return false;
    std::string sealed(hex.size() / 2, '\0');
    for (size_t i = 0; i < sealed.size(); ++i) {
        const int hi = HexDigitValue(hex[2 * i]);
        const int lo = HexDigitValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        sealed[i] = static_cast<char>(hi * 16 + lo);
    }
    unsigned char key[kKeySize];
    // No key is created here, as a new one could not open a value sealed earlier.
    if (!UserKey(key, false))
        return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string opened(sealed.size() - kOverhead, '\0');
    // Fails when the tag does not match, through a changed value or a different key; plain then
    // stays empty.
    const int r = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(opened.data()),
                                             nonce + crypto_secretbox_NONCEBYTES,
                                             sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key);
    sodium_memzero(key, sizeof key);
    if (r != 0)
        return false;
    plain = std::move(opened);
    return true;
}

}  // namespace wyx
