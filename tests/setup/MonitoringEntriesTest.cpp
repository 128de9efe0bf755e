// The monitoring configuration view in the real main window, as a person types into it: a number
// field stores only a whole text of its range and says why it refuses any other, the poll item
// and trigger dialogs refuse at OK what their element cannot hold, and "Import triggers and
// actions..." reads back the triggers and actions that the save and export commands wrote.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../filter/TestSupport.h"
#include "ChainNetwork.h"
#include "MainWindowSupport.h"
#include "ModalDialogSupport.h"
#include "Screenshots.h"
#include "foundation/WellKnownIds.h"
#include "model/MAction.h"
#include "model/MMonitoringSettings.h"
#include "model/MSystem.h"
#include "model/MTrigger.h"
#include "protocol/WYXIdentifiers.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::TempFolder;

namespace {

class MonitoringEntries : public wyx::test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ShowMonitoringView();
        QApplication::processEvents();
        view_ = form().findChild<QWidget*>("MMonitoringSystemView1");
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(view_->isVisible());
        form().activateWindow();
        QApplication::processEvents();
    }

    TMMonitoringSettings& settings() const { return *system().GetMonitoringSettings(); }
    // The view of the current system's monitoring settings, as its node in the tree shows it (the
    // tree has the node once the system has a network).
    void ShowMonitoringView()
    {
        if (system().GetNetworkCount() == 0) {
            wyx::test::AddChainNetwork(system(), "North", {"Hilltop", "Valley"});
            system().ResetModified();
        }
        form().TreeView()->RefreshView();
        QApplication::processEvents();
        Click(Node("North"));
        Click(Node("Monitoring"));
    }

    template <typename T>
    T* Control(const char* name) const
    {
        T* found = view_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void ShowPage(const char* name)
    {
        Control<QTabWidget>("PageControl1")->setCurrentWidget(Control<QWidget>(name));
        QApplication::processEvents();
    }

    QWidget* view_ = nullptr;
};

// Replaces the field's text key by key, as a person who selected it all and typed.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The dialog up as the next modal window: once it is, act runs on it and a dialog act left open
// is cancelled.
void InNextDialog(std::function<void(QDialog&)> act)
{
    wyx::test::WhenModal<QDialog>([act](QDialog& dialog) {
        act(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

}  // namespace

TEST_F(MonitoringEntries, ANumberFieldStoresOnlyAWholeNumberOfItsRangeAndSaysWhyItRefusesAnyOther)
{
    struct Field {
        const char* edit;
        const char* caption;
        const char* range;
        std::function<int64_t(const TMMonitoringSettings&)> stored;
        const char* valid;
    };
    const Field fields[] = {
        {"EditCycleDelay", "Delay between poll cycles (seconds)", "1 to 10000",
         [](const TMMonitoringSettings& s) { return int64_t{s.CycleDelay}; }, "10000"},
        {"EditMessageDelay", "Delay between each poll message (seconds)", "1 to 1000",
         [](const TMMonitoringSettings& s) { return int64_t{s.MsgDelay}; }, "25"},
        {"EditRetryCount", "Retry Count", "1 to 1000",
         [](const TMMonitoringSettings& s) { return int64_t{s.RetryCount}; }, "1"},
        {"EditDataCacheSize", "Graph data points to keep in memory (per graph)", "0 to 2147483647",
         [](const TMMonitoringSettings& s) { return int64_t{s.DataCacheSize}; }, "0"},
    };
    // Each refused text is finished once by Enter and once by leaving the field.
    const char* const refused[] = {"-5", "99999999999", "12abc", "", "0x10", "3.5"};
    QLineEdit* elsewhere = Control<QLineEdit>("EditMainLogPrefix");
    for (const Field& field : fields) {
        SCOPED_TRACE(field.edit);
        QLineEdit* edit = Control<QLineEdit>(field.edit);
        for (const char* text : refused) {
            for (const bool byFocus : {false, true}) {
                SCOPED_TRACE(std::string(text) + (byFocus ? ", focus left" : ", Enter"));
                const int64_t before = field.stored(settings());
                dialogs_.Clear();
                edit->setFocus();
                QApplication::processEvents();
                ASSERT_TRUE(edit->hasFocus());
                TypeInto(edit, text);
                if (byFocus)
                    elsewhere->setFocus();
                else
                    QTest::keyClick(edit, Qt::Key_Return);
                QApplication::processEvents();
                EXPECT_EQ(field.stored(settings()), before);
                EXPECT_EQ(edit->text(), QString::number(before)) << "the field shows what is stored";
                ASSERT_EQ(dialogs_.Count(), 1u);
                EXPECT_EQ(dialogs_.Last().text, std::string(field.caption) + ": \"" + text +
                                                    "\" is not a whole number from " + field.range +
                                                    ". It stays " + std::to_string(before) + ".");
            }
        }
        // A whole number of the range is stored as it is typed; a refused one afterwards goes back
        // to it.
        dialogs_.Clear();
        TypeInto(edit, field.valid);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(std::to_string(field.stored(settings())), field.valid);
        EXPECT_EQ(dialogs_.Count(), 0u);
        TypeInto(edit, "-5");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(std::to_string(field.stored(settings())), field.valid);
        EXPECT_EQ(edit->text(), field.valid);
    }
    EXPECT_NE(Control<QLabel>("LabelMemoryUse")->text(), "Invalid Data Cache Size");
    wyx::test::Screenshot(&form(), "wyxpc_monitoring_number_fields");

    // A value typed and not yet finished is the one a save writes.
    TypeInto(Control<QLineEdit>("EditMessageDelay"), "42");
    EXPECT_EQ(settings().MsgDelay, 42);

    // A value that a file brought from outside the range is shown as it is; typed again and left,
    // it is kept as it was and nothing is refused.
    settings().SetCycleDelay(50000);
    system().Notify();
    QApplication::processEvents();
    QLineEdit* cycle = Control<QLineEdit>("EditCycleDelay");
    EXPECT_EQ(cycle->text(), "50000");
    dialogs_.Clear();
    cycle->setFocus();
    TypeInto(cycle, "50000");
    elsewhere->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(settings().CycleDelay, 50000);
    EXPECT_EQ(dialogs_.Count(), 0u);
}

TEST_F(MonitoringEntries, ThePollItemAndTriggerDialogsRefuseAtOkWhatTheirElementCannotHold)
{
    struct Row {
        const char* page;
        const char* button;
        const char* field;
        const char* typed;
        const char* box;
    };
    const char* const timeoutRange = "Timeout must be between 0 and 2147483647 milliseconds.";
    const Row rows[] = {
        {"TabSheet4", "ButtonAdd", "EditTimeout", "99999999999", timeoutRange},
        {"TabSheet4", "ButtonAdd", "EditTimeout", "3000000000", timeoutRange},
        {"TabSheet4", "ButtonAdd", "EditTimeout", "-5", timeoutRange},
        {"TabSheet4", "ButtonAdd", "EditTimeout", "soon", "Timeout is not a number."},
        {"TabSheet4", "ButtonAdd", "EditRetryCount", "-5", "RetryCount must be between 0 and 65535."},
        {"TabSheet4", "ButtonAdd", "EditRetryCount", "70000", "RetryCount must be between 0 and 65535."},
        {"TabSheet2", "ButtonAddTrigger", "EditThreshold", "abc", "Threshold is not a number."},
        {"TabSheet2", "ButtonAddTrigger", "EditThreshold", "-90 dBm", "Threshold is not a number."},
        {"TabSheet2", "ButtonAddTrigger", "EditThreshold", "", "Threshold is not a number."},
    };
    Control<QCheckBox>("CheckBoxAllowPollList")->click();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " " + row.typed);
        ShowPage(row.page);
        dialogs_.Clear();
        bool stillOpen = false;
        InNextDialog([&](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(row.field));
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isEnabled());
            TypeInto(edit, row.typed);
            dialog.findChild<QPushButton*>("ButtonOK")->click();
            stillOpen = dialog.isVisible();
        });
        Control<QPushButton>(row.button)->click();
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(dialogs_.Count(), 1u);
        EXPECT_EQ(dialogs_.Last().text, row.box);
        EXPECT_TRUE(settings().PollList.empty());
        EXPECT_TRUE(settings().TriggerList.empty());
    }

    // The value a SETVAL sends is converted as the codec will: one it cannot send is refused with
    // the ID and what it takes; an empty one and one that converts are taken as typed.
    struct SetRow {
        const char* typed;
        bool taken;
    };
    const SetRow setRows[] = {{"70000", false}, {"-1", false}, {"12a", false}, {"", true}, {"12", true}};
    ShowPage("TabSheet4");
    const QString setAnswer = ToQString(TWYXIdentifiers::GetName(kIdSetAnswer));
    ASSERT_FALSE(setAnswer.isEmpty());
    for (const SetRow& row : setRows) {
        SCOPED_TRACE(std::string("SETVAL value ") + row.typed);
        settings().PollList.clear();
        dialogs_.Clear();
        bool stillOpen = false;
        InNextDialog([&](QDialog& dialog) {
            auto* network = dialog.findChild<QComboBox*>("ComboBoxTargetNetwork");
            network->setCurrentIndex(0);
            emit network->activated(0);  // as a person's choice: the modems of the network come
            dialog.findChild<QComboBox*>("ComboBoxTargetModem")->setCurrentIndex(0);
            dialog.findChild<QRadioButton*>("RadioGroupTypeItem1")->click();
            dialog.findChild<QLineEdit*>("EditNMSID")->setText(setAnswer);  // as Select... fills it
            auto* edit = dialog.findChild<QLineEdit*>("EditValue");
            ASSERT_TRUE(edit->isEnabled());
            TypeInto(edit, QString::fromLatin1(row.typed));
            dialog.findChild<QPushButton*>("ButtonOK")->click();
            stillOpen = dialog.isVisible();
        });
        Control<QPushButton>("ButtonAdd")->click();
        if (row.taken) {
            EXPECT_FALSE(stillOpen);
            EXPECT_EQ(dialogs_.Count(), 0u) << (dialogs_.Count() ? dialogs_.Last().text : std::string());
            ASSERT_EQ(settings().PollList.size(), 1u);
            EXPECT_EQ(settings().PollList[0].WYXID, kIdSetAnswer);
            EXPECT_EQ(settings().PollList[0].Value, row.typed);
            continue;
        }
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(dialogs_.Count(), 1u);
        EXPECT_EQ(dialogs_.Last().text.rfind(std::string("Invalid value \"") + row.typed + "\" for 1.3086", 0), 0u)
            << dialogs_.Last().text;
        EXPECT_TRUE(settings().PollList.empty());
    }
    settings().PollList.clear();

    // A threshold that is a number, with either decimal sign, is taken as typed.
    ShowPage("TabSheet2");
    InNextDialog([&](QDialog& dialog) {
        TypeInto(dialog.findChild<QLineEdit*>("EditThreshold"), "-90,5");
        dialog.findChild<QPushButton*>("ButtonOK")->click();
    });
    Control<QPushButton>("ButtonAddTrigger")->click();
    ASSERT_EQ(settings().TriggerList.size(), 1u);
    EXPECT_EQ(settings().TriggerList[0].Threshold, "-90,5");
}

TEST_F(MonitoringEntries, ImportBringsBackTheTriggersAndActionsOfASavedAndOfAnExportedSystem)
{
    TempFolder dir;
    TMMonitoringSettings& s = settings();
    TMTrigger low;
    low.Name = "Low voltage";
    low.Threshold = "11,5";
    TMTrigger silent;
    silent.Name = "Silent";
    silent.Condition = tcNotResponding;
    s.AddTrigger(low);
    s.AddTrigger(silent);
    auto shell = std::make_unique<TMShellAction>();
    shell->SetName("Page");
    shell->SetCommand("/usr/bin/logger");
    shell->SetParameters("-t wyx \"$ModemName$ is low\"");
    s.AddMapItem(low.ObjectId, s.AddAction(std::move(shell))->ObjectId);
    auto note = std::make_unique<TMWriteToFileAction>();
    note->SetName("Note");
    note->SetFilename("/var/log/wyx.txt");
    note->SetOutput("$ModemName$ & $WyxValue$");
    s.AddAction(std::move(note));
    system().SetName("Plant");

    // Saved packed by Save system as, and exported plain.
    const std::string packed = dir.File("plant.wqxd");
    const std::string plain = dir.File("plant-export.wqxd");
    wyx::test::ChooseInNextFileDialog(ToQString(packed), 2);
    form().ExecuteAction("NewFileSaveSystemAs");
    ASSERT_EQ(system().GetFileName(), packed);
    wyx::test::ChooseInNextFileDialog(ToQString(plain), 2);
    form().ExecuteAction("NewFileExportSystem");
    ASSERT_TRUE(std::filesystem::exists(plain));
    {
        std::ifstream in(plain);
        std::string first;
        std::getline(in, first);
        ASSERT_EQ(first.rfind("<?xml", 0), 0u) << "the export is the plain form";
    }

    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {{"packed", packed}, {"plain", plain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system().ResetModified();
        form().ExecuteAction("FileNewSystem");
        QApplication::processEvents();
        ASSERT_TRUE(settings().TriggerList.empty());
        ShowMonitoringView();
        ASSERT_TRUE(view_->isVisible());
        dialogs_.Clear();
        dialogs_.QueueResult(mrYes);
        wyx::test::ChooseInNextFileDialog(ToQString(c.file));
        Control<QPushButton>("ButtonImport")->click();
        ASSERT_GE(dialogs_.Count(), 1u);
        EXPECT_EQ(dialogs_.Last().text,
                  "Import the following?\r\nTrigger Low voltage\r\nTrigger Silent\r\n"
                  "Action Page (Shell: runs \"/usr/bin/logger\" with parameters \"-t wyx \"$ModemName$ is low\"\")\r\n"
                  "Action Note (WriteToFile: writes \"$ModemName$ & $WyxValue$\" to \"/var/log/wyx.txt\")\r\n");
        ASSERT_EQ(settings().TriggerList.size(), 2u);
        EXPECT_EQ(settings().TriggerList[0], low) << "the file's trigger, object ID included";
        EXPECT_EQ(settings().TriggerList[1], silent);
        ASSERT_EQ(settings().GetActionCount(), 2u);
        auto* page = dynamic_cast<TMShellAction*>(settings().GetAction(0));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetParameters(), "-t wyx \"$ModemName$ is low\"");
        auto* written = dynamic_cast<TMWriteToFileAction*>(settings().GetAction(1));
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->GetOutput(), "$ModemName$ & $WyxValue$");
        ShowPage("TabSheet2");
        auto* grid = Control<QTableWidget>("DrawGridTriggers");
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(0, 0)->text(), "Low voltage");
        EXPECT_EQ(grid->item(1, 0)->text(), "Silent");
    }
    wyx::test::Screenshot(&form(), "wyxpc_monitoring_imported_triggers");

    // The same file again: its triggers would share their IDs with the ones now here, so they
    // come with new ones, and the question says so.
    dialogs_.Clear();
    dialogs_.QueueResult(mrYes);
    wyx::test::ChooseInNextFileDialog(ToQString(packed));
    Control<QPushButton>("ButtonImport")->click();
    EXPECT_EQ(dialogs_.Last().text.rfind("Import the following?\r\n"
                                         "Trigger Low voltage (its ID is taken: it gets a new one)\r\n"
                                         "Trigger Silent (its ID is taken: it gets a new one)\r\n",
                                         0),
              0u)
        << dialogs_.Last().text;
    ASSERT_EQ(settings().TriggerList.size(), 4u);
    std::set<std::string> ids;
    for (const TMTrigger& trigger : settings().TriggerList)
        ids.insert(trigger.ObjectId);
    EXPECT_EQ(ids.size(), 4u);
    system().ResetModified();
}
