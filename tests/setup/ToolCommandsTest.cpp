// The main window's tool commands driven offscreen through the command table: the repair of
// modems that share an object ID with its notice dialog, the start of the network frequency
// change and the start of the filter editor.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "Screenshots.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "setup/FormNotice.h"
#include "setup/FormSetupMain.h"
#include "setup/ModalRunner.h"
#include "ui_common/CommandTable.h"
#include "ui_common/QtText.h"

using namespace wyx;

namespace {

// Runs tool commands by name, through the command table or ExecuteAction, and compares what a
// person would then see. Two recorders divide the windows between them: a TScopedModalRunner set
// up where needed answers form dialogs, and the fixture's dialogs_ holds message boxes. Answers
// and hooks have to be in place before a command starts, because the checks read the results as
// soon as it returns. The helpers build networks in memory with object IDs chosen by the test, so
// each collision is known beforehand.
constexpr const char* kNotice = "The following duplicates were found and repaired.\r\nPlease save your system now.";

struct TNoticeShown {
    std::string title;
    std::string notice;
    std::string details;
};

class ToolCommands : public test::MainWindowTest {
protected:
    TMNetwork* AddNetwork(const std::string& name)
    {
        TMNetwork* network = system().AddNetwork();
        network->SetName(name);
        return network;
    }
    // The network takes the modem over through the unique_ptr, so the returned pointer is only
    // borrowed. The ID is overwritten after adding, which lets a test give several modems the same
    // one.
    TMModem* AddModem(TMNetwork* network, const std::string& name, const std::string& id)
    {
        TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
        modem->SetName(name);
        modem->ObjectId = id;
        return modem;
    }
    // Runs "Check ID uniqueness" and returns what each notice dialog showed.
    std::vector<TNoticeShown> CheckIds()
    {
        std::vector<TNoticeShown> shown;
        // The runner answers dialogs only while it is in scope, so it is made before the command
        // runs. What the lambda returns is the dialog's result.
        TScopedModalRunner runner([&](QDialog& dialog) {
            auto* notice = dynamic_cast<TNoticeForm*>(&dialog);
            // EXPECT is used because an ASSERT cannot return from a lambda that yields a value. A
            // dialog of another type is reported but still answered, so the command can finish.
            EXPECT_NE(notice, nullptr) << FromQString(dialog.objectName());
            if (notice) {
                dialog.show();
                test::Screenshot(&dialog, "tools_check_id_uniqueness_notice");
                shown.push_back({FromQString(dialog.windowTitle()), FromQString(notice->LabelNotice->text()),
                                 FromQString(notice->Memo1->toPlainText())});
                dialog.hide();
            }
            return QDialog::Accepted;
        });
        EXPECT_TRUE(form().Commands().Execute("ToolsCheckIDUniqueness"));
        return shown;
    }
};

TEST_F(ToolCommands, CheckIdUniquenessWithoutDuplicatesStillShowsTheNotice)
{
    TMNetwork* north = AddNetwork("North");
    AddModem(north, "A", "TYPE0-a");
    AddModem(north, "B", "TYPE0-b");
    const auto shown = CheckIds();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "NoticeForm");
    EXPECT_EQ(shown[0].notice, kNotice);
    // The notice text is the same with and without duplicates; only the empty details tell the two
    // cases apart.
    EXPECT_EQ(shown[0].details, "");
    EXPECT_EQ(dialogs_.Count(), 0u);
}

TEST_F(ToolCommands, CheckIdUniquenessRenumbersEveryLaterModemAndTheDefaultModemsCount)
{
    TMNetwork* north = AddNetwork("North");
    TMModem* a = AddModem(north, "A", "TYPE0-same");
    TMModem* b = AddModem(north, "B", "TYPE0-same");
    TMModem* c = AddModem(north, "C", "TYPE0-same");
    TMNetwork* south = AddNetwork("South");
    TMModem* d = AddModem(south, "D", "TYPE0-d");
    ASSERT_NE(south->GetPrototype(), nullptr);
    south->GetPrototype()->SetName("Defaults");
    // The default modem gets D's ID, so the check has to look beyond the network's ordinary
    // modems.
    south->GetPrototype()->ObjectId = "TYPE0-d";

    const auto shown = CheckIds();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].notice, kNotice);
    // QPlainTextEdit shows the line breaks as line feeds.
    EXPECT_EQ(shown[0].details, "North-A had the same ID as North-B\n"
                                "North-A had the same ID as North-C\n"
                                "South-D had the same ID as South-Defaults\n");
    EXPECT_EQ(a->ObjectId, "TYPE0-same");
    EXPECT_EQ(d->ObjectId, "TYPE0-d");
    const std::vector<std::string> ids = {a->ObjectId, b->ObjectId, c->ObjectId, d->ObjectId,
                                          south->GetPrototype()->ObjectId};
    // Compares all ten pairs of the five IDs, since a new ID could also collide with another new
    // one or with one in the other network.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " " << j;
}

TEST_F(ToolCommands, FrequencyChangeRunsOnTheActiveNetworkOnly)
{
    // No network: nothing is asked, even when the command is started from code.
    form().ExecuteAction("ToolsFrequencyChange");
    EXPECT_EQ(dialogs_.Count(), 0u);

    AddNetwork("North");
    form().TreeView()->RefreshView();
    Click(Node("North"));
    // The answer is queued before the command asks. No ends the command at its confirmation, so
    // exactly one dialog is counted.
    dialogs_.QueueResult(mrNo);
    EXPECT_TRUE(form().Commands().Execute("ToolsFrequencyChange"));
    ASSERT_EQ(dialogs_.Count(), 1u);
    EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs_.Last().text.substr(0, 29), "This feature will change your");
}

TEST_F(ToolCommands, NetworkTestWindowWithoutANetworkShowsNothing)
{
    int shown = 0;
    // Counts windows of any type; together with the dialogs_ check below it covers both ways a
    // window could appear.
    TScopedModalRunner runner([&](QDialog&) {
        ++shown;
        return QDialog::Rejected;
    });
    form().ExecuteAction("ActionOpenNetworkTestForm");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(dialogs_.Count(), 0u);
}

TEST_F(ToolCommands, LaunchFilterEditorStartsWyxfedWithoutParametersAndAFailureIsSilent)
{
    std::vector<std::string> started;
    // Replaces the real program start and reports failure by returning false. Execute still has to
    // return true, as it tells that the command ran and not that the program started.
    form().StartFilterEditor = [&](const std::string& program) {
        started.push_back(program);
        return false;
    };
    EXPECT_TRUE(form().Commands().Execute("ToolsStartWyxfed"));
    EXPECT_EQ(started, (std::vector<std::string>{"wyxfed"}));
    EXPECT_EQ(dialogs_.Count(), 0u);
}

}  // namespace
