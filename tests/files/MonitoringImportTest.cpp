// Triggers and actions imported from a system file: the current format as either writer saves it,
// packed and plain, and the older layout; the list a person confirms; and adding them, the
// triggers with the file's object IDs unless a trigger already holds one.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "../foundation/TempFolder.h"
#include "files/MStrSaveHandler.h"
#include "files/MXMLHandler.h"
#include "files/MonitoringImport.h"
#include "files/SystemFileFormat.h"
#include "files/XMLUtility.h"
#include "model/MSystem.h"
#include "foundation/Protector.h"
#include "foundation/WellKnownIds.h"
#include "foundation/XMLFile.h"
#include "model/MMonitoringSettings.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

// The text of an older system file whose monitoring settings hold two triggers (the first mapped
// to the shell action) and one action of each kind, plus an action of an unknown kind.
std::string OlderSystemText(TMTrigger& first, TMTrigger& second)
{
    // Builds the older layout: a System element whose MonitoringSettings hold the trigger list,
    // the action list and the map between them, each trigger and action writing its own
    // attributes.
    TXMLFile file;
    TQVXMLNode* system = file.AddNode("System");
    system->AddAttribute("Name", "Plant");
    TQVXMLNode* settings = system->AddChild("MonitoringSettings");
    TQVXMLNode* triggers = settings->AddChild("TriggerList");
    // The caller's triggers are changed here, not copies. After the call they hold exactly what
    // was put into the text, so tests can compare what they read with them directly.
    first.Name = "Low voltage";
    first.WYXID = kIdInputVoltage;
    second.Name = "Gone";
    second.Condition = tcNotResponding;
    first.SaveToXML(triggers->AddChild("Trigger"));
    second.SaveToXML(triggers->AddChild("Trigger"));
    TQVXMLNode* actions = settings->AddChild("ActionList");
    TMShellAction shell;
    shell.SetName("Page");
    shell.SetCommand("/usr/bin/logger");
    // The line break and the text after it imitate a line of the confirmation list. The test of
    // that list relies on this value.
    shell.SetParameters("-t wyx\r\nAction Fake (Shell: harmless)");
    shell.SaveToXML(actions->AddChild("Action"));
    TMWriteToFileAction write;
    write.SetName("Note");
    write.SetFilename("/var/log/wyx-alarms.txt");
    write.SetOutput("$ModemName$ $WyxValue$");
    write.SaveToXML(actions->AddChild("Action"));
    TMEmailAction email;
    email.SetName("Mail");
    email.SetRecipient("ops@example.net");
    email.SaveToXML(actions->AddChild("Action"));
    // Written by hand because no action class stands for this type. Readers are expected to pass
    // over it, which leaves three actions out of four.
    TQVXMLNode* unknown = actions->AddChild("Action");
    unknown->AddAttribute("Type", "Telegram");
    unknown->AddAttribute("Name", "Nope");
    TQVXMLNode* map = settings->AddChild("TriggerToActionMap");
    TQVXMLNode* pair = map->AddChild("MapItem");
    // Links the first trigger with the shell action by object ID. The pair is there so that tests
    // can show that an import leaves it out.
    pair->AddAttribute("TriggerID", first.ObjectId);
    pair->AddAttribute("ActionID", shell.ObjectId);
    return file.SaveToText();
}

class MonitoringImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Valid());
        // Besides making the text this fills first and second, so they serve as the expected
        // values in each test.
        text = OlderSystemText(first, second);
    }

    test::TempFolder dir;
    // Declared without names or conditions; OlderSystemText sets those before each test body runs.
    TMTrigger first, second;
    std::string text;
};

}  // namespace

TEST_F(MonitoringImportTest, ReadsTheTriggersAndTheActionsOfKnownKindsFromAPackedFile)
{
    const std::string path = dir.File("older.wqx");
    XMLUtility::writeProtectedFile(path, text);
    const TMMonitoringImport import = ReadMonitoringImportFile(path, nullptr);
    ASSERT_EQ(import.Triggers.size(), 2u);
    // Compares whole triggers, so each value the comparison covers has to survive the file, not
    // the name alone.
    EXPECT_EQ(import.Triggers[0], first);
    EXPECT_EQ(import.Triggers[1], second);
    // The action of unknown type is gone without a failure, and the others keep the order of the
    // file.
    ASSERT_EQ(import.Actions.size(), 3u);
    EXPECT_EQ(import.Actions[0]->GetType(), atShell);
    EXPECT_EQ(import.Actions[1]->GetType(), atWriteToFile);
    EXPECT_EQ(import.Actions[2]->GetType(), atEmail);
}

TEST_F(MonitoringImportTest, AContainerWhoseTextIsNotCompressedIsReadAsItIs)
{
    const std::string path = dir.File("plain-container.wqx");
    TProtector container;
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = std::string(SystemFileFormat::kTag);
    container.UseTag = 1;
    // The text goes in uncompressed under the regular key and tag. The general reading of system
    // files answers such a file with a decompression error, while the import takes the payload as
    // the text itself.
    container.SaveToFile(path, text);
    EXPECT_EQ(ReadMonitoringImportFile(path, nullptr).Triggers.size(), 2u);
}

TEST_F(MonitoringImportTest, EitherWriterEitherFormOfTheCurrentFormatGivesItsTriggersWithTheirIds)
{
    TMSystem system;
    // A reference into the system, so what is added here is what the writers below save.
    TMMonitoringSettings& saved = *system.GetMonitoringSettings();
    for (const TMTrigger* trigger : {&first, &second})
        saved.AddTrigger(*trigger);
    auto shell = std::make_unique<TMShellAction>();
    // The ampersand here and the quotes and angle brackets in the parameters need escaping in XML;
    // each writer has to do that so that the same text comes back.
    shell->SetName("Page & log");
    shell->SetCommand("/usr/bin/logger");
    shell->SetParameters("-t \"wyx <1>\" $WyxValue$");
    // The pair needs the action's ID, which is taken from the pointer that AddAction returns, as
    // shell itself is empty after the move.
    saved.AddMapItem(first.ObjectId, saved.AddAction(std::move(shell))->ObjectId);
    auto write = std::make_unique<TMWriteToFileAction>();
    write->SetName("Note");
    write->SetFilename("/var/log/wyx.txt");
    // The tab has to come back as a tab and not as a plain blank.
    write->SetOutput("$ModemName$\t$WyxValue$");
    saved.AddAction(std::move(write));
    saved.AddAction(std::make_unique<TMAction>());  // of no kind: not imported

    // Two writers times packed and plain gives four forms, and each must lead to the same import.
    struct Form {
        const char* name;
        std::function<void(const std::string&)> save;
    } forms[] = {
        {"string writer, packed",
         [&](const std::string& p) {
             XMLUtility::writeProtectedFile(p, MStrSaveHandler::saveSystem(system, nullptr));
         }},
        {"string writer, plain",
         [&](const std::string& p) { XMLUtility::writePlainFile(p, MStrSaveHandler::saveSystem(system, nullptr)); }},
        {"document writer, packed",
         [&](const std::string& p) { XMLUtility::writeProtectedFile(p, MXMLHandler::saveSystem(system, nullptr)); }},
        {"document writer, plain",
         [&](const std::string& p) { XMLUtility::writePlainFile(p, MXMLHandler::saveSystem(system, nullptr)); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // All four forms use one path, so each pass also replaces the file of the pass before.
        const std::string path = dir.File("current.wqxd");
        form.save(path);
        const TMMonitoringImport import = ReadMonitoringImportFile(path, nullptr);
        ASSERT_EQ(import.Triggers.size(), 2u);
        EXPECT_EQ(import.Triggers[0], first);
        EXPECT_EQ(import.Triggers[1], second);
        // Three actions were saved; the one without a kind is left out.
        ASSERT_EQ(import.Actions.size(), 2u);
        auto* readShell = dynamic_cast<TMShellAction*>(import.Actions[0].get());
        // The cast gives null for another kind of action, so the test has to stop here before it
        // uses the pointer.
        ASSERT_NE(readShell, nullptr);
        EXPECT_EQ(readShell->GetName(), "Page & log");
        EXPECT_EQ(readShell->GetParameters(), "-t \"wyx <1>\" $WyxValue$");
        auto* readWrite = dynamic_cast<TMWriteToFileAction*>(import.Actions[1].get());
        ASSERT_NE(readWrite, nullptr);
        EXPECT_EQ(readWrite->GetOutput(), "$ModemName$\t$WyxValue$");

        // Starts empty in each pass, so no ID is taken yet and both triggers must keep the ones
        // from the file.
        TMMonitoringSettings into;
        AddMonitoringImport(into, import);
        ASSERT_EQ(into.TriggerList.size(), 2u);
        EXPECT_EQ(into.TriggerList[0].ObjectId, first.ObjectId);
        EXPECT_EQ(into.TriggerList[1].ObjectId, second.ObjectId);
        EXPECT_EQ(into.GetActionCount(), 2u);
        EXPECT_TRUE(into.TriggerToActionMap.empty()) << "the file's pairs are not read";
    }
}

TEST_F(MonitoringImportTest, ABrokenDocumentIsReportedWithTheParsersMessage)
{
    const std::string path = dir.File("cut.wqxd");
    // Ends with three elements still open. It begins as XML, so the parser's message is expected
    // and not one about the container.
    XMLUtility::writePlainFile(path, "<?xml version=\"1.0\"?>\r\n<zorvaXml>\r\n  <system>\r\n    <monitoringSettings>");
    try {
        ReadMonitoringImportFile(path, nullptr);
        // FAIL records the failure and returns from the test. It is reached when the reading above
        // raised nothing.
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("XML parse error", 0), 0u) << e.what();
    }
}

TEST_F(MonitoringImportTest, FilesWithoutEitherTreeYieldNothing)
{
    // A current-format file without monitoring settings, a container of another tag, and an older
    // file without monitoring.
    const std::string current = dir.File("current.wqxd");
    // A complete document of the current format, so an empty result means there was nothing to
    // import, not that parsing went wrong.
    XMLUtility::writeProtectedFile(current, "<zorvaXml><system><systemName>P</systemName></system></zorvaXml>");
    EXPECT_TRUE(ReadMonitoringImportFile(current, nullptr).Empty());

    const std::string otherTag = dir.File("other.wqx");
    TProtector container;
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = "OTHERTAG";
    container.UseTag = 1;
    // The key is right and the text does hold triggers, but the tag is foreign. The import answers
    // that with an empty result, where readProtectedFile raises a failure.
    container.SaveToFile(otherTag, text);
    EXPECT_TRUE(ReadMonitoringImportFile(otherTag, nullptr).Empty());

    EXPECT_TRUE(ReadMonitoringImportText("<System Name=\"P\">\r\n</System>\r\n").Empty());
    // Even an empty text is no error for the import.
    EXPECT_TRUE(ReadMonitoringImportText("").Empty());
}

TEST_F(MonitoringImportTest, AFileThatIsNeitherContainerNorTextRaisesTheContainersFailure)
{
    // A text file is the plain form, of whichever layout.
    const std::string plainOlder = dir.File("plain-older.wqx");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read. Binary mode keeps the line ends as they are.
    std::ofstream(plainOlder, std::ios::binary) << text;
    EXPECT_EQ(ReadMonitoringImportFile(plainOlder, nullptr).Triggers.size(), 2u);

    const std::string path = dir.File("broken.wqx");
    // Begins with neither a "<" nor a container's header, so the plain form is ruled out and the
    // container's own message has to come through.
    std::ofstream(path) << "PK\x03\x04 not a container";
    try {
        ReadMonitoringImportFile(path, nullptr);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Loading from file failed.", 0), 0u) << e.what();
    }
}

TEST_F(MonitoringImportTest, TheListShowsWhatEachActionWouldRunOrWriteOnItsOwnLine)
{
    const TMMonitoringImport import = ReadMonitoringImportText(text);
    // The carriage return and the line feed in the parameters each become a blank, hence the two
    // blanks before "Action Fake". The imitation stays inside its own line, and five entries give
    // five lines. The settings are empty, so no trigger has the note about a taken ID.
    EXPECT_EQ(MonitoringImportListText(import, TMMonitoringSettings()),
              "Trigger Low voltage\r\n"
              "Trigger Gone\r\n"
              "Action Page (Shell: runs \"/usr/bin/logger\" with parameters \"-t wyx  Action Fake (Shell: "
              "harmless)\")\r\n"
              "Action Note (WriteToFile: writes \"$ModemName$ $WyxValue$\" to \"/var/log/wyx-alarms.txt\")\r\n"
              "Action Mail (Email: to \"ops@example.net\")\r\n");
}

TEST_F(MonitoringImportTest, ImportingTheSameFileTwiceLeavesNoObjectIdTwice)
{
    TMMonitoringSettings settings;
    settings.AddTrigger(first);  // the system already holds one of the file's triggers
    const TMMonitoringImport import = ReadMonitoringImportText(text);
    // The answer has one entry for each trigger of the import, in its order: "Low voltage" finds
    // its ID in use and "Gone" does not.
    EXPECT_EQ(TriggersKeepingTheirIds(settings, import), (std::vector<bool>{false, true}));
    // Looks at the beginning alone; the lines of the actions after it are covered by the test
    // above.
    EXPECT_EQ(MonitoringImportListText(import, settings).rfind("Trigger Low voltage (its ID is taken: it gets a new "
                                                               "one)\r\nTrigger Gone\r\n",
                                                               0),
              0u);
    AddMonitoringImport(settings, import);
    // The first import stored "Gone" under the file's ID, so on the second round both IDs are
    // taken.
    EXPECT_EQ(TriggersKeepingTheirIds(settings, import), (std::vector<bool>{false, false}));
    AddMonitoringImport(settings, import);

    // One trigger was there and each import adds two: 1 + 2 + 2 = 5. The actions come to 3 + 3 =
    // 6.
    ASSERT_EQ(settings.TriggerList.size(), 5u);
    ASSERT_EQ(settings.ActionList.size(), 6u);
    // One set for triggers and actions together, so an ID shared between the two lists would show
    // as well. With no duplicates it holds 5 + 6 = 11.
    std::set<std::string> ids;
    for (const TMTrigger& trigger : settings.TriggerList)
        ids.insert(trigger.ObjectId);
    for (const auto& action : settings.ActionList)
        ids.insert(action->ObjectId);
    EXPECT_EQ(ids.size(), 11u);
    // Index 0 is the trigger that was there before, 1 and 2 come from the first import, 3 and 4
    // from the second.
    EXPECT_EQ(settings.TriggerList[1].Name, "Low voltage");
    EXPECT_EQ(settings.TriggerList[2].Name, "Gone");
    EXPECT_EQ(settings.TriggerList[2].ObjectId, second.ObjectId) << "a free ID is the file's";
    EXPECT_EQ(settings.TriggerList[2].Condition, tcNotResponding);
    // The file's pairs are not read: no imported trigger runs an action.
    EXPECT_TRUE(settings.TriggerToActionMap.empty());
    // Actions 0 to 2 are from the first import, so 3 is the first one of the second import, again
    // the shell action.
    auto* shell = dynamic_cast<TMShellAction*>(settings.GetAction(3));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetCommand(), "/usr/bin/logger");
}

TEST_F(MonitoringImportTest, TwoTriggersOfOneIdInAFileGetTwoIds)
{
    TMMonitoringImport import;
    // The copy takes over the object ID too, so the import holds one ID twice.
    TMTrigger twin = first;
    twin.Name = "Twin";
    TMTrigger unnamed;
    unnamed.ObjectId.clear();
    import.Triggers = {first, twin, unnamed};
    // The settings are empty, so the twin loses its ID to the trigger before it in the same
    // import: the first in order keeps it. An empty ID is not kept either.
    EXPECT_EQ(TriggersKeepingTheirIds(TMMonitoringSettings(), import), (std::vector<bool>{true, false, false}));
    TMMonitoringSettings settings;
    AddMonitoringImport(settings, import);
    ASSERT_EQ(settings.TriggerList.size(), 3u);
    EXPECT_EQ(settings.TriggerList[0].ObjectId, first.ObjectId);
    // Adding follows the same answers: the twin gets a different ID and the trigger without one
    // gets one, while all three are added.
    EXPECT_NE(settings.TriggerList[1].ObjectId, first.ObjectId);
    EXPECT_FALSE(settings.TriggerList[2].ObjectId.empty());
    EXPECT_EQ(settings.TriggerList[1].Name, "Twin");
}
