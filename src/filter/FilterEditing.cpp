// What the filter editor adds to the filter model: file names and renaming on disk, removing
// sets and filters, and saving a file through a temporary file in its folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "filter/WYXFilterFile.h"
#include "foundation/Dialogs.h"
#include "foundation/Paths.h"
#include "platform/TextEncoding.h"

namespace wyx {

// Creates, renames and saves filter files on disk, and takes sets and filters out of their lists
// in memory. New files and the temporary file of a save go through the same exclusive create and
// the same write loop, so neither can land on a name already in use. Path is the state the file
// methods share: the name and folder are cut from it, Rename changes it once the disk has changed,
// and Save puts its temporary file into its folder. Save records the text in SavedText as its last
// step.
const char kNewFilterFileText[] = "<PacketFilterFile>\n</PacketFilterFile>";

namespace {

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link whose target is gone still counts as a taken name.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    // write may take less than asked, say 4096 of 10000 bytes, so p and left advance by what was
    // taken. A call interrupted by a signal is repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Creates a new file that did not exist, exclusively; -1 when that fails.
int CreateExclusive(const std::string& path, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::string RemoveExtension(const std::string& text)
{
    // Only the last dot counts: "a.b.xml" gives "a.b", and a text without a dot comes back whole.
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

std::string CreateNewFilterFile(const std::string& folder)
{
    for (int n = 1; n < 100000; ++n) {
        // The name is appended directly, so folder must be empty or end in a slash, the form
        // GetFolder returns.
        const std::string path = folder + "NewFilterFile" + std::to_string(n) + ".xml";
        if (Exists(path))
            continue;
        const int fd = CreateExclusive(path, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;  // taken in the meantime
            return {};
        }
        const bool ok = WriteAll(fd, kNewFilterFileText);
        // close stands first in the condition so that the descriptor is released even when writing
        // failed. Either failure removes the incomplete file.
        if (::close(fd) != 0 || !ok) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

// ---- TWYXFilterFile

std::string TWYXFilterFile::GetFileName() const
{
    const size_t slash = Path.rfind('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

std::string TWYXFilterFile::GetFolder() const
{
    // The slash stays in the result: "/a/b.xml" gives "/a/", and a bare "b.xml" gives an empty
    // folder.
    const size_t slash = Path.rfind('/');
    return slash == std::string::npos ? std::string() : Path.substr(0, slash + 1);
}

std::string TWYXFilterFile::GetDisplayName() const
{
    return IsModified() ? GetFileName() + " *" : GetFileName();
}

bool TWYXFilterFile::Rename(const std::string& name)
{
    if (name == GetFileName())
        return true;
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    const std::string target = GetFolder() + name;
    // Never over an existing file: the kernel refuses the rename when the target exists.
    if (::renameat2(AT_FDCWD, Path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without that rename: a hard link fails on an existing name too.
        if (::link(Path.c_str(), target.c_str()) != 0)
            return false;
        ::unlink(Path.c_str());
    }
    Path = target;
    return true;
}

void TWYXFilterFile::RemoveFilterSet(const TWYXFilterSet* set)
{
    // Sets are matched by address, and a pointer that is not in the list changes nothing. The loop
    // must end after the erase, which invalidates the iterator.
    for (auto it = sets_.begin(); it != sets_.end(); ++it) {
        if (it->get() == set) {
            sets_.erase(it);
            return;
        }
    }
}

bool TWYXFilterFile::Save()
{
    struct stat st {};
    const bool exists = ::stat(Path.c_str(), &st) == 0;
    // Replacing by rename needs write permission on the folder, not on the file, so a file without
    // any write bit has to be refused here.
    if (exists && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ShowInfoBox("File is write protected");
        return false;
    }
    const std::string text = ToXMLText();
    const auto fail = [this](const std::string& tmp, const char* what) {
        // The reason is taken before unlink, which may set errno anew.
        const std::string reason = std::strerror(errno);
        if (!tmp.empty())
            ::unlink(tmp.c_str());
        ShowErrorBox("Could not save " + Path + ": " + what + " (" + reason + ")");
        return false;
    };

    const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        tmp = MakeTempFilterFileName(GetFolder());
        // Mode 0600 keeps the text to its owner until fchmod sets the final mode, which the umask
        // does not reduce.
        fd = CreateExclusive(tmp, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail({}, "the temporary file cannot be created");
    }
    if (fd < 0)
        return fail({}, "the temporary file cannot be created");
    // The data is synced before the rename, so the name does not pass to content that is still
    // unwritten.
    bool ok = WriteAll(fd, AnsiToUtf8(text)) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        return fail(tmp, "writing failed");
    // One rename replaces the old content by the new: the old file is never deleted first.
    if (std::rename(tmp.c_str(), Path.c_str()) != 0)
        return fail(tmp, "the file cannot be replaced");
    // This is the text before its conversion to UTF-8, the same form that ToXMLText returns.
    SavedText = text;
    return true;
}

// ---- TWYXFilterFileCollection

bool TWYXFilterFileCollection::IsModified() const
{
    for (const auto& file : files_)
        if (file->IsModified())
            return true;
    return false;
}

// ---- TWYXFilterSet

void TWYXFilterSet::RemoveFilter(const TWYXFilter* filter)
{
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
        if (it->get() == filter) {
            filters_.erase(it);
            return;
        }
    }
}

bool TWYXFilterSet::HaveSameAddressLength() const
{
    if (filters_.empty())
        return true;
    // Comparing each filter with the first is enough, since equality carries over; a single filter
    // passes.
    const int first = filters_.front()->GetAddressLength();
    for (const auto& filter : filters_)
        if (filter->GetAddressLength() != first)
            return false;
    return true;
}

}  // namespace wyx
