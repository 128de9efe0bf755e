// Reading a file that opens but cannot be read gives false instead of an exception; a write
// that fails says why.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/MemoryStream.h"

using namespace wyx;

TEST(ReadFileBytes, AFolderOrAMissingFileReadsAsFalse)
{
    std::string out = "old";
    // A folder opens as a stream on Linux; the first read fails with EISDIR.
    EXPECT_NO_THROW(EXPECT_FALSE(ReadFileBytes(std::filesystem::temp_directory_path().string(), out)));
    EXPECT_FALSE(ReadFileBytes("/nonexistent/file", out));
}

// A write that fails tells why in errno, leaves no temporary file and keeps what was there.
TEST(WriteFileBytesAtomic, AFailureSaysWhyAndLeavesNothingBehind)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("wyx_write_atomic_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "taken");
    struct Case {
        fs::path target;
        int error;
    } cases[] = {
        {folder / "missing" / "file", ENOENT},  // no such folder
        {folder / "taken", EISDIR},             // a folder stands where the file would go
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(WriteFileBytesAtomic(c.target.string(), "bytes")) << c.target;
        EXPECT_EQ(errno, c.error) << c.target;
    }
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file was left";
    fs::remove_all(folder);
}
