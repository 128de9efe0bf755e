// Filter files on disk: exact text, reading other layouts, atomic saving, and a folder of
// good and bad files where every bad file is reported once and the good ones load.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "filter/WYXFilterFile.h"
#include "foundation/ScriptedDialogs.h"
#include "platform/Exception.h"
#include "platform/TextEncoding.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Writes small filter files into a temporary folder, loads or saves them through TWYXFilterFile
// and TWYXFilterFileCollection, and compares text, paths and messages. A TScriptedDialogs object,
// created before the load, collects the messages a failed load shows, so that a test can count and
// read them. Exact comparisons of files without sets rest on the constant below: such a text
// begins with a line break, has an empty comment and uses CR LF.
const std::string kNewFileText = "\r\n<PacketFilterFile>\r\n<Comment></Comment>\r\n\r\n</PacketFilterFile>";

void WriteFile(const std::string& path, const std::string& bytes)
{
    // ASSERT needs a function returning void and leaves just this helper, so a failed write is
    // recorded while the calling test goes on.
    ASSERT_TRUE(WriteFileBytesAtomic(path, bytes)) << path;
}

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// A filter file with one set "name" of one filter; the offset given as text.
std::string FilterFileText(const std::string& setName, const std::string& offset = "0")
{
    return "<PacketFilterFile><Comment>c</Comment><PacketFilterSet name=\"" + setName +
           "\" format=\"byte\" entry=\"decimal\"><PacketFilter><Name>f</Name><Id>3</Id><Header>"
           "<max_len>0</max_len><send_to>0</send_to><offset>" + offset +
           "</offset><discard>0</discard></Header></PacketFilter></PacketFilterSet></PacketFilterFile>";
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator gives the names in no fixed order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(WYXFilterFile, NewFileAndAFileOfOneSetAreWrittenExactly)
{
    TWYXFilterFile file;
    EXPECT_EQ(file.ToXMLText(), kNewFileText);
    EXPECT_EQ(file.GetFilterSet(0), nullptr);

    file.Comment = "a < b & c > d";
    // The file takes over the unique_ptr and hands back a plain pointer, through which the set is
    // filled after it was added.
    TWYXFilterSet* set = file.AddFilterSet(std::make_unique<TWYXFilterSet>());
    set->AddFilter(std::make_unique<TWYXFilter>());
    EXPECT_EQ(file.ToXMLText(),
              "\r\n<PacketFilterFile>\r\n<Comment>a &lt; b &amp; c &gt; d</Comment>\r\n"
              "\r\n<PacketFilterSet name=\"Protocol\" format=\"byte\" entry=\"decimal\">\r\n" +
                  Fixture("new_filter.xml") + "\r\n\r\n</PacketFilterSet>\r\n\r\n</PacketFilterFile>");
    EXPECT_EQ(file.GetFilterSet(-1), nullptr);
    EXPECT_EQ(file.GetFilterSet(1), nullptr);
}

TEST(WYXFilterFile, SavedFileReadsBackUnchangedInUtf8)
{
    TempFolder dir;
    TWYXFilterFile file;
    // Texts in memory use one byte per character. \xE9 and \x80, an e with acute accent and the
    // euro sign, become C3 A9 and E2 82 AC in the UTF-8 file.
    file.Comment = "Caf\xE9 <\x80>";
    TWYXFilterSet* set = file.AddFilterSet(std::make_unique<TWYXFilterSet>());
    set->Name = "Na\xEFve";
    TWYXFilter* f = set->AddFilter(std::make_unique<TWYXFilter>());
    f->SetName("\xC4rger & <co>");
    f->FrameLength = 33;
    const std::string path = dir.File("saved.xml");
    ASSERT_TRUE(file.SaveToFile(path));
    EXPECT_EQ(file.Path, path);
    EXPECT_FALSE(file.IsModified());
    EXPECT_EQ(ReadFile(path), AnsiToUtf8(file.ToXMLText()));
    EXPECT_NE(ReadFile(path).find("Caf\xC3\xA9 &lt;\xE2\x82\xAC&gt;"), std::string::npos);

    TScriptedDialogs dialogs;
    TWYXFilterFile back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Path, path);
    EXPECT_EQ(back.Comment, file.Comment);
    EXPECT_EQ(back.ToXMLText(), file.ToXMLText());
    EXPECT_EQ(back.SavedText, back.ToXMLText());
    // A file keeps the frame length; a set read from its own text form does not.
    EXPECT_EQ(back.GetFilterSet(0)->GetFilter(0)->FrameLength, 33);
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST(WYXFilterFile, SavingReplacesTheWholeFileOrNothing)
{
    TempFolder dir;
    const std::string path = dir.File("f.xml");
    // The old content is longer than the new text, so overwriting in place would leave a tail of x
    // behind. No temporary file may stay in the folder either.
    WriteFile(path, std::string(5000, 'x'));
    TWYXFilterFile file;
    ASSERT_TRUE(file.SaveToFile(path));
    EXPECT_EQ(ReadFile(path), kNewFileText);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"f.xml"});

    file.Comment = "changed";
    EXPECT_TRUE(file.IsModified());
    // The folder does not exist, so the save fails; Path and the modified state must then still
    // refer to the last successful save.
    EXPECT_FALSE(file.SaveToFile(dir.File("missing/f.xml")));
    EXPECT_TRUE(file.IsModified());
    EXPECT_EQ(file.Path, path);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"f.xml"});
}

TEST(WYXFilterFile, OtherLayoutsReadAndNeverExpandEntities)
{
    TempFolder dir;
    const std::string path = dir.File("laid_out.xml");
    WriteFile(path, Fixture("laid_out.xml"));
    TScriptedDialogs dialogs;
    TWYXFilterFile file;
    ASSERT_TRUE(file.LoadFromFile(path));
    EXPECT_EQ(dialogs.Count(), 0u);
    // SavedText is the editor's own form of what was read, not the bytes of the file, so the
    // file's different layout does not show in it.
    EXPECT_EQ(file.SavedText, file.ToXMLText());
    EXPECT_EQ(file.Comment.find("root:"), std::string::npos);
    // An entity the document type declares is left as it stands, never fetched.
    EXPECT_EQ(file.Comment, "Line & <raw> \xE9\x80 &xxe;");
    ASSERT_EQ(file.GetCount(), 2);
    const TWYXFilterSet* set = file.GetFilterSet(0);
    EXPECT_EQ(set->Name, "Hand \"made\"");
    EXPECT_EQ(set->Format, wffAsciiHex);
    EXPECT_EQ(set->Entry, wfeHexadecimal);
    ASSERT_EQ(set->GetCount(), 1);
    const TWYXFilter* f = set->GetFilter(0);
    EXPECT_EQ(f->GetName(), "Poll \xFC");
    EXPECT_EQ(f->GetId(), 7);
    EXPECT_EQ(f->GetMaxLen(), 0x20);
    EXPECT_EQ(f->GetSendTo(), 0x10);
    EXPECT_EQ(f->GetOffset(), -1);
    EXPECT_EQ(f->GetDiscard(), 5);
    EXPECT_EQ(f->GetAttributes(), 0x7004);
    EXPECT_EQ(f->GetEndCharCount(), 1);
    EXPECT_EQ(f->GetLine(0).GetTypeName(), "start");
    EXPECT_EQ(f->GetLine(1).GetFieldCode(), 5);
    EXPECT_EQ(f->GetLine(1).GetValue1(), 65);
    EXPECT_EQ(file.GetFilterSet(1)->Name, "Empty");
    EXPECT_EQ(file.GetFilterSet(1)->GetCount(), 0);
}

TEST(WYXFilterFile, EmptyFilterFileElementIsANewFile)
{
    TWYXFilterFile file;
    EXPECT_TRUE(file.LoadFromXML("<PacketFilterFile/>"));
    EXPECT_EQ(file.GetCount(), 0);
    EXPECT_EQ(file.Comment, "");
    EXPECT_EQ(file.SavedText, kNewFileText);
    // What the editor writes for a new file.
    TWYXFilterFile created;
    EXPECT_TRUE(created.LoadFromXML("<PacketFilterFile>\n</PacketFilterFile>"));
    EXPECT_EQ(created.SavedText, kNewFileText);

    TWYXFilterFile foreign;
    // The document element itself must be PacketFilterFile; one further down is not looked for.
    // Such a text returns false, while one that is not well-formed throws.
    EXPECT_FALSE(foreign.LoadFromXML("<Other><PacketFilterFile/></Other>"));
    EXPECT_EQ(foreign.SavedText, "");
    EXPECT_THROW(foreign.LoadFromXML("<PacketFilterFile>"), Exception);
}

TEST(WYXFilterFile, FolderLoadsGoodFilesAndReportsEachBadOneOnce)
{
    TempFolder dir;
    WriteFile(dir.File("b_good.xml"), FilterFileText("Second"));
    // Upper-case extensions are found too, and the files are sorted by name: this one is created
    // second but comes first in the collection.
    WriteFile(dir.File("a_good.XML"), FilterFileText("First"));
    WriteFile(dir.File("malformed.xml"), "<PacketFilterFile><Comment>x</PacketFilterFile>");
    WriteFile(dir.File("truncated.xml"), FilterFileText("T").substr(0, 120));
    WriteFile(dir.File("empty.xml"), "");
    WriteFile(dir.File("foreign.xml"), "<Settings><PacketFilterFile/></Settings>");
    // The offset is stored as a signed byte, -128 to 127, so 200 is refused although the XML is
    // well-formed.
    WriteFile(dir.File("offset.xml"), FilterFileText("Bad", "200"));
    WriteFile(dir.File("notes.txt"), "<PacketFilterFile/>");
    // A folder whose name ends in .xml is passed over without a message.
    std::filesystem::create_directory(dir.File("sub.xml"));
    // Opening a pipe for reading normally waits for a writer, and there is none here, so the
    // loader has to report it without waiting.
    ASSERT_EQ(::mkfifo(dir.File("pipe.xml").c_str(), 0600), 0);

    TScriptedDialogs dialogs;
    TWYXFilterFileCollection files;
    files.LoadFromFolder(dir.Path());
    ASSERT_EQ(files.GetCount(), 2);
    EXPECT_EQ(files.GetFile(0)->GetFilterSet(0)->Name, "First");
    EXPECT_EQ(files.GetFile(0)->Path, dir.File("a_good.XML"));
    EXPECT_EQ(files.GetFile(1)->GetFilterSet(0)->Name, "Second");

    // The messages come in name order, so each can be matched by its index; shown[3] below is
    // offset.xml.
    const char* bad[] = {"empty.xml", "foreign.xml", "malformed.xml", "offset.xml", "pipe.xml", "truncated.xml"};
    const std::vector<TShownDialog> shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), std::size(bad));
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::string prefix = "Something wrong with the XML file: " + dir.File(bad[i]) + "\r\n";
        EXPECT_EQ(shown[i].text.substr(0, prefix.size()), prefix) << shown[i].text;
        EXPECT_GT(shown[i].text.size(), prefix.size()) << "no reason given: " << bad[i];
        EXPECT_EQ(shown[i].type, TMsgDlgType::mtError);
    }
    EXPECT_NE(shown[3].text.find("offset"), std::string::npos) << shown[3].text;
}

TEST(WYXFilterFile, FolderWithoutFilterFilesLeavesTheCollectionAsItWas)
{
    TempFolder dir;
    WriteFile(dir.File("keep.xml"), FilterFileText("Kept"));
    std::filesystem::create_directory(dir.File("empty"));
    std::filesystem::create_directory(dir.File("emptyish"));
    WriteFile(dir.File("emptyish/x.xml"), FilterFileText("Inner"));
    WriteFile(dir.File("empty_named.xml"), FilterFileText("Sibling"));

    TScriptedDialogs dialogs;
    TWYXFilterFileCollection files;
    files.LoadFromFolder(dir.Path());
    ASSERT_EQ(files.GetCount(), 2);

    // A folder without matches, or one that does not exist, leaves the two loaded files in place
    // and shows no message.
    files.LoadFromFolder(dir.File("empty") + "/");
    EXPECT_EQ(files.GetCount(), 2);
    files.LoadFromFolder(dir.File("nowhere") + "/");
    EXPECT_EQ(files.GetCount(), 2);
    // Without the final "/" the mask names files of the parent that begin with "empty"; joined
    // to the folder text they name nothing, so the list ends up empty.
    files.LoadFromFolder(dir.File("empty"));
    // empty_named.xml matches the mask, so the old list is cleared; the joined path then ends in
    // emptyempty_named.xml, which does not exist and is skipped without a message.
    EXPECT_EQ(files.GetCount(), 0);
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST(WYXFilterFile, OversizedFileIsReportedWithoutBeingRead)
{
    TempFolder dir;
    const std::string path = dir.File("big.xml");
    WriteFile(path, "<PacketFilterFile>");
    // Growing the file gives one byte more than the limit without writing the data. The start of
    // the file would not parse either, so the word "larger" in the message shows that the size was
    // the reason.
    std::filesystem::resize_file(path, TWYXFilterFile::kMaxFileSize + 1);
    TScriptedDialogs dialogs;
    TWYXFilterFile file;
    EXPECT_FALSE(file.LoadFromFile(path));
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_NE(dialogs.Last().text.find("larger"), std::string::npos);
    // An absent file is a plain false without a message, so the count stays at 1.
    EXPECT_FALSE(file.LoadFromFile(dir.File("absent.xml")));
    EXPECT_EQ(dialogs.Count(), 1u);
}
