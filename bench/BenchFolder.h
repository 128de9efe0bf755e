#pragma once
// A folder of one benchmark run, with the programs' preferences in it (XDG_CONFIG_HOME points
// there), removed at the end.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace wyx::bench {

struct TBenchFolder {
    // prefix: the start of the folder's name in the temporary folder.
    explicit TBenchFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    // Moved, the folder is removed once, by the one that holds it.
    TBenchFolder(TBenchFolder&& other) noexcept : path(std::exchange(other.path, {})) {}
    TBenchFolder& operator=(TBenchFolder&&) = delete;
    ~TBenchFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }
    std::string path;
};

}  // namespace wyx::bench
