// The protocol of a network chosen with "Select Protocol" in the main window and synchronised
// from the modem page, against the real wyxserial serving the simulated network of the wyxsim
// program: every filter of a chosen protocol reaches the modem's slots, or the person is told
// which cannot and why before anything is sent; a slot whose name cannot be written is not
// written at all; and the synchronised modem leaves the to-do list.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../foundation/TempFolder.h"
#include "ChainNetwork.h"
#include "MainWindowSupport.h"
#include "ModalDialogSupport.h"
#include "ModemTimeouts.h"
#include "Screenshots.h"
#include "SerialServerFixture.h"
#include "SimOptions.h"
#include "SimProcess.h"
#include "filter/WYXFilterFile.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "model/MSystemThread.h"
#include "operations/WYXOperations.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXParameter.h"
#include "setup/FormProtocol.h"
#include "setup/FrameModemView.h"
#include "setup/FrameToDoView.h"
#include "setup/SetupProgram.h"
#include "ui_common/FormProgress.h"

using namespace wyx;

namespace {

constexpr const char* kSaved = "Settings were succesfully saved into modem's Non-Volatile Memory (NVM)";
constexpr const char* kProblems = "There were some problems with the operation: ";
const std::string kLongName(32, 'N');  // one character more than a slot's name holds

// A filter whose record bytes tell it apart from every other.
std::unique_ptr<TWYXFilter> MakeFilter(int id, const std::string& name, uint8_t seed)
{
    auto filter = std::make_unique<TWYXFilter>();
    filter->SetId(id);
    filter->SetName(name);
    filter->SetMaxLen(static_cast<uint16_t>(100 + seed));
    filter->SetSendTo(static_cast<uint16_t>(seed));
    TWYXFilterLine line;
    line.SetType("addr", 1);
    line.SetPosition(seed);
    filter->AddLine(line);
    filter->SetDiscardFromStart(seed);
    return filter;
}

// The protocol "Good" with two filters that every slot takes, and "Faulty", whose second filter's
// name and third filter's Id no slot takes.
void AddPlantProtocols(TWYXFilterFile& file)
{
    TWYXFilterSet* good = file.AddFilterSet(std::make_unique<TWYXFilterSet>());
    good->Name = "Good";
    good->AddFilter(MakeFilter(3, "Alpha", 1));
    good->AddFilter(MakeFilter(4, "Beta", 2));
    TWYXFilterSet* faulty = file.AddFilterSet(std::make_unique<TWYXFilterSet>());
    faulty->Name = "Faulty";
    faulty->AddFilter(MakeFilter(3, "Alpha", 1));
    faulty->AddFilter(MakeFilter(5, kLongName, 3));
    faulty->AddFilter(MakeFilter(70000, "Gamma", 4));
}

std::string Record(const TWYXFilter& filter, int first, int count)
{
    return std::string(reinterpret_cast<const char*>(filter.Record.data()) + first, static_cast<size_t>(count));
}

// The bytes a filter puts into the four properties of its slot, in header, lines, name,
// extension order; an empty slot's without a filter.
std::array<std::string, 4> SlotBytes(const TWYXFilter* filter, WyxId nameId)
{
    TWYXParameter name;
    name.SetID(nameId);
    name.SetValue(filter ? std::to_string(filter->GetId()) + ":" + filter->GetName() : std::string("0:"));
    if (!filter)
        return {std::string(14, '\0'), std::string(40, '\0'), name.GetValueBytes(), std::string(10, '\0')};
    return {Record(*filter, 0, 14), Record(*filter, 14, 40), name.GetValueBytes(), Record(*filter, 54, 10)};
}

std::array<WyxId, 4> SlotIds(int slot)
{
    const auto at = [slot](WyxId base) { return static_cast<WyxId>(base + slot); };
    return {at(kIdFilterHeaderBase), at(kIdFilterLinesBase), at(kIdFilterNameBase), at(kIdFilterExtensionBase)};
}

class ProtocolFilters : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));

        // The modem holds empty lines and names in its slots besides the profile's headers and
        // extensions, and a master address; every request it receives is a line of its log.
        std::vector<std::string> args{"--profile", "m4q:1", "--verbose", "--value",
                                      "1:" + WyxIdToString(kIdMasterAddress) + "=u16:1"};
        for (int slot = 0; slot < kFilterSlotCount; ++slot) {
            const auto empty = SlotBytes(nullptr, static_cast<WyxId>(kIdFilterNameBase + slot));
            for (int part : {1, 2}) {
                std::string hex;
                for (unsigned char c : empty[static_cast<size_t>(part)])
                    hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
                args.push_back("--value");
                args.push_back("1:" + WyxIdToString(SlotIds(slot)[static_cast<size_t>(part)]) + "=hex:" + hex);
            }
        }
        simLog_ = folder_.File("wyxsim.log");
        sim_ = std::make_unique<sim::TSimProcess>(std::string(WYX_PROGRAM_DIR) + "/wyxsim", args,
                                                  std::vector<std::string>{}, std::chrono::seconds(10), simLog_);
        ASSERT_FALSE(sim_->SlavePath().empty()) << "wyxsim did not start";
        server_ = std::make_unique<sim::TSerialServerFixture>(
            std::vector<sim::TServerPortSection>{{"COM1", sim_->SlavePath()}}, sim::AnsweringServerSettings());
        ASSERT_TRUE(server_->Start()) << "wyxserial does not answer";

        // The protocols are read from a folder of this test.
        AddPlantProtocols(protocols_);
        std::ofstream(folder_.File("plant.xml"), std::ios::binary) << protocols_.ToXMLText();
        form().ProtocolForm->SetFolder(folder_.Path().string() + "/");

        system().SetName("Plant");
        network_ = test::AddChainNetwork(system(), "North", {"North 1", "North 2"});
        TWYXCommModule* comm = network_->GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_->Port();
        comm->SerialPort = "COM1";
        comm->Timeout = sim::kServerAnswerMs;
        master_ = network_->GetMaster();
        master_->SetSerial("SN-1");  // wyxsim's serial number of modem 1
        master_->GetProperty(kIdModel)->SetReceivedValue("ZORVALINK M4Q WYX");
        master_->SetAddress(1);
        network_->GetModem(1)->SetAddress(2);
        form().TreeView()->RefreshView();
    }
    void TearDown() override
    {
        person_.stop();
        MainWindowTest::TearDown();
        server_.reset();
        sim_.reset();
    }

    const TWYXFilterSet& Protocol(const char* name) const
    {
        for (int i = 0; i < protocols_.GetCount(); ++i)
            if (protocols_.GetFilterSet(i)->Name == name)
                return *protocols_.GetFilterSet(i);
        throw std::runtime_error(name);
    }
    // "Select Protocol" on North, the protocol of that name picked in the real dialog.
    void SelectProtocol(const char* name)
    {
        Click(Node("North"));
        bool picked = false;
        test::WhenModal<TProtocolForm>([&](TProtocolForm& dialog) {
            auto* list = dialog.findChild<QComboBox*>("ComboBoxProtocol");
            list->setCurrentIndex(list->findText(QString::fromLatin1(name)));
            test::Screenshot(&dialog, "wyxpc_protocol_chosen");
            picked = list->currentIndex() >= 0;
            dialog.findChild<QPushButton*>("ButtonOk")->click();
        });
        form().ExecuteAction("NetworkProtocol");
        ASSERT_TRUE(picked) << name;
    }
    // The person presses OK whenever the progress window waits for it, keeping what it showed.
    void Synchronize()
    {
        QObject::connect(&person_, &QTimer::timeout, [this] {
            TProgressForm& progress = program_->ProgressForm();
            if (progress.IsWaiting()) {
                const QString details = progress.findChild<QPlainTextEdit*>("MemoDetails")->toPlainText();
                shown_ += details.toStdString() + "\n----\n";
                if (details.startsWith(kProblems))
                    test::Screenshot(&progress, "wyxpc_sync_filter_slot_held");
                progress.findChild<QPushButton*>("ButtonOk")->click();
            }
        });
        person_.start(10);
        Click(Node("North 1", Node("Modems", Node("North"))));
        auto* view = form().findChild<TMModemView*>("MModemView1");
        ASSERT_TRUE(view && view->ButtonSync->isVisible());
        view->ButtonSync->click();
        person_.stop();
        shown_.erase(std::remove(shown_.begin(), shown_.end(), '\r'), shown_.end());
    }
    // What the modem holds now, read through the server.
    std::string InModem(WyxId id)
    {
        TWYXOperations operations(network_->GetComm(), master_->GetConnection());
        network_->GetComm()->SetCommandMode(ccmRaw);
        TWYXParameter value;
        value.SetID(id);
        value.SetValue(operations.GetValue(0, id).Value);
        return value.GetValueBytes();
    }
    // The IDs the simulated modem received a SETVAL of, from its log.
    std::set<std::string> SimReceivedSets() const { return sim::SetValIdsInLog(simLog_); }
    // The captions of the to-do list of North once a check run after this call has rebuilt it.
    std::vector<std::string> ToDo()
    {
        Click(Node("North"));
        const int checksBefore = system().CheckThread->CheckCount();
        system().RequestNetworkCheck();
        EXPECT_TRUE(test::WaitUntil([&] { return system().CheckThread->CheckCount() > checksBefore; }));
        QApplication::processEvents();
        std::vector<std::string> texts;
        TMToDoView* todo = form().ToDoView();
        for (int i = 0; i < todo->ButtonCount(); ++i)
            texts.push_back(todo->Button(i)->text().toStdString());
        return texts;
    }
    static bool Lists(const std::vector<std::string>& todo, const std::string& item)
    {
        return std::any_of(todo.begin(), todo.end(), [&](const std::string& text) {
            return text.size() >= item.size() && text.compare(text.size() - item.size(), item.size(), item) == 0;
        });
    }
    bool AnySlotPending() const
    {
        for (int slot = 0; slot < kFilterSlotCount; ++slot)
            for (WyxId id : SlotIds(slot))
                if (master_->Properties.Contains(id) && master_->GetProperty(id)->IsSyncNeeded())
                    return true;
        return false;
    }

    test::TempFolder folder_;
    std::string simLog_;
    TWYXFilterFile protocols_;
    std::unique_ptr<sim::TSimProcess> sim_;
    std::unique_ptr<sim::TSerialServerFixture> server_;
    TMNetwork* network_ = nullptr;
    TMModem* master_ = nullptr;
    QTimer person_;
    std::string shown_;
};

}  // namespace

TEST_F(ProtocolFilters, EveryFilterOfAChosenProtocolReachesTheModemsSlots)
{
    ASSERT_TRUE(Lists(ToDo(), "Synchronize North 1"));
    SelectProtocol("Good");
    EXPECT_EQ(dialogs_.Count(), 0u) << dialogs_.Last().text;
    EXPECT_EQ(network_->GetFilterSet()->Name, "Good");
    Synchronize();

    EXPECT_NE(shown_.find(kSaved), std::string::npos) << shown_;
    EXPECT_EQ(shown_.find(kProblems), std::string::npos) << shown_;
    const TWYXFilterSet& good = Protocol("Good");
    for (int slot = 0; slot < kFilterSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const std::array<WyxId, 4> ids = SlotIds(slot);
        const auto expected = SlotBytes(good.GetFilter(slot), ids[2]);
        for (size_t part = 1; part < ids.size(); ++part)
            EXPECT_EQ(InModem(ids[part]), expected[part]) << WyxIdToString(ids[part]);
        // The modem rebuilds the header's last byte from the whole record; the model shows it.
        const std::string header = InModem(ids[0]);
        EXPECT_EQ(header.substr(0, 13), expected[0].substr(0, 13));
        EXPECT_EQ(master_->GetProperty(ids[0])->Parameter.GetValueBytes(), header);
    }
    EXPECT_FALSE(AnySlotPending());
    const std::vector<std::string> todo = ToDo();
    EXPECT_FALSE(Lists(todo, "Synchronize North 1"));
    EXPECT_TRUE(Lists(todo, "Synchronize North 2"));
}

TEST_F(ProtocolFilters, AProtocolWithFiltersNoSlotTakesIsNamedWhenChosenAndNotTaken)
{
    SelectProtocol("Faulty");
    ASSERT_EQ(dialogs_.Count(), 1u);
    EXPECT_EQ(dialogs_.Last().text,
              "The protocol \"Faulty\" cannot be written into the modem:\r\n"
              "  Filter 2 \"" + kLongName + "\": The filter name \"" + kLongName +
                  "\" has 32 characters: a modem takes at most 31.\r\n"
                  "  Filter 3 \"Gamma\": The filter ID 70000 is outside 0 to 65535, the IDs a modem takes.\r\n"
                  "The network keeps its protocol. Correct the filters in the filter editor and select the "
                  "protocol again.");
    EXPECT_EQ(network_->GetFilterSet()->GetCount(), 0);
    EXPECT_EQ(master_->GetFilterSet()->GetCount(), 0);
    EXPECT_FALSE(AnySlotPending());

    // The synchronisation writes nothing of it and the modem leaves the to-do list.
    Synchronize();
    EXPECT_NE(shown_.find(kSaved), std::string::npos) << shown_;
    const std::set<std::string> received = SimReceivedSets();
    for (int slot = 0; slot < kFilterSlotCount; ++slot)
        for (WyxId id : SlotIds(slot))
            EXPECT_EQ(received.count(WyxIdToString(id)), 0u) << WyxIdToString(id);
    EXPECT_FALSE(Lists(ToDo(), "Synchronize North 1"));
}

TEST_F(ProtocolFilters, ASlotWhoseNameCannotBeWrittenKeepsItsRecordBackAndShowsTheValue)
{
    // What an earlier version left in the model after "Faulty" was chosen: the record of every
    // filter pending, the names that did not convert stored empty.
    const TWYXFilterSet& faulty = Protocol("Faulty");
    master_->GetFilterSet()->Assign(&faulty);
    for (int slot = 0; slot < faulty.GetCount(); ++slot) {
        const TWYXFilter& filter = *faulty.GetFilter(slot);
        const std::array<WyxId, 4> ids = SlotIds(slot);
        master_->GetProperty(ids[0])->SetRawValue(Record(filter, 0, 14));
        master_->GetProperty(ids[1])->SetRawValue(Record(filter, 14, 40));
        master_->GetProperty(ids[2])->SetValue(std::to_string(filter.GetId()) + ":" + filter.GetName());
        master_->GetProperty(ids[3])->SetRawValue(Record(filter, 54, 10));
    }
    ASSERT_EQ(master_->GetProperty(kIdFilterNameBase + 2)->GetValue(), "");
    Synchronize();

    // The two slots are named with the values that failed and why; the first is written.
    EXPECT_NE(shown_.find("Filter slot 2 was not written: \"5:" + kLongName + "\" is refused. The filter name \"" +
                          kLongName + "\" has 32 characters: a modem takes at most 31. Its settings are loaded back "
                                      "from the modem.\n"),
              std::string::npos)
        << shown_;
    EXPECT_NE(shown_.find("Filter slot 3 was not written: \"70000:Gamma\" is refused. The filter ID 70000 is outside "
                          "0 to 65535, the IDs a modem takes. Its settings are loaded back from the modem.\n"),
              std::string::npos)
        << shown_;
    EXPECT_EQ(shown_.find("Invalid value \"\""), std::string::npos) << shown_;
    EXPECT_NE(shown_.find(kSaved), std::string::npos) << shown_;
    const std::set<std::string> received = SimReceivedSets();
    for (int slot = 0; slot < 3; ++slot)
        for (WyxId id : SlotIds(slot))
            EXPECT_EQ(received.count(WyxIdToString(id)), slot == 0 ? 1u : 0u) << WyxIdToString(id);
    // The held slots show what the modem holds, name and record of one filter, and nothing is
    // left pending.
    for (int slot : {1, 2}) {
        const auto empty = SlotBytes(nullptr, static_cast<WyxId>(kIdFilterNameBase + slot));
        const std::array<WyxId, 4> ids = SlotIds(slot);
        for (size_t part = 0; part < ids.size(); ++part) {
            EXPECT_EQ(InModem(ids[part]), empty[part]) << WyxIdToString(ids[part]);
            EXPECT_EQ(master_->GetProperty(ids[part])->Parameter.GetValueBytes(), empty[part])
                << WyxIdToString(ids[part]);
        }
    }
    EXPECT_FALSE(AnySlotPending());
    EXPECT_FALSE(Lists(ToDo(), "Synchronize North 1"));
}
