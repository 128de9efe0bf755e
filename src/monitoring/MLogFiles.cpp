#include "monitoring/MLogFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>

#include "monitoring/MClock.h"

namespace wyx {

namespace {

constexpr size_t kChunk = 1u << 20;

// Writes all bytes to the descriptor; 0 or the error number. done counts the bytes written.
int WriteAll(int fd, const char* data, size_t size, size_t& done)
{
    done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int CloseChecked(int fd, int error)
{
    if (::close(fd) != 0 && error == 0)
        error = errno == EINTR ? 0 : errno;
    return error;
}

// Writes all bytes at the file's end in one go. A write that fails part-way is cut back, so
// the file never keeps half a line. Returns 0 or the error number.
int AppendBytes(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t done = 0;
    const int error = WriteAll(fd, bytes.data(), bytes.size(), done);
    if (error != 0 && done > 0 && regular && ::ftruncate(fd, st.st_size) != 0) {
        // Nothing more can be done: the half line stays, the lines are still held.
    }
    return CloseChecked(fd, error);
}

// Creates the file, which must not exist yet, with the lines, and has it on disk before it
// returns; a file that could not be written whole is removed. Returns 0 or the error number.
int WriteNewFile(const std::string& path, const std::deque<std::string>& lines)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = 0;
    size_t done = 0;
    std::string bytes;
    for (auto it = lines.begin(); it != lines.end() && error == 0; ++it) {
        bytes += *it;
        if (bytes.size() >= kChunk || std::next(it) == lines.end()) {
            error = WriteAll(fd, bytes.data(), bytes.size(), done);
            bytes.clear();
        }
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    error = CloseChecked(fd, error);
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}

// The name after the last "/", with "-n" before its extension for the n-th of that name.
std::string CopyName(const std::string& path, int n)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        name = "log";
    if (n > 1) {
        const size_t dot = name.rfind('.');
        const std::string suffix = "-" + std::to_string(n);
        name.insert(dot == std::string::npos || dot == 0 ? name.size() : dot, suffix);
    }
    return name;
}

}  // namespace

std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            line += ' ';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

bool TMLogFiles::Append(const std::string& path, std::string_view line)
{
    std::string text = OneLine(line);
    text += "\r\n";
    TdFile& file = files_[path];
    heldBytes_ += text.size();
    file.held.push_back(std::move(text));
    // Past the bound the oldest lines of this file give way first, then those of the others.
    while (heldBytes_ > maxHeldBytes_) {
        TdFile* from = !file.held.empty() && file.held.size() > 1 ? &file : nullptr;
        if (!from)
            for (auto& [p, f] : files_)
                if (!f.held.empty() && &f != &file) {
                    from = &f;
                    break;
                }
        if (!from)
            break;
        heldBytes_ -= from->held.front().size();
        from->held.pop_front();
        ++from->lostHere;
        ++lost_;
    }
    // A failing file is tried again by Flush (once per timer step), not on every line.
    if (file.failing)
        return false;
    const bool ok = WriteHeld(path, file);
    if (ok && !file.failing)
        files_.erase(path);
    return ok;
}

bool TMLogFiles::Flush()
{
    bool all = true;
    for (auto it = files_.begin(); it != files_.end();) {
        const bool ok = WriteHeld(it->first, it->second);
        all = all && ok;
        if (ok && !it->second.failing)
            it = files_.erase(it);
        else
            ++it;
    }
    return all;
}

size_t TMLogFiles::HeldLines() const
{
    size_t count = 0;
    for (const auto& [path, file] : files_)
        count += file.held.size();
    return count;
}

std::vector<TMHeldLog> TMLogFiles::HeldLogs() const
{
    std::vector<TMHeldLog> logs;
    for (const auto& [path, file] : files_)
        if (file.failing || !file.held.empty())
            logs.push_back({path, file.held.size(), file.since, file.lostHere});
    return logs;
}

TMKeepResult TMLogFiles::KeepHeldIn(const std::string& folder)
{
    TMKeepResult result;
    if (HeldLines() == 0)
        return result;
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::set<std::string> names;
    for (auto& [path, file] : files_) {
        if (file.held.empty())
            continue;
        std::string copy;
        for (int n = 1; copy.empty() || !names.insert(copy).second; ++n)
            copy = dir + CopyName(path, n);
        const int error = ec ? 0 : WriteNewFile(copy, file.held);
        if (ec || error != 0) {
            result.unkept.push_back({path, copy, file.held.size()});
            result.error = ec ? dir + ": " + ec.message() : copy + ": " + std::strerror(error);
        } else {
            result.kept.push_back({path, copy, file.held.size()});
        }
    }
    files_.clear();
    heldBytes_ = 0;
    return result;
}

bool TMLogFiles::WriteHeld(const std::string& path, TdFile& file)
{
    size_t late = 0;
    while (!file.held.empty()) {
        // Whole lines, up to about a chunk at a time, so a large backlog never doubles in memory.
        std::string bytes;
        size_t lines = 0;
        for (const std::string& line : file.held) {
            if (lines > 0 && bytes.size() + line.size() > kChunk)
                break;
            bytes += line;
            ++lines;
        }
        const int error = AppendBytes(path, bytes);
        if (error != 0) {
            if (!file.failing) {
                file.failing = true;
                file.since = clock_ ? clock_->Now() : 0;
                Report("Exception writing to log: " + path + ": " + std::strerror(error) +
                       ". Its lines are kept and written when it can be written again.");
            }
            return false;
        }
        for (size_t i = 0; i < lines; ++i)
            file.held.pop_front();
        heldBytes_ -= bytes.size();
        written_ += lines;
        late += lines;
    }
    if (file.failing) {
        file.failing = false;
        std::string text = "Writing to log resumed: " + path + " (" + std::to_string(late) + " lines written late";
        if (file.lostHere > 0)
            text += ", " + std::to_string(file.lostHere) + " lines lost";
        Report(text + ").");
        file.lostHere = 0;
    }
    return true;
}

void TMLogFiles::Report(const std::string& text)
{
    if (reporter_)
        reporter_(text);
}

}  // namespace wyx
