// idtool: checks the XML source of the WYX ID definitions and packs it into the ID file
// (protected container, compressed), as the programs read it.
//
//   idtool <source.xml> <ZorvaWYX.ID>
//
// The source is refused, and nothing is written, when the programs could not read it whole or
// when it is ambiguous: every definition needs all its leaves, a canonical ID text, an ID and a
// name (in any letter case) of its own, a name of at most 49 characters, and the counts of
// FILE_INFO must match the lists.

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/Protector.h"
#include "foundation/ZorvaWyxBase.h"
#include "platform/Convert.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

constexpr size_t kMaxNameLength = 49;

std::vector<std::string> CheckDefinitions(const TZorvaWyxBase& base)
{
    std::vector<std::string> problems;
    std::set<WyxId> ids;
    std::set<std::string> names;
    for (size_t i = 0; i < base.ValueCount(); ++i) {
        const TZorvaWyxValue& value = *base.GetValue(i);
        const std::string where = "definition " + value.IDText + ": ";
        if (value.IDText != WyxIdToString(value.ID))
            problems.push_back(where + "the ID is not written as group.number");
        if (!ids.insert(value.ID).second)
            problems.push_back(where + "the ID is defined twice");
        if (value.Description.empty())
            problems.push_back(where + "the name is empty");
        if (value.Description.size() > kMaxNameLength)
            problems.push_back(where + "the name is longer than 49 characters");
        if (!names.insert(LowerCase(value.Description)).second)
            problems.push_back(where + "the name \"" + value.Description + "\" is used twice");
        if (value.ValueType == vtNone)
            problems.push_back(where + "the value type is unknown");
        if (value.EditorKind == ekStatic && value.StaticChoices.Count() == 0)
            problems.push_back(where + "STATIC without static choices");
    }
    if (base.FileInfo.IDCount != std::to_string(base.ValueCount()))
        problems.push_back("WYX_ID_COUNT is " + base.FileInfo.IDCount + ", the list holds " +
                           std::to_string(base.ValueCount()));
    if (base.FileInfo.ErrorCount != std::to_string(base.Errors.size()))
        problems.push_back("WYX_ERROR_COUNT is " + base.FileInfo.ErrorCount + ", the list holds " +
                           std::to_string(base.Errors.size()));
    return problems;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "idtool: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: idtool <source.xml> <ZorvaWYX.ID>");
    const std::string source = argv[1];
    const std::string target = argv[2];

    std::string text;
    if (!ReadFileBytes(source, text))
        return Fail("cannot read " + source);

    TZorvaWyxBase base;
    if (!base.LoadFromText(text))
        return Fail(source + ": " + base.GetLastError());
    const std::vector<std::string> problems = CheckDefinitions(base);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "idtool: %s: %s\n", source.c_str(), problem.c_str());
    if (!problems.empty())
        return 1;

    // Written beside the target and moved over it only when it reads back whole.
    const std::string temporary = target + ".tmp";
    try {
        TProtector protector;
        protector.Key = std::string(kIdFileKey);
        protector.Compress = 1;
        protector.UseTag = 0;
        protector.SaveToFile(temporary, text);
    } catch (const std::exception& e) {
        std::filesystem::remove(temporary);
        return Fail("cannot write " + temporary + ": " + e.what());
    }
    TZorvaWyxBase check;
    if (!check.LoadFromFile(temporary) || check.ValueCount() != base.ValueCount()) {
        std::filesystem::remove(temporary);
        return Fail("the packed file does not read back: " + check.GetLastError());
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary);
        return Fail("cannot write " + target + ": " + ec.message());
    }
    std::printf("idtool: %zu WYX IDs and %zu error codes packed into %s\n", base.ValueCount(),
                base.Errors.size(), target.c_str());
    return 0;
}
