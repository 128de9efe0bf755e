// A modem's property collection: creation on demand, value lists, marks, the walk, the removal
// of unsupported IDs, and the older XML and version-1.0 forms.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../foundation/DebugOutputOn.h"
#include "../foundation/TempFolder.h"
#include "ModelTestIds.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/XMLFile.h"
#include "model/MPropertyCollection.h"
#include "platform/IniFile.h"

using namespace wyx;

namespace {

// Counts notifications through both Update overloads, so a test sees how often a change was
// announced whichever overload the subject calls.
class CountingObserver : public TMObserver {
public:
    void Update() override { ++updates; }
    void Update(TMObserverEvent) override { ++updates; }
    int updates = 0;
};

class PropertyCollectionTest : public testing::Test {
protected:
    // GoogleTest runs this after the members below are constructed and before the test body, so
    // the definitions are there for every property a test creates, but not yet while modem and
    // props are being built.
    void SetUp() override { test::InstallModelTestIds(); }
    // Declared before props, which keeps a pointer to it as the parent of its properties, so that
    // props is destroyed first.
    TMSubject modem{"TYPE0modem"};
    TMPropertyCollection props{&modem};
};

// Lists the IDs in the container's own order and keeps repeated ones, so comparing the result
// checks order and duplicates as well as content.
std::vector<WyxId> IdsOf(const TMPropertyCollection& c)
{
    std::vector<WyxId> ids;
    for (const auto& entry : c.Properties)
        ids.push_back(entry.first);
    return ids;
}

}  // namespace

TEST_F(PropertyCollectionTest, CreationOnDemandAndLookups)
{
    // Contains only looks, and the count stays 0. GetProperty creates what it does not find, so a
    // test that asks for absence has to use Contains.
    EXPECT_FALSE(props.Contains(0x1301));
    EXPECT_EQ(props.GetCount(), 0);
    TMProperty* name = props.GetProperty(0x1301);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetParent(), &modem);
    EXPECT_EQ(props.GetProperty(0x1301), name);
    EXPECT_EQ(props.GetCount(), 1);
    // ID 0 is the exception to creation on demand: the result is null and nothing is added.
    EXPECT_EQ(props.GetProperty(0), nullptr);
    EXPECT_EQ(props.GetCount(), 1);

    // Names are matched without regard to case. The definition's own spelling, "Modem name", shows
    // in the sync text of the next test.
    EXPECT_EQ(props.GetPropertyByName("MODEM NAME"), name);
    // An unknown name yields a property with the no-ID value instead of null, which raises the
    // count to 2. The next unknown name gets that same object, so wrong names do not pile up
    // entries.
    TMProperty* unknown = props.GetPropertyByName("no such name");
    EXPECT_EQ(unknown->GetWyxId(), kWyxNoId);
    EXPECT_EQ(props.GetCount(), 2);
    EXPECT_EQ(props.GetPropertyByName("other unknown name"), unknown);
    EXPECT_EQ(props.FindByObjectId(name->ObjectId), name);
    // Lookup by object ID never creates anything, so here a miss is null.
    EXPECT_EQ(props.FindByObjectId("TYPE6none"), nullptr);

    // Add keeps a second property of the same ID behind the first; lookups find the first.
    auto extra = TMProperty::Create(0x1301);
    // Taken before the move, because the owning pointer is empty once Add has been called.
    TMProperty* extraRaw = extra.get();
    props.Add(std::move(extra));
    EXPECT_EQ(props.GetCount(), 3);
    EXPECT_EQ(props.GetProperty(0x1301), name);
    // Add does not set a parent, while a property made by GetProperty belongs to the modem from
    // the start.
    EXPECT_EQ(extraRaw->GetParent(), nullptr);

    // The walk: in ID order, null after the last, then it starts over.
    props.Clear();
    EXPECT_EQ(props.First(), nullptr);
    TMProperty* a = props.GetProperty(0x1100);
    TMProperty* b = props.GetProperty(0x118E);
    EXPECT_EQ(props.First(), a);
    EXPECT_EQ(props.Next(), b);
    EXPECT_EQ(props.Next(), nullptr);
    // After the null, Next gives b and not a: the walk is back where First leaves it. A caller who
    // wants to see the first entry again has to call First.
    EXPECT_EQ(props.Next(), b);
}

TEST_F(PropertyCollectionTest, ValueListsAndMarks)
{
    // Loading stores values without marking them as changes, so neither the save mark nor the sync
    // mark is set.
    props.LoadValues({{0x118E, "18"}, {0x1301, "Hilltop"}, {0x2005, "1"}});
    EXPECT_FALSE(props.IsModified());
    EXPECT_FALSE(props.IsSyncNeeded());
    props.ClearSaveNeeded();

    // 0x118E is asked for twice and answered once. The missing 0x1005 is left out of the answer
    // and, as the next check shows, is not created by the question.
    EXPECT_EQ(props.GetValuesOf({{0x118E, ""}, {0x1005, ""}, {0x118E, ""}}),
              (TdWYXValues{{0x118E, "18"}}));
    EXPECT_FALSE(props.Contains(0x1005));
    EXPECT_EQ(props.GetValues(), (TdWYXValues{{0x118E, "18"}, {0x1301, "Hilltop"}, {0x2005, "1"}}));

    // 0x1100 is not in the collection yet, so SetValues creates it. The sync text then follows ID
    // order, with 0x1100 before 0x1301, rather than the order given here.
    props.SetValues({{0x1301, "Valley"}, {0x1100, "433925"}});
    EXPECT_TRUE(props.IsModified());
    EXPECT_TRUE(props.IsSyncNeeded());
    EXPECT_EQ(props.GetSyncNeededText(), "Frequency = 433925\r\nModem name = Valley\r\n");

    // Values from elsewhere do not overwrite local changes that are not saved yet.
    props.LoadUnchangedValues({{0x1301, "Ridge"}, {0x118E, "19"}});
    // 0x1301 carries the unsaved "Valley" and keeps it, while 0x118E has no local change and takes
    // the new "19".
    EXPECT_EQ(props.GetProperty(0x1301)->GetValue(), "Valley");
    EXPECT_EQ(props.GetProperty(0x118E)->GetValue(), "19");

    // Clearing the save marks also makes the current value the undo value, so from here on an undo
    // leads to "Valley".
    props.ClearSaveNeeded();
    EXPECT_FALSE(props.IsModified());
    EXPECT_EQ(props.GetProperty(0x1301)->UndoValue, "Valley");

    props.GetProperty(0x0002);  // read-only
    // Clears the marks left by SetValues, so that the ones checked below can come only from
    // MarkWritableForSync.
    for (auto& entry : props.Properties)
        entry.second->SetSyncNeeded(false);
    props.MarkWritableForSync();
    EXPECT_FALSE(props.GetProperty(0x0002)->IsSyncNeeded());
    EXPECT_TRUE(props.GetProperty(0x2005)->IsSyncNeeded());
    EXPECT_TRUE(props.GetProperty(0x118E)->IsSyncNeeded());

    TStringList names;
    // This entry must disappear: GetWriteOnlyNames replaces the contents of the list rather than
    // adding to them. A request without matches therefore leaves the list empty.
    names.Add("stale");
    props.GetWriteOnlyNames(&names, 2);
    EXPECT_EQ(names.Items(), std::vector<std::string>{"Reset modem"});
    props.GetWriteOnlyNames(&names, 1);
    EXPECT_TRUE(names.Empty());
    // A null list is accepted. There is no result to compare, so the test is simply that the call
    // returns.
    props.GetWriteOnlyNames(nullptr, 15);

    // A copy has the same object IDs and marks, with its own owner as parent.
    TMSubject other;
    TMPropertyCollection copy(&other);
    copy.Assign(props);
    // The IDs are compared before the single properties, because GetProperty would create a
    // missing one in the copy instead of showing that it was not copied.
    EXPECT_EQ(IdsOf(copy), IdsOf(props));
    EXPECT_EQ(copy.GetProperty(0x1301)->ObjectId, props.GetProperty(0x1301)->ObjectId);
    EXPECT_EQ(copy.GetProperty(0x1301)->GetParent(), &other);
    EXPECT_TRUE(copy.GetProperty(0x2005)->IsSyncNeeded());
    EXPECT_EQ(copy.GetProperty(0x1301)->UndoValue, "Valley");
}

TEST_F(PropertyCollectionTest, DeleteUnsupportedReports)
{
    struct Case {
        const char* name;
        TdWYXValues values;  // loaded into a fresh collection
        std::string report;
        // The IDs that remain, in the order in which the collection walks them.
        std::vector<WyxId> left;
    };
    const TdWYXValues others = {{0x1005, "1"}, {0x1007, "2"}, {0x1301, "Hilltop"}};
    // Takes its list by value and appends the three ordinary properties, so the shared list stays
    // unchanged from case to case.
    auto with = [&](TdWYXValues v) {
        v.insert(v.end(), others.begin(), others.end());
        return v;
    };
    // 0.2 holds the block count and the blocks start at 0.3, each listing supported IDs. An ID
    // text is the group digit and a decimal number: 1.769 is 0x1301. With count 2 and the blocks
    // "1.769,bad" and "1.5", 1.7 is listed nowhere and goes, together with 0.2, 0.3 and 0.4, which
    // makes 4. If the blocks yield no readable ID, nothing is removed. The count decides which
    // blocks must exist, but 0.4 is also read when the count is 1.
    const Case cases[] = {
        {"no block count", with({{0x0003, "1.769"}}),
         "Cannot delete unsupported properties - block count WYXID not found",
         {0x0003, 0x1005, 0x1007, 0x1301}},
        {"a block is missing", with({{0x0002, "2"}, {0x0003, "1.769"}}),
         "Cannot delete unsupported properties - block WYXID not found",
         {0x0002, 0x0003, 0x1005, 0x1007, 0x1301}},
        {"empty blocks remove nothing", with({{0x0002, "1"}, {0x0003, ""}}),
         "Removed 0 unsupported WYXIDs ()", {0x0002, 0x0003, 0x1005, 0x1007, 0x1301}},
        // Pieces that are no ID texts are ignored rather than taken as ID 0, which would have
        // removed every property.
        {"unreadable pieces are ignored", with({{0x0002, "1"}, {0x0003, "abc,1.x,,7"}}),
         "Removed 0 unsupported WYXIDs ()", {0x0002, 0x0003, 0x1005, 0x1007, 0x1301}},
        {"unsupported IDs and the blocks go", with({{0x0002, "2"}, {0x0003, "1.769,bad"}, {0x0004, "1.5"}}),
         "Removed 4 unsupported WYXIDs (0.2, 0.3, 0.4, 1.7, )", {0x1005, 0x1301}},
        {"every present block counts", with({{0x0002, "1"}, {0x0003, "1.5"}, {0x0004, "1.7,1.769"}}),
         "Removed 3 unsupported WYXIDs (0.2, 0.3, 0.4, )", {0x1005, 0x1007, 0x1301}},
        {"a block count of 0 looks up no block", with({{0x0002, "0"}, {0x0004, "1.5,1.7,1.769,0.2,0.4"}}),
         "Removed 0 unsupported WYXIDs ()", {0x0002, 0x0004, 0x1005, 0x1007, 0x1301}},
    };
    for (const Case& c : cases) {
        TMSubject owner;
        CountingObserver heard;
        owner.Attach(&heard);
        TMPropertyCollection collection(&owner);
        collection.LoadValues(c.values);
        std::string debug;
        {
            // Debug output is on only within this block. The capture has to be closed before the
            // next case, because GoogleTest allows one stderr capture at a time.
            const test::TDebugOutputOn debugOutput;
            testing::internal::CaptureStderr();
            EXPECT_EQ(collection.DeleteUnsupported(), c.report) << c.name;
            debug = testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(IdsOf(collection), c.left) << c.name;
        // rfind with position 0 matches only at the start of the text. "Removed 0" counts too, so
        // the flag separates a run that was carried out from one that was refused.
        const bool removedSomething = c.report.rfind("Removed", 0) == 0;
        // A run that was carried out notifies the owner's observers once, however many properties
        // went and even if none did. A refused run stays silent, and so does the earlier
        // LoadValues.
        EXPECT_EQ(heard.updates, removedSomething ? 1 : 0) << c.name;
        EXPECT_EQ(debug.find(c.report) != std::string::npos, removedSomething) << c.name;
        // The walk must begin at the first remaining property and not hold on to one that was
        // removed.
        EXPECT_EQ(collection.First(), c.left.empty() ? nullptr : collection.Properties.begin()->second.get());
    }
}

TEST_F(PropertyCollectionTest, OlderXmlFixtureAndRoundTrip)
{
    TXMLFile file;
    ASSERT_TRUE(file.LoadFromFile(std::string(WYX_TEST_DATA) + "/modem_properties.wqx"));
    TQVXMLNode* list = file.GetNodeByName("Properties");
    ASSERT_NE(list, nullptr);

    // A property the file does not mention keeps its state.
    props.LoadValues({{0x1005, "4"}});
    // The loaded "4" becomes a local change to "5", so the checks after the load can show that
    // both the value and its save mark survive.
    props.GetProperty(0x1005)->SetValue("5");
    props.LoadFromWQX(list);
    // The file supplies three of these IDs. 0x1005 stays although the file does not mention it, so
    // LoadFromWQX merges into the collection and does not clear it first.
    EXPECT_EQ(IdsOf(props), (std::vector<WyxId>{0x1005, 0x1100, 0x118E, 0x1301}));
    EXPECT_EQ(props.GetProperty(0x1005)->GetValue(), "5");
    EXPECT_TRUE(props.GetProperty(0x1005)->IsSaveNeeded());

    TMProperty& name = *props.GetProperty(0x1301);
    EXPECT_EQ(name.ObjectId, "TYPE6fixture-name");
    EXPECT_EQ(name.GetValue(), "Hilltop");
    EXPECT_FALSE(name.IsSaveNeeded());
    EXPECT_TRUE(name.IsSyncNeeded());  // "2"
    EXPECT_DOUBLE_EQ(name.LastSeen, EncodeDateTime(2024, 3, 7, 9, 5, 4, 7));
    EXPECT_EQ(name.UndoValue, "Valley");
    EXPECT_EQ(name.ReceivedCount, 12);

    TMProperty& address = *props.GetProperty(0x118E);
    EXPECT_EQ(address.GetValue(), "18");
    EXPECT_FALSE(address.IsSyncNeeded());  // "-1"
    EXPECT_EQ(address.LastSeen, 0.0);      // a 20-character stamp
    EXPECT_EQ(address.ReceivedCount, 0);   // "many" keeps the count
    EXPECT_EQ(address.UndoValue, "18");    // missing: the value after loading

    TMProperty& frequency = *props.GetProperty(0x1100);
    EXPECT_EQ(frequency.GetValue(), "433950");
    EXPECT_TRUE(IsObjectIdOfType(frequency.ObjectId, 6));

    // Written to a file and read into a fresh collection, every property comes back.
    test::TempFolder folder;
    TXMLFile out;
    TQVXMLNode* modemNode = out.AddNode("Modem");
    // The element keeps the undo value from before the save; saving then makes the value the
    // undo value in memory.
    std::map<WyxId, std::string> writtenUndo;
    for (auto& [id, p] : props.Properties)
        writtenUndo[id] = p->UndoValue;
    // Saving also clears the save marks, so the undo values had to be collected before this call.
    props.SaveToWQX(modemNode->AddChild("Properties"));
    EXPECT_EQ(props.GetProperty(0x1005)->UndoValue, "5");
    EXPECT_FALSE(props.IsModified());
    const std::string path = folder.File("modem.wqx");
    {
        const std::string text = out.SaveToText();
        // Binary mode keeps the C library from translating line ends, so the file holds exactly
        // the bytes of the text.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    TXMLFile in;
    ASSERT_TRUE(in.LoadFromFile(path));
    TMPropertyCollection back(&modem);
    back.LoadFromWQX(in.GetNodeByName("Properties"));
    // An assertion rather than an expectation, because GetProperty in the loop would quietly
    // create any property that was not read back.
    ASSERT_EQ(IdsOf(back), IdsOf(props));
    for (auto& [id, p] : props.Properties) {
        TMProperty& q = *back.GetProperty(id);
        EXPECT_EQ(q.ObjectId, p->ObjectId);
        EXPECT_EQ(q.GetValue(), p->GetValue());
        EXPECT_EQ(q.IsSyncNeeded(), p->IsSyncNeeded());
        EXPECT_EQ(q.UndoValue, writtenUndo[id]);
        EXPECT_EQ(q.ReceivedCount, p->ReceivedCount);
        // The time has passed through its text form, so it is compared within a tolerance and not
        // bit for bit.
        EXPECT_NEAR(q.LastSeen, p->LastSeen, 1e-8);
    }
    // A missing "Properties" element arrives as null and must leave the collection as it is.
    back.LoadFromWQX(nullptr);
    EXPECT_EQ(back.GetCount(), props.GetCount());
}

TEST_F(PropertyCollectionTest, VersionOneModemSection)
{
    TIniFile ini(std::string(WYX_TEST_DATA) + "/modem_v10.wqm");
    // Created before the load, so that the message about the bad item is recorded here for the
    // checks below.
    TScriptedDialogs dialogs;
    props.GetProperty(0x1007);  // replaced: loading clears the collection first
    props.LoadFromIni(ini, "TYPE0modem-a");

    // The load reports the bad item once and then carries on. The assertion comes first because
    // Last needs at least one recorded dialog.
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, "Invalid file format");
    // 1.256 after the bad item is not read from "Parameters", but its property section is; the
    // stray section name gives the no-ID property.
    EXPECT_EQ(IdsOf(props), (std::vector<WyxId>{0x1100, 0x118E, 0x1301, kWyxNoId}));
    EXPECT_EQ(props.GetProperty(0x1301)->GetValue(), "Hilltop");
    EXPECT_EQ(props.GetProperty(0x118E)->GetValue(), "18");
    EXPECT_EQ(props.GetProperty(0x1301)->GetParent(), &modem);
    TMProperty& frequency = *props.GetProperty(0x1100);
    EXPECT_EQ(frequency.GetValue(), "433950");
    // Unlike a plain value load, the property section restores the saved state: the value 433950
    // is still marked for saving, with 433925 as its undo value.
    EXPECT_TRUE(frequency.IsSaveNeeded());
    EXPECT_EQ(frequency.UndoValue, "433925");
    EXPECT_EQ(frequency.ReceivedCount, 7);
    EXPECT_EQ(frequency.AlarmCount, 3);
    EXPECT_EQ(frequency.GetParent(), &modem);
}
