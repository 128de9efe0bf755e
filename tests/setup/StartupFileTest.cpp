// Starting the set-up tool with a system file on its command line, and saving from the main
// window: a saved system opens again with its tree; a damaged file gives one message and an
// empty system.

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "../filter/TestSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "files/XMLUtility.h"
#include "foundation/Paths.h"
#include "foundation/Processes.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/SetupProgram.h"
#include "ui_common/FormProgress.h"

using namespace wyx;
using wyx::test::App;
using wyx::test::TempFolder;
using wyx::test::TreeTexts;
using wyx::test::WaitUntil;

namespace {

// These tests run the real set-up program inside the test process. A test writes a system file or
// names a missing one, builds the program with that path as argument, shows the main window and
// polls until the load has left its mark. The outcome is read from the window's system, tree and
// pages and from the messages counted in dialogs_. SaveTwoNetworks uses one program to write a
// file and destroys it, so what a second program shows can only come from disk. The tests outside
// the fixture check how the file argument is picked and how another program is started.
class StartupFile : public ::testing::Test {
protected:
    void SetUp() override { App(); }

    // Builds the program with the arguments, shows it and lets the first show's work run.
    TSetupProgram& Start(std::vector<std::string> arguments)
    {
        // The program name takes the place of argv[0], so callers pass only what follows it:
        // Start({file}) gives {"wyxpc", file}.
        arguments.insert(arguments.begin(), "wyxpc");
        // The new program is built before the assignment destroys an old one, so a test that
        // starts twice resets program_ first to keep two from living at once.
        program_ = std::make_unique<TSetupProgram>(arguments);
        program_->MainForm().resize(1000, 700);
        program_->MainForm().show();
        // The result is not checked, and the title does not tell that a file was loaded: each test
        // waits again for its own outcome.
        WaitUntil([&] { return program_->MainForm().windowTitle().contains("ZORVA WYX PC Setup"); });
        return *program_;
    }
    // Needs a living program_; references taken through it, such as the system, end with
    // program_.reset().
    TSetupMainForm& form() const { return program_->MainForm(); }

    // A system of two networks saved through the main window's save command.
    std::string SaveTwoNetworks(const std::string& name)
    {
        Start({});
        TMSystem& system = *form().GetSystem();
        system.SetName("Plant");
        for (const char* networkName : {"North", "South"}) {
            TMNetwork* network = system.AddNetwork();
            network->SetName(networkName);
            TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
            modem->SetName(std::string(networkName) + " master");
            modem->SetRole(roleMasterStation);
        }
        // This answers the save dialog, true meaning accepted. It holds name by reference, which
        // is fine because the program that keeps it is destroyed before this method returns.
        form().ExecuteSaveDialog = [&](TFileDialogState& dialog) {
            dialog.FileName = dir_.File(name);
            return true;
        };
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(form().SaveSystem(&system, {}, true, true));
        EXPECT_FALSE(system.IsModified());
        // The expected name is fixed, so callers may pass only names that end up as plant.wqxd:
        // "plant.wqx" gains the d, "plant.wqxd" stays.
        EXPECT_EQ(system.GetFileName(), dir_.File("plant.wqxd"));
        program_.reset();
        return dir_.File("plant.wqxd");
    }

    TempFolder dir_;
    TScriptedDialogs dialogs_;
    // Declared last so that it is destroyed first, while the scripted dialogs and the folder still
    // exist.
    std::unique_ptr<TSetupProgram> program_;
};

}  // namespace

TEST(SystemFileArgument, TakesTheFirstArgumentThatIsASystemFile)
{
    App();
    // An empty argument and "code" are passed over, the extension matches in capitals too, the
    // path comes back unchanged, and no match gives an empty string.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"wyxpc"}, ""},
        {{"wyxpc", "plant.wqxd"}, "plant.wqxd"},
        {{"wyxpc", "", "/data/OLD.WQX"}, "/data/OLD.WQX"},
        {{"wyxpc", "code", "net.wqn"}, "net.wqn"},
        {{"wyxpc", "code"}, ""},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(SystemFileArgument(arguments), expected) << arguments.size();
}

TEST_F(StartupFile, ASavedSystemOpensFromTheCommandLineWithItsTree)
{
    // Chosen with the first filter and typed as .wqx: the current format's extension follows.
    const std::string file = SaveTwoNetworks("plant.wqx");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("plant.wqx")));

    Start({file});
    // The load may still be running when Start returns, so the system is fetched anew at each poll
    // and the reference below is taken only afterwards.
    ASSERT_TRUE(WaitUntil([&] { return form().GetSystem()->GetNetworkCount() == 2; }));
    TMSystem& system = *form().GetSystem();
    EXPECT_EQ(system.GetName(), "Plant");
    EXPECT_EQ(system.GetFileName(), file);
    EXPECT_FALSE(system.IsModified());
    form().TreeView()->RefreshView();
    // Two leading spaces stand for one tree level: "    North master" lies under "  Modems", which
    // lies under "North".
    EXPECT_EQ(TreeTexts(form().TreeView()->Tree()),
              (QStringList{"Monitoring", "North", "  Settings", "    Default modem", "  Design", "  Modems",
                           "    North master", "  CommLog", "South", "  Settings", "    Default modem", "  Design",
                           "  Modems", "    South master", "  CommLog"}));
    // The first network is selected and shown.
    EXPECT_EQ(form().GetActiveNetworkId(), system.GetNetwork(0)->ObjectId);
    EXPECT_EQ(form().PageControl()->currentWidget()->objectName(), "TabSheet1");
    EXPECT_EQ(form().findChild<QLabel*>("StatusBarPanel0")->text().toStdString(), file);
    EXPECT_TRUE(form().windowTitle().startsWith("plant.wqxd - ZORVA WYX PC Setup "));
    EXPECT_TRUE(form().isEnabled());
    EXPECT_FALSE(program_->ProgressForm().isVisible());
    EXPECT_EQ(dialogs_.Count(), 0u);
    wyx::test::Screenshot(&form(), "wyxpc_main_opened_from_command_line");
}

TEST_F(StartupFile, ADamagedFileGivesOneMessageAndAnEmptySystem)
{
    const std::string file = dir_.File("broken.wqxd");
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the program starts.
    std::ofstream(file, std::ios::binary) << "this is no system file";
    Start({file});
    // The message can be counted while the window is still disabled, so both are awaited.
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.Count() > 0 && form().isEnabled(); }));
    // Gives a second message waiting in the event queue the chance to appear before the count is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(dialogs_.Count(), 1u);
    EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
    EXPECT_FALSE(dialogs_.Last().text.empty());
    TMSystem& system = *form().GetSystem();
    EXPECT_EQ(system.GetNetworkCount(), 0u);
    EXPECT_EQ(system.GetFileName(), "");
    // With no network the current page is TabSheet8, where a loaded system shows TabSheet1.
    EXPECT_EQ(form().PageControl()->currentWidget()->objectName(), "TabSheet8");
    EXPECT_FALSE(program_->ProgressForm().isVisible());
}

TEST_F(StartupFile, ADamagedPlainFileIsReportedByThePlainReader)
{
    // The saved system as plain XML, with a terminal that is no number.
    std::string text = XMLUtility::readProtectedFile(SaveTwoNetworks("plant.wqxd"));
    const size_t empty = text.find("<terminalList/>");
    // Stops here if the element is absent, since replace would throw at npos.
    ASSERT_NE(empty, std::string::npos);
    // 15 is the length of "<terminalList/>". The value "2i" starts with a digit, so a parser that
    // stopped at the first bad character would wrongly accept it as 2.
    text.replace(empty, 15, "<terminalList><terminal>2i</terminal></terminalList>");
    const std::string file = dir_.File("plain.wqxd");
    XMLUtility::writePlainFile(file, text);

    Start({file});
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.Count() > 0 && form().isEnabled(); }));
    EXPECT_EQ(dialogs_.Last().text, "'2i' is not a valid integer value (element terminal)");
    EXPECT_EQ(form().GetSystem()->GetNetworkCount(), 0u);
}

TEST_F(StartupFile, AMissingFileIsReportedAndAMissingAutoloadIsNot)
{
    Start({dir_.File("gone.wqxd")});
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.Count() == 1; }));
    EXPECT_EQ(dialogs_.Last().text, "File not found: " + dir_.File("gone.wqxd"));
    program_.reset();

    dialogs_.Clear();
    // Start is not used here because the preferences must be set before the first show.
    program_ = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
    form().Preferences.AutoloadSystemFile = true;
    form().Preferences.SystemFilename = dir_.File("gone.wqxd");
    form().show();
    // Waits for the first show's work; without it the zero count below would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return form().windowTitle().contains("ZORVA WYX PC Setup"); }));
    EXPECT_EQ(dialogs_.Count(), 0u);
    EXPECT_EQ(form().GetSystem()->GetNetworkCount(), 0u);
}

// The monitoring view starts wyxmon this way (StartProgramFile: the program folder's program,
// started in that folder).
TEST(MonitorProgram, TheSystemFileNameIsOneArgumentWhateverItHolds)
{
    App();
    TempFolder dir;
    const std::string script = dir.File("fake_wyxmon");
    const std::string record = dir.File("arguments.txt");
    // The script records three lines: the argument count, the first argument and its working
    // folder. The added slash matters because path comparison tells "a/" from "a".
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)/\" > '" << record << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // A shell would split this name at the spaces and semicolon and run touch and id.
    const std::string file = dir.File("plant \"north\"; touch pwned $(id).wqxd");
    ASSERT_TRUE(StartProgram(script, {file}, GetExeDirectory()));
    // The started script runs on its own, so the record may be absent or half written; three line
    // ends mean it is complete.
    ASSERT_TRUE(WaitUntil([&] {
        std::ifstream in(record);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::count(text.begin(), text.end(), '\n') >= 3;
    }, 10000));
    std::ifstream in(record);
    std::string count, argument, folder;
    std::getline(in, count);
    std::getline(in, argument);
    std::getline(in, folder);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, file);
    EXPECT_EQ(std::filesystem::weakly_canonical(folder), std::filesystem::weakly_canonical(GetExeDirectory()));
    // The script runs in this folder, so a touch run by a shell would have left its file here.
    EXPECT_FALSE(std::filesystem::exists(GetExeDirectory() + "pwned"));
}
