// The connection dialog offscreen: styles and their remembered addresses, the serial settings
// dialog, writing the settings, the main window's dialog behind the connection editors, and port
// detection and the connection test against the real wyxserial serving the simulated network.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "ModemTimeouts.h"
#include "SerialServerFixture.h"
#include "Screenshots.h"
#include "SimNetwork.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "operations/SetupOperations.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormConnect.h"
#include "setup/FormSerialSettings.h"
#include "setup/FormSetupMain.h"
#include "setup/SetupProgram.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;
namespace fs = std::filesystem;

namespace {

// Drives the connection dialog and its serial settings dialog as a person would, by typing,
// clicking and choosing styles, then compares the edits, button states and stored settings with
// what is expected. One fixture owns a communication module and a dialog that loads from it and
// writes back to it on OK. A second fixture extends it with a running serial-port server, so
// detection and the connection test have real answers to work with. Tests of the main window's
// dialog queue their steps on a timer before the modal call, because that call returns after the
// dialog has closed. Tests that must show nothing was written take a text snapshot of the module
// first and compare it at the end.
constexpr const char* kSerial = "SN-CF-1";

QString Cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell that never got an item reads the same as one with empty text, so the row checks below
    // need not know how the grid fills its blank rows.
    return item ? item->text() : QString();
}

// Members are built in the order they are declared and destroyed in reverse. The dialog keeps
// using the module passed to SetConnection, so form_ stays below comm_ and goes away first.
class ConnectForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        comm_.ConnectionStyle = csRemoteServer;
        comm_.Address = "127.0.0.1";
        comm_.IPPort = 55555;
        comm_.SerialPort = "COM1";
        comm_.SerialBPS = "9600";
        comm_.SerialSettings = "8N1";
        comm_.Timeout = sim::kServerAnswerMs;
        comm_.CommandMode = ccmText;
    }
    // Everything that OK or a detection may write, as one text.
    std::string Settings() const
    {
        // The password trigger is joined on after a bar, so a change to it shows up in the before
        // and after comparison too.
        return static_cast<const TWYXConnection&>(comm_).ToText() + "|" + comm_.PasswordTrigger;
    }

    // The application comes before the dialog.
    bool app_ = (App(), true);
    TScriptedDialogs dialogs_;
    TWYXCommModule comm_;
    TConnectForm form_;
};

// The real serial-port server with two ports: COM1 reaches the simulated network.
class ConnectFormOnServer : public ConnectForm {
protected:
    void SetUp() override
    {
        // The base values come first because they set IPPort to 55555, which is replaced below by
        // the port the server really uses.
        ConnectForm::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // the definitions or without an answering server.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        sim_.SetValue(1, kIdModel, "ZORVALINK M4Q WYX");
        sim_.SetValue(1, kIdSerialNumber, kSerial);
        sim_.SetValue(1, kIdModemName, "Bench");
        // COM2 is a port the server knows but whose line gives no reply, which is how the
        // connection test gets its failure case.
        spare_.SetSilent(true);
        comm_.IPPort = server_.Port();
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
    }

    sim::TSimNetwork sim_;
    // A second line, where no modem answers.
    sim::TSimNetwork spare_;
    // Declared after both networks because its initializer asks them for their SlavePath; it is
    // also destroyed before them. COM1 names no speed or settings, while COM2 has its own, so the
    // two rows can be told apart. The comma in COM2's description checks that the text reaches the
    // grid whole.
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath(), "Description=Bench modem\r\n"},
                                       {"COM2", spare_.SlavePath(), "BPS=19200\r\nSettings=7E2\r\nDescription=Spare, left\r\n"}},
                                      sim::AnsweringServerSettings()};
};

// A TCP service that greets with something other than the serial-port server's greeting.
class ForeignService {
public:
    // If bind or listen fails, the constructor returns early with port_ still 0 and no thread
    // started. The caller has to check Port() before using the service.
    ForeignService()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so runs do not collide; getsockname reads the
        // chosen number back.
        address.sin_port = 0;
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket is already listening, so a client can connect as soon as
        // the constructor returns. The thread accepts one client and then ends.
        thread_ = std::thread([this] {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            // The array holds 16 bytes with its terminating null; sizeof minus 1 sends the 15
            // bytes of the greeting line.
            const char greeting[] = "SSH-2.0-bench\r\n";
            (void)!::write(client, greeting, sizeof greeting - 1);
            char buffer[256];
            // Input is read and dropped until the client closes or the read fails. The connection
            // thus stays open after the greeting, and the dialog has to give up because of what it
            // read, not because of a hang-up.
            while (::read(client, buffer, sizeof buffer) > 0) {
            }
            ::close(client);
        });
    }
    // The shutdown wakes a thread still blocked in accept, so the join can finish even when no
    // client ever came.
    ~ForeignService()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // Not joinable when the constructor returned early. Otherwise the join is required, since
        // destroying a joinable std::thread terminates the program.
        if (thread_.joinable())
            thread_.join();
    }
    uint16_t Port() const { return port_; }

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace

TEST_F(ConnectForm, StylesRememberTheirAddressesAndEnableWhatTheyUse)
{
    form_.SetConnection(&comm_);
    EXPECT_EQ(form_.SelectedStyle(), csRemoteServer);
    EXPECT_TRUE(form_.EditAddress->isEnabled());
    EXPECT_EQ(form_.EditAddress->text(), "127.0.0.1");
    EXPECT_EQ(form_.LabelAddress->text(), "ZORVA Serial Server IP Address");

    // Raw TCP: the serial part goes away and OK needs no serial settings.
    form_.EditSerialPort->clear();
    form_.UpdateButtons();
    EXPECT_FALSE(form_.ButtonOk->isEnabled());
    EXPECT_FALSE(form_.ButtonTest->isEnabled());
    form_.SelectStyle(csRawPort);
    EXPECT_EQ(form_.LabelAddress->text(), "IP Address");
    EXPECT_EQ(form_.LabelPort->text(), "IP Port");
    EXPECT_TRUE(form_.GridPorts->isHidden());
    EXPECT_TRUE(form_.ButtonDetectPorts->isHidden());
    // Nothing has been typed for this style yet, so the edit is empty and the server address is
    // not carried over.
    EXPECT_EQ(form_.EditAddress->text(), "");
    // OK is available although the serial port was cleared and the address is empty, so neither
    // blocks this style.
    EXPECT_TRUE(form_.ButtonOk->isEnabled());
    form_.EditAddress->setText("10.0.0.9");

    // Back to style 1: what was typed there comes back; style 0 stores "localhost" on OK.
    form_.SelectStyle(csRemoteServer);
    EXPECT_EQ(form_.EditAddress->text(), "127.0.0.1");
    EXPECT_FALSE(form_.GridPorts->isHidden());
    form_.SelectStyle(csRawPort);
    EXPECT_EQ(form_.EditAddress->text(), "10.0.0.9");
    form_.SelectStyle(csLocalServer);
    EXPECT_FALSE(form_.EditAddress->isEnabled());
    // setText works on a disabled edit. The odd address is there to show that OK ignores it and
    // stores "localhost".
    form_.EditAddress->setText("192.168.1.1");
    form_.EditSerialPort->setText("COM3");
    ASSERT_TRUE(form_.OkClick());
    EXPECT_EQ(form_.result(), QDialog::Accepted);
    EXPECT_EQ(comm_.ConnectionStyle, csLocalServer);
    EXPECT_EQ(comm_.Address, "localhost");
    EXPECT_EQ(comm_.SerialPort, "COM3");
    wyx::test::Screenshot(&form_, "connection_dialog_local_port");
}

TEST_F(ConnectForm, APortThatIsNoNumberWritesNothing)
{
    form_.SetConnection(&comm_);
    const std::string before = Settings();
    // A conversion that stopped at the first letter would accept this as 55; the whole text has to
    // be a number.
    form_.EditPort->setText("55a55");
    form_.EditSerialPort->setText("COM4");
    EXPECT_FALSE(form_.OkClick());
    // Rejected is also the result a QDialog starts with, so this shows that the dialog was never
    // accepted.
    EXPECT_EQ(form_.result(), QDialog::Rejected);
    EXPECT_EQ(dialogs_.Last().text, "Error while setting port values");
    // COM4 was a valid edit made together with the bad port, so an equal snapshot proves that no
    // part of the input was stored.
    EXPECT_EQ(Settings(), before);

    // The password group follows its box; the password never shows in clear.
    EXPECT_FALSE(form_.EditPassword->isEnabled());
    form_.CheckBoxPassword->setChecked(true);
    EXPECT_TRUE(form_.EditPassword->isEnabled());
    EXPECT_EQ(form_.EditPassword->echoMode(), QLineEdit::Password);
}

TEST(SerialSettingsForm, SettingsTextsSelectAndReturnTheirItems)
{
    App();
    TSerialSettingsForm form;
    struct Case {
        const char* given;
        const char* dataBits;
        const char* parity;
        const char* stopBits;
        const char* returned;
    };
    // The same form serves all rows, so each row also has to replace the previous selection. Lower
    // case is accepted and comes back in upper case. An unknown parity such as X leaves the parity
    // box without a choice, and the form then returns N: "8X1" becomes "8N1".
    const Case cases[] = {
        {"8N1", "8", "none", "1", "8N1"},
        {"7e2", "7", "even", "2", "7E2"},
        {"8X1", "8", "", "1", "8N1"},
        {"8M2", "8", "mark", "2", "8M2"},
    };
    for (const Case& c : cases) {
        form.SetSettings(c.given);
        EXPECT_EQ(form.ComboDataBits->currentText(), c.dataBits) << c.given;
        EXPECT_EQ(form.ComboParity->currentText(), c.parity) << c.given;
        EXPECT_EQ(form.ComboStopBits->currentText(), c.stopBits) << c.given;
        EXPECT_EQ(form.GetSettings(), c.returned) << c.given;
    }
    // Two characters change nothing.
    form.SetSettings("7O");
    // "8M2" is left over from the last row of the table, so reordering the cases changes this
    // expected value.
    EXPECT_EQ(form.GetSettings(), "8M2");

    // Text that is no number falls back to 9600. A number missing from the list, such as 600,
    // leaves nothing selected, yet GetSpeed still has to return some text.
    form.SetSpeed("abc");
    EXPECT_EQ(form.ComboSpeed->currentText(), "9600");
    form.SetSpeed("600");
    EXPECT_EQ(form.ComboSpeed->currentIndex(), -1);
    EXPECT_FALSE(form.GetSpeed().empty());
    form.SetSpeed("115200");
    EXPECT_EQ(form.GetSpeed(), "115200");
    wyx::test::Screenshot(&form, "serial_settings_dialog");
}

TEST_F(ConnectForm, TheMainWindowsDialogEditsTheNetworksConnection)
{
    // Building the program also provides the main window in GetServices, through which the dialog
    // is reached. The fixture's own form_ takes no part here; comm_ just supplies the starting
    // settings.
    auto program = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
    TSetupMainForm& main = program->MainForm();
    ASSERT_NE(main.ConnectForm(), nullptr);
    EXPECT_EQ(GetServices().MainWindow->GetConnectionDialog(), main.ConnectForm());

    TMNetwork* network = main.GetSystem()->AddNetwork(false);
    network->GetComm()->SetConnection(comm_);
    TConnectForm* dialog = main.ConnectForm();
    QString caption;
    // Queued before EditNetworkConnection because that call blocks in the dialog's event loop,
    // which is where the timer fires. Without the click at the end the call would not return.
    QTimer::singleShot(0, dialog, [&] {
        caption = dialog->windowTitle();
        dialog->EditPort->setText("44100");
        dialog->ButtonOk->click();
    });
    EXPECT_TRUE(EditNetworkConnection(network));
    EXPECT_EQ(caption, "Network connection settings");
    EXPECT_EQ(network->GetComm()->IPPort, 44100);

    // Cancel writes nothing.
    QTimer::singleShot(0, dialog, [&] {
        // 1 is a well-formed port, so the 44100 found afterwards is due to Cancel and not to a
        // rejected number.
        dialog->EditPort->setText("1");
        dialog->ButtonCancel->click();
    });
    EXPECT_FALSE(EditNetworkConnection(network));
    EXPECT_EQ(network->GetComm()->IPPort, 44100);
    main.GetSystem()->ResetModified();
}

// Tab walks through the port grid like any other control: entering it chooses no row, so the
// serial edits keep their values and OK stays enabled, and the next Tab leaves it.
TEST_F(ConnectForm, TabIntoTheEmptyPortGridKeepsTheSettingsAndMovesOn)
{
    auto program = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
    TSetupMainForm& main = program->MainForm();
    main.show();
    TMNetwork* network = main.GetSystem()->AddNetwork(false);
    network->GetComm()->SetConnection(comm_);
    TConnectForm* dialog = main.ConnectForm();
    QStringList fields;
    // The timer's steps just record what they see, and the checks follow once the dialog is
    // closed. A fatal assertion inside the lambda would leave it before Cancel is clicked, and the
    // modal call would keep waiting.
    bool okEnabled = false, testEnabled = false, reachedGrid = false;
    QWidget* afterGrid = nullptr;
    QTimer::singleShot(0, dialog, [&] {
        // focusWidget() is null while no window of the application is active, and the key clicks
        // below need a widget to go to.
        QApplication::setActiveWindow(dialog);
        dialog->PageControl1->setCurrentIndex(0);
        dialog->ButtonDetectPorts->setFocus(Qt::TabFocusReason);
        // The limit of 20 ends the loop if the grid is not in the tab order; reachedGrid then
        // reports the failure.
        for (int i = 0; i < 20 && QApplication::focusWidget() != dialog->GridPorts; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reachedGrid = QApplication::focusWidget() == dialog->GridPorts;
        fields = {dialog->EditSerialPort->text(), dialog->EditSerialBPS->text(), dialog->EditSerialSettings->text()};
        okEnabled = dialog->ButtonOk->isEnabled();
        testEnabled = dialog->ButtonTest->isEnabled();
        wyx::test::Screenshot(dialog, "connection_dialog_tab_in_port_grid");
        QTest::keyClick(dialog->GridPorts, Qt::Key_Tab);
        afterGrid = QApplication::focusWidget();
        dialog->ButtonCancel->click();
    });
    EXPECT_FALSE(EditNetworkConnection(network));
    ASSERT_TRUE(reachedGrid) << "Tab never reached the port grid";
    EXPECT_EQ(fields, (QStringList{"COM1", "9600", "8N1"}));
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(testEnabled);
    EXPECT_NE(afterGrid, dialog->GridPorts);
    // Losing the focus altogether would also satisfy the check above, so the next Tab must land on
    // a real widget.
    EXPECT_NE(afterGrid, nullptr);
    main.GetSystem()->ResetModified();
}

TEST_F(ConnectFormOnServer, PortDetectionFillsTheGridFromThePortStatus)
{
    form_.SetConnection(&comm_);
    form_.resize(640, 520);
    form_.show();
    const std::string before = Settings();
    form_.ButtonDetectPorts->click();
    EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Last().text;

    // The two configured ports first (the machine's own serial ports may follow), then the
    // empty end line and one more empty row.
    const QTableWidget* grid = form_.GridPorts;
    // Counts the filled rows at the top, which makes ports the index of the first empty row as
    // well. With just the two configured ports it is 2, and the grid has 4 rows.
    int ports = 0;
    while (ports < grid->rowCount() && !Cell(grid, ports, 0).isEmpty())
        ++ports;
    ASSERT_GE(ports, 2);
    ASSERT_EQ(grid->rowCount(), ports + 2);
    EXPECT_EQ(Cell(grid, ports + 1, 0), "");
    const QStringList titles = {"Port", "Status", "BPS", "Settings", "RAW IP Port", "Description"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles[c]);
    EXPECT_EQ(Cell(grid, 0, 0), "COM1");
    EXPECT_EQ(Cell(grid, 0, 2), "9600");
    EXPECT_EQ(Cell(grid, 0, 3), "8N1");
    EXPECT_EQ(Cell(grid, 0, 5), "Bench modem");
    EXPECT_EQ(Cell(grid, 1, 0), "COM2");
    EXPECT_EQ(Cell(grid, 1, 2), "19200");
    EXPECT_EQ(Cell(grid, 1, 3), "7E2");
    EXPECT_EQ(Cell(grid, 1, 5), "Spare, left");
    // Row 0 is the module's own port, yet filling the grid must not select it.
    EXPECT_TRUE(grid->selectedItems().isEmpty());
    // The detection wrote the settings only for its own exchange.
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(comm_.IsConnected());
    wyx::test::Screenshot(&form_, "connection_dialog_detected_ports");

    // A click on a row chooses it, and so does the arrow key that moves to the next one.
    QTest::mouseClick(form_.GridPorts->viewport(), Qt::LeftButton, {},
                      form_.GridPorts->visualRect(form_.GridPorts->model()->index(1, 0)).center());
    EXPECT_EQ(form_.EditSerialPort->text(), "COM2");
    QTest::mouseClick(form_.GridPorts->viewport(), Qt::LeftButton, {},
                      form_.GridPorts->visualRect(form_.GridPorts->model()->index(0, 0)).center());
    // Starting again from row 0 gives the Down key a row to move to, and the edit has to change
    // from COM1 to COM2 for the next check to pass.
    EXPECT_EQ(form_.EditSerialPort->text(), "COM1");
    QTest::keyClick(form_.GridPorts, Qt::Key_Down);
    EXPECT_EQ(form_.EditSerialPort->text(), "COM2");
    EXPECT_EQ(form_.EditSerialSettings->text(), "7E2");

    // A row's settings go into the serial edits; an empty row empties them and disables OK.
    form_.UseGridRow(1);
    EXPECT_EQ(form_.EditSerialPort->text(), "COM2");
    EXPECT_EQ(form_.EditSerialBPS->text(), "19200");
    EXPECT_EQ(form_.EditSerialSettings->text(), "7E2");
    form_.UseGridRow(ports);
    EXPECT_EQ(form_.EditSerialPort->text(), "");
    EXPECT_FALSE(form_.ButtonOk->isEnabled());
    EXPECT_FALSE(form_.ButtonTest->isEnabled());
    // One past the last row: with two ports the rows are 0 to 3 and this is 4. The call has to
    // cope with it and leave the edits empty.
    form_.UseGridRow(ports + 2);
    EXPECT_EQ(form_.EditSerialPort->text(), "");

    // Loading a module whose port is in the grid selects its row; its own values win.
    comm_.SerialPort = "COM2";
    // The grid row for COM2 says 19200, so 4800 in the edit shows which of the two sources was
    // used.
    comm_.SerialBPS = "4800";
    form_.SetConnection(&comm_);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(form_.EditSerialBPS->text(), "4800");
    form_.hide();
}

TEST_F(ConnectFormOnServer, AServiceThatIsNoSerialServerKeepsTheGrid)
{
    form_.SetConnection(&comm_);
    form_.ButtonDetectPorts->click();
    const int rows = form_.GridPorts->rowCount();
    // Two ports and two empty rows at least, so the later comparison of row counts is made on a
    // filled grid.
    ASSERT_GE(rows, 4);

    ForeignService foreign;
    ASSERT_NE(foreign.Port(), 0);
    form_.EditPort->setText(QString::number(foreign.Port()));
    // Drops earlier messages, so the text checked next comes from the second detection.
    dialogs_.Clear();
    form_.ButtonDetectPorts->click();
    EXPECT_EQ(dialogs_.Last().text, "ZORVA Serial Server not detected");
    EXPECT_EQ(form_.GridPorts->rowCount(), rows);
    EXPECT_EQ(Cell(form_.GridPorts, 0, 0), "COM1");
    // The foreign port was typed into the edit without OK, so the module must still hold the real
    // server's port after the failed detection.
    EXPECT_EQ(comm_.IPPort, server_.Port());
}

TEST_F(ConnectFormOnServer, TheConnectionTestReadsTheModemAndChangesNothing)
{
    form_.SetConnection(&comm_);
    form_.resize(640, 520);
    const std::string before = Settings();
    EXPECT_EQ(form_.LabelTest->text(), "Not tested yet");
    form_.ButtonTest->click();
    EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Last().text;
    // The three values are the ones SetUp gave the simulated modem, so the text proves that they
    // were read over the line.
    EXPECT_EQ(form_.LabelTest->text(),
              ToQString(std::string("Detected modem, serial number: ") + kSerial +
                        "\r\nName: Bench\r\nModel: ZORVALINK M4Q WYX"));
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(comm_.IsConnected());
    wyx::test::Screenshot(&form_, "connection_dialog_tested");

    // A port where no modem answers: the failure is shown, the label keeps "Testing...", and the
    // module still has its settings.
    form_.EditSerialPort->setText("COM2");
    form_.ButtonTest->click();
    // No message had been shown up to the first test's check, so this one belongs to the attempt
    // on COM2.
    EXPECT_FALSE(dialogs_.Shown().empty());
    EXPECT_EQ(form_.LabelTest->text(), "Testing...");
    // The edit says COM2 while the module still has COM1: the tested values are put back after a
    // failure as well as after a success.
    EXPECT_EQ(Settings(), before);
}
