// The connection tests window offscreen: its controls and the ping page's input checks, and its
// tests end to end against the real wyxserial serving the simulated modem network: pings, the
// local modem status, the custom connection poll, stopping a poll, starting again at once and
// closing while a test runs. Also the main window's test commands that open it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <chrono>

#include "LoopbackPort.h"
#include "MainWindowSupport.h"
#include "Screenshots.h"
#include "SerialServerFixture.h"
#include "SimNetwork.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "operations/PingTests.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormPing.h"
#include "setup/FormSetupMain.h"
#include "setup/ModalRunner.h"
#include "setup/SetupProgram.h"
#include "setup/UpDown.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;
using wyx::test::WaitUntil;

namespace {

// The lookup needs both the object name and the widget class to match, so a control of the right
// name but another class counts as not found. The failure is not fatal and the null pointer is
// returned, so a caller that chains a call onto the result crashes right after the report.
template <class T>
T* Find(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Lines of the log display.
QStringList Display(const TPingForm& form) { return form.MemoState->toPlainText().split(QLatin1Char('\n')); }

// Compares line ends because log lines such as " Ping test Started" have a time in front that a
// test cannot predict.
bool HasLineEnding(const std::vector<std::string>& lines, const std::string& end)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(end); });
}
// The history from the given entry on.
std::vector<std::string> From(const std::vector<std::string>& lines, size_t first)
{
    // The clamp keeps the start iterator inside the vector: with 10 lines, a first of 12 gives an
    // empty result instead of reading past the end.
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(first, lines.size())), lines.end()};
}

// Base of the window tests: a network of three modems with M as master, and the form under test.
// Tests without a server use it directly; PingFormOnServer adds the simulated hardware to the same
// objects.
class PingForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        // Addresses follow the order of creation, so the modem with address n is modems_[n - 1].
        // PingFormOnServer indexes by that rule, and the combo box tests expect the same order in
        // the list.
        for (auto [name, address] : {std::pair<const char*, int>{"M", 1}, {"A", 2}, {"B", 3}}) {
            TMModem* modem = network_.CreateModem(true);
            modem->SetName(name);
            modem->SetAddress(address);
            modems_.push_back(modem);
        }
        // The local status and the poll refuse to start without a master, so the tests that run
        // them rely on this line.
        network_.SetMaster(modems_[0]);
    }
    // Shows the window through Execute and runs the script while it is open; the window is
    // closed afterwards when the script left it open.
    void Open(const std::function<void()>& script)
    {
        // The runner stands in for the modal loop: show() returns at once, so the script runs on
        // the test's own thread while Execute is still on the stack. The events are processed
        // first so that the window is really up when the script looks at it.
        TScopedModalRunner runner([&](QDialog& dialog) {
            dialog.setResult(QDialog::Rejected);
            dialog.show();
            QApplication::processEvents();
            script();
            // A failed ASSERT in the script leaves just the script, so this still closes the
            // window. The check on visibility is for scripts that have closed it themselves, as
            // the last server test does.
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
        form_.Execute();
    }
    // Sends real key presses, so the edit's validator and input limits apply, which setText would
    // bypass. An empty text sends no keys after the Backspace and so leaves the box empty.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Members are initialised in declaration order, and form_ is a widget that needs the
    // application object to exist. The comma expression creates it here, because SetUp would run
    // too late for that.
    bool app_ = (App(), true);
    TScriptedDialogs dialogs_;
    TMNetwork network_;
    std::vector<TMModem*> modems_;
    // Declared after network_ so that it is destroyed first, while the network it points to still
    // exists.
    TPingForm form_;
};

// Looks at the form as constructed, before it has a network or has been shown. The Find calls
// whose result is unused check just that the control exists.
TEST_F(PingForm, ControlsCaptionsAndDefaults)
{
    EXPECT_EQ(form_.windowTitle(), "Radio connection tests");
    QTabWidget* tabs = Find<QTabWidget>(form_, "PageControlTests");
    ASSERT_EQ(tabs->count(), 3);
    // The order counts as well as the names: the other tests choose a page by passing ppPing,
    // ppLocalStatus or ppRadioConnections as the tab index.
    const char* pages[][2] = {{"TabSheetPing", "Ping test"},
                              {"TabSheetLocalModem", "Local modem status"},
                              {"TabSheetRadioConn", "All modem radio connections"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), pages[i][0]);
        EXPECT_EQ(tabs->tabText(i), pages[i][1]);
    }
    EXPECT_EQ(Find<QLineEdit>(form_, "LabeledEditCount")->text(), "3");
    EXPECT_EQ(Find<QLineEdit>(form_, "EditAddress")->text(), "1");
    EXPECT_EQ(Find<QLineEdit>(form_, "LabeledEditAllModemsRetryCount")->text(), "3");
    Find<QComboBox>(form_, "ComboBoxModemlist");
    Find<TUpDown>(form_, "UpDown1");
    EXPECT_EQ(Find<QLabel>(form_, "Label1")->text(), "Verify test parameters");
    // isHidden is used because the window is not shown yet: isVisible would be false for every
    // child here, whether or not the label itself was hidden.
    EXPECT_TRUE(form_.Label1->isHidden());
    EXPECT_EQ(Find<QGroupBox>(form_, "RadioGroupPolledIds")->title(), "&WYXID");
    EXPECT_TRUE(Find<QRadioButton>(form_, "RadioGroupPolledIdsItem1")->isChecked());
    EXPECT_EQ(form_.findChild<QRadioButton*>("RadioGroupPolledIdsItem1")->text(), "RSSI");
    EXPECT_EQ(Find<QCheckBox>(form_, "CheckBox1")->text(), "Test only Custom Connections");
    EXPECT_FALSE(form_.CheckBox1->isChecked());
    EXPECT_EQ(Find<QPushButton>(form_, "ButtonStartTesting")->text(), "St&art Testing");
    EXPECT_EQ(Find<QPushButton>(form_, "ButtonStopTesting")->text(), "S&top Testing");
    EXPECT_FALSE(form_.ButtonStopTesting->isEnabled());
    QComboBox* sendMode = Find<QComboBox>(form_, "ComboBoxSendMode");
    // smOffline and smOnline are used as indexes into this list by later tests, so the order of
    // the entries is part of what is checked.
    ASSERT_EQ(sendMode->count(), 3);
    EXPECT_EQ(sendMode->currentText(), "OFFLINE - Send Immediately");
    EXPECT_EQ(sendMode->itemText(1), "ONLINE - Send with Data");
    EXPECT_EQ(sendMode->itemText(2), "Use network setting");
    Find<QPlainTextEdit>(form_, "MemoState");
    EXPECT_EQ(Find<QPushButton>(form_, "Button2")->text(), "Copy all to Clipboard");
    EXPECT_EQ(Find<QPushButton>(form_, "ButtonClear")->text(), "C&lear log");
    EXPECT_EQ(Find<QPushButton>(form_, "ButtonPrintAll")->text(), "&Show old logs");
    EXPECT_EQ(Find<QPushButton>(form_, "Button1")->text(), "&Close");
    // The form writes its first history line while it is constructed. The count is fatal because
    // entry 0 is read next.
    ASSERT_EQ(form_.LogHistory().size(), 1u);
    EXPECT_TRUE(form_.LogHistory()[0].ends_with(" Test log started.")) << form_.LogHistory()[0];

    // Without a network the window does not open.
    bool shown = false;
    // If Execute got as far as running the dialog, this would set the flag.
    TScopedModalRunner runner([&](QDialog&) {
        shown = true;
        return 0;
    });
    form_.Execute();
    EXPECT_FALSE(shown);
}

TEST_F(PingForm, TheAddressAndCountAreCheckedAsTheyAreTyped)
{
    form_.SetNetwork(&network_);
    Open([&] {
        ASSERT_EQ(form_.ComboBoxModemlist->count(), 3);
        EXPECT_EQ(form_.ComboBoxModemlist->currentText(), "M");
        struct Case {
            const char* address;
            const char* count;
            const char* label;
            bool startEnabled;
            int selected;  // the modem list's index afterwards; -2: not looked at
        };
        // The rows sit on the limits: 65536 is the first address above 65535, 10001 the first
        // count above 10000, and 0 the first below 1. In the last row address 3 belongs to B,
        // third in the list, hence index 2.
        const Case cases[] = {
            {"65536", "3", "Address too large (max 65535)", false, -2},
            {"", "3", "Please enter an address", false, -2},
            {"77", "3", "", true, -1},  // no modem has it: no selection, still startable
            {"77", "10001", "Ping count too large (max 10000)", false, -2},
            {"77", "0", "Ping count too small (min 1)", false, -2},
            {"77", "", "Please enter a ping count", false, -2},
            {"3", "5", "", true, 2},
        };
        for (const Case& c : cases) {
            // Both boxes are retyped for each row, so nothing is left over from the row before.
            // The address goes first, so a row with a bad address also shows that typing a valid
            // count afterwards does not wipe its message.
            Type(form_.EditAddress, QString::fromLatin1(c.address));
            Type(form_.LabeledEditCount, QString::fromLatin1(c.count));
            // The label stays visible for valid input too; it is then just empty.
            EXPECT_TRUE(form_.Label1->isVisible()) << c.address << "/" << c.count;
            EXPECT_EQ(form_.Label1->text(), c.label) << c.address << "/" << c.count;
            EXPECT_EQ(form_.ButtonStartTesting->isEnabled(), c.startEnabled) << c.address << "/" << c.count;
            // -1 is Qt's own index for no selection and is a real expectation for address 77, so
            // rows that don't look at the index need a different marker.
            if (c.selected != -2) {
                EXPECT_EQ(form_.ComboBoxModemlist->currentIndex(), c.selected) << c.address;
            }
        }
        // Letters are not taken.
        Type(form_.EditAddress, "x");
        // Type has emptied the box first, so a refused letter leaves nothing behind.
        EXPECT_EQ(form_.EditAddress->text(), "");

        // The arrows go round the list and write the address.
        form_.ComboBoxModemlist->setCurrentIndex(2);
        // With three modems, a step up from index 2 wraps to 0 and writes address 1. The two steps
        // down then go from 0 to 2 (address 3) and on to 1 (address 2).
        form_.UpDown1->Step(true);
        EXPECT_EQ(form_.ComboBoxModemlist->currentIndex(), 0);
        EXPECT_EQ(form_.EditAddress->text(), "1");
        form_.UpDown1->Step(false);
        EXPECT_EQ(form_.ComboBoxModemlist->currentIndex(), 2);
        EXPECT_EQ(form_.EditAddress->text(), "3");
        form_.UpDown1->Step(false);
        EXPECT_EQ(form_.ComboBoxModemlist->currentIndex(), 1);
        EXPECT_EQ(form_.EditAddress->text(), "2");
        wyx::test::Screenshot(&form_, "PingForm_PingPage");
    });
}

// Covers the starts that are refused before a test thread exists. Each ends with an "aborted" line
// in the history, and the ping also raises a message.
TEST_F(PingForm, ANetworkWithoutModemsStillPingsByAddressAndRefusedStartsAreLogged)
{
    TMNetwork empty;
    form_.SetNetwork(&empty);
    Open([&] {
        EXPECT_EQ(form_.ComboBoxModemlist->count(), 0);
        // An empty count box is refused.
        form_.LabeledEditCount->setText("");
        // Calling the handler directly reaches its own check whether or not the button is enabled
        // at that moment.
        form_.ButtonStartTestingClick();
        EXPECT_EQ(dialogs_.Last().text, "Address and Ping Count must have values");
        EXPECT_TRUE(form_.LogHistory().back().ends_with(" Ping test aborted")) << form_.LogHistory().back();
        EXPECT_TRUE(form_.ButtonStartTesting->isEnabled());
        // No master: the local status and the poll are refused.
        const size_t before = form_.LogHistory().size();
        form_.PageControlTests->setCurrentIndex(ppLocalStatus);
        form_.ButtonStartTestingClick();
        form_.PageControlTests->setCurrentIndex(ppRadioConnections);
        form_.ButtonStartTestingClick();
        const std::vector<std::string> lines = From(form_.LogHistory(), before);
        // Each refusal gives three lines, which makes six. The two differ in the middle one: the
        // local status adds " Connection failed ", the poll an empty line.
        ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], "Master modem not set");
        EXPECT_EQ(lines[1], " Connection failed ");
        EXPECT_TRUE(lines[2].ends_with(" Local Status test aborted")) << lines[2];
        EXPECT_EQ(lines[3], "Master modem not set");
        EXPECT_EQ(lines[4], "");
        EXPECT_TRUE(lines[5].ends_with(" Radio Connection test aborted")) << lines[5];
        wyx::test::Screenshot(&form_, "PingForm_Refused");
    });
}

TEST_F(PingForm, TheLogHistoryOutlivesClearing)
{
    form_.SetNetwork(&network_);
    Open([&] {
        // A refused start is the quickest way to get more into the log than its opening line.
        form_.LabeledEditCount->setText("");
        form_.ButtonStartTestingClick();
        // Clearing empties the display and leaves the history alone, which is what lets
        // ButtonPrintAll bring the lines back.
        form_.ButtonClearClick();
        EXPECT_TRUE(form_.MemoState->toPlainText().isEmpty());
        form_.ButtonPrintAllClick();
        QStringList expected;
        for (const std::string& line : form_.LogHistory())
            expected << ToQString(line);
        // Display splits the text at line breaks, so this comparison holds only while no history
        // entry contains one. Poll results end in "\r\n" and would break it.
        EXPECT_EQ(Display(form_), expected);
        EXPECT_TRUE(expected.front().endsWith(" Test log started."));
    });
}

// A test that its thread ends with an exception says so, in place of "finished".
TEST_F(PingForm, ATestEndedByAnErrorIsLoggedAsSuch)
{
    // Points the network at a loopback port without a listener, so the thread starts normally and
    // then fails in the connection. That is a different path from the refused starts, which log
    // "aborted".
    TWYXCommModule* comm = network_.GetComm();
    comm->ConnectionStyle = csRemoteServer;
    comm->Address = "127.0.0.1";
    comm->IPPort = sim::FreeLoopbackPort();  // nothing listens there
    form_.SetNetwork(&network_);
    Open([&] {
        const size_t before = form_.LogHistory().size();
        form_.ButtonStartTestingClick();
        // There are two waits because the end is seen in two stages: the thread is gone first, and
        // a later timer tick then adds the closing line and stops the timer.
        ASSERT_TRUE(WaitUntil([&] { return !form_.TestRunning() && form_.ThreadsAlive() == 0; }));
        ASSERT_TRUE(WaitUntil([&] { return !form_.TimerActive(); }));
        const std::vector<std::string> lines = From(form_.LogHistory(), before);
        // The thread's part is the start line, the error and a blank line; the fourth line,
        // without a time, is the timer's.
        ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
        EXPECT_TRUE(lines[0].ends_with(" Ping test Started")) << lines[0];
        EXPECT_NE(lines[1].find(" Ping test ended by an error: "), std::string::npos) << lines[1];
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], "Ping test failed");
        // A failed test must bring the buttons back to their idle state, or the user could not
        // start another.
        EXPECT_TRUE(form_.ButtonStartTesting->isEnabled());
        EXPECT_FALSE(form_.ButtonStopTesting->isEnabled());
    });
}

// The real serial-port server serves the simulated network on COM1.
class PingFormOnServer : public PingForm {
protected:
    void SetUp() override
    {
        // The base goes first because the loop below fills in the serial numbers of the modems it
        // creates.
        PingForm::SetUp();
        // The tests build expected lines from the identifiers' names, so the definition file must
        // be loaded before they run.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        for (uint16_t address : {1, 2, 3}) {
            sim_.AddModem(address);
            sim_.SetValue(address, kIdModel, "ZORVALINK M4Q WYX");
            sim_.SetValue(address, kIdSerialNumber, "SN-" + std::to_string(address));
            sim_.SetValue(address, kIdModemName, modems_[address - 1]->GetName());
            // The RSSI is a single signed byte, not text: modem 1 gets -70 - 1 = -71, which is 185
            // when read as unsigned.
            sim_.SetValue(address, kIdLocalRssi, std::string(1, static_cast<char>(-70 - address)));
            // The model gets the serial number that the simulated modem reports. The poll compares
            // the two to tell whether the master is the modem at the PC.
            modems_[address - 1]->SetSerial("SN-" + std::to_string(address));
        }
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
        TWYXCommModule* comm = network_.GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        // The port is read after Start, once the server is up and answering.
        comm->IPPort = server_.Port();
        comm->Timeout = 1000;
        comm->OnlineTimeout = 1500;
        comm->CommandMode = ccmRaw;
        form_.SetNetwork(&network_);
    }
    // Starts the test of the page and waits until the window has seen its end.
    std::vector<std::string> Run(int page)
    {
        // Returns just the lines this run added. The timer's repeat of the closing line comes with
        // a later tick, so a test that wants it has to wait for the timer itself.
        form_.PageControlTests->setCurrentIndex(page);
        const size_t before = form_.LogHistory().size();
        form_.ButtonStartTestingClick();
        // TestRunning alone is not enough, since a stopped test no longer counts as running while
        // its thread may still be ending. The check is not fatal, so after a timeout the caller
        // still gets the lines to print.
        EXPECT_TRUE(WaitUntil([&] { return !form_.TestRunning() && form_.ThreadsAlive() == 0; }));
        return From(form_.LogHistory(), before);
    }
    void SilenceModem(uint16_t address)
    {
        // The rule names one address, so the other modems go on answering.
        sim::TSimFaultRule silent;
        silent.kind = sim::TSimFaultKind::NoReply;
        silent.address = address;
        sim_.AddFaultRule(silent);
    }

    sim::TSimNetwork sim_;
    // Built from the path that sim_ provides, so it must be declared after sim_. The reverse order
    // of destruction also ends the server before the port behind it goes away.
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, "Timeout=400\r\nKeepOpen=0\r\n"};
};

TEST_F(PingFormOnServer, APingTestEndsWithItsFinishedLinesAndTheTimerLine)
{
    Open([&] {
        form_.EditAddress->setText("2");
        form_.LabeledEditCount->setText("2");
        std::vector<std::string> lines = Run(ppPing);
        // Five lines: the start, one reply for each of the two pings, the end and a blank line.
        ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
        EXPECT_TRUE(lines[0].ends_with(" Ping test Started")) << lines[0];
        for (int i : {1, 2}) {
            // The reply time differs from run to run, so just the fixed start and the unit at the
            // end are compared.
            EXPECT_TRUE(lines[i].starts_with("Reply from 2: RSSI=")) << lines[i];
            EXPECT_TRUE(lines[i].ends_with("ms")) << lines[i];
        }
        EXPECT_TRUE(lines[3].ends_with(" Ping test finished")) << lines[3];
        EXPECT_EQ(lines[4], "");
        EXPECT_TRUE(form_.ButtonStartTesting->isEnabled());
        EXPECT_FALSE(form_.ButtonStopTesting->isEnabled());
        // The next tick says it once more, without the time, and stops the timer.
        ASSERT_TRUE(WaitUntil([&] { return !form_.TimerActive(); }));
        EXPECT_EQ(form_.LogHistory().back(), "Ping test finished");
        wyx::test::Screenshot(&form_, "PingForm_PingRun");
    });
}

TEST_F(PingFormOnServer, TheLocalStatusShowsFiveValuesOfTheAttachedModem)
{
    Open([&] {
        std::vector<std::string> lines = Run(ppLocalStatus);
        // Ten lines: two for the connection, the start, five values, the end and a blank line.
        // Unlike the ping, this test connects to the master before it logs its start.
        ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], "Connecting to master modem: M");
        EXPECT_EQ(lines[1], "Connection to modem: M succeeded");
        EXPECT_TRUE(lines[2].ends_with(" Local Status test Started")) << lines[2];
        // The labels are looked up rather than written out here, so this follows the loaded
        // definition file.
        EXPECT_EQ(lines[3], TWYXIdentifiers::GetName(kIdSerialNumber) + ": SN-1");
        EXPECT_EQ(lines[4], TWYXIdentifiers::GetName(kIdModemName) + ": M");
        EXPECT_TRUE(lines[7].starts_with(TWYXIdentifiers::GetName(kIdModemAddress) + ": ")) << lines[7];
        EXPECT_TRUE(lines[8].ends_with(" Local Status test finished")) << lines[8];
        EXPECT_EQ(lines[9], "");
        wyx::test::Screenshot(&form_, "PingForm_LocalStatusRun");
    });
}

TEST_F(PingFormOnServer, TheCustomConnectionTestPollsOnlyModemsWithTheirOwnSettings)
{
    // A reaches the server through settings of its own; B has incomplete ones; M uses the
    // network's connection.
    TWYXConnection own = *network_.GetComm();
    // own is a copy of the network's settings, so A reaches the same server, but the mode makes it
    // count as A's own connection.
    own.ConnectionMode = cmOwn;
    modems_[1]->SetConnection(own);
    TWYXConnection incomplete = own;
    // An empty address is enough to make the settings invalid. B is then reported and left out,
    // and the test goes on with A.
    incomplete.Address = "";
    modems_[2]->SetConnection(incomplete);
    // Set before opening and opposite to the offline send mode chosen below. Otherwise the check
    // after closing could not tell restored settings from ones left as the test had them.
    network_.GetComm()->Online = true;
    Open([&] {
        form_.ComboBoxSendMode->setCurrentIndex(TPingForm::smOffline);
        form_.CheckBox1->setChecked(true);
        // The first radio button polls the serial number, in place of the default RSSI; the
        // response line below shows which value was asked for.
        form_.findChild<QRadioButton*>("RadioGroupPolledIdsItem0")->setChecked(true);
        std::vector<std::string> lines = Run(ppRadioConnections);
        EXPECT_FALSE(network_.GetComm()->Online);  // the send mode is on the connection meanwhile
        ASSERT_EQ(lines.size(), 11u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[2], "Detecting connected modem");
        EXPECT_EQ(lines[3], "Modem M uses network connection");
        EXPECT_EQ(lines[4], "Connection settings are not valid for modem B");
        EXPECT_TRUE(lines[5].ends_with(" Custom Connection test Started")) << lines[5];
        EXPECT_EQ(lines[6], "Polling custom connection modems");
        // A's own connection reaches the modem at the server's port directly.
        EXPECT_EQ(lines[7], "Response from A: Serial number is SN-1\r\n");
        // "All modems" means those on the poll list, here just A; M and B were left out before the
        // start.
        EXPECT_EQ(lines[8], "Radio Connection Test results: \r\nAll modems responded\r\n");
        EXPECT_TRUE(lines[9].ends_with(" Custom Connection test finished")) << lines[9];
        wyx::test::Screenshot(&form_, "PingForm_CustomConnectionsRun");
    });
    // Closing gives the connection back its settings from the opening.
    EXPECT_TRUE(network_.GetComm()->Online);
    EXPECT_TRUE(form_.CheckBox1->isChecked());  // kept for the next opening
}

TEST_F(PingFormOnServer, ACustomTestWithoutOwnSettingsFindsAnEmptyPollList)
{
    Open([&] {
        form_.CheckBox1->setChecked(true);
        std::vector<std::string> lines = Run(ppRadioConnections);
        // An empty poll list is not a refusal: the test starts, reports the list as empty and ends
        // as "finished".
        ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[3], "Modem M uses network connection");
        EXPECT_EQ(lines[4], "Modem A uses network connection");
        EXPECT_EQ(lines[5], "Modem B uses network connection");
        EXPECT_TRUE(lines[6].ends_with(" Custom Connection test Started")) << lines[6];
        EXPECT_EQ(lines[7], "Poll list is empty");
        EXPECT_TRUE(lines[8].ends_with(" Custom Connection test finished")) << lines[8];
    });
}

TEST_F(PingFormOnServer, APollNeedsTheMasterAtThePc)
{
    // Changes the model alone. The simulated modem still reports SN-1, so the modem found at the
    // PC does not match the master.
    modems_[0]->SetSerial("SN-other");
    Open([&] {
        std::vector<std::string> lines = Run(ppRadioConnections);
        // There is no start line among the five, because the master is checked before the test
        // thread starts. With the custom box clear, the log calls the test "Radio Connection".
        ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[2], "Detecting connected modem");
        EXPECT_EQ(lines[3], "Master modem M must be connected");
        EXPECT_TRUE(lines[4].ends_with(" Radio Connection test aborted")) << lines[4];
    });
}

// A stopped poll shows nothing more of its thread; a new test started at once waits until the
// stopped thread has let go of the comm module, and closing while a test runs waits for it too.
TEST_F(PingFormOnServer, StoppingStartingAgainAndClosingWhileATestRuns)
{
    // Address 3 is B. Together with the 50 retries below, its silence keeps the poll busy long
    // enough to be stopped in the middle.
    SilenceModem(3);
    Open([&] {
        form_.PageControlTests->setCurrentIndex(ppRadioConnections);
        form_.LabeledEditAllModemsRetryCount->setText("50");
        size_t before = form_.LogHistory().size();
        form_.ButtonStartTestingClick();
        ASSERT_TRUE(form_.TestRunning());
        EXPECT_TRUE(form_.ButtonStopTesting->isEnabled());
        // Waits until the thread is at the silent modem, so the stop arrives while a try is under
        // way.
        ASSERT_TRUE(WaitUntil([&] { return HasLineEnding(From(form_.LogHistory(), before), " polling modem B\r\n"); }));
        wyx::test::Screenshot(&form_, "PingForm_RadioConnectionsRunning");
        form_.ButtonStopTestingClick();
        // The stop is logged and the start button freed at once, without waiting for the thread to
        // end.
        EXPECT_TRUE(form_.LogHistory().back().ends_with(" Test Thread Terminated")) << form_.LogHistory().back();
        EXPECT_TRUE(form_.ButtonStartTesting->isEnabled());
        // Taken after the line about the stop, so anything the old thread still logged would turn
        // up among the ping's lines.
        const size_t stoppedAt = form_.LogHistory().size();

        // At once a ping: it runs after the stopped poll has ended, and only its lines show.
        form_.PageControlTests->setCurrentIndex(ppPing);
        form_.EditAddress->setText("2");
        form_.LabeledEditCount->setText("1");
        form_.ButtonStartTestingClick();
        ASSERT_TRUE(WaitUntil([&] { return !form_.TestRunning() && form_.ThreadsAlive() == 0; }));
        const std::vector<std::string> lines = From(form_.LogHistory(), stoppedAt);
        EXPECT_FALSE(HasLineEnding(lines, "polling modem B\r\n")) << ::testing::PrintToString(lines);
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.starts_with("Radio Connection Test results"); }));
        EXPECT_TRUE(HasLineEnding(lines, " Ping test Started"));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.starts_with("Reply from 2: RSSI="); }));
        EXPECT_TRUE(HasLineEnding(lines, " Ping test finished"));

        // Now a poll that the window closes while it runs, in the online send mode.
        form_.ComboBoxSendMode->setCurrentIndex(TPingForm::smOnline);
        form_.PageControlTests->setCurrentIndex(ppRadioConnections);
        before = form_.LogHistory().size();
        // The first poll also sent requests to B, so the count below must start from here.
        const size_t requestsBefore = sim_.RequestCount();
        form_.ButtonStartTestingClick();
        ASSERT_TRUE(form_.TestRunning());
        EXPECT_TRUE(network_.GetComm()->Online);
        ASSERT_TRUE(WaitUntil([&] { return HasLineEnding(From(form_.LogHistory(), before), " polling modem B\r\n"); }));
        // The silent modem's 50 tries would take a minute: the stop ends them, and the close
        // waits only for the try under way.
        form_.reject();
        const auto requests = sim_.Requests();
        // Fewer than 50 requests to address 3 show that the close cut the tries short instead of
        // letting them run out.
        EXPECT_LT(std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(requestsBefore), requests.end(),
                                [](const sim::TSimRequest& r) { return r.dAddr == 3; }),
                  50);
        EXPECT_FALSE(form_.isVisible());
        // Checked without a wait: when reject returns, the thread must already have ended and
        // released the comm module.
        EXPECT_EQ(form_.ThreadsAlive(), 0u);
        EXPECT_FALSE(TMTestThread::CommInUse(network_.GetComm()));
    });
    // The checks are made after Execute has returned: the send mode has been undone and the
    // connection is closed.
    EXPECT_FALSE(network_.GetComm()->Online);
    EXPECT_FALSE(network_.GetComm()->IsConnected());
}

// The main window's commands open the window for the network selected in the tree.
class TestCommands : public test::MainWindowTest {};

TEST_F(TestCommands, EachCommandOpensItsPageAndThePingTakesTheSelectedModemsAddress)
{
    // The same form serves every command, so what one command leaves in it is still there at the
    // next.
    TPingForm* ping = form().PingForm();
    ASSERT_NE(ping, nullptr);
    int opened = 0;
    // Returns without showing the dialog, so the test sees the form just as the command prepared
    // it.
    TScopedModalRunner runner([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, ping);
        ++opened;
        return 0;
    });
    // The commands are off without a network; the window's opening says why on its own.
    EXPECT_FALSE(form().ShowTestWindow(ppLocalStatus));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dialogs_.Last().text, "No network selected");

    TMNetwork* network = form().GetSystem()->AddNetwork();
    network->SetName("North");
    // The network takes ownership through the unique_ptr; the returned plain pointer stays usable
    // while the network holds the modem.
    TMModem* master = network->AddModem(std::make_unique<TMModem>(network));
    master->SetName("Base");
    master->SetAddress(1);
    network->SetMaster(master);
    TMModem* far = network->AddModem(std::make_unique<TMModem>(network));
    far->SetName("Far");
    // Above 32767 on purpose: passed through a signed 16-bit value it would come out as -25535.
    far->SetAddress(40001);
    form().SelectInTree(network->ObjectId, {});

    struct Case {
        const char* action;
        int page;
        bool custom;
    };
    // The order of the rows matters. The plain poll command leaves the custom box as it is: clear
    // in the second row, but still ticked in the last one, after the custom command.
    for (const Case& c : {Case{"TestLocalStatus", ppLocalStatus, false}, Case{"TestPingAll", ppRadioConnections, false},
                          Case{"TestPingAllCustom", ppRadioConnections, true},
                          Case{"TestPingAll", ppRadioConnections, true}}) {
        const int before = opened;
        form().ExecuteAction(c.action);
        EXPECT_EQ(opened, before + 1) << c.action;
        EXPECT_EQ(ping->GetNetwork(), network);
        EXPECT_EQ(ping->PageControlTests->currentIndex(), c.page) << c.action;
        EXPECT_EQ(ping->CheckBox1->isChecked(), c.custom) << c.action;
    }

    // With a modem selected instead of the network, the ping command takes its address, while the
    // list still offers both modems of the network.
    form().SelectInTree(far->ObjectId, {});
    form().ExecuteAction("ModemPing");
    EXPECT_EQ(ping->PageControlTests->currentIndex(), ppPing);
    EXPECT_EQ(ping->EditAddress->text(), "40001");
    EXPECT_EQ(ping->ComboBoxModemlist->count(), 2);
}

}  // namespace
