// Whole system files on real files: round trips through both writers and both forms, the
// golden string-writer text, the plain fallback, missing elements, progress.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/TempFolder.h"
#include "SystemFixture.h"
#include "files/MStrSaveHandler.h"
#include "files/MXMLHandler.h"
#include "files/XMLUtility.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

// One fixed time of writing. The writers put it into the text, so with the current time two saves
// of the same system would differ.
const TDateTime kTime = EncodeDateTime(2026, 12, 17, 9, 8, 7, 0);

// Gives the message of an Exception, or a marker when nothing was thrown, so tests can compare the
// start of the text.
std::string FailureText(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Keeps progress calls as strings in the order they arrive, such as "max 3" and "0 Parsing xml.".
// Steps are not recorded, so the expected lists hold maxima and positions only.
class Recorder : public TWYXProgressTracker {
public:
    int GetPosition() override { return 0; }
    void Step(const std::string&) override {}
    void Step() override {}
    void SetPosition(int position, const std::string& text) override
    {
        calls.push_back(std::to_string(position) + " " + text);
    }
    void SetMax(int maximum) override { calls.push_back("max " + std::to_string(maximum)); }
    std::vector<std::string> calls;
};

// Gives each test its own folder and dialogs, and one standard text form by which systems are
// compared.
class SystemFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::UseShippedIdDefinitions());
        ASSERT_TRUE(dir.Valid());
    }

    // The string writer serves as the yardstick: two systems count as equal when it gives the same
    // text for both.
    std::string Text(TMSystem& system) { return MStrSaveHandler::saveSystem(system, nullptr, kTime); }

    TScriptedDialogs dialogs;
    test::TempFolder dir;
};

}  // namespace

// Saves one system by two writers in two forms and loads each result through the same call, which
// has to find out the form by itself because the path and extension stay the same.
TEST_F(SystemFile, EitherWriterEitherFormLoadsIntoAnEqualSystem)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(2, 4);
    const std::string text = Text(*system);

    // The functions hold a reference to the system and write it anew on each call, so they may be
    // used only while it exists.
    struct Form {
        const char* name;
        std::function<void(const std::string&)> save;
    } forms[] = {
        {"string writer, packed",
         [&](const std::string& p) { XMLUtility::writeProtectedFile(p, Text(*system)); }},
        {"string writer, plain",
         [&](const std::string& p) { XMLUtility::writePlainFile(p, Text(*system)); }},
        {"document writer, packed",
         [&](const std::string& p) {
             XMLUtility::writeProtectedFile(p, MXMLHandler::saveSystem(*system, nullptr, kTime));
         }},
        {"document writer, plain",
         [&](const std::string& p) {
             XMLUtility::writePlainFile(p, MXMLHandler::saveSystem(*system, nullptr, kTime));
         }},
    };
    for (const Form& form : forms) {
        const std::string path = dir.File("system.wqxd");
        form.save(path);
        std::unique_ptr<TMSystem> loaded = XMLUtility::loadSystemFile(path, nullptr);
        ASSERT_TRUE(loaded) << form.name;
        EXPECT_FALSE(loaded->IsModified()) << form.name;
        // Must come before the comparison: it evens out the prototype IDs between the two systems,
        // which would otherwise show up as differences.
        test::TakePrototypeIds(*loaded, *system);
        EXPECT_EQ(test::FirstDifferentLine(text, Text(*loaded)), "") << form.name;
    }
}

// Guards the exact output of the string writer, line ends and spacing included, which a round trip
// would not notice.
TEST_F(SystemFile, TheStringWriterTextIsByteForByteTheGoldenFile)
{
    std::unique_ptr<TMSystem> system = test::BuildGoldenSystem();
    std::string golden;
    ASSERT_TRUE(ReadFileBytes(std::string(WYX_TEST_DATA) + "/golden_system.xml", golden));
    const std::string text = Text(*system);
    // With the environment variable set, a differing text replaces the golden file. The golden
    // text in memory is still the old one, so this run fails even so and the next one passes. Look
    // through the changed file before keeping it.
    if (text != golden && std::getenv("WYX_WRITE_GOLDEN"))
        WriteFileBytesAtomic(std::string(WYX_TEST_DATA) + "/golden_system.xml", text);
    EXPECT_EQ(test::FirstDifferentLine(golden, text), "");
    // Writing twice differs only in the time of writing.
    const std::string later = MStrSaveHandler::saveSystem(*system, nullptr, kTime + 1.5);
    EXPECT_NE(later, text);
    EXPECT_EQ(later.substr(later.find("<system>")), text.substr(text.find("<system>")));
}

// The two writers put different format versions at the head, which tells them apart. The reader
// must not depend on this: it loads a text with no fileInfo at all, or with a version it can't
// know.
TEST_F(SystemFile, FileInfoMarksTheWriterAndIsIgnoredWhenRead)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(1, 2);
    const std::string byString = Text(*system);
    const std::string byDocument = MXMLHandler::saveSystem(*system, nullptr, kTime);
    EXPECT_EQ(byString.rfind("<?xml version=\"1.0\"?>\r\n<zorvaXml>\r\n  <fileInfo FormatVersion=\"2.0.3\" "
                             "FormatModTime=\"2016-05-02 15:08:59\" ContentVersion=\"N/A\" "
                             "ContentModTime=\"2026-12-17 09:08:07\"/>\r\n",
                             0),
              0u)
        << byString.substr(0, 300);
    EXPECT_EQ(byDocument.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(byDocument.find("FormatVersion=\"2.0.2\" FormatModTime=\"2012-08-22 14:23:44\" "
                              "ContentVersion=\"N/A\" ContentModTime=\"2026-12-17 09:08:07\""),
              std::string::npos);

    for (const std::string& replacement :
         {std::string(), std::string("  <fileInfo FormatVersion=\"99.7\"/>\r\n")}) {
        std::string text = byString;
        const size_t start = text.find("  <fileInfo");
        // Takes out the whole line with its line break, so an empty replacement leaves no blank
        // line behind.
        text.replace(start, text.find('\n', start) + 1 - start, replacement);
        std::unique_ptr<TMSystem> loaded = MXMLHandler::parseXml(text, nullptr);
        test::TakePrototypeIds(*loaded, *system);
        EXPECT_EQ(test::FirstDifferentLine(byString, Text(*loaded)), "");
    }
}

// Damages a good text in several ways, then stores each one packed and plain. The same message
// must come out of both, so the choice of form has to be made before the content is judged.
TEST_F(SystemFile, ADamagedFileReportsTheFailureOfTheFormItIsIn)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(1, 1);
    const std::string text = Text(*system);
    // Cuts from the start of the line with the opening tag to the end of the line with the closing
    // tag. The element must be there and have children, because a self-closing one has no closing
    // tag to find.
    auto without = [&](const std::string& element) {
        std::string damaged = text;
        const size_t from = damaged.rfind('\n', damaged.find("<" + element + ">")) + 1;
        const std::string close = "</" + element + ">\r\n";
        damaged.erase(from, damaged.find(close) + close.size() - from);
        return damaged;
    };
    // Puts the value in as the first terminal of the first list, so the reader meets it early. An
    // empty list is one self-closing tag of 15 characters and must be opened up; otherwise the
    // value goes in right after the 14 characters of the opening tag.
    auto withTerminal = [&](const std::string& value) {
        std::string damaged = text;
        const std::string terminal = "<terminal>" + value + "</terminal>";
        const size_t empty = damaged.find("<terminalList/>");
        if (empty != std::string::npos)
            return damaged.replace(empty, 15, "<terminalList>" + terminal + "</terminalList>");
        return damaged.insert(damaged.find("<terminalList>") + 14, terminal);
    };
    // Whichever form the file is in, the reader of that form tells what is wrong; a plain file
    // is no longer answered with the packed attempt's container failure.
    struct Case {
        const char* name;
        std::string text;
        std::string failure;  // the start of the text
    } cases[] = {
        {"no networks", without("networks"), "XMLUtility::getSubnode() - Missing node networks"},
        {"no poll list", without("pollList"), "XMLUtility::getSubnode() - Missing node pollList"},
        {"a terminal that is no number", withTerminal("2i"), "'2i' is not a valid integer value (element terminal)"},
        {"cut short", text.substr(0, text.size() / 2), "XML parse error: "},
        {"byte order mark and blank lines first", "\xEF\xBB\xBF\r\n\r\n" + withTerminal("x"),
         "'x' is not a valid integer value (element terminal)"},
    };
    for (const Case& c : cases) {
        const std::string packed = dir.File("packed.wqxd");
        XMLUtility::writeProtectedFile(packed, c.text);
        const std::string plain = dir.File("plain.wqxd");
        XMLUtility::writePlainFile(plain, c.text);
        const std::string packedText = FailureText([&] { XMLUtility::loadSystemFile(packed, nullptr); });
        // Only the start is compared, because a parse error goes on with details of the place.
        EXPECT_EQ(packedText.rfind(c.failure, 0), 0u) << c.name << ", packed: " << packedText;
        const std::string plainText = FailureText([&] { XMLUtility::loadSystemFile(plain, nullptr); });
        EXPECT_EQ(plainText.rfind(c.failure, 0), 0u) << c.name << ", plain: " << plainText;
    }

    // A file that is neither, or none at all, gets the container's text.
    const std::string neither = dir.File("neither.wqxd");
    XMLUtility::writePlainFile(neither, "this is no system file");
    for (const std::string& file : {neither, dir.File("missing.wqxd")}) {
        const std::string failure = FailureText([&] { XMLUtility::loadSystemFile(file, nullptr); });
        EXPECT_EQ(failure.rfind("Loading from file failed.\r\n", 0), 0u) << file << ": " << failure;
    }
}

// For three modems the maximum is 3 and the positions run from 0 to 2, so a position is the index
// of the modem and not the number finished. The closing "max 1" and position 1 bring the display
// to its end.
TEST_F(SystemFile, ProgressWhileLoadingAndSaving)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(1, 3);
    // The name appears in the progress texts, so it is set to a known one.
    system->Networks.front()->SetName("Net");
    Recorder saving;
    const std::string text = MStrSaveHandler::saveSystem(*system, &saving, kTime);
    EXPECT_EQ(saving.calls, (std::vector<std::string>{"max 3", "0 Exporting - Net: Net Modem: Modem 1",
                                                      "1 Exporting - Net: Net Modem: Modem 2",
                                                      "2 Exporting - Net: Net Modem: Modem 3", "max 1",
                                                      "1 Document created."}));
    const std::string path = dir.File("p.wqxd");
    XMLUtility::writeProtectedFile(path, text);
    Recorder loading;
    XMLUtility::loadSystemFile(path, &loading);
    // Loading reports two steps at position 0 before it announces a maximum, so a tracker must be
    // able to take a position first.
    EXPECT_EQ(loading.calls,
              (std::vector<std::string>{"0 Parsing xml.", "0 Parsing settings.", "max 3",
                                        "0 Processing - Net:Net Modem:Modem 1",
                                        "1 Processing - Net:Net Modem:Modem 2",
                                        "2 Processing - Net:Net Modem:Modem 3", "max 1",
                                        "1 System done."}));
}

// Two networks have been read in full when the third one fails, so the reader has to let go of a
// half-built system while the exception passes through.
TEST_F(SystemFile, AFailureInALaterNetworkFreesEverythingReadBefore)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(3, 2);
    std::string text = Text(*system);
    // The third network's first terminal is no number.
    size_t at = 0;
    // Each pass moves on to the next network. The search text includes the closing bracket, so the
    // networks element around them is not counted.
    for (int i = 0; i < 3; ++i)
        at = text.find("<network>", at + 1);
    // The 10 is the length of the opening tag, which leaves the position on the value. The
    // replacement then runs up to the next tag, however many digits the number has.
    at = text.find("<terminal>", at) + 10;
    text.replace(at, text.find('<', at) - at, "x");
    EXPECT_EQ(FailureText([&] { MXMLHandler::parseXml(text, nullptr); }),
              "'x' is not a valid integer value (element terminal)");
}
