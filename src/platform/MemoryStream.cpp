// Memory stream and whole-file reads and atomic writes.

#include "platform/MemoryStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

namespace wyx {

void TMemoryStream::SetPosition(int64_t pos)
{
    pos_ = std::clamp<int64_t>(pos, 0, Size());
}

int64_t TMemoryStream::Seek(int64_t offset, Origin origin)
{
    int64_t base = origin == Origin::Beginning ? 0 : origin == Origin::Current ? pos_ : Size();
    SetPosition(base + offset);
    return pos_;
}

void TMemoryStream::SetSize(int64_t size)
{
    data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    SetPosition(pos_);
}

void TMemoryStream::Clear()
{
    data_.clear();
    pos_ = 0;
}

size_t TMemoryStream::Read(void* buffer, size_t count)
{
    size_t avail = static_cast<size_t>(Size() - pos_);
    size_t n = std::min(count, avail);
    if (n)
        std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += static_cast<int64_t>(n);
    return n;
}

std::string TMemoryStream::ReadString(size_t count)
{
    size_t avail = static_cast<size_t>(Size() - pos_);
    size_t n = std::min(count, avail);
    std::string out = data_.substr(static_cast<size_t>(pos_), n);
    pos_ += static_cast<int64_t>(n);
    return out;
}

size_t TMemoryStream::Write(const void* buffer, size_t count)
{
    size_t end = static_cast<size_t>(pos_) + count;
    if (end > data_.size())
        data_.resize(end);
    if (count)
        std::memcpy(data_.data() + pos_, buffer, count);
    pos_ = static_cast<int64_t>(end);
    return count;
}

void TMemoryStream::Assign(std::string bytes)
{
    data_ = std::move(bytes);
    pos_ = 0;
}

bool TMemoryStream::LoadFromFile(const std::string& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    Assign(std::move(bytes));
    return true;
}

bool TMemoryStream::SaveToFile(const std::string& path) const
{
    return WriteFileBytesAtomic(path, data_);
}

bool ReadFileBytes(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // A read error inside the stream buffer (EIO, a /proc file whose process ended) throws.
    // The bytes come in large blocks, a regular file's in one read of its size and one more
    // byte that finds its end; the size is only a hint (a /proc file has none).
    constexpr size_t kBlock = 1 << 20;
    try {
        std::string bytes;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            bytes.reserve(static_cast<size_t>(info.st_size) + 1);
        for (;;) {
            const size_t old = bytes.size();
            const size_t block = bytes.capacity() > old ? bytes.capacity() - old : kBlock;
            bytes.resize(old + block);
            const std::streamsize n = in.rdbuf()->sgetn(bytes.data() + old, static_cast<std::streamsize>(block));
            bytes.resize(old + static_cast<size_t>(std::max<std::streamsize>(n, 0)));
            if (n < static_cast<std::streamsize>(block))
                break;
        }
        out = std::move(bytes);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool WriteFileBytesAtomic(const std::string& path, std::string_view bytes)
{
    std::string tmp = path + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // The reason of the first failure, given back in errno when the clean-up is done.
    int error = 0;
    const auto fail = [&error] {
        if (error == 0)
            error = errno;
    };
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail();
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0)
        fail();
    // mkstemp makes the file 0600: keep the mode of the file it replaces, or the usual 0644.
    struct stat old {};
    fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    if (::close(fd) != 0)
        fail();
    if (error == 0 && std::rename(tmp.c_str(), path.c_str()) != 0)
        fail();
    if (error == 0)
        return true;
    ::unlink(tmp.c_str());
    errno = error;
    return false;
}

}  // namespace wyx
