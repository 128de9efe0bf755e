// The system's side of the check: its own to-do list, the check of every network, and the
// check thread that a change request starts, up to the system's end.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "NetworkFixture.h"
#include "ServicesRecorder.h"
#include "foundation/GuiThread.h"
#include "model/MNetworkTopology.h"
#include "model/MSubjectLookup.h"
#include "model/MSystem.h"
#include "model/MTodoItems.h"

using namespace wyx;
using namespace wyx::test;

namespace {

constexpr int kGenerousMs = 20000;
using Calls = std::vector<std::string>;

class SystemCheckTest : public ::testing::Test {
protected:
    void SetUp() override { UseShippedIds(); }

    std::string SystemTodo(TMSystem& system)
    {
        std::scoped_lock lock(system.TodoLock);
        std::string text;
        for (TMTodoItem* item : system.GetTodoList())
            text += (text.empty() ? "" : " | ") + item->GetText();
        return text;
    }

    static size_t NetworkTodoCount(TMNetwork& network)
    {
        std::scoped_lock lock(network.GetTopology()->TodoLock);
        return network.GetTopology()->TodoList.size();
    }

    template <typename Pred>
    bool ProcessUntil(Pred pred)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
        while (!pred() && std::chrono::steady_clock::now() < end)
            gui.WaitAndProcess(50);
        return pred();
    }

    TScriptedDialogs dialogs;
    TManualGuiThread gui;
    TScopedGuiThread scopedGui{&gui};
};

TEST_F(SystemCheckTest, SystemItemsInTheirOrder)
{
    TMSystem system;
    system.BuildTodoList();
    EXPECT_EQ(SystemTodo(system), "");  // no network: the list stays as it was

    TMNetwork* network = system.AddNetwork();
    system.SetModified(true);
    system.GetMonitoringSettings()->SetSettingsShown(false);
    system.BuildTodoList();
    EXPECT_EQ(SystemTodo(system), "Name the system | Save the system | Choose monitoring settings");
    {
        std::scoped_lock lock(system.TodoLock);
        EXPECT_EQ(system.GetTodoList()[0]->TargetId, "");
        EXPECT_EQ(system.GetTodoList()[1]->TargetId, system.ObjectId);
    }

    system.SetName("Plant");
    system.ResetModified();
    network->GetComm()->Save();
    system.BuildTodoList();
    EXPECT_EQ(SystemTodo(system), "Choose monitoring settings");

    system.SetNotifyEnabled(false);  // while a file loads: nothing changes
    system.GetMonitoringSettings()->SetSettingsShown(true);
    system.BuildTodoList();
    EXPECT_EQ(SystemTodo(system), "Choose monitoring settings");
    system.SetNotifyEnabled(true);

    system.Clear();
    EXPECT_EQ(SystemTodo(system), "");
}

TEST_F(SystemCheckTest, CheckingTheNetworksRebuildsTheirListsAndNotifiesThem)
{
    TMSystem system;
    TMNetwork* first = system.AddNetwork();
    TMNetwork* second = system.AddNetwork();
    CountingFrame firstView;
    CountingFrame secondView;
    first->Attach(&firstView);
    second->Attach(&secondView);
    second->Topology.reset();  // a network without a topology is skipped

    system.CheckNetworks();
    EXPECT_EQ(NetworkTodoCount(*first), 2u);  // name the network, add the first modem
    EXPECT_EQ(firstView.updates, 1);
    EXPECT_EQ(secondView.updates, 0);

    system.SetNotifyEnabled(false);
    first->SetName("North");
    system.CheckNetworks();
    EXPECT_EQ(NetworkTodoCount(*first), 2u);
    EXPECT_EQ(firstView.updates, 1);
    system.SetNotifyEnabled(true);
}

TEST_F(SystemCheckTest, AChangeStartsOneCheckInTheGuiThread)
{
    TMSystem system;
    TMNetwork* network = system.AddNetwork();
    CountingFrame view;
    network->Attach(&view);
    network->SetName("North");  // a change request
    ASSERT_TRUE(ProcessUntil([&] { return view.updates == 1; }));
    EXPECT_EQ(NetworkTodoCount(*network), 1u);  // add the first modem
    EXPECT_EQ(gui.WaitAndProcess(300), 0);
    EXPECT_EQ(view.updates, 1);
}

TEST_F(SystemCheckTest, ABurstOfChangesDuringACheckGivesExactlyOneMore)
{
    TMSystem system;
    TMNetwork* network = system.AddNetwork();
    int updates = 0;
    struct Burst : TMViewFrame {
        std::function<void()> onUpdate;
        void ViewUpdate() override { onUpdate(); }
    } view;
    view.onUpdate = [&] {
        if (++updates == 1)
            for (int i = 0; i < 20; ++i)
                network->SetName("North " + std::to_string(i));
    };
    network->Attach(&view);
    system.RequestNetworkCheck();
    ASSERT_TRUE(ProcessUntil([&] { return updates == 2; }));
    EXPECT_EQ(gui.WaitAndProcess(300), 0);
    EXPECT_EQ(updates, 2);
}

TEST_F(SystemCheckTest, ChecksWaitWhileAToDoItemRunsAndRunOnceAfterwards)
{
    TMSystem system;
    TMNetwork* network = system.AddNetwork();
    CountingFrame view;
    network->Attach(&view);
    system.CheckNetworks();
    std::vector<TMTodoItem*> before;
    {
        std::scoped_lock lock(network->GetTopology()->TodoLock);
        before = network->GetTopology()->GetTodoList();
    }
    ASSERT_EQ(before.size(), 2u);
    const int updates = view.updates;
    {
        // The item runs a modal dialog: its event loop delivers the check thread's checks, and
        // a change of the model checks at once.
        TMTodoRunHold hold;
        network->SetName("North");
        EXPECT_EQ(gui.WaitAndProcess(500), 1);
        system.SetModified(true);
        {
            TMTodoRunHold nested;
        }
        std::scoped_lock lock(network->GetTopology()->TodoLock);
        EXPECT_EQ(network->GetTopology()->GetTodoList(), before);  // the running item is alive
        EXPECT_EQ(view.updates, updates);
    }
    // One check when the item has ended.
    EXPECT_EQ(view.updates, updates + 1);
    EXPECT_EQ(NetworkTodoCount(*network), 1u);
    EXPECT_EQ(gui.WaitAndProcess(300), 0);
}

TEST_F(SystemCheckTest, ASystemThatGoesWhileItsCheckIsHeldIsForgotten)
{
    auto system = std::make_unique<TMSystem>();
    system->AddNetwork();
    {
        TMTodoRunHold hold;
        system->CheckNetworks();
        system.reset();
    }
    SUCCEED();
}

TEST_F(SystemCheckTest, DestroyingTheSystemWhileACheckIsPending)
{
    auto system = std::make_unique<TMSystem>();
    system->AddNetwork()->SetName("North");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (gui.PendingCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(gui.PendingCount(), 1u);
    system.reset();  // stops, wakes and joins the thread; the pending check is cancelled
    EXPECT_EQ(gui.ProcessPending(), 1);  // and runs nothing on the destroyed system
}

// The to-do items that act on the current system: each ends with exactly one check request.
// The system is built before the GUI thread is installed, so its building requests no check.
TEST(SystemCheckTodoItems, SystemStepsOfTheItems)
{
    UseShippedIds();
    TScriptedDialogs dialogs;
    TMSystem system;
    TMNetwork* first = system.AddNetwork();
    TMNetwork* second = system.AddNetwork();
    second->SetName("South");
    TMModem* modem = second->AddModem(std::make_unique<TMModem>(second));
    modem->SetName("Hill");
    int firstChanges = 0;
    first->SetOnChange([&] {
        ++firstChanges;
        system.RequestNetworkCheck();
    });
    ServicesRecorder services(second);
    services.currentSystem = &system;
    TScopedSubjectFinder finder([&](const std::string& id) -> TMSubject* { return system.FindModem(id); });

    TManualGuiThread gui;
    TScopedGuiThread scopedGui(&gui);
    int expectedChecks = 0;
    auto oneMoreCheck = [&] {
        ++expectedChecks;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
        while (system.CheckThread->CheckCount() < expectedChecks && std::chrono::steady_clock::now() < end)
            gui.WaitAndProcess(50);
        EXPECT_EQ(system.CheckThread->CheckCount(), expectedChecks);
        EXPECT_EQ(gui.WaitAndProcess(300), 0);  // and no further one
        EXPECT_EQ(system.CheckThread->CheckCount(), expectedChecks);
    };

    TMTodoSaveSystem save(system.ObjectId);
    save.Execute();
    EXPECT_EQ(services.calls, (Calls{"action FileSaveSystem"}));
    oneMoreCheck();

    ASSERT_FALSE(system.IsSettingsShown());
    TMTodoShowSettingPage monitoring(system.ObjectId);
    monitoring.Execute();
    EXPECT_TRUE(system.IsSettingsShown());
    EXPECT_EQ(dialogs.Last().text,
              "This is the System Monitoring Settings View. Please make sure all the settings are correct for your system");
    EXPECT_EQ(firstChanges, 1);
    oneMoreCheck();
    {
        std::scoped_lock lock(system.TodoLock);
        for (TMTodoItem* item : system.GetTodoList())
            EXPECT_NE(item->GetText(), "Choose monitoring settings");
    }

    // A modem of the second network: the request still goes through the first network.
    modem->SettingsUnchanged = true;
    TMTodoShowSettingPage settings(modem->ObjectId);
    settings.Execute();
    EXPECT_FALSE(modem->IsSettingsUnchanged());
    EXPECT_EQ(firstChanges, 2);
    oneMoreCheck();
    {
        std::scoped_lock lock(second->GetTopology()->TodoLock);
        for (TMTodoItem* item : second->GetTopology()->GetTodoList())
            EXPECT_NE(item->GetText(), "Choose settings for Hill");
    }
}

TEST(SystemCheckWithoutGui, RequestsWithoutAGuiThreadStartNoThread)
{
    UseShippedIds();
    TMSystem system;
    TMNetwork* network = system.AddNetwork();
    CountingFrame view;
    network->Attach(&view);
    network->SetName("North");
    system.CheckNetworks();  // the check itself still works when called
    EXPECT_EQ(view.updates, 1);
}

}  // namespace
