// The system file commands of the main window on real files in a temporary folder: the reader
// chosen by extension, save and save as with the extension that follows the filter, exports
// that leave the system alone, the questions of new and open, and failures that lose nothing.

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../filter/TestSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "files/XMLUtility.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProgress.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameToDoView.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/SetupProgram.h"
#include "ui_common/CommandTable.h"
#include "ui_common/FormProgress.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;
using wyx::test::TempFolder;

namespace {

// A small file system of its own (tmpfs) mounted on a folder, filled up on request; unmounted at
// the end. Mounting needs the right to mount (root): without it the disk is not Mounted().
class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& folder) : folder_(folder)
    {
        std::filesystem::create_directories(folder_);
        mounted_ = ::mount("wyx-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
    }
    ~TSmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    // Writes a filler file until the disk has no room left.
    void Fill()
    {
        std::ofstream filler(folder_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        program_ = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
        form().resize(1000, 700);
        form().show();
        QApplication::processEvents();
        form().Preferences.WorkingDir = dir_.Path();
        form().ExecuteSaveDialog = [this](TFileDialogState& dialog) {
            saveDialogs_.push_back(dialog);
            if (saveAnswers_.empty())
                return false;
            dialog.FileName = dir_.File(saveAnswers_.front().first);
            dialog.FilterIndex = saveAnswers_.front().second;
            saveAnswers_.erase(saveAnswers_.begin());
            return true;
        };
        form().ExecuteOpenDialog = [this](TFileDialogState& dialog) {
            openDialogs_.push_back(dialog);
            if (openAnswer_.empty())
                return false;
            dialog.FileName = openAnswer_;
            return true;
        };
    }
    void TearDown() override
    {
        if (TMSystem* system = form().GetSystem())
            system->ResetModified();
        program_.reset();
    }

    TSetupMainForm& form() const { return program_->MainForm(); }
    TMSystem& system() const { return *form().GetSystem(); }

    // The system Plant with the networks North (Hilltop) and South (Harbour).
    void BuildPlant()
    {
        system().SetName("Plant");
        for (auto [networkName, modemName] : {std::pair{"North", "Hilltop"}, std::pair{"South", "Harbour"}}) {
            TMNetwork* network = system().AddNetwork();
            network->SetName(networkName);
            TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
            modem->SetName(modemName);
            modem->SetRole(roleMasterStation);
        }
    }
    // The system as names: "Plant: North(Hilltop) South(Harbour)".
    std::string Outline() const
    {
        std::string text = system().GetName() + ":";
        for (size_t i = 0; i < system().GetNetworkCount(); ++i) {
            TMNetwork* network = system().GetNetwork(i);
            text += " " + network->GetName() + "(";
            for (size_t m = 0; m < network->GetModemCount(); ++m)
                text += (m ? "," : "") + network->GetModem(m)->GetName();
            text += ")";
        }
        return text;
    }
    void Open(const std::string& file)
    {
        openAnswer_ = file;
        form().ExecuteAction("FileOpen");
    }
    void AnswerSaveDialog(const std::string& name, int filterIndex) { saveAnswers_.push_back({name, filterIndex}); }

    TempFolder dir_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<TSetupProgram> program_;
    std::vector<TFileDialogState> saveDialogs_;
    std::vector<TFileDialogState> openDialogs_;
    std::vector<std::pair<std::string, int>> saveAnswers_;
    std::string openAnswer_;
};

}  // namespace

TEST_F(FileCommands, EachExtensionReachesItsReader)
{
    BuildPlant();
    AnswerSaveDialog("plant", 2);
    form().ExecuteAction("NewFileSaveSystemAs");
    const std::string saved = dir_.File("plant.wqxd");
    ASSERT_TRUE(std::filesystem::exists(saved));

    // The extension is compared exactly and chooses the reader, whatever the content: a current
    // file under an older extension is not of that kind, and other extensions are refused.
    struct Case {
        const char* name;
        const char* message;  // none: nothing is shown
        TMsgDlgType type;
    } cases[] = {
        {"plant.WQXD", "Unknown file type: WQXD", TMsgDlgType::mtError},
        {"plant.wqx", nullptr, TMsgDlgType::mtInformation},
        {"plant.wqs", "File is not a valid Zorva system file", TMsgDlgType::mtInformation},
        {"plant.wqn", "File is not a valid Zorva network file", TMsgDlgType::mtInformation},
        {"plant.wqm", "File is not a valid Zorva modem file", TMsgDlgType::mtInformation},
        {"plant.wqd", "File is not a valid Zorva modem file", TMsgDlgType::mtInformation},
        {"plant.txt", "Unknown file type: txt", TMsgDlgType::mtError},
    };
    for (const Case& c : cases) {
        std::filesystem::copy_file(saved, dir_.File(c.name));
        system().SetName("Before");
        system().ResetModified();
        const size_t shown = dialogs_.Count();
        Open(dir_.File(c.name));
        ASSERT_EQ(dialogs_.Count(), shown + (c.message ? 1 : 0)) << c.name;
        if (c.message) {
            EXPECT_EQ(dialogs_.Last().text, c.message);
            EXPECT_EQ(dialogs_.Last().type, c.type) << c.name;
        }
        // Nothing was read: an empty system.
        EXPECT_EQ(system().GetNetworkCount(), 0u) << c.name;
    }
    ASSERT_FALSE(openDialogs_.empty());
    EXPECT_EQ(openDialogs_.back().Filter, TSetupMainForm::SystemFilter());
    EXPECT_EQ(openDialogs_.back().FilterIndex, 1);
    EXPECT_EQ(openDialogs_.back().InitialDir, dir_.Path());

    Open(saved);
    EXPECT_EQ(Outline(), "Plant: North(Hilltop) South(Harbour)");
    EXPECT_EQ(system().GetFileName(), saved);
    EXPECT_FALSE(system().IsModified());
    EXPECT_EQ(form().GetActiveNetworkId(), system().GetNetwork(0)->ObjectId);
}

TEST_F(FileCommands, SaveAndSaveAsWriteTheCurrentFormatUnderTheExtensionOfTheFilter)
{
    BuildPlant();
    // Never saved: the save command asks for a name as save-as does.
    AnswerSaveDialog("first.wqx", 1);
    form().ExecuteAction("FileSaveSystem");
    ASSERT_EQ(saveDialogs_.size(), 1u);
    EXPECT_EQ(saveDialogs_[0].FileName, "Plant");
    EXPECT_EQ(saveDialogs_[0].FilterIndex, 2);
    EXPECT_EQ(saveDialogs_[0].InitialDir, dir_.Path());
    EXPECT_EQ(saveDialogs_[0].Filter, TSetupMainForm::SystemFilter());
    // The first filter gives the current format's extension.
    EXPECT_EQ(system().GetFileName(), dir_.File("first.wqxd"));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("first.wqx")));
    EXPECT_FALSE(system().IsModified());
    form().Commands().UpdateActions();
    EXPECT_FALSE(form().Action("FileSaveSystem")->isEnabled());

    // An upper-case older extension is no older file: x.WQX is saved as x.wqxd.
    system().SetFileName(dir_.File("upper.WQX"));
    system().SetName("Plant");
    form().ExecuteAction("FileSaveSystem");
    EXPECT_EQ(saveDialogs_.size(), 1u);
    EXPECT_EQ(system().GetFileName(), dir_.File("upper.wqxd"));
    EXPECT_TRUE(std::filesystem::exists(dir_.File("upper.wqxd")));

    // A file opened as x.wqx asks before the older format; No writes nothing.
    system().SetFileName(dir_.File("old.wqx"));
    system().SetName("Plant");
    dialogs_.QueueResult(mrNo);
    form().ExecuteAction("FileSaveSystem");
    EXPECT_EQ(dialogs_.Last().text.rfind("You are saving an old-style WQX file. \r\n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("old.wqx")));
    EXPECT_TRUE(system().IsModified());

    // The DOM writer of the second save-as reads back the same.
    AnswerSaveDialog("dom", 2);
    form().ExecuteAction("OldFileSaveSystemAs");
    EXPECT_EQ(saveDialogs_.back().FileName, "old.wqx");
    EXPECT_EQ(saveDialogs_.back().InitialDir, dir_.Path());
    const std::string dom = dir_.File("dom.wqxd");
    ASSERT_EQ(system().GetFileName(), dom);
    for (const std::string& file : {dom, dir_.File("first.wqxd"), dir_.File("upper.wqxd")}) {
        system().ResetModified();
        Open(file);
        EXPECT_EQ(Outline(), "Plant: North(Hilltop) South(Harbour)") << file;
    }
}

TEST_F(FileCommands, ExportsWritePlainTextAndLeaveTheSystemAlone)
{
    BuildPlant();
    system().SetFileName(dir_.File("plant.wqxd"));
    for (const char* command : {"NewFileExportSystem", "OldFileExportSystem"}) {
        const std::string name = std::string("export_") + command;
        AnswerSaveDialog(name, 2);
        form().ExecuteAction(command);
        const std::string file = dir_.File(name + ".wqxd");
        ASSERT_TRUE(std::filesystem::exists(file)) << command;
        EXPECT_EQ(ReadAll(file).rfind("<?xml", 0), 0u) << command;
        EXPECT_EQ(system().GetFileName(), dir_.File("plant.wqxd"));
        EXPECT_TRUE(system().IsModified());
    }
    // A plain file of the current format opens as well.
    system().ResetModified();
    Open(dir_.File("export_NewFileExportSystem.wqxd"));
    EXPECT_EQ(Outline(), "Plant: North(Hilltop) South(Harbour)");
    system().ResetModified();
    Open(dir_.File("export_OldFileExportSystem.wqxd"));
    EXPECT_EQ(Outline(), "Plant: North(Hilltop) South(Harbour)");
}

TEST_F(FileCommands, AFileThatCannotBeWrittenGivesAClearErrorAndLosesNothing)
{
    BuildPlant();
    AnswerSaveDialog("plant", 2);
    form().ExecuteAction("NewFileSaveSystemAs");
    const std::string saved = dir_.File("plant.wqxd");
    const std::string before = ReadAll(saved);
    system().SetName("Changed");

    // A folder that is a file: neither save nor export can write there.
    std::ofstream(dir_.File("notafolder")) << "x";
    const size_t shown = dialogs_.Count();
    AnswerSaveDialog("notafolder/plant", 2);
    form().ExecuteAction("NewFileSaveSystemAs");
    ASSERT_EQ(dialogs_.Count(), shown + 1);
    EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs_.Last().text, "Cannot write file \"" + dir_.File("notafolder/plant.wqxd") + "\". Not a directory");
    EXPECT_EQ(system().GetFileName(), saved);
    EXPECT_TRUE(system().IsModified());

    AnswerSaveDialog("notafolder/plant", 2);
    form().ExecuteAction("NewFileExportSystem");
    ASSERT_EQ(dialogs_.Count(), shown + 2);
    EXPECT_EQ(dialogs_.Last().text, "Cannot write file \"" + dir_.File("notafolder/plant.wqxd") + "\". Not a directory");

    // A write-protected file is reported and kept (after the question whether to replace it).
    std::filesystem::permissions(saved, std::filesystem::perms::owner_read);
    AnswerSaveDialog("plant", 2);
    dialogs_.QueueResult(mrYes);
    form().ExecuteAction("NewFileExportSystem");
    EXPECT_EQ(dialogs_.Last().text, "File is write protected");
    EXPECT_EQ(dialogs_.Count(), shown + 4);
    EXPECT_EQ(ReadAll(saved), before);
    std::filesystem::permissions(saved, std::filesystem::perms::owner_all);
    EXPECT_EQ(system().GetName(), "Changed");
}

TEST_F(FileCommands, NewAndOpenAskAboutAChangedSystem)
{
    BuildPlant();
    // Cancel keeps everything.
    dialogs_.QueueResult(mrCancel);
    form().ExecuteAction("FileNewSystem");
    EXPECT_EQ(system().GetNetworkCount(), 2u);
    EXPECT_EQ(dialogs_.Last().text, "The system Plant has been changed. \r\n Do you wish to save it before exiting?");

    // No: an empty system on the welcome page.
    dialogs_.QueueResult(mrNo);
    form().ExecuteAction("FileNewSystem");
    EXPECT_EQ(system().GetNetworkCount(), 0u);
    EXPECT_EQ(form().PageControl()->currentIndex(), 0);
    for (const char* name : {"MGraphicalNetworkView1", "MListNetworkView1", "MPropertyNetworkView1", "MModemView1",
                             "MCommNetworkView1", "MInfoNetworkView1"}) {
        auto* view = form().findChild<TMObserverFrame*>(name);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->SubjectId, "") << name;
        EXPECT_TRUE(view->isHidden()) << name;
    }

    // Open, Yes: the system is saved under its name and cleared even when the open dialog is
    // then cancelled.
    BuildPlant();
    system().SetFileName(dir_.File("kept.wqxd"));
    dialogs_.QueueResult(mrYes);
    Open({});
    EXPECT_TRUE(std::filesystem::exists(dir_.File("kept.wqxd")));
    EXPECT_EQ(system().GetNetworkCount(), 0u);
    EXPECT_EQ(openDialogs_.size(), 1u);

    // Open, Yes with a refused save: nothing opens and nothing is lost.
    BuildPlant();
    system().SetFileName({});
    dialogs_.QueueResult(mrYes);
    Open(dir_.File("kept.wqxd"));
    EXPECT_EQ(openDialogs_.size(), 1u);
    EXPECT_EQ(system().GetNetworkCount(), 2u);

    // Import is open with the first filter.
    system().ResetModified();
    openAnswer_ = dir_.File("kept.wqxd");
    form().ExecuteAction("FileImport");
    EXPECT_EQ(openDialogs_.back().FilterIndex, 1);
    EXPECT_EQ(Outline(), "Plant: North(Hilltop) South(Harbour)");
}

namespace {

// The program's progress window with every position it is given noted down, and whether the
// window was on the screen then.
class NotingProgressWindow : public IProgressWindow {
public:
    explicit NotingProgressWindow(TProgressForm& window) : window_(window), scope_(this) {}

    void Reset() override { window_.Reset(); }
    void Start(int maximum, const std::string& text) override { window_.Start(maximum, text); }
    void StepWithText(const std::string& text) override { window_.StepWithText(text); }
    void Step() override { window_.Step(); }
    void SetPosition(int position, const std::string& text) override
    {
        window_.SetPosition(position, text);
        positions.push_back(std::to_string(position) + " " + text + (window_.isVisible() ? "" : " (hidden)"));
    }
    void Complete(const std::string& text) override { window_.Complete(text); }
    void SetMax(int maximum) override { window_.SetMax(maximum); }
    int GetPosition() override { return window_.GetPosition(); }
    void ShowInfo(const std::string& text) override { window_.ShowInfo(text); }
    void WaitForOk() override { window_.WaitForOk(); }
    void Done() override { window_.Done(); }
    void ShowWindow() override { window_.ShowWindow(); }
    void HideWindow() override { window_.HideWindow(); }
    void SetMainWindowEnabled(bool enabled) override { window_.SetMainWindowEnabled(enabled); }
    void ProcessMessages() override { window_.ProcessMessages(); }

    // True when the texts were shown in this order, among others.
    bool Showed(const std::vector<std::string>& texts) const
    {
        size_t next = 0;
        for (const std::string& shown : positions)
            if (next < texts.size() && shown == texts[next])
                ++next;
        return next == texts.size();
    }

    std::vector<std::string> positions;

private:
    TProgressForm& window_;
    TScopedProgressWindow scope_;
};

}  // namespace

// The work of a large save and load runs in a worker thread; the progress window follows it
// network by network, in order, while it is on the screen.
TEST_F(FileCommands, TheProgressWindowFollowsALargeSaveAndLoadNetworkByNetwork)
{
    constexpr int kModems = 60;
    system().SetName("Plant");
    std::vector<std::string> saving;
    std::vector<std::string> loading;
    for (const char* name : {"North", "South", "East"}) {
        TMNetwork* network = system().AddNetwork();
        network->SetName(name);
        for (int i = 1; i <= kModems; ++i)
            network->AddModem(std::make_unique<TMModem>(network))->SetName("M" + std::to_string(i));
        const std::string last = std::to_string(kModems - 1);
        saving.push_back(last + " Exporting - Net: " + name + " Modem: M" + std::to_string(kModems));
        loading.push_back(last + " Processing - Net:" + name + " Modem:M" + std::to_string(kModems));
    }
    NotingProgressWindow window(program_->ProgressForm());
    AnswerSaveDialog("large", 2);
    form().ExecuteAction("NewFileSaveSystemAs");
    ASSERT_EQ(system().GetFileName(), dir_.File("large.wqxd"));
    EXPECT_TRUE(window.Showed(saving)) << ::testing::PrintToString(window.positions);
    EXPECT_FALSE(program_->ProgressForm().isVisible());

    window.positions.clear();
    Open(dir_.File("large.wqxd"));
    ASSERT_EQ(system().GetNetworkCount(), 3u);
    EXPECT_EQ(system().GetModemCount(), 3 * kModems);
    EXPECT_TRUE(window.Showed(loading)) << ::testing::PrintToString(window.positions);
    EXPECT_FALSE(program_->ProgressForm().isVisible());
}

// A text of megabytes (a name pasted from somewhere) loads whole; the window shows its beginning,
// so that laying the window out costs what a short name costs.
TEST_F(FileCommands, TextsOfMegabytesLoadWholeAndTheWindowShowsTheirBeginning)
{
    const auto longText = [](char first) {
        std::string text(4 << 20, first);
        for (size_t i = 1; i < text.size(); i += 7)
            text[i] = "<&>\" \x80xyz"[i % 9];
        text.back() = first;
        return text;
    };
    const std::string systemName = longText('S');
    const std::string networkName = longText('N');
    BuildPlant();
    system().SetName(systemName);
    system().GetNetwork(0)->SetName(networkName);
    AnswerSaveDialog("long", 2);
    form().ExecuteAction("NewFileSaveSystemAs");
    Open(dir_.File("long.wqxd"));
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Last().text;
    ASSERT_EQ(system().GetNetworkCount(), 2u);
    EXPECT_TRUE(system().GetName() == systemName);
    EXPECT_TRUE(system().GetNetwork(0)->GetName() == networkName);
    EXPECT_EQ(system().GetNetwork(1)->GetName(), "South");

    const QString shownSystem = ToQString(systemName.substr(0, kShownTextLength)) + QChar(0x2026);
    const QString shownNetwork = ToQString(networkName.substr(0, kShownTextLength)) + QChar(0x2026);
    auto* panel = form().TreeView()->findChild<QLabel*>("PanelSystemName");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), shownSystem);
    auto* heading = form().ToDoView()->findChild<QLabel*>("Label1");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->text() == ShownText("To-do list of " + networkName) ||
                heading->text() == ShownText("To-do list of " + systemName))
        << heading->text().left(80).toStdString();
    QStringList captions;
    for (QTreeWidgetItemIterator it(form().TreeView()->Tree()); *it; ++it) {
        captions << (*it)->text(0);
        EXPECT_LE((*it)->text(0).size(), static_cast<qsizetype>(kShownTextLength + 1));
    }
    EXPECT_TRUE(captions.contains(shownNetwork));
    EXPECT_TRUE(captions.contains("South"));
    test::Screenshot(&form(), "system_with_names_of_megabytes");
}

// A full disk: the save and the export say so with the system's reason, the file saved before
// stays as it was, and the system keeps its file name and its changes.
TEST_F(FileCommands, AFullDiskIsReportedWithItsReasonAndLosesNothing)
{
    TSmallDisk disk(dir_.File("disk"));
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small file system here";
    BuildPlant();
    AnswerSaveDialog("disk/plant", 2);
    form().ExecuteAction("NewFileSaveSystemAs");
    const std::string saved = dir_.File("disk/plant.wqxd");
    ASSERT_EQ(system().GetFileName(), saved);
    const std::string before = ReadAll(saved);
    ASSERT_FALSE(before.empty());
    disk.Fill();
    system().SetName("Changed");

    struct Case {
        const char* command;
        const char* name;  // answered in the save dialog; none for the system's own file
    } cases[] = {{"FileSaveSystem", nullptr}, {"NewFileSaveSystemAs", "disk/other"}, {"NewFileExportSystem", "disk/export"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs_.Clear();
        if (c.name)
            AnswerSaveDialog(c.name, 2);
        form().ExecuteAction(c.command);
        ASSERT_GE(dialogs_.Count(), 1u);
        EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
        EXPECT_NE(dialogs_.Last().text.find("No space left on device"), std::string::npos) << dialogs_.Last().text;
        EXPECT_EQ(ReadAll(saved), before);
        EXPECT_EQ(system().GetFileName(), saved);
        EXPECT_TRUE(system().IsModified());
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("disk")))
        EXPECT_TRUE(entry.path().filename() == "plant.wqxd" || entry.path().filename() == "filler") << entry.path();
}
