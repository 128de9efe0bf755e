// The XML worker thread driven as the main window drives it: started, waited for while the
// GUI thread processes its events, results read, the error shown once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/TempFolder.h"
#include "SystemFixture.h"
#include "files/MStrSaveHandler.h"
#include "files/MXMLThread.h"
#include "files/XMLUtility.h"
#include "foundation/GuiThread.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MProgress.h"
#include "model/MSystem.h"

using namespace wyx;

namespace {

// Records the progress calls and whether each came in the GUI thread.
class GuiCheckingWindow : public IProgressWindow {
public:
    explicit GuiCheckingWindow(std::thread::id gui) : gui_(gui) {}
    void Reset() override { Note("Reset"); }
    void Start(int, const std::string& text) override { Note("Start " + text); }
    void StepWithText(const std::string&) override { Note("Step"); }
    void Step() override { Note("Step"); }
    void SetPosition(int position, const std::string& text) override
    {
        Note(std::to_string(position) + " " + text);
    }
    void Complete(const std::string&) override { Note("Complete"); }
    void SetMax(int maximum) override { Note("max " + std::to_string(maximum)); }
    int GetPosition() override { return 0; }
    void ShowInfo(const std::string&) override {}
    void WaitForOk() override {}
    void Done() override { Note("Done"); }
    void ShowWindow() override {}
    void HideWindow() override {}
    void SetMainWindowEnabled(bool) override {}
    void ProcessMessages() override {}

    std::vector<std::string> calls;
    int outsideGui = 0;

private:
    void Note(const std::string& call)
    {
        calls.push_back(call);
        if (std::this_thread::get_id() != gui_)
            ++outsideGui;
    }
    std::thread::id gui_;
};

class XmlThread : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::UseShippedIdDefinitions()); }

    void Wait(MXMLThread& thread)
    {
        thread.Start();
        thread.WaitFor([this] { gui.ProcessPending(); });
    }

    TManualGuiThread gui;
    TScopedGuiThread installedGui{&gui};
    GuiCheckingWindow window{std::this_thread::get_id()};
    TScopedProgressWindow installedWindow{&window};
    TScriptedDialogs dialogs;
    test::TempFolder dir;
};

}  // namespace

TEST_F(XmlThread, ASaveGivesTheTextOfTheChosenWriter)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(2, 3);
    for (bool stringWriter : {false, true}) {
        TMProgress progress(1, "Saving system");
        MXMLThread thread(system.get(), &progress);
        thread.UseStringWriter = stringWriter;
        Wait(thread);
        EXPECT_EQ(thread.ErrorText, "");
        EXPECT_EQ(thread.Text.rfind("<?xml version=\"1.0\"", 0), 0u);
        EXPECT_NE(thread.Text.find(stringWriter ? "FormatVersion=\"2.0.3\"" : "FormatVersion=\"2.0.2\""),
                  std::string::npos);
        EXPECT_FALSE(thread.LoadedSystem);
    }
    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_EQ(window.outsideGui, 0) << "every progress call reached the window in the GUI thread";
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "1 Document created."), window.calls.end());
    // The connections written count as saved.
    EXPECT_FALSE(system->Networks.front()->GetComm()->IsModified());
}

TEST_F(XmlThread, AFailedLoadShowsItsTextOnceAndLeavesNoSystem)
{
    MXMLThread thread(dir.File("missing.wqxd"), nullptr);
    Wait(thread);
    EXPECT_FALSE(thread.LoadedSystem);
    EXPECT_EQ(thread.ErrorText.rfind("Loading from file failed.\r\n", 0), 0u) << thread.ErrorText;
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, thread.ErrorText);
    EXPECT_EQ(dialogs.Last().type, TMsgDlgType::mtError);
}

TEST_F(XmlThread, ALoadBuildsANewSystemThatTheThreadFreesWhenNotTaken)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(1, 2);
    const std::string path = dir.File("s.wqxd");
    XMLUtility::writeProtectedFile(path, MStrSaveHandler::saveSystem(*system, nullptr));
    {
        MXMLThread thread(path, nullptr);
        Wait(thread);
        ASSERT_TRUE(thread.LoadedSystem);
        EXPECT_EQ(thread.LoadedSystem->GetModemCount(), 2);
        EXPECT_EQ(thread.ErrorText, "");
    }  // not taken: the thread deletes it (the leak checker would say otherwise)
    MXMLThread taken(path, nullptr);
    Wait(taken);
    std::unique_ptr<TMSystem> mine = std::move(taken.LoadedSystem);
    EXPECT_TRUE(mine);
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(XmlThread, OtherThreadsGuiWorkWaitsUntilTheSaveHasEnded)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(4, 500);
    MXMLThread thread(system.get(), nullptr);
    std::atomic<bool> started{false};
    bool ranAfterTheSave = false;
    bool ran = false;
    thread.Start();
    // Another thread (a check thread, say) wants to change the model in the GUI thread now.
    std::thread other([&] {
        started = true;
        Synchronize([&] {
            ran = true;
            ranAfterTheSave = thread.IsFinished();
            system->Networks.front()->SetName("Renamed while saving");
        });
    });
    while (!started)
        std::this_thread::yield();
    thread.WaitFor([this] { gui.ProcessPending(); });
    while (!ran)
        gui.WaitAndProcess(10);
    other.join();
    EXPECT_TRUE(ranAfterTheSave);
    EXPECT_EQ(thread.ErrorText, "");
    EXPECT_EQ(thread.Text.find("Renamed while saving"), std::string::npos);
}

// The worker reports its progress without waiting for the GUI thread: a load runs to its end
// while the GUI thread looks at nothing, and the wait then passes on what it reported, in order,
// a run of positions as its last one.
TEST_F(XmlThread, ALoadNeverWaitsForTheGuiThreadToReportAndItsProgressFollowsInOrder)
{
    std::unique_ptr<TMSystem> system = test::BuildSystem(3, 40);
    const std::string path = dir.File("s.wqxd");
    XMLUtility::writeProtectedFile(path, MStrSaveHandler::saveSystem(*system, nullptr));
    std::vector<std::string> expected = {"Start Loading.", "0 Parsing settings."};
    for (const auto& network : system->Networks) {
        expected.push_back("max 40");
        expected.push_back("39 Processing - Net:" + network->GetName() + " Modem:Modem 40");
    }
    expected.insert(expected.end(), {"max 1", "1 System done.", "Done"});
    {
        TMProgress progress(0, "Loading.");
        MXMLThread thread(path, &progress);
        thread.Start();
        // A worker that waits for the GUI thread never ends here: give up after a long while.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!thread.IsFinished() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(thread.IsFinished()) << "the worker waits for the GUI thread";
        EXPECT_EQ(window.calls.size(), 1u) << "nothing reaches the window before the GUI thread looks";
        thread.WaitFor([this] { gui.ProcessPending(); });
        ASSERT_TRUE(thread.LoadedSystem);
        EXPECT_EQ(thread.LoadedSystem->GetModemCount(), 120);
    }
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(window.outsideGui, 0);
}
