// Reading a file that opens but cannot be read gives false instead of an exception.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/MemoryStream.h"

using namespace wyx;

TEST(ReadFileBytes, AFolderOrAMissingFileReadsAsFalse)
{
    std::string out = "old";
    // A folder opens as a stream on Linux; the first read fails with EISDIR.
    EXPECT_NO_THROW(EXPECT_FALSE(ReadFileBytes(std::filesystem::temp_directory_path().string(), out)));
    EXPECT_FALSE(ReadFileBytes("/nonexistent/file", out));
}
