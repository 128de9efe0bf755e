// To-do items: their texts, which follow the target, and what picking each asks of the program.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "NetworkFixture.h"
#include "ServicesRecorder.h"
#include "foundation/ObjectId.h"
#include "model/MSubjectLookup.h"
#include "model/MTodoItems.h"
#include "platform/Convert.h"

using namespace wyx;
using namespace wyx::test;

namespace {

using Calls = std::vector<std::string>;

// The items hold only an id and reach their target through the finder, which searches this
// network's modems; what they ask of the program ends up as texts in services->calls.
class TodoItemsTest : public NetworkTest {
protected:
    void SetUp() override
    {
        // Has to run first, because the lines below already use the network.
        NetworkTest::SetUp();
        network->SetName("North");
        modem = AddModem("Relay", 2);
        services = std::make_unique<ServicesRecorder>(network.get());
    }

    TMModem* modem = nullptr;
    // A pointer, so that the recorder can be built in SetUp, once the network is ready and the
    // modem has been added.
    std::unique_ptr<ServicesRecorder> services;
    // The main window's finder: the objects of the current system.
    TScopedSubjectFinder finder{[this](const std::string& id) -> TMSubject* { return network->FindModem(id); }};
    // Only an id: no system object stands behind it and the finder does not know it. The system's
    // items are expected to work with the id alone.
    const std::string systemId = MakeObjectId(otSystem);
};

// The items that only take the person somewhere: text and the calls they make.
TEST_F(TodoItemsTest, NavigatingItems)
{
    const std::string net = network->ObjectId;
    const std::string mod = modem->ObjectId;
    const struct {
        // Builds the item when its row is run; the lambdas capture net and mod by reference, so
        // both must outlive the loop.
        std::function<std::unique_ptr<TMTodoItem>()> make;
        const char* text;
        // Compared as a whole sequence, so order counts: for a link, the network view is selected
        // first, then the modem's icon, and only then is the action started.
        Calls calls;
    } cases[] = {
        {[&] { return std::make_unique<TMTodoAddModem>(net); }, "Add the first modem",
         {"select North MGraphicalNetworkView1", "action ModemAdd"}},
        {[&] { return std::make_unique<TMTodoNewModem>(net); }, "Add a new modem",
         {"select North MGraphicalNetworkView1", "action ModemNew"}},
        {[&] { return std::make_unique<TMTodoProtocol>(net); }, "Select protocol", {"action NetworkProtocol"}},
        {[&] { return std::make_unique<TMTodoNameSystem>(""); }, "Name the system", {"action SystemName"}},
        {[&] { return std::make_unique<TMTodoNameNetwork>(net); }, "Name the network", {"action NetworkName"}},
        {[&] { return std::make_unique<TMTodoCheckRouting>(net); }, "Calculate Routes",
         {"action NetworkCalculateRoutes"}},
        {[&] { return std::make_unique<TMTodoNetID>(net); }, "Select Network ID", {"action NetworkChangeID"}},
        {[&] { return std::make_unique<TMTodoSaveSystem>(systemId); }, "Save the system",
         {"action FileSaveSystem"}},
        {[&] { return std::make_unique<TMTodoLink>(mod); }, "Add link to Relay",
         {"select North MGraphicalNetworkView1", "icon Relay", "action ModemAddLink"}},
        {[&] { return std::make_unique<TMTodoSync>(mod); }, "Synchronize Relay", {"sync Relay"}},
    };
    for (const auto& c : cases) {
        auto item = c.make();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(item->GetText(), c.text);
        // Clears what the previous row recorded, so that the comparison below sees the calls of
        // this Execute alone.
        services->calls.clear();
        item->Execute();
        EXPECT_EQ(services->calls, c.calls);
    }
}

TEST_F(TodoItemsTest, ItemsOfAModemThatIsGoneShowPlainTextsAndDoNothing)
{
    // An id that no modem has, so the finder returns null, as it would for an item that outlived
    // its modem.
    const std::string gone = "TYPE0gone";
    const struct {
        std::unique_ptr<TMTodoItem> item;
        const char* text;
    } cases[] = {
        {std::make_unique<TMTodoSync>(gone), "Synchronize"},
        {std::make_unique<TMTodoLink>(gone), "Add link"},
        {std::make_unique<TMTodoTerminalAddress>(gone), "error: modem not found"},
        {std::make_unique<TMTodoFixAddress>(gone), "Fix duplicate modem address"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item->GetText(), c.text);
        services->calls.clear();
        c.item->Execute();
        // Picking such an item must neither crash nor open a view or dialog; an empty record shows
        // that nothing was asked of the program.
        EXPECT_TRUE(services->calls.empty()) << c.text;
    }
    // Kept out of the table because only its text is checked here; the item is not executed.
    TMTodoShowSettingPage settings(gone);
    EXPECT_EQ(settings.GetText(), "Choose settings for modem");
}

TEST_F(TodoItemsTest, TextsFollowRenames)
{
    TMTodoSync item(modem->ObjectId);
    // Renamed after the item was built: the new name appears because the text is looked up through
    // the id on each call and not stored.
    modem->SetName("Hill");
    EXPECT_EQ(item.GetText(), "Synchronize Hill");
}

TEST_F(TodoItemsTest, TerminalAddressDialog)
{
    TMTodoTerminalAddress item(modem->ObjectId);
    EXPECT_EQ(item.GetText(), "Set Terminal of Relay");

    // Cancelling still runs the whole way to the dialog, as the calls show, but adds no terminal.
    services->dialogOk = false;
    item.Execute();
    EXPECT_EQ(services->calls, (Calls{"dialog modem Relay", "select Relay MModemView1", "dialog text ''", "dialog shown"}));
    EXPECT_EQ(modem->GetTerminalCount(), 0);

    services->dialogOk = true;
    services->dialogAddress = 300;
    services->calls.clear();
    item.Execute();
    EXPECT_EQ(modem->GetTerminalsText(0), "300");
    EXPECT_EQ(services->calls.back(), "dialog next -1");

    services->dialogAddress = -1;  // OK without an address
    item.Execute();
    // Still the one terminal, 300, from the run before: the -1 is not stored as an address.
    EXPECT_EQ(modem->GetTerminalCount(), 1);
}

TEST_F(TodoItemsTest, FixingADuplicateTerminalAddress)
{
    modem->AddTerminal(7);
    TMTodoFixAddress item(modem->ObjectId);
    // Selects the terminal branch of the item, for its text as well as for Execute; the modem test
    // below leaves it unset.
    item.IsTerminal = true;
    // The duplicate to replace, held as text. It does not change after a run, so the later runs of
    // this same item still look for 7.
    item.Address = "7";
    EXPECT_EQ(item.GetText(), "Fix duplicate terminal address");

    // Answers are queued before Execute, since the item asks for its input during that call.
    dialogs.QueueInputCancel();
    item.Execute();
    EXPECT_EQ(modem->GetTerminalsText(0), "7");
    // The explanation comes first, before the input box, so it is shown even though the input was
    // then cancelled.
    EXPECT_EQ(dialogs.Shown()[0].text,
              "The terminal address 7 used in modem Relay is already in use in another modem. Please use another one");

    dialogs.QueueInput("8");
    item.Execute();
    // The entered address takes the place of 7 in the modem's list and is not added beside it.
    EXPECT_EQ(modem->GetTerminalsText(0), "8");

    dialogs.QueueInput("9");  // 7 is gone: the entered address is added
    item.Execute();
    EXPECT_EQ(modem->GetTerminalsText(0), "8,9");

    dialogs.QueueInput("x");  // refused with a message, nothing changes
    item.Execute();
    EXPECT_EQ(modem->GetTerminalsText(0), "8,9");
    EXPECT_EQ(dialogs.Last().type, TMsgDlgType::mtError);
}

TEST_F(TodoItemsTest, FixingADuplicateModemAddress)
{
    TMTodoFixAddress item(modem->ObjectId);
    item.Address = "2";
    // The proposal put into the input box. The person's entry wins: 5 is offered, 6 is typed, and
    // the modem gets 6.
    item.NewValue = "5";
    dialogs.QueueInput("6");
    item.Execute();
    EXPECT_EQ(modem->GetAddress(), 6);
    // Index 0 is the explanation and index 1 the input box, hence the initial value is looked up
    // in the second entry.
    EXPECT_EQ(dialogs.Shown()[1].initialValue, "5");
    EXPECT_EQ(dialogs.Shown()[0].text,
              "The address 2 used by modem Relay is already in use in another modem. Please use another one");
    // After a cancel the modem keeps the 6 from the first run; the proposed 5 is not applied on
    // its own.
    dialogs.QueueInputCancel();
    item.Execute();
    EXPECT_EQ(modem->GetAddress(), 6);
}

TEST_F(TodoItemsTest, SettingsPages)
{
    // Set by hand so that Execute has something to clear; choosing the page counts as having
    // looked at the settings, even if nothing was edited.
    modem->SettingsUnchanged = true;
    // The setup has already changed the model, so the counters start again from zero and the
    // single change below belongs to Execute.
    ResetCounts();
    TMTodoShowSettingPage forModem(modem->ObjectId);
    EXPECT_EQ(forModem.GetText(), "Choose settings for Relay");
    forModem.Execute();
    EXPECT_FALSE(modem->IsSettingsUnchanged());
    EXPECT_EQ(services->calls, (Calls{"first page", "select Relay MModemView1"}));
    EXPECT_EQ(changes, 1);  // a new check, which no longer lists the modem

    TMTodoShowSettingPage forSystem(systemId);
    EXPECT_EQ(forSystem.GetText(), "Choose monitoring settings");
    services->calls.clear();
    forSystem.Execute();
    // The system's view is selected by id, where the modem's was recorded by name, and no first
    // page is asked for; instead the message checked below is shown.
    EXPECT_EQ(services->calls, (Calls{"select " + systemId + " MMonitoringSystemView1"}));
    EXPECT_EQ(dialogs.Last().text,
              "This is the System Monitoring Settings View. Please make sure all the settings are correct for your system");
}

}  // namespace
