// Monitoring settings through the element writer and reader: round trip, defaults, odd
// children and missing containers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "files/MXMLHandler.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "platform/Exception.h"
#include "protocol/WYXIdentifiers.h"

using namespace wyx;

namespace {

// Writes the settings element by itself, without the system around it. The sink fills out through
// a reference, so the text is complete once the walker has finished.
std::string WriteSettings(TMMonitoringSettings& settings)
{
    std::string out;
    TXmlStringSink sink(out);
    TSystemFileWalker(sink, nullptr).writeMonitoringSettings(settings);
    return out;
}

// Parses the text and hands its root element to fn. The document lives only as long as this call
// and nodes merely point into it, so fn must return values of its own and not a node.
template <typename Fn>
auto WithElement(const std::string& text, Fn&& fn)
{
    pugi::xml_document document;
    XMLUtility::parseDocument(document, text);
    return fn(document.document_element());
}

// The text with the first element of that name (self-closing here) taken out.
std::string Without(const std::string& text, const std::string& name)
{
    // The name must occur and stand on a line of its own, since the whole line is cut out. When
    // there is no line break before it, npos + 1 wraps to 0 and the cut starts at the beginning.
    const size_t at = text.find("<" + name + "/>");
    const size_t lineStart = text.rfind('\n', at) + 1;
    return text.substr(0, lineStart) + text.substr(text.find('\n', at) + 1);
}

// Turns a failure into its text, and success into a marker that no expected message equals, so one
// string comparison covers both. Exceptions of other types pass through and fail the test.
std::string FailureText(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Gives an empty string for equal texts, otherwise the first differing position and up to 60
// characters from each side: "abc" and "abd" differ at 2. If one text is the start of the other,
// its part is empty, since substr allows a position equal to the size.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "";
    return "differs at " + std::to_string(i) + ": \"" + a.substr(i, 60) + "\" / \"" + b.substr(i, 60) + "\"";
}

class SettingsReadWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded before any test body runs, and a failure here stops the test before it can report
        // something less clear.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    }
};

}  // namespace

// Writes, reads and writes again, then compares the two texts. A value the writer left out would
// be missing from both and go unnoticed, so some values are also checked directly.
TEST_F(SettingsReadWrite, MonitoringSettingsComeBackAsTheyWereWritten)
{
    TMMonitoringSettings settings;
    test::FillSettings(settings);
    const std::string first = WriteSettings(settings);
    std::unique_ptr<TMMonitoringSettings> read = WithElement(
        first, [](const pugi::xml_node& e) { return MXMLHandler::parseMonitoringSettings(e); });
    EXPECT_EQ(FirstDifference(first, WriteSettings(*read)), "");
    // Reading goes through the same object that editing does, so it must leave the modified flag
    // clear.
    EXPECT_FALSE(read->IsModified());
    EXPECT_EQ(read->PolledIDs, (std::vector<WyxId>{0x1037, 0x1100, 0x1037}));
    ASSERT_EQ(read->ActionList.size(), 6u);
    EXPECT_EQ(read->ActionList[5]->GetType(), atNone);
    EXPECT_EQ(read->ActionList[1]->GetName(), "Mail");
    EXPECT_EQ(static_cast<TMEmailAction*>(read->ActionList[1].get())->GetBody(),
              "line one\r\nline two &amp; three");
    EXPECT_NE(first.find("<name>Run &amp;&amp; report</name>"), std::string::npos);
    EXPECT_NE(first.find("<description>"), std::string::npos);
}

// Elements that are absent take defaults instead of failing, and element names are matched with
// their case.
TEST_F(SettingsReadWrite, MonitoringSettingsDefaultsAndOddChildren)
{
    const std::string text =
        "<monitoringSettings><polledIds><polledId>1.55</polledId><polledId>1.55</polledId>"
        "</polledIds><pollList><PollItem/><pollItem><id>N</id></pollItem></pollList>"
        "<triggerList/><actionList><action><type>Shell</type><name>S</name><id>A1</id></action>"
        "<action><type>Telegram</type><name>T</name><id>A2</id></action></actionList>"
        "<triggerToActionMap/></monitoringSettings>";
    std::unique_ptr<TMMonitoringSettings> s = WithElement(
        text, [](const pugi::xml_node& e) { return MXMLHandler::parseMonitoringSettings(e); });
    EXPECT_EQ(s->CycleDelay, 1);
    EXPECT_EQ(s->MsgDelay, 3);
    EXPECT_EQ(s->RetryCount, 5);
    EXPECT_EQ(s->DataCacheSize, 600);
    EXPECT_EQ(s->ActionPrefix, "");
    EXPECT_EQ(s->CommPrefix, "");
    // The text 1.55 is 1 * 0x1000 + 55, which is 0x1037. The repeated entry is kept.
    EXPECT_EQ(s->PolledIDs, (std::vector<WyxId>{0x1037, 0x1037}));
    ASSERT_EQ(s->PollList.size(), 1u) << "PollItem is not pollItem";
    EXPECT_EQ(s->PollList[0].Timeout, 5000u);
    EXPECT_EQ(s->PollList[0].RetryCount, 5);
    EXPECT_EQ(s->PollList[0].CommandType, 0);
    ASSERT_EQ(s->ActionList.size(), 2u);
    auto* shell = dynamic_cast<TMShellAction*>(s->ActionList[0].get());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetCommand(), "");
    // An action of an unknown type is not dropped. It becomes a plain action that keeps its ID, so
    // map rows that name it still have something to point at.
    EXPECT_EQ(s->ActionList[1]->GetType(), atNone);
    EXPECT_EQ(s->ActionList[1]->ObjectId, "A2");

    // The five containers are required even when empty. Taking out one at a time shows that the
    // message names the one that is missing.
    for (const char* name : {"polledIds", "pollList", "triggerList", "actionList", "triggerToActionMap"}) {
        const std::string without = Without(
            "<monitoringSettings>\n<polledIds/>\n<pollList/>\n<triggerList/>\n<actionList/>\n"
            "<triggerToActionMap/>\n</monitoringSettings>",
            name);
        EXPECT_EQ(FailureText([&] {
                      WithElement(without, [](const pugi::xml_node& e) {
                          return MXMLHandler::parseMonitoringSettings(e);
                      });
                  }),
                  std::string("XMLUtility::getSubnode() - Missing node ") + name);
    }
}

// Values that could lead out of the log folder are passed over without an error, and the rest of
// the settings still loads. The cases are a path with "..", and prefixes with "..", a slash or a
// backslash.
TEST_F(SettingsReadWrite, LogFoldersAndPrefixesThatLeaveTheLogFolderAreNotTaken)
{
    // The trigger prefix is read from an element spelled triggePrefix. That spelling is part of
    // the format and has to stay, or "fine" would not arrive below.
    const std::string text =
        "<monitoringSettings><logDir>/var/log/../../etc/</logDir><actionPrefix>../x</actionPrefix>"
        "<alarmPrefix>a/b</alarmPrefix><commPrefix>c\\d</commPrefix><triggePrefix>fine</triggePrefix>"
        "<polledIds/><pollList/><triggerList/><actionList/><triggerToActionMap/></monitoringSettings>";
    std::unique_ptr<TMMonitoringSettings> s = WithElement(
        text, [](const pugi::xml_node& e) { return MXMLHandler::parseMonitoringSettings(e); });
    // Compared with a newly made object and not with literals, so the test holds if the defaults
    // change.
    const TMMonitoringSettings defaults;
    EXPECT_EQ(s->LogDir, defaults.LogDir);
    EXPECT_EQ(s->ActionPrefix, defaults.ActionPrefix);
    EXPECT_EQ(s->AlarmPrefix, defaults.AlarmPrefix);
    EXPECT_EQ(s->CommPrefix, defaults.CommPrefix);
    EXPECT_EQ(s->TriggerPrefix, "fine");
}
