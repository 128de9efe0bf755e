// Program folder, command line, file-name pieces, safe saves and appended lines on real files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempFolder.h"
#include "foundation/Files.h"
#include "foundation/Paths.h"
#include "foundation/ScriptedDialogs.h"
#include "platform/FileError.h"
#include "platform/MemoryStream.h"

using namespace wyx;
namespace fs = std::filesystem;

TEST(Paths, ProgramFolderIsTheFolderOfTheRunningProgram)
{
    // The folder ends with a slash, so callers append a file name directly, as done below with
    // "foundation_tests".
    const std::string dir = GetProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(GetExeDirectory(), dir);
    // `equivalent` compares the folders themselves rather than their spelling, so a symbolic link
    // or an extra slash in the configured path does no harm.
    EXPECT_TRUE(fs::equivalent(fs::path(dir), fs::path(WYX_PROGRAM_DIR)));
    EXPECT_TRUE(fs::exists(dir + "foundation_tests"));
}

TEST(Paths, CommandLineTextJoinsTheArgumentsAfterTheProgram)
{
    // GoogleTest stores this copy before it removes its own flags from the arguments, so it
    // matches what the process was started with.
    const std::vector<std::string> argv = ::testing::internal::GetArgvs();
    std::string expected;
    // Starts at 1 to skip the program, and puts the comma only before later arguments: "a" and "b"
    // give "a,b". The argument list checked below does include the program.
    for (size_t i = 1; i < argv.size(); ++i)
        expected += (i > 1 ? "," : "") + argv[i];
    EXPECT_EQ(GetCommandLineText(), expected);
    EXPECT_EQ(GetCommandLineArguments().size(), argv.size());
}

TEST(Paths, FileNamePieces)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* extension;
    };
    // The directory keeps its final slash and is empty when the path has none. A non-empty
    // extension is no proof of a dot, as "README" shows, so callers must not build a name from
    // these pieces without checking.
    const Case cases[] = {
        {"/opt/wyx/system.wqxd", "/opt/wyx/", "wqxd"},
        {"system.tar.gz", "", "gz"},
        {"README", "", "README"},  // no dot: the whole name
        {"/opt/wyx/", "/opt/wyx/", "/opt/wyx/"},
        {"dir.d/file", "dir.d/", "d/file"},  // the last dot, wherever it is
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(GetExtensionWithoutDot(c.path), c.extension) << c.path;
    }
}

TEST(Paths, TempFilterFileNamesAreFreeNamesInTheFolder)
{
    test::TempFolder tmp;
    const std::string folder = tmp.Path().string() + "/";
    for (int i = 0; i < 20; ++i) {
        const std::string name = MakeTempFilterFileName(folder);
        ASSERT_EQ(name.rfind(folder + "temp_filter_file", 0), 0u) << name;
        ASSERT_EQ(name.substr(name.size() - 4), ".tmp");
        // The prefix "temp_filter_file" has 16 characters and ".tmp" has 4, so the number starts
        // 16 behind the folder and is 20 shorter than the name without it.
        const std::string number = name.substr(folder.size() + 16, name.size() - folder.size() - 20);
        ASSERT_FALSE(number.empty());
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
        // The function only proposes a name and creates nothing, so a name stays free until the
        // caller writes the file.
        EXPECT_FALSE(fs::exists(name));
        ASSERT_TRUE(WriteFileBytesAtomic(name, "x"));  // taken names are not given again
    }
    // 20 files after 20 rounds: no name was given twice, and no helper file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 20);
}

TEST(Files, SafeSaveReplacesTheContentBytewise)
{
    test::TempFolder tmp;
    const std::string target = tmp.File("system.wqx");
    // The literal has 17 characters before its closing NUL; the length of 18 includes that NUL, so
    // the content also ends in a zero byte. Line ends, zero bytes and 0xFF must all come back
    // unchanged.
    const std::string content("line 1\r\n\0\xff bytes\n", 18);
    ASSERT_TRUE(SaveTextFileSafely(target, "old content"));
    ::chmod(target.c_str(), 0640);
    // The mode was changed between the two saves, so 0640 can survive only if the save carries it
    // over from the old file.
    ASSERT_TRUE(SaveTextFileSafely(target, content));
    std::string back;
    ASSERT_TRUE(ReadFileBytes(target, back));
    EXPECT_EQ(back, content);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's permissions are kept
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 1);
}

TEST(Files, SafeSaveOnAWriteProtectedTargetTellsTheUserAndChangesNothing)
{
    test::TempFolder tmp;
    TScriptedDialogs dialogs;
    const std::string target = tmp.File("locked.wqx");
    ASSERT_TRUE(SaveTextFileSafely(target, "keep me"));
    ::chmod(target.c_str(), 0444);
    // Replacing a file by rename needs write permission on the folder, not on the file. Mode 0444
    // would not stop it by itself, so the save has to look at the target first.
    EXPECT_FALSE(SaveTextFileSafely(target, "new"));
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, "File is write protected");
    std::string back;
    ASSERT_TRUE(ReadFileBytes(target, back));
    EXPECT_EQ(back, "keep me");
}

TEST(Files, FailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    test::TempFolder tmp;
    TScriptedDialogs dialogs;
    // The target is a folder that is not empty: the rename cannot replace it.
    const std::string target = tmp.File("occupied");
    fs::create_directory(target);
    ASSERT_TRUE(SaveTextFileSafely(target + "/inner", "inner"));
    EXPECT_FALSE(SaveTextFileSafely(target, "text"));
    EXPECT_TRUE(fs::is_directory(target));
    // A folder that does not exist.
    EXPECT_FALSE(SaveTextFileSafely(tmp.File("missing/file.wqx"), "text"));
    // Only "occupied" may be there. The iterator does not enter it, so "inner" is not counted,
    // while a leftover temporary file beside it would be.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 1);
    // These failures are reported by the return value alone; unlike a write-protected target, they
    // show no box.
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST(Files, AppendLineCreatesAndAppendsWithCrLf)
{
    test::TempFolder tmp;
    const std::string path = tmp.File("trigger.log");
    AppendLineToFile(path, "first");
    // The length of 7 keeps the NUL byte, which must be written like any other character.
    AppendLineToFile(path, std::string("se\0cond", 7));
    AppendLineToFile(path, "");
    std::string back;
    ASSERT_TRUE(ReadFileBytes(path, back));
    // 7 bytes for "first" with its line end, 9 for the second line and 2 for the empty one make
    // 18. An empty line still gets its line end.
    EXPECT_EQ(back, std::string("first\r\nse\0cond\r\n\r\n", 18));

    // A missing folder is not created, and an empty path raises a different exception class from a
    // file that cannot be opened.
    EXPECT_THROW(AppendLineToFile(tmp.File("missing/trigger.log"), "x"), EFOpenError);
    EXPECT_THROW(AppendLineToFile("", "x"), EInOutError);
    try {
        // The check above has already proved that this call throws; here only the message matters,
        // which must name the path.
        AppendLineToFile(tmp.File("missing/trigger.log"), "x");
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("missing/trigger.log"), std::string::npos);
    }
}
