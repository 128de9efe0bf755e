// Program folder, command line and file-name pieces on Linux.

#include "foundation/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "platform/MemoryStream.h"

namespace wyx {

// Finds the program's folder and arguments through /proc, and takes apart or makes file names.
// GetProgramDirectory leaves cutting off the file name to ExtractDirectory, and GetCommandLineText
// joins what GetCommandLineArguments has split.
std::string GetProgramDirectory()
{
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink cuts a long path without an error, so a completely filled buffer counts as a
    // failure.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return {};
    buf.resize(static_cast<size_t>(n));
    return ExtractDirectory(buf);
}

std::string GetExeDirectory()
{
    return GetProgramDirectory();
}

std::string ExtractDirectory(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash + 1));
}

std::string GetExtensionWithoutDot(std::string_view fileName)
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(fileName);
    return std::string(fileName.substr(dot + 1));
}

std::vector<std::string> GetCommandLineArguments()
{
    std::string bytes;
    std::vector<std::string> args;
    if (!ReadFileBytes("/proc/self/cmdline", bytes))
        return args;
    size_t start = 0;
    while (start < bytes.size()) {
        // A NUL ends each argument, so two in a row yield an empty argument, which is kept in its
        // place.
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        args.emplace_back(bytes, start, end - start);
        start = end + 1;
    }
    return args;
}

std::string GetCommandLineText()
{
    const std::vector<std::string> args = GetCommandLineArguments();
    std::string out;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1)
            out += ',';
        out += args[i];
    }
    return out;
}

std::string MakeTempFilterFileName(std::string_view folder)
{
    // One generator per thread needs no lock.
    thread_local std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int> number(1, 99999999);
    for (;;) {
        std::string name(folder);
        name += "temp_filter_file" + std::to_string(number(gen)) + ".tmp";
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as a taken name
        // and another number is drawn.
        if (::lstat(name.c_str(), &st) != 0)
            return name;
    }
}

}  // namespace wyx
