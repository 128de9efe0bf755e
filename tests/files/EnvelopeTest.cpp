// The system file's envelope on real files: packing layout, unpacking failures, the
// packed-first load with its plain fallback, and saves that never damage the old file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../foundation/TempFolder.h"
#include "files/SystemFileFormat.h"
#include "files/XMLUtility.h"
#include "foundation/Compressor.h"
#include "foundation/Protector.h"
#include "platform/Exception.h"
#include "platform/MemoryStream.h"

using namespace wyx;
namespace fs = std::filesystem;

namespace {

// The line ends are CR LF and the tests compare what they read back with this text byte for byte,
// so a conversion of line ends on the way would show.
const std::string kXml = "<?xml version=\"1.0\"?>\r\n<zorvaXml>\r\n  <system></system>\r\n</zorvaXml>\r\n";

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a failed
// read the caller still gets a string, so it has to check the size before it indexes.
std::string ReadAll(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes));
    return bytes;
}

// A container with our key around any payload, tag line included when asked.
void WriteContainer(const std::string& path, const std::string& tag, const std::string& payload)
{
    TProtector container;
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = tag;
    container.UseTag = 1;
    // Bypasses writeProtectedFile, which would compress the text and set the regular tag. The
    // payload reaches the container as given, so a test can break the tag or the compression
    // alone.
    container.SaveToFile(path, payload);
}

std::string FailureText(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.what();
    }
    // Matches none of the expected beginnings, so a call that wrongly succeeds is shown as such in
    // the test's output.
    return "(no failure)";
}

// The root element's name, from either form: what a loader of our own files would do first.
std::string RootOf(const std::string& text)
{
    pugi::xml_document document;
    XMLUtility::parseDocument(document, text);
    // The name points into the document, which ends with this function; the return type copies it
    // into a string first.
    return document.document_element().name();
}

// Passes the two attempts and the look at the file's beginning as separate functions. The last one
// settles whose failure is reported when both attempts fail.
std::string LoadRoot(const std::string& path)
{
    return XMLUtility::loadPackedFirst(
        [&] { return RootOf(XMLUtility::readProtectedFile(path)); },
        [&] { return RootOf(XMLUtility::readPlainFile(path)); },
        [&] { return XMLUtility::fileBeginsAsXml(path); });
}

}  // namespace

TEST(Envelope, KeyAndTagAreEightCharactersAndTheTagIsUpperCase)
{
    EXPECT_EQ(SystemFileFormat::kKey.size(), 8u);
    // The size must hold before the loop runs, since an empty tag would pass the loop without one
    // check.
    ASSERT_EQ(SystemFileFormat::kTag.size(), 8u);
    for (char c : SystemFileFormat::kTag)
        EXPECT_TRUE(c >= 'A' && c <= 'Z') << SystemFileFormat::kTag;
}

TEST(Envelope, PackedFileIsTheTagLineAndALevelEightZlibStreamInTheContainer)
{
    test::TempFolder dir;
    const std::string path = dir.File("a.wqxd");
    XMLUtility::writeProtectedFile(path, kXml);

    const std::string bytes = ReadAll(path);
    // Stops a file that is too short here, because the next check indexes into its header.
    ASSERT_GT(bytes.size(), kProtectorMinFileSize);
    // Header fields are numbered in words of 4 bytes, so the factor turns a word's number into its
    // byte offset.
    EXPECT_EQ(bytes[4 * kProtectorWordCompressed], 0) << "the container compresses nothing itself";

    TProtector container;
    container.Key = std::string(SystemFileFormat::kKey);
    container.UseTag = 1;
    // Lets the container take over the tag it finds in the file, so that the next check compares
    // what was really written.
    container.LearnTag = 1;
    container.LoadFromFile(path);
    EXPECT_EQ(container.Tag, SystemFileFormat::kTag);
    TCompressor level8;
    level8.Level = 8;
    // Comparing with a stream made here at level 8 pins both the level and the absence of any
    // bytes before or after it.
    EXPECT_EQ(container.Data, level8.CompressString(kXml));

    // The same content has to come out by path and from bytes already in memory.
    EXPECT_EQ(XMLUtility::readProtectedFile(path), kXml);
    EXPECT_EQ(XMLUtility::unpackBytes(bytes), kXml);
}

TEST(Envelope, UnpackingFailuresCarryTheirTexts)
{
    test::TempFolder dir;
    const std::string plain = dir.File("plain.xml");
    XMLUtility::writePlainFile(plain, kXml);
    const std::string otherTag = dir.File("other.wqxd");
    // This payload is no zlib stream either, yet the expected failure is the one about the tag:
    // the tag is checked before anything is unpacked.
    WriteContainer(otherTag, "NETWORK", "whatever");
    const std::string notZlib = dir.File("raw.wqxd");
    // Here the tag is right and the payload is bare XML, so reading gets as far as the
    // decompression.
    WriteContainer(notZlib, std::string(SystemFileFormat::kTag), kXml);
    const std::string lying = dir.File("lying.wqxd");
    XMLUtility::writeProtectedFile(lying, kXml);
    {
        // The payload size field claims far more than the file holds.
        std::string bytes = ReadAll(lying);
        // The highest byte of a little-endian word: 7F there makes the size at least 2130706432,
        // which is still positive as a signed 32-bit number.
        bytes[4 * kProtectorWordPayloadSize + 3] = '\x7F';
        ASSERT_TRUE(WriteFileBytesAtomic(lying, bytes));
    }

    struct Case {
        std::string path;
        std::string text;
    } cases[] = {
        {dir.File("missing.wqxd"), "Loading from file failed.\r\nCannot open file"},
        {plain, "Loading from file failed.\r\nInvalid"},
        {otherTag, "Invalid file."},
        {notZlib, "Decompression error"},
        {lying, "Loading from file failed.\r\nInvalid file size!"},
    };
    for (const Case& c : cases) {
        const std::string text = FailureText([&] { XMLUtility::readProtectedFile(c.path); });
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the message begins with the text. What follows it is left open.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.path << ": " << text;
    }
}

TEST(Envelope, LoadingTriesPackedFirstThenPlainAndReportsTheFailureOfTheFileForm)
{
    test::TempFolder dir;
    const std::string packed = dir.File("packed.wqxd");
    XMLUtility::writeProtectedFile(packed, kXml);
    // Has the same extension as the packed file, so the form can be told from the content alone.
    const std::string plain = dir.File("plain.wqxd");
    XMLUtility::writePlainFile(plain, kXml);
    const std::string neither = dir.File("neither.wqxd");
    XMLUtility::writePlainFile(neither, "neither a container nor XML");
    // The closing tag does not match the open element. The container itself is in order, so it is
    // the parser that fails.
    const std::string packedBadXml = dir.File("badxml.wqxd");
    XMLUtility::writeProtectedFile(packedBadXml, "<zorvaXml><system></zorvaXml>");
    const std::string plainBadXml = dir.File("plain-badxml.wqxd");
    XMLUtility::writePlainFile(plainBadXml, "<zorvaXml><system></zorvaXml>");

    EXPECT_EQ(LoadRoot(packed), "zorvaXml");
    EXPECT_EQ(LoadRoot(plain), "zorvaXml");

    // The file does not begin as XML, so the container's failure is the one passed on.
    const std::string neitherText = FailureText([&] { LoadRoot(neither); });
    EXPECT_EQ(neitherText.rfind("Loading from file failed.\r\n", 0), 0u) << neitherText;
    // A packed file whose XML is faulty reports the parser's text, not the plain attempt's.
    const std::string badXmlText = FailureText([&] { LoadRoot(packedBadXml); });
    EXPECT_EQ(badXmlText.rfind("XML parse error:", 0), 0u) << badXmlText;
    // So does a plain one: the container's failure would only say that it is no container.
    const std::string plainBadXmlText = FailureText([&] { LoadRoot(plainBadXml); });
    EXPECT_EQ(plainBadXmlText.rfind("XML parse error:", 0), 0u) << plainBadXmlText;
}

TEST(Envelope, APlainFileIsOneThatBeginsAsXml)
{
    // A byte order mark or blanks may come first, but a "<" has to follow. A mark alone, blanks
    // alone and a bare word are therefore no XML.
    const std::pair<std::string, bool> cases[] = {
        {"<?xml version=\"1.0\"?>", true},
        {"<zorvaXml/>", true},
        {"\xEF\xBB\xBF<zorvaXml/>", true},
        {" \r\n\t<zorvaXml/>", true},
        {"", false},
        {"   ", false},
        {"zorvaXml", false},
        {"\xEF\xBB\xBF", false},
    };
    for (const auto& [bytes, plain] : cases)
        EXPECT_EQ(XMLUtility::beginsAsXml(bytes), plain) << bytes;

    test::TempFolder dir;
    const std::string packed = dir.File("packed.wqxd");
    XMLUtility::writeProtectedFile(packed, kXml);
    EXPECT_FALSE(XMLUtility::fileBeginsAsXml(packed));
    const std::string plain = dir.File("plain.wqxd");
    XMLUtility::writePlainFile(plain, kXml);
    EXPECT_TRUE(XMLUtility::fileBeginsAsXml(plain));
    // A file that cannot be read answers false and raises nothing, which leaves the error to the
    // loading attempts.
    EXPECT_FALSE(XMLUtility::fileBeginsAsXml(dir.File("missing.wqxd")));
}

TEST(Envelope, AFailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    test::TempFolder dir;
    // A folder in the target's place: the final rename fails after everything was written.
    const std::string target = dir.File("taken.wqxd");
    fs::create_directory(target);
    // Something inside the folder shows afterwards that the failed saves did not clear it away.
    fs::create_directory(dir.File("taken.wqxd/inside"));
    EXPECT_THROW(XMLUtility::writeProtectedFile(target, kXml), Exception);
    EXPECT_THROW(XMLUtility::writePlainFile(target, kXml), Exception);
    EXPECT_TRUE(fs::is_directory(dir.File("taken.wqxd/inside")));

    const std::string good = dir.File("good.wqxd");
    XMLUtility::writeProtectedFile(good, kXml);
    // Fails earlier than the saves above, since the folder for the file does not exist.
    EXPECT_THROW(XMLUtility::writeProtectedFile(dir.File("no/such/folder/x.wqxd"), kXml), Exception);
    EXPECT_EQ(XMLUtility::readProtectedFile(good), kXml);

    // The iterator does not go down into folders, so the two entries are taken.wqxd and good.wqxd.
    // A temporary file left beside them would be a third.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "only the folder and the good file";
}

TEST(Envelope, ASaveReplacesTheWholeOldContent)
{
    test::TempFolder dir;
    const std::string path = dir.File("s.wqxd");
    // Far longer than the packed file that follows, so a save that wrote over the start and kept
    // the rest would leave a tail of x behind.
    XMLUtility::writePlainFile(path, std::string(100000, 'x'));
    XMLUtility::writeProtectedFile(path, kXml);
    EXPECT_EQ(XMLUtility::readProtectedFile(path), kXml);
}
