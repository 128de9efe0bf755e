// What the filter editor adds to the model: names, renaming on disk, removing sets and filters,
// new files and saving through a temporary file, on real files in a temporary folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "TestSupport.h"
#include "filter/WYXFilterFile.h"
#include "foundation/ScriptedDialogs.h"
#include "platform/MemoryStream.h"

using namespace wyx;
using wyx::test::TempFolder;

namespace {

// Runs filter files, their sets and their filters through the changes an editor makes, mostly on
// real files in a temporary folder. The helpers read and write raw bytes, list a folder and supply
// a loaded file, so a test can compare the object in memory with what is on disk. Loading and a
// successful save leave a file unmodified, while an edit or a failed save leaves it modified. Save
// tests install scripted dialogs first, so that a reported error can be counted and its text
// checked.
std::string Read(const std::string& path)
{
    std::string bytes;
    // EXPECT is used because the ASSERT macros return without a value and so need a void function;
    // after a failure the caller goes on with whatever bytes holds.
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

void Write(const std::string& path, const std::string& bytes)
{
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(WriteFileBytesAtomic(path, bytes));
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives names in no defined order; sorting makes them comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A loaded file of the folder with one set of one filter.
std::unique_ptr<TWYXFilterFile> LoadedFile(const TempFolder& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    // An existing file is loaded as it stands, so a test can prepare its own content under that
    // name beforehand.
    if (!std::filesystem::exists(path))
        Write(path, kNewFilterFileText);
    auto file = std::make_unique<TWYXFilterFile>();
    EXPECT_TRUE(file->LoadFromFile(path));
    return file;
}

}  // namespace

TEST(FilterFileNames, NameFolderDisplayNameAndExtension)
{
    TWYXFilterFile file;
    file.Path = "/data/filters/serial.xml";
    EXPECT_EQ(file.GetFileName(), "serial.xml");
    // The folder keeps its trailing slash, so folder and file name joined give the path again.
    EXPECT_EQ(file.GetFolder(), "/data/filters/");
    EXPECT_EQ(file.GetDisplayName(), "serial.xml *");  // never read: differs from its saved text
    // The star depends on comparing texts, so setting the saved text is enough to remove it; no
    // disk access is involved.
    file.SavedText = file.ToXMLText();
    EXPECT_EQ(file.GetDisplayName(), "serial.xml");

    // Only the last extension goes, whatever its case: a.b.txt becomes a.b, and .xml leaves
    // nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"list", "list"}, {"list.XML", "list"}, {"a.b.txt", "a.b"}, {"", ""}, {".xml", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RemoveExtension(text), expected) << text;
}

TEST(FilterFileNew, CreatesTheEmptyFileByteForByteAndReusesFreedNumbers)
{
    TempFolder dir;
    const std::string first = CreateNewFilterFile(dir.Path());
    EXPECT_EQ(first, dir.File("NewFilterFile1.xml"));
    EXPECT_EQ(Read(first), std::string("<PacketFilterFile>\n</PacketFilterFile>"));
    // 18 characters for the opening tag, 1 for the line feed and 19 for the closing tag; no line
    // end follows.
    EXPECT_EQ(Read(first).size(), 38u);
    EXPECT_EQ(CreateNewFilterFile(dir.Path()), dir.File("NewFilterFile2.xml"));
    std::filesystem::remove(first);
    // Number 1 is free again while 2 still exists: the lowest free number is taken, not the one
    // after the highest.
    EXPECT_EQ(CreateNewFilterFile(dir.Path()), first);

    // The empty file is a filter file without sets.
    TWYXFilterFile file;
    ASSERT_TRUE(file.LoadFromFile(first));
    EXPECT_EQ(file.GetCount(), 0);
    // A missing folder is not created; the empty result tells the caller that there is no new
    // file.
    EXPECT_EQ(CreateNewFilterFile(dir.File("missing") + "/"), "");
}

TEST(FilterFileRename, RenamesOnDiskAndNeverOverwrites)
{
    TempFolder dir;
    auto file = LoadedFile(dir, "a.xml");
    Write(dir.File("taken.xml"), "other");

    // The target exists here, being the file itself, so this case must be accepted before names
    // already in use are refused.
    EXPECT_TRUE(file->Rename("a.xml"));  // same name: nothing to do
    EXPECT_TRUE(file->Rename("b.xml"));
    EXPECT_EQ(file->Path, dir.File("b.xml"));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"b.xml", "taken.xml"}));

    // Refused are a name in use, an empty one, one that leads into another folder and the two
    // special folder names. The path must stay as it was, or a later save would go to the wrong
    // place.
    for (const char* bad : {"taken.xml", "", "sub/c.xml", "..", "."}) {
        EXPECT_FALSE(file->Rename(bad)) << bad;
        EXPECT_EQ(file->Path, dir.File("b.xml")) << bad;
    }
    EXPECT_EQ(Read(dir.File("taken.xml")), "other");
    EXPECT_EQ(Read(dir.File("b.xml")), kNewFilterFileText);
}

TEST(FilterFileEdit, RemovesSetsAndFiltersItHolds)
{
    TWYXFilterFile file;
    TWYXFilterSet* a = file.AddFilterSet(std::make_unique<TWYXFilterSet>());
    TWYXFilterSet* b = file.AddFilterSet(std::make_unique<TWYXFilterSet>());
    TWYXFilterSet stranger;
    // A set the file does not hold is ignored, which matters here because this one lives on the
    // stack and is not the file's to delete.
    file.RemoveFilterSet(&stranger);
    EXPECT_EQ(file.GetCount(), 2);
    file.RemoveFilterSet(a);
    ASSERT_EQ(file.GetCount(), 1);
    // The remaining set moves from index 1 to 0 but keeps its address, so the pointer from
    // AddFilterSet still works below.
    EXPECT_EQ(file.GetFilterSet(0), b);

    TWYXFilter* f1 = b->AddFilter(std::make_unique<TWYXFilter>());
    TWYXFilter* f2 = b->AddFilter(std::make_unique<TWYXFilter>());
    TWYXFilter other;
    b->RemoveFilter(&other);
    EXPECT_EQ(b->GetCount(), 2);
    b->RemoveFilter(f1);
    ASSERT_EQ(b->GetCount(), 1);
    EXPECT_EQ(b->GetFilter(0), f2);
}

TEST(FilterFileEdit, SameAddressLength)
{
    TWYXFilterSet set;
    // A set without filters has nothing that could differ, so it counts as equal.
    EXPECT_TRUE(set.HaveSameAddressLength());
    const auto withAddressLines = [&set](int n) {
        TWYXFilter* f = set.AddFilter(std::make_unique<TWYXFilter>());
        for (int i = 0; i < n; ++i) {
            TWYXFilterLine line;
            // Both the number in the type and the position run from 1, so a filter with n lines
            // has an address of length n.
            line.SetType("addr", i + 1);
            line.SetPosition(static_cast<uint8_t>(i + 1));
            f->AddLine(line);
        }
    };
    withAddressLines(2);
    withAddressLines(2);
    EXPECT_TRUE(set.HaveSameAddressLength());
    withAddressLines(3);
    EXPECT_FALSE(set.HaveSameAddressLength());
    // The lengths are now 2, 2 and 3; the set still reports 2, so this value speaks for the whole
    // set only while HaveSameAddressLength holds.
    EXPECT_EQ(set.GetAddressLength(), 2);
}

TEST(FilterFileSave, ReplacesTheFileInOneRenameAndLeavesNoTemporaryFile)
{
    TempFolder dir;
    auto file = LoadedFile(dir, "f.xml");
    ::chmod(file->Path.c_str(), 0640);
    file->Comment = "edited";
    file->AddFilterSet(std::make_unique<TWYXFilterSet>())->AddFilter(std::make_unique<TWYXFilter>());
    ASSERT_TRUE(file->IsModified());

    TScriptedDialogs dialogs;
    ASSERT_TRUE(file->Save());
    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_FALSE(file->IsModified());
    // The folder listing would also show a temporary file left behind.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"f.xml"});
    EXPECT_EQ(Read(file->Path), file->ToXMLText());
    struct stat st {};
    ASSERT_EQ(::stat(file->Path.c_str(), &st), 0);
    // A rename puts a new file in place of the old one, so the save has to carry the permissions
    // over. The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    TWYXFilterFile again;
    ASSERT_TRUE(again.LoadFromFile(file->Path));
    EXPECT_EQ(again.Comment, "edited");
    EXPECT_EQ(again.GetCount(), 1);
    EXPECT_FALSE(again.IsModified());
}

TEST(FilterFileSave, WriteProtectedFileIsReportedAndLeftAlone)
{
    TempFolder dir;
    auto file = LoadedFile(dir, "ro.xml");
    ::chmod(file->Path.c_str(), 0444);
    file->Comment = "edited";

    TScriptedDialogs dialogs;
    // Replacing by rename needs write permission on the folder, not on the file, so the file's own
    // protection has to be respected separately.
    EXPECT_FALSE(file->Save());
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, "File is write protected");
    // The edit stays marked as unsaved, so it can still be saved once the file is writable.
    EXPECT_TRUE(file->IsModified());
    EXPECT_EQ(Read(file->Path), kNewFilterFileText);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"ro.xml"});
}

TEST(FilterFileSave, AFolderThatCannotTakeTheFileIsReported)
{
    TempFolder dir;
    auto file = LoadedFile(dir, "gone.xml");
    file->Comment = "edited";
    // The folder vanished since the file was read: the save fails and says so.
    file->Path = dir.File("vanished") + "/gone.xml";

    TScriptedDialogs dialogs;
    EXPECT_FALSE(file->Save());
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().type, TMsgDlgType::mtError);
    // The message has to name the path that could not be written.
    EXPECT_NE(dialogs.Last().text.find("vanished/gone.xml"), std::string::npos);
    EXPECT_TRUE(file->IsModified());
}

TEST(FilterFileSave, CollectionIsModifiedWhenAnyFileIs)
{
    TempFolder dir;
    // The returned object is dropped at once; the call serves only to put the file on disk.
    LoadedFile(dir, "a.xml");
    LoadedFile(dir, "b.xml");
    TWYXFilterFileCollection files;
    files.LoadFromFolder(dir.Path());
    ASSERT_EQ(files.GetCount(), 2);
    EXPECT_FALSE(files.IsModified());
    // The second file is the one changed, so looking at the first alone would not be enough.
    files.GetFile(1)->Comment = "x";
    EXPECT_TRUE(files.IsModified());
}
