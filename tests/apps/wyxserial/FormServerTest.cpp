// The server window in this process, offscreen, over a settings file of its own, with serial
// devices listed from a folder of the test and simulated modem networks behind them: the port
// table refuses what cannot be stored or served before anything is written, a device chosen in
// its Device column is written and served, a person's comment lines stay in the file, and a
// command port given for the run is shown beside the stored one.

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "FormServer.h"
#include "LoopbackPort.h"
#include "Screenshots.h"
#include "ServerProcess.h"
#include "SimNetwork.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "platform/TcpServer.h"
#include "protocol/WYXIdentifiers.h"
#include "serialserver/SerialPortMap.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgramDir = WYX_PROGRAM_DIR;
constexpr int kDeviceColumn = 5;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "wyxserial_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(kProgramDir + "/ZorvaWYX.ID"));
        if (const char* home = std::getenv("XDG_CONFIG_HOME"))
            oldConfigHome_ = home;
        ::setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
        fs::create_directories(sys_);
        fs::create_directories(dev_);
        SerialPortMap().SetSystemRoots(sys_.string(), dev_.string());
        commandPort_ = sim::PortOutsideTheEphemeralRange();
        sim_.SetValue(1, kIdFirmware, "FW one");
    }
    void TearDown() override
    {
        form_.reset();
        SerialPortMap().SetSystemRoots("/sys/class/tty", "/dev");
        SerialPortMap().ClearConfigured();
        if (oldConfigHome_.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    }

    // A serial device the system lists (a node under the folder that stands for /sys/class/tty)
    // whose device file leads to the network's pseudo-terminal.
    std::string List(const std::string& name, const sim::TSimNetwork& network)
    {
        fs::create_directories(sys_ / name);
        if (name.rfind("ttyS", 0) == 0)
            std::ofstream(sys_ / name / "type") << "4\n";
        fs::create_symlink(network.SlavePath(), dev_ / name);
        return (dev_ / name).string();
    }
    void WriteSettings(const std::string& text)
    {
        fs::create_directories(fs::path(ServerSettingsPath()).parent_path());
        std::ofstream(ServerSettingsPath(), std::ios::binary) << text;
    }
    std::string Settings() const { return ReadFile(ServerSettingsPath()); }
    // The bench: COM1 on the simulated network with a raw IP port, and a person's notes.
    std::string Bench() const
    {
        return "; wyxserial on the bench\r\n[Settings]\r\nCommandModePort=" + std::to_string(commandPort_) +
               "\r\nKeepOpen=0\r\nPorts=COM1\r\n\r\n; the bench modem\r\n[COM1]\r\nDevice=" + sim_.SlavePath() +
               "\r\nIPPort=" + std::to_string(rawPort_) + "\r\n";
    }
    void Open(int commandPortOverride = -1)
    {
        form_.reset();
        form_ = std::make_unique<TFormServer>(commandPortOverride);
        std::string error;
        ASSERT_TRUE(form_->LoadSettings(error)) << error;
        form_->show();
        QApplication::processEvents();
    }
    template <typename T>
    T* Find(const char* name)
    {
        T* found = form_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableWidget* Table() { return Find<QTableWidget>("StringGridPortSettings"); }
    void SetCell(int row, int column, const std::string& text)
    {
        QTableWidget* table = Table();
        if (QTableWidgetItem* item = table->item(row, column))
            item->setText(QString::fromStdString(text));
        else
            table->setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
    }
    // Picks the device in the Device column's own editor, as a person does.
    void ChooseDevice(int row, const std::string& device)
    {
        QTableWidget* table = Table();
        ASSERT_EQ(table->columnCount(), kDeviceColumn + 1);
        if (!table->item(row, kDeviceColumn))
            table->setItem(row, kDeviceColumn, new QTableWidgetItem);
        table->editItem(table->item(row, kDeviceColumn));
        auto* box = table->findChild<QComboBox*>("ComboBoxDevice");
        ASSERT_NE(box, nullptr);
        const int at = box->findText(QString::fromStdString(device));
        ASSERT_GE(at, 0) << device << " is not offered";
        box->setCurrentIndex(at);
        QAbstractItemDelegate* delegate = table->itemDelegateForColumn(kDeviceColumn);
        emit delegate->commitData(box);
        emit delegate->closeEditor(box);
    }
    // Apply and Save, answering Yes.
    void Save()
    {
        dialogs_.Clear();
        dialogs_.QueueResult(mrYes);
        Find<QPushButton>("Button1")->click();
        QApplication::processEvents();
    }
    std::vector<std::string> Boxes(TMsgDlgType type) const
    {
        std::vector<std::string> texts;
        for (const TShownDialog& shown : dialogs_.Shown())
            if (shown.kind == TShownKind::MessageBox && shown.type == type)
                texts.push_back(shown.text);
        return texts;
    }
    bool Saved() const
    {
        for (const std::string& text : Boxes(TMsgDlgType::mtInformation))
            if (text == "Settings saved")
                return true;
        return false;
    }

    TTempDir dir_;
    fs::path sys_ = fs::path(dir_.Path()) / "sys";
    fs::path dev_ = fs::path(dir_.Path()) / "dev";
    std::string oldConfigHome_;
    sim::TSimNetwork sim_;
    uint16_t commandPort_ = 0;
    uint16_t rawPort_ = sim::PortOutsideTheEphemeralRange();
    TScriptedDialogs dialogs_;
    std::unique_ptr<TFormServer> form_;
};

// Every value that cannot be stored or served is refused with a message that names it; the file
// stays as it was and the server goes on serving the stored settings.
TEST_F(ServerWindow, WhatCannotBeStoredOrServedIsRefusedAndNothingIsWritten)
{
    // Ports another program holds.
    TTcpServer other;
    std::string otherError;
    const uint16_t heldRaw = other.Listen("127.0.0.1", 0, otherError);
    const uint16_t heldCommand = other.Listen("127.0.0.1", 0, otherError);
    ASSERT_NE(heldRaw, 0) << otherError;
    ASSERT_NE(heldCommand, 0) << otherError;
    const std::string command = std::to_string(commandPort_);
    const std::string raw = std::to_string(rawPort_);
    const std::string holds = "another program (or another wyxserial) holds it";

    struct Case {
        const char* what;
        std::function<void()> edit;
        std::string message;
    };
    const Case cases[] = {
        {"a speed that is no number", [&] { SetCell(0, 1, "abc"); }, "COM1: invalid speed abc"},
        {"line settings that are none", [&] { SetCell(0, 2, "9Z3"); }, "COM1: invalid line settings 9Z3"},
        {"one name twice", [&] { SetCell(1, 0, "com1"); }, "Port name COM1 is used twice"},
        {"a raw port that is the command port", [&] { SetCell(0, 3, command); },
         "COM1: raw IP port " + command + " is the command port"},
        {"a raw port of another row",
         [&] {
             SetCell(1, 0, "COM2");
             SetCell(1, 3, raw);
         },
         "COM2: raw IP port " + raw + " is the raw IP port of COM1 already"},
        {"a raw port that is no number", [&] { SetCell(0, 3, "55561x"); }, "COM1: invalid raw IP port 55561x"},
        {"a name that is no port", [&] { SetCell(1, 0, "LPT1"); }, "Invalid Port name LPT1, use COMx or COMxx"},
        {"a device that is no path", [&] { SetCell(0, kDeviceColumn, "ttyUSB0"); },
         "COM1: device ttyUSB0 is no absolute device path"},
        {"command port 0", [&] { Find<QLineEdit>("LabeledEditPort")->setText("0"); }, "invalid port 0"},
        {"command port 70000", [&] { Find<QLineEdit>("LabeledEditPort")->setText("70000"); }, "invalid port 70000"},
        {"log size 0", [&] { Find<QLineEdit>("EditLogSize")->setText("0"); }, "Minimum log size is 1 line"},
        {"a negative keep-open time", [&] { Find<QLineEdit>("EditKeepOpen")->setText("-5"); },
         "Time to keep port open: -5 seconds is below the minimum of 0"},
        {"a raw port another program holds", [&] { SetCell(0, 3, std::to_string(heldRaw)); },
         "Could not bind socket to IP port " + std::to_string(heldRaw) + " (raw IP port of COM1): " + holds},
        {"a command port another program holds",
         [&] { Find<QLineEdit>("LabeledEditPort")->setText(QString::number(heldCommand)); },
         "Could not bind socket to IP port " + std::to_string(heldCommand) + " (command port): " + holds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(Bench());
        Open();
        ASSERT_TRUE(form_);
        const std::string before = Settings();
        c.edit();
        Save();
        const std::vector<std::string> errors = Boxes(TMsgDlgType::mtError);
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.empty() ? std::string::npos : errors[0].find(c.message), std::string::npos)
            << (errors.empty() ? "no error box" : errors[0]);
        EXPECT_FALSE(Saved());
        EXPECT_EQ(Settings(), before);
        // The stored settings still serve.
        EXPECT_EQ(form_->Server().CommandPort(), commandPort_);
        TClient client(commandPort_);
        EXPECT_EQ(client.ReadUntil("> ").rfind("Server ready.", 0), 0u);
        TClient rawClient(rawPort_);
        EXPECT_TRUE(rawClient.Connected());
    }
    other.Stop();
}

// A device picked in the Device column, and a row named after a device the system lists, are
// written to the file and served; the serial port list shows the device of every port.
TEST_F(ServerWindow, DeviceChosenInTheTableIsWrittenAndServed)
{
    sim::TSimNetwork usb, uart;
    usb.SetValue(1, kIdFirmware, "FW usb");
    uart.SetValue(1, kIdFirmware, "FW uart");
    const std::string usbDevice = List("ttyUSB7", usb);
    const std::string uartDevice = List("ttyS0", uart);
    WriteSettings("[Settings]\r\nCommandModePort=" + std::to_string(commandPort_) + "\r\nKeepOpen=0\r\nPorts=\r\n");
    Open();
    ASSERT_TRUE(form_);
    SetCell(0, 0, "COM5");
    ChooseDevice(0, usbDevice);
    SetCell(1, 0, "TTYS0");  // a listed device, its device not set
    Save();
    EXPECT_TRUE(Boxes(TMsgDlgType::mtError).empty()) << Boxes(TMsgDlgType::mtError)[0];
    EXPECT_TRUE(Saved());
    const std::string file = Settings();
    EXPECT_NE(file.find("Ports=COM5,TTYS0\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[COM5]\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Device=" + usbDevice + "\r\n"), std::string::npos) << file;

    TClient client(commandPort_);
    client.ReadUntil("> ");
    EXPECT_EQ(client.Command("open COM5"), "opened COM5,9600,8N1\r\n");
    EXPECT_EQ(client.Command("wyx get 1.650"), "value FW usb\r\n");
    TClient other(commandPort_);
    other.ReadUntil("> ");
    EXPECT_EQ(other.Command("open ttys0"), "opened TTYS0,9600,8N1\r\n");
    EXPECT_EQ(other.Command("wyx get 1.650"), "value FW uart\r\n");

    // The serial port list: the device column of each port.
    form_->RefreshPortList("");
    auto* list = Find<QTableWidget>("StringGrid1");
    std::map<std::string, std::string> devices;
    for (int row = 0; row < list->rowCount(); ++row)
        devices[list->item(row, 0)->text().toStdString()] = list->item(row, 6)->text().toStdString();
    EXPECT_EQ(devices["COM5"], usbDevice);
    EXPECT_EQ(devices["TTYS0"], uartDevice);

    // Every header of the port table is shown whole.
    Find<QTabWidget>("PageControl1")->setCurrentIndex(2);
    QApplication::processEvents();
    QHeaderView* header = Table()->horizontalHeader();
    for (int column = 0; column < Table()->columnCount(); ++column) {
        const QString text = Table()->horizontalHeaderItem(column)->text();
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
    Screenshot(form_.get(), "wyxserial_port_table_device_column");
}

// The notes a person wrote into the file stay where they were when the window saves it.
TEST_F(ServerWindow, CommentLinesSurviveASave)
{
    WriteSettings(Bench() + "Description=bench\r\n# last note\r\n");
    Open();
    ASSERT_TRUE(form_);
    Find<QLineEdit>("EditTimeout")->setText("4500");
    Save();
    ASSERT_TRUE(Saved());
    const std::string file = Settings();
    EXPECT_NE(file.find("Timeout=4500\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.rfind("; wyxserial on the bench\r\n[Settings]\r\n", 0), 0u) << file;
    EXPECT_NE(file.find("; the bench modem\r\n[COM1]\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("# last note\r\n"), std::string::npos) << file;
}

// A command port given for the run is shown read-only with the stored one beside it; a Save
// keeps the stored one, and a free port picked for the run stays the run's port.
TEST_F(ServerWindow, PortGivenForTheRunIsShownBesideTheStoredOne)
{
    WriteSettings(Bench());
    const uint16_t runPort = sim::PortOutsideTheEphemeralRange();
    for (const int given : {static_cast<int>(runPort), 0}) {
        SCOPED_TRACE(given);
        Open(given);
        ASSERT_TRUE(form_);
        const uint16_t serving = form_->Server().CommandPort();
        if (given != 0) {
            EXPECT_EQ(serving, runPort);
        }
        auto* edit = Find<QLineEdit>("LabeledEditPort");
        auto* label = Find<QLabel>("LabelPortOverride");
        ASSERT_TRUE(edit && label);
        EXPECT_EQ(edit->text(), QString::number(serving));
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(label->isHidden());
        EXPECT_NE(label->text().toStdString().find("saved: " + std::to_string(commandPort_)), std::string::npos);

        Find<QLineEdit>("EditTimeout")->setText("4000");
        Save();
        EXPECT_TRUE(Saved());
        EXPECT_NE(Settings().find("CommandModePort=" + std::to_string(commandPort_) + "\r\n"), std::string::npos);
        EXPECT_EQ(form_->Server().CommandPort(), serving);
        EXPECT_EQ(edit->text(), QString::number(serving));
    }
}

// At the start a raw IP port that another program holds is shown in an error box naming it; the
// command port serves.
TEST_F(ServerWindow, RawPortThatCannotBeBoundIsShownInAnErrorBox)
{
    TTcpServer other;
    std::string otherError;
    rawPort_ = other.Listen("127.0.0.1", 0, otherError);
    ASSERT_NE(rawPort_, 0) << otherError;
    WriteSettings(Bench());
    Open();
    ASSERT_TRUE(form_);
    const std::vector<std::string> errors = Boxes(TMsgDlgType::mtError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Could not bind socket to IP port " + std::to_string(rawPort_) +
                             " (raw IP port of COM1): another program (or another wyxserial) holds it");
    TClient client(commandPort_);
    EXPECT_EQ(client.ReadUntil("> ").rfind("Server ready.", 0), 0u);
    other.Stop();
}

}  // namespace
}  // namespace wyx::test
