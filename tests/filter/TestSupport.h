#pragma once
// Helpers of the filter tests: fixtures, parsing a text into an element, temporary folders.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "platform/MemoryStream.h"

namespace wyx::test {

inline std::string Fixture(const std::string& name)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(std::string(WYX_TEST_DATA) + "/" + name, bytes)) << name;
    return bytes;
}

// Parses a UTF-8 text; the test fails when it is not well-formed.
inline pugi::xml_node ParseElement(pugi::xml_document& doc, const std::string& text)
{
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    EXPECT_TRUE(r) << r.description() << "\n" << text;
    return doc.document_element();
}

// A fresh folder per test, removed at the end. Its own inline namespace keeps it apart from the
// other test folders' TempFolder classes when one test program holds both.
inline namespace filter_fixtures {
class TempFolder {
public:
    TempFolder()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("wyx_filter_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // The folder with a trailing "/", the form the collection expects.
    std::string Path() const { return path_.string() + "/"; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
}  // namespace filter_fixtures

}  // namespace wyx::test
