// Saving and exporting the system through the real save dialog, as a person types into it: the
// file written is the one the dialog asked about, and a file that only the forced extension
// reaches is replaced only when the person says so.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../filter/TestSupport.h"
#include "MainWindowSupport.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"

using namespace wyx;
using wyx::test::TempFolder;

namespace {

constexpr const char* kVictimText = "someone else's file";

// Whether the file still holds only what Victim wrote.
bool Untouched(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line == kVictimText && in.peek() == std::ifstream::traits_type::eof();
}

// The person at the screen: works the modal windows as they come up, one step per window in
// order. A step waits until a window of its kind is the active modal one; its action runs from
// the event loop, so a window it opens (a question) can be answered by the next step.
class TPerson {
public:
    TPerson()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(10);
    }
    template <typename Window>
    void Then(std::function<void(Window&)> act)
    {
        steps_.push_back({[](QWidget* modal) { return qobject_cast<Window*>(modal) != nullptr; },
                          [act](QWidget* modal) { act(*qobject_cast<Window*>(modal)); }});
    }
    bool Done() const { return steps_.empty(); }

private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (posted_ || !modal || !modal->isVisible())
            return;
        if (steps_.empty() || !steps_.front().matches(modal)) {
            // A window nobody expects would wait for ever: close it and say so.
            if (!waiting_.isValid())
                waiting_.start();
            if (waiting_.elapsed() > 30000) {
                ADD_FAILURE() << "unexpected window " << modal->metaObject()->className() << " "
                              << modal->windowTitle().toStdString();
                modal->close();
                waiting_.invalidate();
            }
            return;
        }
        waiting_.invalidate();
        Step step = steps_.front();
        steps_.pop_front();
        posted_ = true;
        QTimer::singleShot(0, modal, [this, step, modal] {
            posted_ = false;
            step.act(modal);
        });
    }

    QTimer timer_;
    std::deque<Step> steps_;
    bool posted_ = false;
    QElapsedTimer waiting_;
};

// Types the name, chooses the filter (from 1) and presses Save.
void TypeAndSave(QFileDialog& dialog, const QString& name, int filterIndex)
{
    dialog.selectNameFilter(dialog.nameFilters().at(filterIndex - 1));
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(buttons, nullptr);
    edit->setText(name);
    buttons->button(QDialogButtonBox::Save)->click();
}

class SaveDialog : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form().Preferences.WorkingDir = dir_.Path();
        system().SetName("Plant");
        TMNetwork* network = system().AddNetwork();
        network->SetName("North");
        TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
        modem->SetName("Hilltop");
        modem->SetRole(roleMasterStation);
    }
    // A file of someone else's in the folder.
    std::string Victim(const std::string& name)
    {
        const std::string path = dir_.File(name);
        std::ofstream(path) << kVictimText;
        return path;
    }

    TempFolder dir_;
};

}  // namespace

TEST_F(SaveDialog, TheFiltersNameTheirPatternsOnce)
{
    QStringList shown;
    TPerson person;
    person.Then<QFileDialog>([&](QFileDialog& dialog) {
        auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        dialog.reject();
    });
    form().ExecuteAction("NewFileSaveSystemAs");
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(shown, (QStringList{"Zorva WYX PC files (*.wqx *.wqxd)", "Zorva Network Configuration file (*.wqxd)",
                                  "Old Zorva Network File (*.wqx)"}));
}

// The name typed gets the extension of its format before the dialog looks for it, so the dialog
// asks about the file that would be replaced; No keeps the dialog open and the file as it was.
TEST_F(SaveDialog, ANameWithoutExtensionOverAnExistingFileIsAskedAboutInTheDialog)
{
    struct Case {
        const char* command;
        int filterIndex;
        const char* victim;
    } cases[] = {
        {"NewFileSaveSystemAs", 2, "victim.wqxd"},
        {"NewFileSaveSystemAs", 1, "victim.wqxd"},
        {"OldFileExportSystem", 2, "victim.wqxd"},
        {"OldFileSaveSystemAs", 3, "victim.wqx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.victim + " filter " + std::to_string(c.filterIndex));
        const std::string victim = Victim(c.victim);
        system().SetFileName({});
        QString question;
        {
            TPerson person;
            person.Then<QFileDialog>([&](QFileDialog& dialog) { TypeAndSave(dialog, "victim", c.filterIndex); });
            person.Then<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                box.button(QMessageBox::No)->click();
            });
            person.Then<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
            form().ExecuteAction(c.command);
            EXPECT_TRUE(person.Done());
        }
        EXPECT_EQ(question, QString(c.victim) + " already exists.\nDo you want to replace it?");
        EXPECT_TRUE(Untouched(victim));
        EXPECT_EQ(system().GetFileName(), "");

        // Yes replaces it (the older format asks its own question first).
        {
            TPerson person;
            person.Then<QFileDialog>([&](QFileDialog& dialog) { TypeAndSave(dialog, "victim", c.filterIndex); });
            person.Then<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
            if (c.filterIndex == 3)
                dialogs_.QueueResult(mrYes);
            form().ExecuteAction(c.command);
            EXPECT_TRUE(person.Done());
        }
        EXPECT_FALSE(Untouched(victim));
        std::filesystem::remove(victim);
        EXPECT_FALSE(std::filesystem::exists(dir_.File("victim"))) << "the typed name itself was written";
    }
}

// A name with another extension is written under the format's: when that file exists, the
// program asks, as the dialog asked only about the name typed.
TEST_F(SaveDialog, ANameThatTheFormatsExtensionTurnsIntoAnExistingFileIsAskedAbout)
{
    const std::string victim = Victim("plant.wqxd");
    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        dialogs_.Clear();
        TPerson person;
        person.Then<QFileDialog>([](QFileDialog& dialog) { TypeAndSave(dialog, "plant.wqx", 2); });
        dialogs_.QueueResult(answer);
        form().ExecuteAction("NewFileSaveSystemAs");
        EXPECT_TRUE(person.Done());
        ASSERT_EQ(dialogs_.Count(), 1u);
        EXPECT_EQ(dialogs_.Last().text, "plant.wqxd already exists.\r\nDo you want to replace it?");
        EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtWarning);
        EXPECT_FALSE(std::filesystem::exists(dir_.File("plant.wqx")));
        if (answer == mrNo) {
            EXPECT_TRUE(Untouched(victim));
            EXPECT_EQ(system().GetFileName(), "");
            EXPECT_TRUE(system().IsModified());
        } else {
            EXPECT_FALSE(Untouched(victim));
            EXPECT_EQ(system().GetFileName(), victim);
            EXPECT_FALSE(system().IsModified());
        }
    }

    // Saving a system opened as x.WQX writes x.wqxd: an x.wqxd already there is asked about too.
    const std::string upper = Victim("upper.wqxd");
    system().SetFileName(dir_.File("upper.WQX"));
    system().SetName("Changed");
    dialogs_.Clear();
    form().ExecuteAction("FileSaveSystem");
    EXPECT_EQ(dialogs_.Last().text, "upper.wqxd already exists.\r\nDo you want to replace it?");
    EXPECT_TRUE(Untouched(upper));
    EXPECT_EQ(system().GetFileName(), dir_.File("upper.WQX"));
}

// The file the system would be written to is a folder: every save and export says so, asks
// nothing about replacing it, and leaves the folder, its content and the system as they were.
TEST_F(SaveDialog, AFolderWhereTheFileWouldGoIsNamedAndKept)
{
    std::filesystem::create_directory(dir_.File("north.wqxd"));
    std::filesystem::create_directory(dir_.File("south.wqx"));
    const std::string inside = Victim("north.wqxd/note.txt");
    struct Case {
        const char* command;
        const char* typed;  // in the save dialog; none for the system's own file
        int filterIndex;
        const char* folder;
    } cases[] = {
        {"NewFileSaveSystemAs", "north.wqx", 2, "north.wqxd"},
        {"NewFileSaveSystemAs", "north.wqx", 1, "north.wqxd"},
        {"OldFileSaveSystemAs", "south.wqxd", 3, "south.wqx"},
        {"NewFileExportSystem", "north.wqx", 2, "north.wqxd"},
        {"FileSaveSystem", nullptr, 0, "north.wqxd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + (c.typed ? c.typed : "(own file)"));
        system().SetFileName(c.typed ? std::string() : dir_.File("north.WQX"));
        system().SetName(std::string("Changed by ") + c.command);
        dialogs_.Clear();
        TPerson person;
        if (c.typed)
            person.Then<QFileDialog>([&](QFileDialog& dialog) { TypeAndSave(dialog, c.typed, c.filterIndex); });
        form().ExecuteAction(c.command);
        EXPECT_TRUE(person.Done());
        ASSERT_EQ(dialogs_.Count(), 1u);
        EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
        EXPECT_EQ(dialogs_.Last().text, dir_.File(c.folder) +
                                            " is a folder. The system was not saved: choose another name for the file.");
        EXPECT_TRUE(std::filesystem::is_directory(dir_.File(c.folder)));
        EXPECT_TRUE(system().IsModified());
        EXPECT_EQ(system().GetFileName(), c.typed ? std::string() : dir_.File("north.WQX"));
    }
    EXPECT_TRUE(Untouched(inside));
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        EXPECT_TRUE(entry.is_directory()) << "written: " << entry.path();
}
