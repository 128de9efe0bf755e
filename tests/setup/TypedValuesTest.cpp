// Values typed into the set-up tool's editors, through the real main window against the real
// wyxserial serving the simulated network: a text that the value's type cannot take is refused
// with a message that names the ID and what it takes, by every editor (the property grid's
// in-place editor, the value editor dialog on a setting of the network, the value editor on a
// bare value of the radio settings change), and what was stored stays; Send Selected afterwards
// writes only the value that was kept.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "ModemTimeouts.h"
#include "Screenshots.h"
#include "SerialServerFixture.h"
#include "SimNetwork.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "setup/FormChangeRadioSettings.h"
#include "setup/FormWYXIDSelect.h"
#include "setup/FormWyxIdEditor.h"
#include "setup/FramePropertyNetworkView.h"
#include "setup/FrameModemView.h"
#include "setup/FrameWyxValueEditor.h"
#include "setup/ModalRunner.h"
#include "ui_common/DrawGrid.h"
#include "ui_common/FormProgress.h"
#include "ui_common/QtText.h"

using namespace wyx;

namespace {

// Types bad values into the real widgets and checks three things: the one message shown, the
// stored copies and the bytes that reach the simulated modem. A value travels from an editor into
// the modem's property, and from there through the communication module and the serial server to
// sim_. Quarry and the simulated modem share this serial number, so the model and the far end
// describe the same modem. Modal windows go to onWindow_, which a test sets before the action that
// opens them, and message boxes are collected in dialogs_. The timer person_ confirms progress
// windows while a command is running.
constexpr const char* kAttachedSerial = "SN-QUARRY";

class TypedValues : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // An ASSERT that fails in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        sim::TSimProfile profile;
        ASSERT_TRUE(sim::SimProfileByName("m4q", profile));
        // The serial is replaced in the profile before it is applied, so the simulated modem takes
        // it on together with the rest.
        profile.serial = kAttachedSerial;
        sim_.ApplyProfile(1, profile);
        sim_.SetValue(1, kIdMasterAddress, "5");
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
        // Plays the person who presses OK when the progress window waits. It has to be a timer
        // because the test's own code is held inside the click that started the work; without it a
        // waiting window would never be answered.
        QObject::connect(&person_, &QTimer::timeout, [this] {
            TProgressForm& progress = program_->ProgressForm();
            if (progress.IsWaiting())
                progress.findChild<QPushButton*>("ButtonOk")->click();
        });
        person_.start(10);

        // North: the master Hilltop, and Quarry, the modem attached to the served port.
        north_ = system().AddNetwork();
        north_->SetName("North");
        TMModem* hilltop = north_->AddModem(std::make_unique<TMModem>(north_));
        hilltop->SetName("Hilltop");
        hilltop->SetSerial("SN-HILL");
        hilltop->SetRole(roleMasterStation);
        north_->SetMasterQuiet(hilltop);
        quarry_ = north_->AddModem(std::make_unique<TMModem>(north_));
        quarry_->SetName("Quarry");
        quarry_->SetSerial(kAttachedSerial);
        quarry_->SetAddress(2);
        std::string noKey;
        for (int i = 0; i < 16; ++i)
            noKey += "\\00";
        quarry_->GetProperty(kIdRadioKey)->LoadValue(noKey);
        // Both modems and the default settings start from the same values. The 5 is also what the
        // simulated modem holds, and 458000000 is what the last test expects to find kept.
        for (TMModem* modem : {hilltop, quarry_, north_->GetPrototype()}) {
            modem->GetProperty(kIdMasterAddress)->SetReceivedValue("5");
            modem->GetProperty(kIdFrequency)->SetReceivedValue("458000000");
        }
        TWYXCommModule* comm = north_->GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        comm->SerialPort = "COM1";
        comm->SerialBPS = "9600";
        comm->SerialSettings = "8N1";
        comm->Timeout = sim::kServerAnswerMs;
        comm->CommandMode = ccmRaw;
        comm->MarkSaved();
        north_->Notify();
        form().TreeView()->RefreshView();
        // Comes last, because all of the set-up above changes the system and the tests take a set
        // modified flag as proof that a refused text was stored.
        system().ResetModified();
    }
    void TearDown() override
    {
        // The timer stops first: its handler reads the program's progress window, which must not
        // happen while the fixture is being taken down.
        person_.stop();
        server_.Stop();
        MainWindowTest::TearDown();
    }

    TMModemView* View() const { return form().findChild<TMModemView*>("MModemView1"); }
    void ShowQuarry()
    {
        Click(Node("Quarry", Node("Modems", Node("North"))));
        View()->PageControl1->setCurrentWidget(View()->TabSheetAdvanced);
        // Lets the page change and its layout take effect before cell positions are computed from
        // it.
        QApplication::processEvents();
    }
    // The grid row that shows the ID; 0 when none does.
    int GridRowOf(WyxId id) const
    {
        // Rows count from 1, as row 0 of the grid is the header, which leaves 0 free to mean "not
        // found". A category row can carry the same ID and is skipped.
        for (int r = 1; r <= static_cast<int>(View()->List().Rows.size()); ++r)
            if (View()->List().RowAt(r)->ID == id && !View()->List().RowAt(r)->IsCategory)
                return r;
        return 0;
    }
    void ClickValueCell(int row)
    {
        TDrawGrid* grid = View()->DrawGrid1;
        const int column = View()->List().GetColumnIndex(pcValue);
        // Scrolls before the cell's rectangle is read, since the rectangle depends on the scroll
        // position. Row 10 puts row 7 on top; row 2 would give -1 and is held at 1.
        grid->SetTopRow(std::max(1, row - 3));
        const QPoint cell = grid->CellRect(column, row).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    }
    // The person types the text into the grid's editor of the ID on Quarry's page and presses Enter.
    void TypeInTheGrid(WyxId id, const std::string& text)
    {
        ShowQuarry();
        const int row = GridRowOf(id);
        // A failed ASSERT leaves only this helper. The calling test goes on and then also fails,
        // because the expected message is missing.
        ASSERT_NE(row, 0) << WyxIdToString(id) << " is not on the page";
        ClickValueCell(row);
        // The editor is expected only after the second click on the same cell.
        ClickValueCell(row);
        ASSERT_TRUE(View()->MaskEdit1->isVisible()) << "no editor for " << WyxIdToString(id);
        View()->MaskEdit1->selectAll();
        // Inserting over the selection replaces the old text; without selectAll the typed text
        // would be joined to it.
        View()->MaskEdit1->insert(ToQString(text));
        QTest::keyClick(View()->MaskEdit1, Qt::Key_Return);
    }
    // The value editor dialog that the person fills with the text and confirms; the dialog
    // stays, and the person gives up with Cancel. Whether OK closed it is kept.
    int TypeIntoTheEditor(QDialog& dialog, const std::string& text)
    {
        auto* editor = qobject_cast<TMWyxIdEditorForm*>(&dialog);
        if (!editor) {
            ADD_FAILURE() << "not the value editor: " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        auto* edit = editor->findChild<QLineEdit*>("EditValue");
        if (!edit) {
            ADD_FAILURE() << "the value editor has no text field";
            return QDialog::Rejected;
        }
        edit->setText(ToQString(text));
        test::Screenshot(editor, "value_editor_dialog_refused_text");
        // Sets a known result before OK is pressed, so Accepted afterwards can only come from the
        // OK button taking the text. A refusal leaves Rejected, which is then returned as the
        // person's Cancel.
        editor->setResult(QDialog::Rejected);
        editor->ButtonOk->click();
        editorAccepted_ = editor->result() == QDialog::Accepted;
        return editorAccepted_ ? QDialog::Accepted : QDialog::Rejected;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TShownDialog& shown : dialogs_.Shown())
            texts.push_back(shown.text);
        return texts;
    }
    // Every copy of the setting in North: its modems and the default settings.
    std::vector<std::string> Copies(WyxId id) const
    {
        std::vector<std::string> values;
        // The mark for a pending write is part of the text, so a setting that kept its value but
        // was flagged for sending also counts as changed. An untouched Master Address reads
        // "Hilltop=5", "Quarry=5", "defaults=5".
        for (const auto& modem : north_->GetModems())
            values.push_back(modem->GetName() + "=" + modem->GetProperty(id)->GetValue() +
                             (modem->GetProperty(id)->IsSyncNeeded() ? " (to send)" : ""));
        TMProperty* kept = north_->GetPrototype()->GetProperty(id);
        values.push_back("defaults=" + kept->GetValue() + (kept->IsSyncNeeded() ? " (to send)" : ""));
        return values;
    }

    // Has to be declared before server_, whose initializer asks it for the path of the simulated
    // port.
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, sim::AnsweringServerSettings()};
    QTimer person_;
    TMNetwork* north_ = nullptr;
    TMModem* quarry_ = nullptr;
    std::function<int(QDialog&)> onWindow_ = [](QDialog&) { return int(QDialog::Rejected); };
    // Looks up onWindow_ at each call, so a test can change the handler without a new runner. The
    // default rejects, so an unexpected window is closed and does not hold up the test.
    TScopedModalRunner runner_{[this](QDialog& dialog) { return onWindow_(dialog); }};
    bool editorAccepted_ = false;
};

// The field what only labels the trace; message is the complete text expected, compared word for
// word.
struct TTyping {
    const char* what;
    WyxId id;
    std::string typed;
    std::string message;
};

}  // namespace

TEST_F(TypedValues, ARefusedTextIsKeptByNoEditor)
{
    // One character more than the 253 that the message allows; the name below uses the same
    // length.
    const std::string key(254, 'k');
    // 70000 is a number but above 65535, and "12a" is no number at all; both get the same message.
    // The key is shown as eight asterisks whatever its length, so neither its text nor its size
    // appears.
    const TTyping typings[] = {
        {"out of range", kIdMasterAddress, "70000",
         "Invalid value \"70000\" for 1.777 (Master Address): enter a whole number from 0 to 65535. The setting "
         "keeps its value."},
        {"of the wrong form", kIdMasterAddress, "12a",
         "Invalid value \"12a\" for 1.777 (Master Address): enter a whole number from 0 to 65535. The setting "
         "keeps its value."},
        {"too long for a text", kIdModemName, std::string(254, 'n'),
         "Invalid value \"" + std::string(254, 'n') +
             "\" for 1.769 (Modem Name): enter a text of at most 253 characters. The setting keeps its value."},
        {"a key too long, never shown", kIdRadioKey, key,
         "Invalid value \"********\" for 1.426 (Radio Encryption Key): enter escaped bytes, at most 253 of them. "
         "The setting keeps its value."},
    };
    struct TRoute {
        const char* name;
        std::function<void(const TTyping&)> type;
        bool networkWide;  // the setting is the network's: the default settings hold it
    };
    const TRoute routes[] = {
        {"the grid's in-place editor", [this](const TTyping& t) { TypeInTheGrid(t.id, t.typed); }, false},
        {"the value editor of a network setting",
         [this](const TTyping& t) {
             Click(Node("Settings", Node("North")));
             auto* view = form().findChild<TMPropertyNetworkView*>("MPropertyNetworkView1");
             ASSERT_NE(view, nullptr);
             QTableWidget* grid = view->StringGridVariableIdList;
             int row = -1;
             for (int r = 0; r < grid->rowCount(); ++r)
                 if (grid->item(r, 0) && grid->item(r, 0)->text() == ToQString(WyxIdToString(t.id)))
                     row = r;
             ASSERT_GE(row, 0) << WyxIdToString(t.id) << " is not a network setting";
             // Set before the double-click, because the dialog opens and is answered inside it.
             // The typing is captured by value since onWindow_ keeps the lambda after this route
             // has returned.
             onWindow_ = [this, t](QDialog& dialog) { return TypeIntoTheEditor(dialog, t.typed); };
             // Brings the row into view first: the rectangle read below is in viewport
             // coordinates, and a click outside the viewport would miss the cell.
             grid->scrollToItem(grid->item(row, 2));
             QApplication::processEvents();
             // The person clicks the row, then double-clicks its value.
             const QPoint value = grid->visualItemRect(grid->item(row, 2)).center();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, value);
             QApplication::processEvents();
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, value);
             QApplication::processEvents();
         },
         true},
    };
    // Makes six runs: four texts in the grid, and the two for the Master Address again through the
    // network's settings page.
    for (const TRoute& route : routes) {
        for (const TTyping& typing : typings) {
            // The network's settings page lists the settings common to the network only.
            if (route.networkWide && typing.id != kIdMasterAddress)
                continue;
            SCOPED_TRACE(std::string(route.name) + ", a text " + typing.what);
            dialogs_.Clear();
            editorAccepted_ = false;
            TMProperty* onQuarry = quarry_->GetProperty(typing.id);
            // Gives the property the state of a value just received, before the snapshot is taken.
            // The name is set to "Quarry"; other settings receive the value they already have.
            onQuarry->SetReceivedValue(typing.id == kIdModemName ? "Quarry" : onQuarry->GetValue());
            const std::vector<std::string> before = Copies(typing.id);
            route.type(typing);
            // Drops the route's handler, so a later window is rejected and not filled with this
            // run's text.
            onWindow_ = [](QDialog&) { return int(QDialog::Rejected); };
            // Compares the whole list, so a second message fails the test just as a missing one
            // does.
            EXPECT_EQ(Texts(), (std::vector<std::string>{typing.message}));
            EXPECT_FALSE(editorAccepted_);
            EXPECT_EQ(Copies(typing.id), before);
            EXPECT_FALSE(system().IsModified());
        }
    }
    test::Screenshot(&form(), "wyxpc_network_settings_after_a_refused_value");

    // What the modem receives afterwards is the value that was kept.
    ShowQuarry();
    // Forgets the earlier traffic, so the requests examined below come from this send alone.
    sim_.ClearRequests();
    dialogs_.Clear();
    // Sets the flag on every row, which also clears any selection left over; only the Master
    // Address is to be written.
    for (TMPropertyInfo& row : View()->List().Rows)
        row.Selected = row.ID == kIdMasterAddress && !row.IsCategory;
    // The requests are read right after the click without waiting, so the send has to finish
    // inside it while person_ answers the progress window.
    View()->ToolButtonSendSelected->click();
    bool sent = false;
    for (const sim::TSimRequest& request : sim_.Requests()) {
        if (request.command != kWyxCmdSetVal)
            continue;
        EXPECT_EQ(request.id, kIdMasterAddress);
        // The value 5 travels as two bytes, high byte first. The length is given because the
        // literal begins with a zero byte and would otherwise make an empty string. Had 70000 been
        // cut to 16 bits, 4464 would arrive here, the bytes 11 70 in hexadecimal.
        EXPECT_EQ(request.value, std::string("\x00\x05", 2)) << "a SETVAL of another value";
        sent = true;
    }
    // Without this check the loop would also pass when nothing was sent; the last dialog's text
    // helps to explain why.
    EXPECT_TRUE(sent) << (dialogs_.Count() ? dialogs_.Last().text : std::string());
    EXPECT_EQ(quarry_->GetProperty(kIdMasterAddress)->GetValue(), "5");
}

TEST_F(TypedValues, ABareValueIsCheckedByItsEditorToo)
{
    // Change a radio setting: the chooser lists the network's radio settings as bare values,
    // each opened in the value editor.
    Click(Node("North"));
    const std::string refused = "-1";
    // A start value that no setting has, so a chooser that never opened is told apart from a
    // frequency that was kept.
    std::string chosen = "untouched";
    // Serves three windows that open inside one another: the change form opens the chooser, and
    // the chooser opens the value editor. The handler is therefore entered again while its outer
    // calls are still running, and it picks its part by the dialog's type.
    onWindow_ = [&](QDialog& dialog) {
        if (auto* change = qobject_cast<TChangeRadioSettingsForm*>(&dialog)) {
            change->Button2Click();
            return int(QDialog::Rejected);
        }
        if (auto* chooser = qobject_cast<TWYXIDSelectForm*>(&dialog)) {
            int row = -1;
            for (int r = 0; r < chooser->StringGrid1->rowCount(); ++r)
                if (chooser->StringGrid1->item(r, 2) &&
                    chooser->StringGrid1->item(r, 2)->text() == ToQString(WyxIdToString(kIdFrequency)))
                    row = r;
            EXPECT_GE(row, 0) << "the frequency is not offered";
            // The handler counts the header as row 0 while the table's items start below it, so
            // item row 0 is passed as 1. Column 3 holds the value, and the editor opens and closes
            // within this call.
            chooser->StringGrid1MouseUp(row + 1, 3);
            chosen = FromQString(chooser->StringGrid1->item(row, 3)->text());
            return int(QDialog::Rejected);
        }
        return TypeIntoTheEditor(dialog, refused);
    };
    form().ExecuteAction("NetworkChangeSetting");
    // As an unsigned 32-bit number -1 would wrap to 4294967295, which lies inside the range; the
    // message shows that the text was refused before any such conversion.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Invalid value \"-1\" for 1.256 (Frequency): enter a whole number from 0 to 4294967295. "
                           "The setting keeps its value."}));
    EXPECT_FALSE(editorAccepted_);
    EXPECT_EQ(chosen, "458000000");
    // Every window ended in Rejected, so not even a read may have gone to the modem.
    EXPECT_EQ(sim_.RequestCount(), 0u);
}
