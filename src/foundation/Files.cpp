// Safe whole-file saves and appended lines.

#include "foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/Dialogs.h"
#include "platform/FileError.h"
#include "platform/MemoryStream.h"

namespace wyx {

namespace {

// Saves whole text files by atomic replacement and appends single lines through direct system
// calls. A save first checks the target's permission bits and tells the user when no write bit is
// set; a target that stat cannot read, such as a new file, passes on to the write.
bool IsWriteProtected(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool SaveTextFileSafely(const std::string& path, std::string_view text)
{
    if (IsWriteProtected(path)) {
        ShowInfoBox("File is write protected");
        return false;
    }
    return WriteFileBytesAtomic(path, text);
}

void AppendLineToFile(const std::string& path, std::string_view line)
{
    // O_APPEND puts each write at the file's current end, even when another process has appended
    // since the open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EFOpenError(path, std::strerror(errno));
    std::string bytes(line);
    bytes += "\r\n";
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            throw EWriteError("Write error on \"" + path + "\". " + std::strerror(err));
        }
        // A write may take only part: 6 of 10 bytes leaves 4 for the next round.
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace wyx
