// Picking a to-do item in the main window's to-do view: the fix of a duplicate address reads
// and takes addresses in the notation of the network's protocol and refuses what does not fit,
// and "Add link to" draws the new link from the modem it names.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "UiTestSupport.h"
#include "filter/WYXFilter.h"
#include "filter/WYXFilterSet.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "setup/FrameGraphicalNetworkView.h"
#include "setup/FrameToDoView.h"
#include "ui_common/DrawPanel.h"

using namespace wyx;

namespace {

class ToDoItemActions : public test::MainWindowTest {
protected:
    // North: the master Hilltop at 1, Quarry at 2 and Ridge at 3, placed apart on the plane;
    // terminal addresses are entered as the protocol's entry says.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        network_ = system().AddNetwork();
        network_->SetName("North");
        int x = 40;
        for (const char* name : {"Hilltop", "Quarry", "Ridge"}) {
            TMModem* modem = network_->AddModem(std::make_unique<TMModem>(network_));
            modem->SetName(name);
            modem->X = x;
            modem->Y = 80;
            x += 160;
        }
        hilltop_ = network_->GetModem(0);
        quarry_ = network_->GetModem(1);
        ridge_ = network_->GetModem(2);
        network_->SetMasterQuiet(hilltop_);
        hilltop_->SetRole(roleMasterStation);
        for (uint16_t i = 0; i < 3; ++i)
            network_->GetModem(i)->SetAddress(static_cast<uint16_t>(i + 1));
        network_->Notify();
        form().TreeView()->RefreshView();
        Click(Node("North"));
    }
    void UseEntry(TWYXFilterEntry entry)
    {
        TWYXFilterSet set;
        set.Name = "Plant protocol";
        set.Entry = entry;
        set.AddFilter(std::make_unique<TWYXFilter>());
        network_->SetFilterSet(&set);
    }
    TMToDoView* todo() const { return form().ToDoView(); }
    // The to-do button whose text ends so, once a check run after this call has rebuilt the list
    // (checks run in this thread, so none is half done now); null when none came.
    QPushButton* ItemButton(const std::string& text)
    {
        const int checksBefore = system().CheckThread->CheckCount();
        system().RequestNetworkCheck();
        QPushButton* found = nullptr;
        test::WaitUntil([&] {
            if (system().CheckThread->CheckCount() <= checksBefore)
                return false;
            for (int i = 0; i < todo()->ButtonCount() && !found; ++i) {
                QPushButton* button = todo()->Button(i);
                if (button->text().endsWith(QString::fromStdString(text)))
                    found = button;
            }
            return found != nullptr;
        });
        return found;
    }
    // The modem's terminal addresses in decimal.
    static std::string Terminals(TMModem* modem) { return modem->GetTerminalsText(wfeDecimal); }

    TMNetwork* network_ = nullptr;
    TMModem* hilltop_ = nullptr;
    TMModem* quarry_ = nullptr;
    TMModem* ridge_ = nullptr;
};

}  // namespace

TEST_F(ToDoItemActions, ADuplicateTerminalAddressIsFixedInTheProtocolsNotation)
{
    struct Case {
        TWYXFilterEntry entry;
        uint32_t duplicate;
        const char* shown;  // the duplicate as the item names it
        const char* typed;
        std::string terminals;  // Ridge's afterwards, in decimal
        const char* message;    // the refusal; none when the entry is taken
    } cases[] = {
        {wfeHexadecimal, 0x10, "10", "20", "32", nullptr},
        {wfeHexadecimal, 0x1A, "1A", "1B", "27", nullptr},
        {wfeDecimal, 16, "16", "20", "20", nullptr},
        {wfeText, 0x41424344, "ABCD", "WXYZ", std::to_string(0x5758595Au), nullptr},
        {wfeDecimal, 16, "16", "-5", "16",
         "The terminal address -5 does not fit the network's protocol: it takes decimal addresses of 4 bytes."},
        {wfeDecimal, 16, "16", "4294967296", "16",
         "The terminal address 4294967296 does not fit the network's protocol: it takes decimal addresses of 4 "
         "bytes."},
        {wfeHexadecimal, 0x10, "10", "1G", "16",
         "The terminal address 1G does not fit the network's protocol: it takes hexadecimal addresses of 4 bytes."},
        {wfeText, 0x41424344, "ABCD", "AB", std::to_string(0x41424344u),
         "The terminal address AB does not fit the network's protocol: it takes text addresses of 4 bytes."},
        // All 32 bits set fits every protocol of 4 bytes, but means "no address".
        {wfeDecimal, 16, "16", "4294967295", "16",
         "The terminal address 4294967295 cannot be used: it is reserved for \"no address\"."},
        {wfeHexadecimal, 0x10, "10", "FFFFFFFF", "16",
         "The terminal address FFFFFFFF cannot be used: it is reserved for \"no address\"."},
        {wfeText, 0x41424344, "ABCD", "\xFF\xFF\xFF\xFF", std::to_string(0x41424344u),
         "The terminal address \xFF\xFF\xFF\xFF cannot be used: it is reserved for \"no address\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        UseEntry(c.entry);
        for (TMModem* modem : {quarry_, ridge_}) {
            while (modem->GetTerminalCount() > 0)
                modem->DeleteTerminal(0);
            modem->AddTerminal(c.duplicate);
        }
        QPushButton* item = ItemButton("Fix duplicate terminal address");
        ASSERT_NE(item, nullptr);
        dialogs_.Clear();
        dialogs_.QueueInput(c.typed);
        item->click();
        const std::vector<TShownDialog> shown = dialogs_.Shown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, std::string("The terminal address ") + c.shown +
                                     " used in modem Ridge is already in use in another modem. Please use another one");
        EXPECT_EQ(Terminals(ridge_), c.terminals);
        EXPECT_EQ(Terminals(quarry_), std::to_string(c.duplicate));
        if (c.message) {
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_EQ(shown[2].text, c.message);
            EXPECT_EQ(shown[2].type, TMsgDlgType::mtError);
        } else {
            EXPECT_EQ(shown.size(), 2u);
        }
    }
}

TEST_F(ToDoItemActions, AModemAddressOutOfRangeIsRefusedNotCut)
{
    struct Case {
        const char* typed;
        int address;          // Ridge's afterwards
        const char* message;  // the refusal; none when the entry is taken
    } cases[] = {
        {"70000", 2, "The modem address 70000 is out of range. Enter a decimal number from 1 to 65533."},
        {"-1", 2, "The modem address -1 is out of range. Enter a decimal number from 1 to 65533."},
        {"0", 2, "The modem address 0 is out of range. Enter a decimal number from 1 to 65533."},
        {"65534", 2, "The modem address 65534 is out of range. Enter a decimal number from 1 to 65533."},
        {"abc", 2, "'abc' is not a valid integer value"},
        {"65533", 65533, nullptr},
        {"7", 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        ridge_->SetAddress(2);
        QPushButton* item = ItemButton("Fix duplicate modem address");
        ASSERT_NE(item, nullptr);
        dialogs_.Clear();
        dialogs_.QueueInput(c.typed);
        item->click();
        EXPECT_EQ(ridge_->GetAddress(), c.address);
        EXPECT_EQ(quarry_->GetAddress(), 2);
        const std::vector<TShownDialog> shown = dialogs_.Shown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[0].text,
                  "The address 2 used by modem Ridge is already in use in another modem. Please use another one");
        if (c.message) {
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_EQ(shown[2].text, c.message);
        } else {
            EXPECT_EQ(shown.size(), 2u);
        }
    }
}

TEST_F(ToDoItemActions, AddLinkStartsTheLinkFromTheModemItNames)
{
    // Quarry and Hilltop are linked; Ridge has no link.
    TMLink* link = network_->CreateLink();
    link->SetModem1(quarry_);
    link->SetModem2(hilltop_);
    network_->Notify();
    Click(Node("Design", Node("North")));
    auto* view = form().findChild<TMGraphicalNetworkView*>("MGraphicalNetworkView1");
    ASSERT_NE(view, nullptr);
    TDrawPanel* panel = view->DrawPanel1;
    ASSERT_NE(panel, nullptr);
    const auto iconAt = [](TMModem* modem) { return QPoint(modem->X + 4, modem->Y + 4); };
    // The person had clicked Quarry's icon before.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, iconAt(quarry_));
    ASSERT_EQ(panel->ActiveIconName(), quarry_->ObjectId);

    QPushButton* item = ItemButton("Add link to Ridge");
    ASSERT_NE(item, nullptr);
    item->click();
    EXPECT_EQ(panel->ActiveIconName(), ridge_->ObjectId);
    ASSERT_TRUE(panel->bFreeLine());
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, iconAt(quarry_));
    EXPECT_NE(network_->FindLink(ridge_->ObjectId, quarry_->ObjectId), nullptr);
    EXPECT_EQ(network_->GetLinks().size(), 2u);
}
