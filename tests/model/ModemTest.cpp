// Modems: identity, addresses, terminal addresses, filter slots, received values, the save and
// sync state, and copies.

#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "filter/WYXFilter.h"
#include "foundation/WellKnownIds.h"
#include "foundation/ObjectId.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Drives modems through their setters and received values, then checks both the stored state and
// who was told about it. Most tests take a modem from AddModem, so it belongs to the fixture's
// network. They then read the fixture's counters: changes, networkFrame.updates and the recorded
// dialogs. Those counters keep running during setup, so ResetCounts or dialogs.Clear has to come
// after setup and before the call being tested. A few tests build a modem without a network to pin
// down what happens when there is no parent to ask.
class ModemTest : public NetworkTest {};

// Gives each filter its own recognisable record, so that a slot filled from the wrong filter or
// the wrong offset shows up in a byte comparison.
std::unique_ptr<TWYXFilter> MakeFilter(int id, const std::string& name)
{
    auto filter = std::make_unique<TWYXFilter>();
    filter->SetId(id);
    filter->SetName(name);
    // The cast keeps the low eight bits. Id 3 gives 49 to 64, repeated every 16 bytes; Id 70000
    // gives 1 to 16, because 70000 * 16 is a multiple of 256.
    for (int i = 0; i < TWYXFilter::kRecordSize; ++i)
        filter->Record[static_cast<size_t>(i)] = static_cast<uint8_t>(id * 16 + i % 16 + 1);
    return filter;
}

// Copies by length and not up to a terminator, so zero bytes inside the record survive. The caller
// must keep first + count within the record.
std::string Bytes(const TWYXFilter& filter, int first, int count)
{
    return std::string(reinterpret_cast<const char*>(filter.Record.data()) + first, static_cast<size_t>(count));
}

// Counts both kinds of step alike and drops their texts. The maximum starts at -1, so a test can
// tell "SetMax was never called" from a maximum of 0.
class ProgressRecorder : public TWYXProgressTracker {
public:
    int GetPosition() override { return position; }
    void Step(const std::string&) override { ++position; }
    void Step() override { ++position; }
    void SetPosition(int p, const std::string&) override { position = p; }
    void SetMax(int m) override { max = m; }
    int position = 0;
    int max = -1;
};

TEST_F(ModemTest, NewModemHasOnlyAnEmptyAddressAndNeedsEverything)
{
    TMModem modem;
    EXPECT_EQ(modem.Properties.GetCount(), 1);
    EXPECT_TRUE(modem.Properties.Contains(kIdModemAddress));
    EXPECT_EQ(modem.GetAddress(), 0);
    EXPECT_EQ(modem.GetName(), "");
    EXPECT_TRUE(modem.IsSyncNeeded());
    // Needing a sync and having unchanged settings are separate states: a modem that was never
    // synchronised reports both as true.
    EXPECT_TRUE(modem.IsSettingsUnchanged());
    EXPECT_EQ(modem.GetRoleText(), "Substation");
    // -1 and not 0 is the starting position, so a modem at 0 can be told from one that was never
    // placed.
    EXPECT_EQ(modem.X, -1);
    EXPECT_EQ(modem.Y, -1);
    EXPECT_EQ(modem.GetFilterName(), "Protocol");
    EXPECT_EQ(modem.GetNetwork(), nullptr);
    EXPECT_TRUE(IsObjectIdOfType(modem.ObjectId, otModem));
}

TEST_F(ModemTest, NameIsTrimmedNotifiedAndReportedToTheNetwork)
{
    TMModem* modem = AddModem("x", 2);
    CountingFrame frame;
    modem->Attach(&frame);
    ResetCounts();
    // Only the ends are trimmed; the tab between the words is part of the name and stays.
    modem->SetName("  Hill\ttop \r\n");
    EXPECT_EQ(modem->GetName(), "Hill\ttop");
    EXPECT_EQ(frame.updates, 1);
    EXPECT_EQ(networkFrame.updates, 1);  // through the parent
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(modem->GetProperty(kIdModemName)->IsSaveNeeded());
}

TEST_F(ModemTest, RoleTextsAreExact)
{
    // The order matters: "master station" follows "Mobile", so it proves that an unknown text sets
    // the role back to Substation and does not leave the previous role in place. Matching is
    // case-sensitive.
    const struct {
        const char* text;
        TdModemRole role;
    } cases[] = {{"Master Station", roleMasterStation}, {"Repeater", roleRepeater}, {"Mobile", roleMobile},
                 {"master station", roleSubstation}, {"Substation", roleSubstation}, {"", roleSubstation}};
    TMModem modem;
    for (const auto& c : cases) {
        modem.SetRoleText(c.text);
        EXPECT_EQ(modem.GetRole(), c.role) << c.text;
    }
    // A number that is no role also reads as Substation, so the text is never empty for it.
    EXPECT_EQ(ModemRoleText(7), "Substation");
}

TEST_F(ModemTest, AddressOfTheMasterReachesEveryModemAndThePrototype)
{
    TMModem* master = AddModem("M", 1);
    TMModem* other = AddModem("A", 2);
    network->SetMaster(master);
    master->GetProperty(kIdMasterAddress)->SetSaveNeeded(false);
    // Cleared after SetMaster, so that a routing change seen below can only come from SetAddress.
    network->RoutingChanged = false;
    ResetCounts();

    master->SetAddress(7);
    EXPECT_EQ(master->GetAddress(), 7);
    EXPECT_TRUE(network->RoutingChanged);
    // The network's connection and the master's own connection both carry the address, whichever
    // of the two is in use.
    EXPECT_EQ(network->GetComm()->OwnAddress, 7);
    EXPECT_EQ(master->Connection.OwnAddress, 7);
    EXPECT_EQ(other->GetProperty(kIdMasterAddress)->GetValue(), "7");
    EXPECT_EQ(network->GetPrototype()->GetProperty(kIdMasterAddress)->GetValue(), "7");
    EXPECT_EQ(networkFrame.updates, 0);  // the modem itself is not notified

    // The same address again: no routing change, but the master address is spread again.
    network->RoutingChanged = false;
    // Plants a stale master address in the other modem. Without it the second SetAddress(7) would
    // have nothing to repair and the test could not see the spreading.
    other->GetProperty(kIdMasterAddress)->LoadValue("1");
    changes = 0;
    master->SetAddress(7);
    EXPECT_FALSE(network->RoutingChanged);
    EXPECT_EQ(other->GetProperty(kIdMasterAddress)->GetValue(), "7");
    EXPECT_GE(changes, 1);

    // Not the master: only its own address.
    other->SetAddress(9);
    // The other modem now has address 9, yet the master address held by the master is still 7.
    EXPECT_EQ(master->GetProperty(kIdMasterAddress)->GetValue(), "7");
    EXPECT_EQ(other->Connection.OwnAddress, 9);
}

TEST_F(ModemTest, TerminalAddresses)
{
    TMModem* modem = AddModem("A", 2);
    ResetCounts();
    modem->AddTerminal(1);
    modem->AddTerminal(300);
    // Duplicates are accepted: the list is now 1, 300, 1, and a search by address finds the first
    // of them.
    modem->AddTerminal(1);
    EXPECT_EQ(changes, 6);  // each: the routing change and the change itself
    EXPECT_EQ(networkFrame.updates, 3);
    EXPECT_TRUE(network->RoutingChanged);
    EXPECT_TRUE(modem->Modified);
    EXPECT_EQ(modem->IndexOfTerminal(1), 0);
    EXPECT_EQ(modem->IndexOfTerminal(5), -1);
    // Index 3 is one past the last of three entries; reading there gives 0 and does not throw.
    EXPECT_EQ(modem->GetTerminal(3), 0u);
    // The argument is an index and not an address: this removes the third entry, the second 1, and
    // leaves 1,300.
    modem->DeleteTerminal(2);
    EXPECT_EQ(modem->GetTerminalsText(0), "1,300");
    modem->SetTerminal(0, 2);
    EXPECT_EQ(modem->GetTerminalsText(0), "2,300");
    modem->DeleteTerminal(5);  // out of range: nothing
    EXPECT_EQ(modem->GetTerminalCount(), 2);

    // Without a network the text is empty, even though an address has just been added.
    TMModem alone;
    alone.AddTerminal(4);
    EXPECT_EQ(alone.GetTerminalsText(0), "");
}

TEST_F(ModemTest, SevenFiltersGiveOneMessageAndFillTheFiveSlotsFromTheRecords)
{
    TWYXFilterSet set;
    for (int i = 1; i <= 7; ++i)
        set.AddFilter(MakeFilter(i, "F" + std::to_string(i)));
    TMModem* modem = AddModem("A", 2);
    dialogs.Clear();

    modem->SetFilterSet(&set);

    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, TMModem::kTooManyFiltersText);
    // The slots limit only what goes to the modem; its filter set keeps all seven filters.
    EXPECT_EQ(modem->GetFilterSet()->GetCount(), 7);
    EXPECT_TRUE(modem->Modified);
    for (int slot = 0; slot < kFilterSlotCount; ++slot) {
        // Slot and filter share the index. The record is cut into bytes 0 to 13 for the header, 14
        // to 53 for the lines and 54 to 63 for the extension, while the name slot holds "Id:Name",
        // such as "1:F1" in slot 0.
        const TWYXFilter& f = *set.GetFilter(slot);
        SCOPED_TRACE(slot);
        EXPECT_EQ(modem->GetProperty(kIdFilterHeaderBase + slot)->Parameter.GetValueBytes(), Bytes(f, 0, 14));
        EXPECT_EQ(modem->GetProperty(kIdFilterLinesBase + slot)->Parameter.GetValueBytes(), Bytes(f, 14, 40));
        EXPECT_EQ(modem->GetProperty(kIdFilterExtensionBase + slot)->Parameter.GetValueBytes(), Bytes(f, 54, 10));
        EXPECT_EQ(modem->GetProperty(kIdFilterNameBase + slot)->GetValue(), std::to_string(slot + 1) + ":F" + std::to_string(slot + 1));
    }
}

TEST_F(ModemTest, EmptySlotsGetZeroBytesAndAnUnmarkedName)
{
    TWYXFilterSet set;
    set.AddFilter(MakeFilter(3, "Telemetry"));
    set.AddFilter(MakeFilter(4, "Other"));
    TMModem* modem = AddModem("A", 2);
    dialogs.Clear();
    modem->SetFilterSet(&set);
    EXPECT_EQ(dialogs.Count(), 0u);
    // The position in the set picks the slot, not the Id: filter 3 comes first and lands in slot
    // 0.
    EXPECT_EQ(modem->GetProperty(kIdFilterNameBase)->GetValue(), "3:Telemetry");
    for (int slot = 2; slot < kFilterSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // An empty slot's name is set without marks, but its zeroed header is marked for sync, so
        // a filter that used to be there still gets overwritten in the device.
        TMProperty* name = modem->GetProperty(kIdFilterNameBase + slot);
        EXPECT_EQ(name->GetValue(), "0:");
        EXPECT_FALSE(name->IsSaveNeeded());
        EXPECT_FALSE(name->IsSyncNeeded());
        TMProperty* header = modem->GetProperty(kIdFilterHeaderBase + slot);
        EXPECT_EQ(header->Parameter.GetValueBytes(), std::string(14, '\0'));
        EXPECT_TRUE(header->IsSyncNeeded());
    }
    modem->SetFilterSet(nullptr);  // nothing changes
    EXPECT_EQ(modem->GetFilterSet()->GetCount(), 2);
}

TEST_F(ModemTest, AFilterNoSlotTakesLeavesItsSlotEmptyAndIsNamed)
{
    // The second filter's name is one character too long, the third's Id is not 16 bits.
    TWYXFilterSet set;
    set.Name = "Plant protocol";
    set.AddFilter(MakeFilter(3, "Telemetry"));
    set.AddFilter(MakeFilter(5, std::string(32, 'N')));
    set.AddFilter(MakeFilter(70000, "Gamma"));
    // Both limits at once: 65535 and 31 characters are the largest values still accepted.
    set.AddFilter(MakeFilter(65535, std::string(31, 'M')));
    TMModem* modem = AddModem("A", 2);
    dialogs.Clear();
    modem->SetFilterSet(&set);

    // Both refusals share one message, which counts filters from 1: slot 1 is reported as Filter
    // 2.
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text,
              "These filters of the protocol \"Plant protocol\" cannot be written into the modem; their slots are "
              "left empty:\r\n  Filter 2 \"" + std::string(32, 'N') + "\": The filter name \"" + std::string(32, 'N') +
                  "\" has 32 characters: a modem takes at most 31.\r\n  Filter 3 \"Gamma\": The filter ID 70000 is "
                  "outside 0 to 65535, the IDs a modem takes.");
    EXPECT_EQ(modem->GetFilterSet()->GetCount(), 4);
    EXPECT_EQ(modem->GetProperty(kIdFilterNameBase)->GetValue(), "3:Telemetry");
    // A refused filter leaves a gap and does not move the later ones up, so the fourth filter
    // stays in slot 3.
    EXPECT_EQ(modem->GetProperty(kIdFilterNameBase + 3)->GetValue(), "65535:" + std::string(31, 'M'));
    // The refused filters' slots hold no filter: name and record agree.
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(modem->GetProperty(kIdFilterNameBase + slot)->GetValue(), "0:");
        EXPECT_EQ(modem->GetProperty(kIdFilterHeaderBase + slot)->Parameter.GetValueBytes(), std::string(14, '\0'));
        EXPECT_EQ(modem->GetProperty(kIdFilterLinesBase + slot)->Parameter.GetValueBytes(), std::string(40, '\0'));
        EXPECT_EQ(modem->GetProperty(kIdFilterExtensionBase + slot)->Parameter.GetValueBytes(),
                  std::string(10, '\0'));
    }
}

TEST_F(ModemTest, ValuesWithAnUnknownIdAreAppliedButRaiseWithoutNotifying)
{
    TMModem* modem = AddModem("A", 2);
    CountingFrame frame;
    modem->Attach(&frame);
    // The unknown ID sits in the middle, so the model arriving after it shows that the remaining
    // values are applied before the exception is raised.
    TdWYXValues values{{kIdModemName, "Relay"}, {0, "?"}, {kIdModel, "ZORVAMAX VQ"}};
    TdWYXValues unknown;
    ProgressRecorder progress;
    try {
        modem->SetValues(values, &unknown, &progress);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), TMModem::kUnknownIdReceivedText);
    }
    EXPECT_EQ(modem->GetName(), "Relay");
    EXPECT_EQ(modem->GetModel(), "ZORVAMAX VQ");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].ID, 0);
    // The unknown value counts as a step too, so progress still reaches its maximum.
    EXPECT_EQ(progress.max, 3);
    EXPECT_EQ(progress.position, 3);
    EXPECT_EQ(frame.updates, 0);
    EXPECT_EQ(modem->GetLastSync(), 0.0);
}

TEST_F(ModemTest, ReceivedValuesStampTheSyncOnlyWhenNothingIsPending)
{
    TMModem* modem = AddModem("A", 2);  // name and address are pending
    ResetCounts();
    // Receiving the name clears its own pending mark only; the time is stamped once the address
    // has come back as well.
    modem->SetValues({{kIdModemName, "A"}}, nullptr, nullptr);
    EXPECT_EQ(modem->GetLastSync(), 0.0);  // the address is still to be sent
    EXPECT_EQ(networkFrame.updates, 1);
    EXPECT_EQ(changes, 0);  // received values never request a check
    modem->SetValues({{kIdModemAddress, "2"}}, nullptr, nullptr);
    EXPECT_GT(modem->GetLastSync(), 0.0);
    EXPECT_FALSE(modem->IsSyncNeeded());
    modem->SetSyncNeeded(true);
    EXPECT_TRUE(modem->IsSyncNeeded());
    // Even an empty answer clears the forced sync request, as no property is pending any more.
    modem->SetValues({}, nullptr, nullptr);
    EXPECT_FALSE(modem->IsSyncNeeded());
}

TEST_F(ModemTest, ModifiedStateFollowsFlagConnectionAndProperties)
{
    TMModem* modem = AddModem("A", 2);
    network->ResetModified();
    // ResetModified is paired with saving the connection, because unsaved connection settings also
    // count as a modification.
    network->GetComm()->Save();
    EXPECT_FALSE(modem->IsModified());
    modem->SetX(5);
    EXPECT_TRUE(modem->IsModified());
    modem->ClearModified();
    modem->SetX(5);  // unchanged
    EXPECT_FALSE(modem->IsModified());

    network->GetComm()->Timeout = 1234;  // the network's connection is the modem's in mode 0
    EXPECT_TRUE(modem->IsModified());
    // From here the modem stops looking at the network's connection, whose timeout change is still
    // unsaved; only its own connection counts.
    modem->SetConnectionMode(cmOwn);
    modem->ClearModified();
    modem->Connection.Save();
    EXPECT_FALSE(modem->IsModified());
    modem->GetProperty(kIdModel)->SetValue("X");
    EXPECT_TRUE(modem->IsModified());

    // The modem's own connection counts for its network too.
    network->ResetModified();
    network->GetComm()->Save();
    EXPECT_FALSE(network->IsModified());
    modem->Connection.Timeout = 99;
    EXPECT_TRUE(modem->IsModified());
    EXPECT_TRUE(network->IsModified());
}

TEST_F(ModemTest, AConnectionModeThatTheProgramNeverSetsUsesTheNetworksConnection)
{
    TMModem* modem = AddModem("A", 2);
    // Each of these values is cast in unchecked, as a damaged file might supply it; anything but
    // cmOwn falls back to the network.
    for (int32_t mode : {0, 2, -1, 77}) {
        modem->Connection.ConnectionMode = static_cast<TdConnectionMode>(mode);
        EXPECT_EQ(modem->GetConnection(), network->GetComm()) << mode;
    }
    modem->Connection.ConnectionMode = cmOwn;
    EXPECT_EQ(modem->GetConnection(), &modem->Connection);
    TMModem alone;
    alone.Connection.ConnectionMode = static_cast<TdConnectionMode>(5);
    // With neither its own connection in use nor a network there is no connection at all, and
    // IsModified has to cope with that null.
    EXPECT_EQ(alone.GetConnection(), nullptr);
    EXPECT_FALSE(alone.IsModified());
}

TEST_F(ModemTest, CloneCopiesSettingsButNotTerminalsSyncOrViews)
{
    TMModem* modem = AddModem("A", 5);
    modem->AddTerminal(1);
    modem->AddTerminal(2);
    modem->AddTerminal(3);
    modem->SetX(10);
    modem->SetY(20);
    modem->SetValues({}, nullptr, nullptr);
    modem->SetRole(roleRepeater);
    ResetCounts();

    std::unique_ptr<TMModem> clone = modem->Clone();
    EXPECT_NE(clone->ObjectId, modem->ObjectId);
    EXPECT_TRUE(IsObjectIdOfType(clone->ObjectId, otModem));
    EXPECT_EQ(clone->GetTerminalCount(), 0);
    EXPECT_EQ(clone->GetAddress(), 5);
    EXPECT_EQ(clone->GetName(), "A");
    EXPECT_EQ(clone->X, 10);
    EXPECT_EQ(clone->Y, 20);
    EXPECT_EQ(clone->GetRole(), roleRepeater);
    EXPECT_EQ(clone->GetLastSync(), 0.0);
    EXPECT_TRUE(clone->IsSettingsUnchanged());
    EXPECT_FALSE(clone->Modified);
    // Counts were reset just before, so this one report comes from cloning itself.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clone->GetConnection(), network->GetComm());
}

TEST_F(ModemTest, CloneOfAWatchedModemOutlivesTheOriginalAndItsView)
{
    // Held by the test and not added to the network, so that it can be destroyed below while the
    // view is still attached.
    auto original = std::make_unique<TMModem>(network.get());
    original->SetName("A");
    CountingFrame originalView;
    original->Attach(&originalView);
    std::unique_ptr<TMModem> clone = original->Clone();
    EXPECT_TRUE(clone->GetFrames().empty());
    EXPECT_TRUE(clone->Properties.GetProperty(kIdModemName)->GetFrames().empty());
    original.reset();

    // Starts the count afresh, so only notifications caused by the clone would show.
    originalView.updates = 0;
    clone->SetName("B");
    clone->SetValues({{kIdModemName, "C"}}, nullptr, nullptr);
    EXPECT_EQ(originalView.updates, 0);
    // The destroyed modem and its properties must have left the view's list, or the view would
    // keep pointers to freed objects.
    EXPECT_TRUE(originalView.AttachedSubjects().empty());
}

TEST_F(ModemTest, SerialNumberIsTakenWithoutMarksAndItsIdComesFromTheDeviceModel)
{
    TMModem* modem = AddModem("A", 2);
    modem->SetSerial("SN-1");
    EXPECT_EQ(modem->GetSerial(), "SN-1");
    EXPECT_FALSE(modem->GetProperty(kIdSerialNumber)->IsSaveNeeded());
    EXPECT_EQ(modem->GetSerialNumberId(), 0x128C);
}

TEST_F(ModemTest, PendingEncryptionKeysAreMaskedInTheSyncText)
{
    TMModem* modem = AddModem("A", 2);
    constexpr WyxId kKey = 0x11AA;
    // Guards the test's premise: for an ID that is no key, the masking checks below would say
    // nothing.
    ASSERT_TRUE(IsCryptoKeyId(kKey));
    modem->GetProperty(kKey)->SetValue("TopSecretKey");
    const std::string text = modem->Properties.GetSyncNeededText();
    EXPECT_NE(text.find(kMaskedValueText), std::string::npos) << text;
    EXPECT_EQ(text.find("TopSecretKey"), std::string::npos) << text;
    // The address 2 is still pending from AddModem and appears in plain text.
    EXPECT_NE(text.find(" = 2\r\n"), std::string::npos) << text;  // other values stay readable
}

TEST_F(ModemTest, WriteOnlyNamesAreSortedAndKeptByTheModem)
{
    TMModem* modem = AddModem("A", 2);
    // Called for its side effect: asking for a property puts it into the modem. Only three of
    // these four end up in the list.
    for (const char* id : {"1.3090", "1.3072", "1.426", "1.769"})
        modem->GetProperty(StringToWyxId(id));
    const TStringList& names = modem->GetWriteOnlyNames(1);
    ASSERT_EQ(names.Count(), 3);
    for (int i = 1; i < names.Count(); ++i)
        EXPECT_LE(CompareText(names[i - 1], names[i]), 0) << names[i - 1] << " / " << names[i];
    // The caller gets a reference to the modem's own list, so it must not outlive the modem, and a
    // later call may change its contents.
    EXPECT_EQ(&names, &modem->WriteOnlyNames);
    EXPECT_EQ(modem->GetWriteOnlyNames(0).Count(), 0);
}

}  // namespace
