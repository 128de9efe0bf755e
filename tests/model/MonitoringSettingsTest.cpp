// Monitoring settings: the "MonitoringSettings" element against a stored fixture, change
// detection, the lists and the trigger-to-action map, running a trigger's actions, log files.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ModelTestIds.h"
#include "foundation/WellKnownIds.h"
#include "RecordingActionHost.h"
#include "foundation/QVXMLNode.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/XMLFile.h"
#include "foundation/XMLLines.h"
#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"
#include "platform/Convert.h"
#include "platform/StringList.h"

using namespace wyx;

namespace {

// Drives a settings object on its own, without a system around it. Text is parsed into a node
// tree, read into the settings and written back, and the result has to equal the stored lines.
// Whether the settings count as modified depends on a snapshot that loading, saving and
// TakeSnapshot renew. Triggers and actions sit in separate lists joined by a map of ObjectIds, so
// deleting from either list has to clean the map too. Actions run against a recording host and
// messages go to scripted dialogs, which lets the tests read back what was started or shown.
const std::string kFixture = std::string(WYX_TEST_DATA) + "/monitoring_settings.xml";

class MonitoringSettingsTest : public testing::Test {
protected:
    void SetUp() override { test::InstallModelTestIds(); }

    // Names of the actions of the trigger, as the settings list them.
    std::string Names(const std::string& triggerId) { return settings.GetActionNamesOfTrigger(triggerId); }

    // The action is created from its type number, and callers cast the result to the matching
    // class. A cast that does not fit the number passed here would be undefined behaviour, as
    // static_cast does not check it.
    TMAction* AddNamed(int type, const std::string& name)
    {
        TMAction* action = settings.AddAction(CreateAction(type));
        action->SetName(name);
        return action;
    }

    TMMonitoringSettings settings;
};

// The element as stored: the fixture's lines, without indentation, each ended by CR LF.
std::string FixtureText()
{
    TXMLFile file;
    // EXPECT is used because a fatal ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_TRUE(file.LoadFromFile(kFixture));
    file.WriteLines();
    return JoinXMLLines(file.Lines);
}

// The file is passed in by the caller because the returned node is part of its tree. It must
// outlive every use of the node.
TQVXMLNode* LoadElement(TXMLFile& file, const std::string& text)
{
    file.LoadFromText(text);
    return file.GetNodeByName("MonitoringSettings");
}

}  // namespace

TEST_F(MonitoringSettingsTest, ANewObject)
{
    EXPECT_FALSE(settings.IsModified());
    // Other tests build on these defaults: setting the message delay back to 3 undoes a change,
    // and a retry count that cannot be read becomes 5.
    EXPECT_EQ(settings.CycleDelay, 1);
    EXPECT_EQ(settings.MsgDelay, 3);
    EXPECT_EQ(settings.Anycast, 0);
    EXPECT_EQ(settings.PreferredCommandMode, 0);
    EXPECT_EQ(settings.RetryCount, 5);
    EXPECT_EQ(settings.DataCacheSize, 600);
    EXPECT_EQ(settings.CommPrefix, "zorvawyx");
    EXPECT_FALSE(settings.GetSettingsShown());
}

TEST_F(MonitoringSettingsTest, TheStoredElementReadsAndWritesByteForByte)
{
    TXMLFile file;
    ASSERT_TRUE(file.LoadFromFile(kFixture));
    TQVXMLNode* element = file.GetNodeByName("MonitoringSettings");
    ASSERT_NE(element, nullptr);
    settings.LoadFromXML(element);
    EXPECT_TRUE(settings.GetLoadWarnings().empty());
    // Loading ends with a new snapshot, so what was just read is the unmodified state, however far
    // it lies from the defaults.
    EXPECT_FALSE(settings.IsModified());

    EXPECT_EQ(settings.CycleDelay, 10);
    EXPECT_EQ(settings.MsgDelay, 2);
    EXPECT_EQ(settings.RetryCount, 3);
    EXPECT_EQ(settings.DataCacheSize, 900);
    EXPECT_EQ(settings.Advanced, 1);
    EXPECT_EQ(settings.LogDir, "/var/log/wyx/");
    EXPECT_EQ(settings.Online, 1);
    EXPECT_EQ(settings.Anycast, 1);
    EXPECT_EQ(settings.PreferredCommandMode, 1);
    EXPECT_EQ(settings.UseCustomConnections, 1);
    EXPECT_EQ(settings.ActionPrefix, "act-");
    EXPECT_EQ(settings.AlarmPrefix, "alarm-");
    EXPECT_EQ(settings.CommPrefix, "main-");
    EXPECT_EQ(settings.TriggerPrefix, "trig-");
    EXPECT_EQ(settings.PolledIDs, (std::vector<WyxId>{kIdRssi, kIdVoltage}));
    ASSERT_EQ(settings.PollList.size(), 1u);
    EXPECT_EQ(settings.PollList[0].WYXID, kIdSetAnswer);
    EXPECT_EQ(settings.PollList[0].CommandType, kWyxCmdSetVal);
    ASSERT_EQ(settings.TriggerList.size(), 1u);
    const TMTrigger& trigger = settings.TriggerList[0];
    EXPECT_EQ(trigger.Condition, tcDropsBelow);
    EXPECT_EQ(trigger.Name, "Weak link");
    ASSERT_EQ(settings.ActionList.size(), 2u);
    // The description shows the placeholders unreplaced. They are filled in when a trigger runs
    // its actions.
    EXPECT_EQ(settings.GetAction(0)->GetDescription(), "/tmp/wyx-links.log $ModemName$$t$$WyxValue$");
    EXPECT_EQ(settings.GetAction(1)->GetDescription(), "/usr/local/bin/page --text \"$TriggerName$\"");
    EXPECT_EQ(Names(trigger.ObjectId), "Log it:Page:");

    // The node carries the element's own name, so SaveToXML fills this node itself and adds no
    // child of that name.
    TQVXMLNode written;
    written.Name = "MonitoringSettings";
    settings.SaveToXML(&written);
    // Writing into a node and asking for the text directly must give the same result, so a change
    // to one way of writing needs the other to follow.
    EXPECT_EQ(written.ToText(), FixtureText());
    EXPECT_EQ(settings.ToXMLText(), FixtureText());
    EXPECT_FALSE(settings.IsModified());
}

TEST_F(MonitoringSettingsTest, SavingIntoANodeOrBelowIt)
{
    TQVXMLNode named;
    named.Name = "MonitoringSettings";
    settings.SetMsgDelay(7);
    settings.SaveToXML(&named);
    // Single values such as MsgDelay are kept as attributes of the node and do not count here. The
    // five children are written even though nothing has been added to the lists.
    EXPECT_EQ(named.GetChildCount(), 5u);
    EXPECT_EQ(named.GetAttributeValue("MsgDelay", ""), "7");
    EXPECT_FALSE(settings.IsModified());

    TQVXMLNode system;
    system.Name = "System";
    settings.SetMsgDelay(8);
    settings.SaveToXML(&system);
    // A node with another name gets the element as a child, so the same call serves both the
    // element and its parent.
    ASSERT_EQ(system.GetChildCount(), 1u);
    EXPECT_EQ(system.GetChild(0)->Name, "MonitoringSettings");
    EXPECT_EQ(system.GetChild(0)->GetAttributeValue("MsgDelay", ""), "8");
    EXPECT_FALSE(settings.IsModified());
    // A null node must be accepted without a crash.
    settings.SaveToXML(nullptr);
}

TEST_F(MonitoringSettingsTest, ChangesAndTheirUndoing)
{
    settings.SetMsgDelay(5);
    EXPECT_TRUE(settings.IsModified());
    // The modified state is a comparison and not a flag: going from 3 to 5 and back to 3 ends
    // unmodified.
    settings.SetMsgDelay(3);
    EXPECT_FALSE(settings.IsModified());
    // Whether the settings are shown is not part of the comparison, so changing it never asks for
    // saving.
    settings.SetSettingsShown(true);
    EXPECT_FALSE(settings.IsModified());

    TMTrigger trigger;
    settings.AddTrigger(trigger);
    EXPECT_TRUE(settings.IsModified());
    settings.DeleteTrigger(0);
    EXPECT_FALSE(settings.IsModified());

    // The list is changed without a setter and the change is still noticed, because the content is
    // compared with the snapshot.
    settings.PolledIDs.push_back(kIdRssi);
    EXPECT_TRUE(settings.IsModified());
    settings.TakeSnapshot();
    EXPECT_FALSE(settings.IsModified());
    // Clear keeps what it does not reset.
    settings.SetAnycast(true);
    settings.SetDataCacheSize(50);
    // Clear empties the polled IDs but leaves anycast at 1 and the cache size at 50. Both differ
    // from the snapshot taken above, so the object can be unmodified afterwards just because Clear
    // renews the snapshot.
    settings.Clear();
    EXPECT_FALSE(settings.IsModified());
    EXPECT_TRUE(settings.PolledIDs.empty());
    EXPECT_EQ(settings.Anycast, 1);
    EXPECT_EQ(settings.DataCacheSize, 50);
}

TEST_F(MonitoringSettingsTest, ReadingMalformedAndMissingAttributes)
{
    struct Case {
        const char* name;
        std::string lines;
        int32_t cycle, message, cache;
        uint8_t online;
        uint16_t retries;
    };
    // Absent and unreadable values are treated differently for the cache size: absent keeps the 50
    // set before, "big" gives the default 600. A delay of 0 is raised to 1, while an absent or
    // unreadable message delay gives 3. For the retries, 65538 - 65536 = 2 is what remains in 16
    // bits.
    const Case cases[] = {
        {"zero delays read as 1", "<CycleDelay>0</CycleDelay>\n<MsgDelay>0</MsgDelay>", 1, 1, 50, 0, 5},
        {"a delay that is no number", "<MsgDelay>x</MsgDelay>\n<CycleDelay>y</CycleDelay>", 1, 3, 50, 0, 5},
        {"a missing cache size keeps the one before", "", 1, 3, 50, 0, 5},
        {"online 2 is off", "<Online>2</Online>", 1, 3, 50, 0, 5},
        {"online 1 is on", "<Online>1</Online>", 1, 3, 50, 1, 5},
        {"retries no number", "<RetryCount>often</RetryCount>", 1, 3, 50, 0, 5},
        {"retries cut to 16 bits", "<RetryCount>65538</RetryCount>", 1, 3, 50, 0, 2},
        {"cache no number", "<DataCacheSize>big</DataCacheSize>", 1, 3, 600, 0, 5},
    };
    for (const Case& c : cases) {
        TMMonitoringSettings read;
        // The object starts with values that differ from the defaults. This tells a field that is
        // reset on loading, such as the message delay going from 9 to 3, from one that keeps its
        // old value.
        read.SetDataCacheSize(50);
        read.SetMsgDelay(9);
        read.SetOnline(true);
        TXMLFile file;
        read.LoadFromXML(LoadElement(file, "<MonitoringSettings>\n" + c.lines + "\n</MonitoringSettings>\n"));
        EXPECT_EQ(read.CycleDelay, c.cycle) << c.name;
        EXPECT_EQ(read.MsgDelay, c.message) << c.name;
        EXPECT_EQ(read.DataCacheSize, c.cache) << c.name;
        EXPECT_EQ(read.Online, c.online) << c.name;
        EXPECT_EQ(read.RetryCount, c.retries) << c.name;
        EXPECT_FALSE(read.IsModified()) << c.name;
    }
}

TEST_F(MonitoringSettingsTest, ReadingListsAndMapItems)
{
    TXMLFile file;
    // The input has a repeated polled ID, a child with another tag name, an action of a type that
    // is not known and a map item without IDs. Each must be handled without ending the load.
    settings.LoadFromXML(LoadElement(file, "<MonitoringSettings>\n<PolledIDs>\n<PolledID>1.2</PolledID>\n"
                                           "<PolledID>1.2</PolledID>\n<Other>1.3</Other>\n</PolledIDs>\n"
                                           "<ActionList>\n<Action>\n<Type>Telnet</Type>\n</Action>\n"
                                           "<Action>\n<Type>OVent</Type>\n<Name>V</Name>\n</Action>\n</ActionList>\n"
                                           "<TriggerToActionMap>\n<MapItem>\n</MapItem>\n</TriggerToActionMap>\n"
                                           "</MonitoringSettings>\n"));
    // The second 1.2 is dropped, and 1.3 is read although its tag is "Other", since the reader
    // does not go by the tag name here.
    EXPECT_EQ(settings.PolledIDs, (std::vector<WyxId>{MakeWyxId(1, 2), MakeWyxId(1, 3)}));
    // The action of type "Telnet" is skipped without leaving a gap, so "V" has index 0.
    ASSERT_EQ(settings.GetActionCount(), 1u);
    EXPECT_EQ(settings.GetAction(0)->GetName(), "V");
    ASSERT_EQ(settings.TriggerToActionMap.size(), 1u);
    EXPECT_EQ(settings.TriggerToActionMap.begin()->first, "");
    EXPECT_EQ(settings.TriggerToActionMap.begin()->second, "");
    // The pair of empty IDs stays in the map, but no action has an empty ID, so looking it up
    // yields nothing.
    EXPECT_TRUE(settings.GetActionsOfTrigger("").empty());

    // A polled ID whose parts are no integers ends the reading; the snapshot is not taken.
    TMMonitoringSettings broken;
    TXMLFile brokenFile;
    // The second ID cannot be converted, and the exception reaches the caller. Values read up to
    // that point remain, so a failed load leaves the object partly filled: the delay is 7 and the
    // first polled ID is in the list.
    EXPECT_THROW(broken.LoadFromXML(LoadElement(brokenFile, "<MonitoringSettings>\n<MsgDelay>7</MsgDelay>\n<PolledIDs>\n"
                                                      "<PolledID>1.2</PolledID>\n<PolledID>a.b</PolledID>\n"
                                                      "</PolledIDs>\n</MonitoringSettings>\n")),
                 EConvertError);
    EXPECT_EQ(broken.MsgDelay, 7);
    EXPECT_EQ(broken.PolledIDs, std::vector<WyxId>{MakeWyxId(1, 2)});
    // The comparison still runs against the state before the load, so the partly read values count
    // as changes.
    EXPECT_TRUE(broken.IsModified());
}

TEST_F(MonitoringSettingsTest, PrefixesAndFoldersThatLeaveTheLogFolderAreRefused)
{
    TXMLFile file;
    // The folder has a step up, two prefixes contain a slash and the third starts with two dots,
    // so all four are refused. The reader also accepts the tag with a blank before its bracket and
    // takes the trigger prefix from "TriggePrefix". Files that use these spellings depend on that.
    settings.LoadFromXML(LoadElement(file, "<MonitoringSettings>\n<LogDir>/var/log/../../etc/</LogDir>\n"
                                           "<ActionPrefix >../../etc/cron.d/x</ActionPrefix >\n"
                                           "<AlarmPrefix>sub/alarm</AlarmPrefix>\n<CommPrefix>..main</CommPrefix>\n"
                                           "<TriggePrefix>trig</TriggePrefix>\n</MonitoringSettings>\n"));
    EXPECT_EQ(settings.LogDir, "");
    // A refused prefix falls back to its default, whereas the refused folder above becomes empty.
    EXPECT_EQ(settings.ActionPrefix, "actions");
    EXPECT_EQ(settings.AlarmPrefix, "alarms");
    EXPECT_EQ(settings.CommPrefix, "zorvawyx");
    EXPECT_EQ(settings.TriggerPrefix, "trig");
    // There is one warning for each refused value, with the folder first and the action prefix
    // second.
    ASSERT_EQ(settings.GetLoadWarnings().size(), 4u);
    EXPECT_NE(settings.GetLoadWarnings()[0].find("/var/log/../../etc/"), std::string::npos);
    EXPECT_NE(settings.GetLoadWarnings()[1].find("must not name a folder"), std::string::npos);

    // Dots inside names are no step up.
    TXMLFile second;
    settings.LoadFromXML(LoadElement(second, "<MonitoringSettings>\n<LogDir>/srv/logs..old/x.y/</LogDir>\n"
                                           "<CommPrefix>main.v2</CommPrefix>\n</MonitoringSettings>\n"));
    // The same object is loaded a second time, so this also proves that warnings of an earlier
    // load do not linger.
    EXPECT_TRUE(settings.GetLoadWarnings().empty());
    EXPECT_EQ(settings.LogDir, "/srv/logs..old/x.y/");
    EXPECT_EQ(settings.CommPrefix, "main.v2");
}

TEST_F(MonitoringSettingsTest, ListsOutOfRange)
{
    TMPollItem item;
    item.Value = "first";
    settings.AddPollItem(item);
    TMPollItem changed = item;
    changed.Value = "second";
    // With one item in the list, index 1 is just past the end. Setting and deleting there must
    // change nothing, and reading gives a default item.
    settings.SetPollItem(1, changed);
    settings.DeletePollItem(1);
    EXPECT_EQ(settings.GetPollItem(0).Value, "first");
    EXPECT_EQ(settings.GetPollItem(1), TMPollItem());
    settings.SetPollItem(0, changed);
    EXPECT_EQ(settings.GetPollItem(0).Value, "second");
    settings.DeletePollItem(0);
    EXPECT_TRUE(settings.PollList.empty());

    EXPECT_EQ(settings.GetAction(0), nullptr);
    EXPECT_EQ(settings.AddAction(nullptr), nullptr);
    // Index 0 names no action yet, so the call returns null and must not leave an entry in the map
    // that points nowhere.
    EXPECT_EQ(settings.AddActionToTrigger("t", 0), nullptr);
    EXPECT_TRUE(settings.TriggerToActionMap.empty());
    settings.DeleteAction(0);

    TMTrigger a;
    settings.AddTrigger(a);
    settings.SetTrigger(1, TMTrigger());
    // A swap needs both indexes in range, and with one trigger nothing may move. Swapping an entry
    // with itself must leave it intact too.
    settings.SwapTriggers(0, 1);
    settings.SwapTriggers(0, 0);
    settings.DeleteTrigger(1);
    ASSERT_EQ(settings.TriggerList.size(), 1u);
    EXPECT_TRUE(settings.TriggerList[0] == a);
}

TEST_F(MonitoringSettingsTest, TriggersAreCopiesThatKeepTheirIds)
{
    TMTrigger a, b;
    a.Name = "A";
    b.Name = "B";
    settings.AddTrigger(a);
    settings.AddTrigger(b);
    // The caller's trigger is changed after it was added. The stored one still reads "A", so the
    // list holds its own copy.
    a.Name = "changed by the caller";
    EXPECT_EQ(settings.TriggerList[0].Name, "A");
    settings.SwapTriggers(0, 1);
    EXPECT_EQ(settings.TriggerList[0].Name, "B");
    // The whole triggers change places, IDs included, so map entries made for them still lead to
    // the right one.
    EXPECT_EQ(settings.TriggerList[0].ObjectId, b.ObjectId);
    EXPECT_EQ(settings.TriggerList[1].ObjectId, a.ObjectId);

    TMTrigger replacement = b.Clone();
    replacement.Name = "C";
    settings.SetTrigger(0, replacement);
    EXPECT_TRUE(settings.TriggerList[0] == replacement);
}

TEST_F(MonitoringSettingsTest, TheTriggerToActionMap)
{
    TMAction* actionA = AddNamed(atShell, "A");
    AddNamed(atWriteToFile, "B");
    // The map works on plain ID texts. This one belongs to no trigger in the list, and the map
    // functions accept it all the same.
    const std::string trigger = "TYPE7trigger";
    // The second argument is an index into the action list, not an ID, so it is valid only until
    // an action before it is deleted.
    EXPECT_EQ(settings.AddActionToTrigger(trigger, 0), actionA);
    settings.AddActionToTrigger(trigger, 1);
    EXPECT_EQ(Names(trigger), "A:B:");
    EXPECT_EQ(Names("TYPE7other"), "");

    const std::string copy = "TYPE7copy";
    // The copy comes out in reverse order: "A:B:" becomes "B:A:". The test fixes this order, so a
    // change to it would show here.
    settings.CopyTriggerActions(trigger, copy);
    EXPECT_EQ(Names(copy), "B:A:");

    // Keys in byte order: a text that begins a longer one comes first.
    settings.AddMapItem("TYPE7", actionA->ObjectId);
    // The same action may be mapped twice to one trigger. The entry goes behind the existing ones
    // and gives "A:B:A:".
    settings.AddMapItem(trigger, actionA->ObjectId);
    EXPECT_EQ(settings.TriggerToActionMap.begin()->first, "TYPE7");
    EXPECT_EQ(Names(trigger), "A:B:A:");

    // Deleting an action removes its entries under all three keys, both duplicates included. B
    // then moves to index 0, which the calls below rely on.
    settings.DeleteAction(0);
    EXPECT_EQ(Names(trigger), "B:");
    EXPECT_EQ(Names(copy), "B:");
    EXPECT_EQ(Names("TYPE7"), "");

    TMTrigger t;
    settings.AddTrigger(t);
    settings.AddActionToTrigger(t.ObjectId, 0);
    settings.AddActionToTrigger(t.ObjectId, 0);
    settings.DeleteTrigger(0);
    // Deleting the trigger takes both of its entries out of the map, so none is left for an ID
    // that no longer exists.
    EXPECT_EQ(settings.TriggerToActionMap.count(t.ObjectId), 0u);
    settings.RemoveMapItemsOfTrigger(trigger);
    EXPECT_EQ(Names(trigger), "");
}

TEST_F(MonitoringSettingsTest, ClonedActionsAreNewActionsWithTheSameContent)
{
    auto* source = static_cast<TMShellAction*>(AddNamed(atShell, "Page"));
    source->SetCommand("/usr/bin/page");
    // CloneAction adds the copy to the list itself and returns it. The source pointer is still
    // used afterwards, so adding an action must not move the existing ones.
    TMAction* copy = settings.CloneAction(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(settings.GetActionCount(), 2u);
    EXPECT_NE(copy->ObjectId, source->ObjectId);
    EXPECT_EQ(copy->GetDescription(), source->GetDescription());
    EXPECT_EQ(copy->GetName(), "Page");
    TMAction base;
    // A plain base action has no concrete kind to copy. The result is null, as it is for a null
    // source.
    EXPECT_EQ(settings.CloneAction(&base), nullptr);
    EXPECT_EQ(settings.CloneAction(nullptr), nullptr);
}

TEST_F(MonitoringSettingsTest, AFailingActionDoesNotStopTheOthers)
{
    auto* write = static_cast<TMWriteToFileAction*>(AddNamed(atWriteToFile, "Write"));
    write->SetFilename("/nowhere/x.log");
    auto* shell = static_cast<TMShellAction*>(AddNamed(atShell, "Page"));
    shell->SetCommand("/usr/bin/page");
    shell->SetParameters("$WyxValue$");
    AddNamed(atEmail, "Mail");
    // The trigger is never added to the settings. Running its actions needs just its ObjectId,
    // which leads to the map entries.
    TMTrigger trigger;
    for (uint32_t i = 0; i < 3; ++i)
        settings.AddActionToTrigger(trigger.ObjectId, i);

    test::TRecordingActionHost host;
    // This makes the first action fail, so the later ones show whether the run goes on after a
    // failure.
    host.appendFails = true;
    TMMLogEntry entry;
    entry.Value = "v";
    const std::vector<TMActionRun> runs = settings.ExecuteActionsOfTrigger(trigger, entry, host);
    // Each mapped action gets a result in map order, whether it was carried out or not, so callers
    // can match results by position.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Action, write);
    EXPECT_FALSE(runs[0].CarriedOut);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(write->GetStatus().rfind("Failed: ", 0), 0u);
    EXPECT_TRUE(runs[1].CarriedOut);
    // The placeholder in the parameters was replaced by the value of the log entry, "v".
    EXPECT_EQ(shell->GetStatus(), "/usr/bin/page v");
    EXPECT_FALSE(runs[2].CarriedOut);
    // Just the shell action started a program. The mail action was not carried out and left no
    // start behind.
    ASSERT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(host.starts[0].args, std::vector<std::string>{"v"});
}

TEST_F(MonitoringSettingsTest, LogFilesAndPrefixes)
{
    TScriptedDialogs dialogs;
    // The path is split behind its last slash: the folder keeps the slash and the rest becomes the
    // prefix of the given kind. "plain" has no slash and therefore empties the folder, which the
    // log kinds share. "/srv/logs/" leaves an empty prefix.
    settings.SetLogFile(lkAlarm, "/var/log/wyx/alarm");
    EXPECT_EQ(settings.LogDir, "/var/log/wyx/");
    EXPECT_EQ(settings.AlarmPrefix, "alarm");
    settings.SetLogFile(lkTrigger, "plain");
    EXPECT_EQ(settings.LogDir, "");
    EXPECT_EQ(settings.TriggerPrefix, "plain");
    settings.SetLogFile(lkAction, "/srv/logs/");
    EXPECT_EQ(settings.LogDir, "/srv/logs/");
    EXPECT_EQ(settings.ActionPrefix, "");
    // None of the accepted names may bring up a message, so the counts below start from zero.
    EXPECT_EQ(dialogs.Count(), 0u);

    settings.SetLogPrefix(lkTrigger, "bad:name");
    EXPECT_EQ(settings.TriggerPrefix, "plain");
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, kInvalidFileNameText);
    // The name part is invalid, so the whole call is refused. The folder must not change to
    // "/srv/" before the name has been checked.
    settings.SetLogFile(lkMain, "/srv/x*y");
    EXPECT_EQ(settings.LogDir, "/srv/logs/");
    EXPECT_EQ(dialogs.Count(), 2u);

    // A kind that is not known falls back to the main log and sets its prefix.
    settings.SetLogPrefix(9, "other");
    EXPECT_EQ(settings.CommPrefix, "other");
    for (const char* bad : {"a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"})
        EXPECT_FALSE(TMMonitoringSettings::IsValidFileName(bad)) << bad;
    // An empty name is valid, which is what lets a path ending in a slash through above.
    EXPECT_TRUE(TMMonitoringSettings::IsValidFileName(""));
    EXPECT_TRUE(TMMonitoringSettings::IsValidFileName("name with blanks.log"));
    // Just the length is checked, since the text changes from day to day.
    EXPECT_EQ(TMMonitoringSettings::GetDateStamp().size(), 8u);
}

TEST_F(MonitoringSettingsTest, ObjectIdsOfABurstAreUnique)
{
    std::set<std::string> ids;
    // Many objects are created within one tick of the clock, where IDs made from the time alone
    // would repeat. The set drops duplicates, so 2 * 5000 entries prove that no ID occurs twice,
    // not even between a trigger and an action.
    for (int i = 0; i < 5000; ++i) {
        ids.insert(TMTrigger().ObjectId);
        ids.insert(CreateAction(atShell)->ObjectId);
    }
    EXPECT_EQ(ids.size(), 10000u);
}
