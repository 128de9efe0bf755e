// The to-do view of the main window lists the network selected in the navigation tree, whichever
// node of it is selected, and a click carries out the item its caption names, also after the
// lists changed under the buttons.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "filter/WYXFilter.h"
#include "filter/WYXFilterSet.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "model/MTodoItem.h"
#include "setup/FrameToDoView.h"
#include "ui_common/QtText.h"

using namespace wyx;

namespace {

class ToDoListNetwork : public test::MainWindowTest {
protected:
    // North Plant: its network ID chosen, a master without a protocol ("Select protocol" comes
    // first). South Yard: its protocol chosen, no network ID ("Select Network ID" comes first).
    void SetUp() override
    {
        MainWindowTest::SetUp();
        north_ = AddNetwork("North Plant", {"Hilltop", "Quarry", "Ridge"});
        north_->SetNetIDSelected(true);
        south_ = AddNetwork("South Yard", {"Pier", "Crane"});
        TWYXFilterSet set;
        set.Name = "Yard protocol";
        set.AddFilter(std::make_unique<TWYXFilter>());
        south_->SetFilterSet(&set);
        form().TreeView()->RefreshView();
        Click(Node("North Plant"));
        ASSERT_TRUE(Checked());
    }
    TMNetwork* AddNetwork(const std::string& name, const std::vector<std::string>& modems)
    {
        TMNetwork* network = system().AddNetwork();
        network->SetName(name);
        uint16_t address = 1;
        for (const std::string& modemName : modems) {
            TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
            modem->SetName(modemName);
            modem->SetAddress(address++);
        }
        network->SetMasterQuiet(network->GetModem(0));
        network->GetModem(0)->SetRole(roleMasterStation);
        network->Notify();
        return network;
    }
    // A check asked for now has run (checks run in this thread, so none is half done).
    bool Checked()
    {
        const int before = system().CheckThread->CheckCount();
        system().RequestNetworkCheck();
        return test::WaitUntil([&] { return system().CheckThread->CheckCount() > before; });
    }
    TMToDoView* todo() const { return form().ToDoView(); }
    QString Heading() const { return todo()->findChild<QLabel*>("Label1")->text(); }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < todo()->ButtonCount(); ++i)
            captions << todo()->Button(i)->text();
        return captions;
    }
    // The captions the network's list and the system's give now, numbered as the view does.
    QStringList Expected(TMNetwork* network) const
    {
        QStringList captions;
        const auto add = [&](TMTodoItem* item) {
            captions << QString::number(captions.size() + 1) + " " + ToQString(item->GetText());
        };
        if (network) {
            std::scoped_lock lock(network->GetTopology()->TodoLock);
            for (TMTodoItem* item : network->GetTopology()->GetTodoList())
                add(item);
        }
        std::scoped_lock lock(system().TodoLock);
        for (TMTodoItem* item : system().GetTodoList())
            add(item);
        return captions;
    }
    QPushButton* ButtonNamed(const QString& text) const
    {
        for (int i = 0; i < todo()->ButtonCount(); ++i)
            if (todo()->Button(i)->text().section(' ', 1) == text)
                return todo()->Button(i);
        ADD_FAILURE() << "no to-do button " << text.toStdString() << " in " << Captions().join(", ").toStdString();
        return nullptr;
    }
    // Takes the item with that text out of the network's list, as a check that ran since the
    // buttons were made would have.
    void DropItem(TMNetwork* network, const std::string& text)
    {
        TMNetworkTopology& topology = *network->GetTopology();
        std::scoped_lock lock(topology.TodoLock);
        auto& list = topology.TodoList;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->GetText() == text) {
                list.erase(it);
                return;
            }
        }
        ADD_FAILURE() << "no item " << text;
    }
    TMModem* Modem(TMNetwork* network, int index) const { return network->GetModem(static_cast<uint16_t>(index)); }

    TMNetwork* north_ = nullptr;
    TMNetwork* south_ = nullptr;
};

}  // namespace

TEST_F(ToDoListNetwork, ClickingAnotherNetworkInTheTreeShowsThatNetworksList)
{
    ASSERT_EQ(Heading(), "To-do list of North Plant");
    ASSERT_EQ(Captions(), Expected(north_));
    ASSERT_TRUE(Captions().value(0).endsWith("Select protocol")) << Captions().join(", ").toStdString();

    // Every node of a network's group shows that network's list, at once, without a check.
    struct Case {
        QStringList path;  // captions from the top level down
        TMNetwork* network;
        QString heading;
    } cases[] = {
        {{"South Yard"}, south_, "To-do list of South Yard"},
        {{"North Plant", "Design"}, north_, "To-do list of North Plant"},
        {{"South Yard", "Settings"}, south_, "To-do list of South Yard"},
        {{"North Plant", "Settings", "Default modem"}, north_, "To-do list of North Plant"},
        {{"South Yard", "Modems", "Crane"}, south_, "To-do list of South Yard"},
        {{"North Plant", "CommLog"}, north_, "To-do list of North Plant"},
        {{"Monitoring"}, nullptr, "To-do list of " + ToQString(system().GetName())},
        {{"South Yard", "Modems"}, south_, "To-do list of South Yard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join(" > ").toStdString());
        QTreeWidgetItem* node = nullptr;
        for (const QString& caption : c.path) {
            if (node && !node->isExpanded())
                node->setExpanded(true);
            node = Node(caption, node);
            ASSERT_NE(node, nullptr);
        }
        Click(node);
        EXPECT_EQ(Heading(), c.heading);
        EXPECT_EQ(Captions(), Expected(c.network));
    }
    test::Screenshot(&form(), "wyxpc_todo_list_of_selected_network");

    // South Yard's first item is its own: the network ID of South Yard, not North Plant's protocol.
    ASSERT_EQ(Captions().value(0), "1 Select Network ID");
    const std::string northId = north_->GetNetID();
    dialogs_.Clear();
    dialogs_.QueueInput("YARD01");
    todo()->Button(0)->click();
    const std::vector<TShownDialog> shown = dialogs_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Network ID");
    EXPECT_EQ(south_->GetNetID(), "YARD01");
    EXPECT_TRUE(south_->IsNetIDSelected());
    EXPECT_EQ(north_->GetNetID(), northId);
}

TEST_F(ToDoListNetwork, AClickRunsTheItemItsCaptionNamesAfterTheListChangedUnderIt)
{
    Click(Node("South Yard"));
    ASSERT_EQ(Heading(), "To-do list of South Yard");
    TMModem* pier = Modem(south_, 0);
    TMModem* crane = Modem(south_, 1);
    ASSERT_TRUE(pier->IsSettingsUnchanged());
    ASSERT_TRUE(crane->IsSettingsUnchanged());
    QPushButton* craneSettings = ButtonNamed("Choose settings for Crane");
    ASSERT_NE(craneSettings, nullptr);

    // An item before it went: the button's place in the list moved, its item did not.
    DropItem(south_, "Select Network ID");
    dialogs_.Clear();
    craneSettings->click();
    EXPECT_FALSE(crane->IsSettingsUnchanged());
    EXPECT_TRUE(pier->IsSettingsUnchanged());
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(form().GetActiveModemId(), crane->ObjectId);

    // The item it names went: nothing runs, and the buttons show the list as it is now.
    Click(Node("South Yard"));
    ASSERT_TRUE(Checked());
    QPushButton* pierSettings = ButtonNamed("Choose settings for Pier");
    ASSERT_NE(pierSettings, nullptr);
    DropItem(south_, "Choose settings for Pier");
    const QStringList before = Captions();
    TMObserverFrame* page = form().GetActiveView();
    pierSettings->click();
    EXPECT_TRUE(pier->IsSettingsUnchanged());
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(form().GetActiveView(), page);
    EXPECT_NE(Captions(), before);
    EXPECT_EQ(Captions(), Expected(south_));
}
