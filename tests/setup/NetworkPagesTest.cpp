// The traffic, summary and modem list pages, the modem list export and the modem picker; the
// traffic page also against the real wyxserial serving the simulated modem network.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "SerialServerFixture.h"
#include "NetworkViewSupport.h"
#include "Screenshots.h"
#include "SimNetwork.h"
#include "foundation/WellKnownIds.h"
#include "model/MModemListTexts.h"
#include "model/MProperty.h"
#include "setup/FrameCommNetworkView.h"
#include "setup/FrameInfoNetworkView.h"
#include "setup/FrameListNetworkView.h"
#include "setup/ModemListExportForm.h"
#include "setup/ModemListForm.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::NetworkViewFixture;
namespace fs = std::filesystem;

namespace {

// Colours with blue in the high byte and red in the low one: 0x800000 is half-strength blue, and
// 0x008080 is green and red at half strength.
constexpr uint32_t kNavy = 0x800000, kOlive = 0x008080, kBlue = 0xFF0000, kGreen = 0x008000, kBlack = 0;

// The colour of a text block as 0x00BBGGRR.
uint32_t BlockColour(const QTextBlock& block)
{
    // Only the first fragment is read, so a line is taken to have one colour throughout. Text
    // without a colour of its own reads as black, the colour of Qt's default brush.
    const QColor c = block.begin().fragment().charFormat().foreground().color();
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// Gives one entry for each text block. An empty document still has one block, so it yields a
// single empty string and not an empty list.
std::vector<std::string> Lines(const QTextEdit* edit)
{
    std::vector<std::string> lines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines.push_back(FromQString(block.text()));
    return lines;
}

// A second incoming link that the drawing rules would refuse, as an older file may hold it.
void AddLoadedLink(TMNetwork* network, TMModem* from, TMModem* to)
{
    // The ends are set directly and not through ConnectModems, which is where a link can be
    // refused.
    TMLink* link = network->CreateLink();
    link->SetModem1(from);
    link->SetModem2(to);
}

}  // namespace

// ---- traffic page ----

TEST(TrafficLineColour, FollowsTheKindAfterTheTime)
{
    // The kind is the whole word up to its colon, right after the time: OUT: is blue but
    // OUTPACKET: is navy, though both begin alike. A marker further along the line does not count,
    // and an empty line, too short to hold a time, must give black.
    const std::pair<const char*, uint32_t> cases[] = {
        {"10:11:12 OUT:\\x01\\x02", kBlue},
        {"10:11:12 IN:\\x03", kGreen},
        {"10:11:12 OUTPACKET: GETVAL", kNavy},  // not blue
        {"10:11:12 INPACKET: VALUE", kOlive},   // not green
        {"10:11:12 Sending RAW packet:  GETVAL SAddr:0000H", kNavy},
        {"10:11:12 Received RAW packet:  VALUE SAddr:0001H", kOlive},
        {"10:11:12 Sending text: open COM1", kNavy},
        {"10:11:12 Received text: OK", kOlive},
        {"10:11:12 Connecting to IP Port 127.0.0.1:5000", kBlack},
        {"10:11:12 the OUT: is not at the start", kBlack},
        {"", kBlack},
    };
    for (const auto& [line, colour] : cases)
        EXPECT_EQ(TMCommNetworkView::LineColour(line), colour) << line;
}

namespace {

// Shows the traffic view without a subject, so that a test can fill the log first and decide
// itself when SetSubject loads it.
class TrafficPage : public NetworkViewFixture {
protected:
    void SetUp() override
    {
        NetworkViewFixture::SetUp();
        comm_ = network_->GetComm();
        view_.resize(600, 400);
        view_.show();
    }
    void Log(int count, const std::string& prefix = "line ")
    {
        for (int i = 0; i < count; ++i)
            comm_->Log(prefix + std::to_string(logged_++));
    }

    // Taken from network_ in SetUp and not deleted here.
    TWYXCommModule* comm_ = nullptr;
    int logged_ = 0;
    TMCommNetworkView view_;
};

}  // namespace

TEST_F(TrafficPage, ReloadShowsTheLastLinesAndUpdatesCutTheBoxBackToTheLimit)
{
    Log(5000);
    view_.SetSubject(network_->ObjectId);
    auto lines = Lines(view_.RichEdit1);
    ASSERT_EQ(lines.size(), 999u);
    EXPECT_NE(lines.front().find("line 4001"), std::string::npos);
    EXPECT_NE(lines.back().find("line 4999"), std::string::npos);

    Log(201);
    // The view is brought up to date through its subject, the network, so lines are logged first
    // and then announced.
    network_->Notify();
    EXPECT_EQ(view_.RichEdit1->document()->blockCount(), 1200);
    Log(1);
    network_->Notify();
    lines = Lines(view_.RichEdit1);
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_NE(lines.back().find("line 5201"), std::string::npos);
    EXPECT_NE(lines.front().find("line 4202"), std::string::npos);

    // "Clear" empties the module's log and the box.
    view_.ButtonClear->click();
    EXPECT_TRUE(comm_->TrafficLog.empty());
    EXPECT_EQ(view_.RichEdit1->toPlainText(), "");
    // Logging after a clear must start from nothing: two new lines give two blocks, with no empty
    // block left in front and no older line coming back.
    Log(2);
    network_->Notify();
    EXPECT_EQ(Lines(view_.RichEdit1).size(), 2u);
}

TEST_F(TrafficPage, NewLinesStillShowOnceTheLogIsAtItsLengthLimit)
{
    // With the limit reached, the log stays ten lines long while its oldest lines make way for new
    // ones. Its length alone then cannot tell the view that something was added.
    comm_->MaxLogLines = 10;
    Log(10);
    view_.SetSubject(network_->ObjectId);
    Log(3);
    network_->Notify();
    const auto lines = Lines(view_.RichEdit1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("line 12"), std::string::npos);
    EXPECT_EQ(lines.size(), 13u);  // all 10 from the reload, then 3
}

TEST_F(TrafficPage, ALineLimitThatIsNoNumberIsReportedAndChangesNothing)
{
    Log(3);
    view_.SetSubject(network_->ObjectId);
    view_.EditLines->setText("lots");
    // The change handler is called directly, and the two steps together may produce only one
    // message.
    view_.EditLinesChange();
    EXPECT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(Lines(view_.RichEdit1).size(), 3u);
}

namespace {

// Points the communication module of the network at a local server that reaches the simulated
// modems through a serial line. Calls on comm_ then produce real traffic for the page to show.
class TrafficPageOverTheAir : public TrafficPage {
protected:
    void SetUp() override
    {
        TrafficPage::SetUp();
        sim_.SetValue(1, kIdModemName, "North");
        comm_->ConnectionStyle = csRemoteServer;
        comm_->Address = "127.0.0.1";
        comm_->IPPort = server_.Port();
        // Longer than the Timeout=1500 given to the server below, so that the module does not give
        // up before the server does.
        comm_->Timeout = 2500;
        comm_->CommandMode = ccmRaw;
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so a missing
        // server is reported here and not as a wrong colour.
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
    }

    // Must be declared before server_, whose initialiser reads the path of its serial line.
    // Members are destroyed in reverse, so the server also goes before the line it uses.
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, "Timeout=1500\r\nKeepOpen=0\r\n"};
};

}  // namespace

TEST_F(TrafficPageOverTheAir, ShowsAGetvalAndItsValueInTheirColours)
{
    view_.SetSubject(network_->ObjectId);
    ASSERT_TRUE(comm_->Open(ccmRaw));
    EXPECT_EQ(comm_->GetValue(1, kIdModemName), "North");
    comm_->Close();
    // Announced after Close, so the whole exchange is in the log when the page takes it over.
    network_->Notify();

    QTextBlock getval, value;
    // Finds the first GETVAL line and then the first VALUE line from there on, so a value that
    // came before the request is not mistaken for its answer.
    for (QTextBlock block = view_.RichEdit1->document()->begin(); block.isValid(); block = block.next()) {
        if (!getval.isValid() && block.text().contains(" GETVAL "))
            getval = block;
        if (getval.isValid() && !value.isValid() && block.text().contains(" VALUE "))
            value = block;
    }
    ASSERT_TRUE(getval.isValid()) << view_.RichEdit1->toPlainText().toStdString();
    ASSERT_TRUE(value.isValid()) << view_.RichEdit1->toPlainText().toStdString();
    EXPECT_EQ(BlockColour(getval), kNavy);
    EXPECT_EQ(BlockColour(value), kOlive);
    EXPECT_TRUE(value.text().contains("North"));
    EXPECT_EQ(BlockColour(view_.RichEdit1->document()->begin()), kBlack);  // the open note
    wyx::test::Screenshot(&view_, "network_traffic_view");
}

// ---- summary page ----

TEST_F(NetworkViewFixture, SummaryShowsIdAndCountsAndLeadsToTheDesignView)
{
    ASSERT_EQ(network_->ConnectModems(master_, a_, nullptr), crConnected);
    TMInfoNetworkView view;
    view.resize(400, 600);
    view.show();
    view.SetSubject(network_->ObjectId);
    EXPECT_EQ(FromQString(view.LabelNetID->text()), network_->GetNetID());
    EXPECT_EQ(view.LabelModemCount->text(), "3");
    EXPECT_EQ(view.LabelLinkCount->text(), "1");
    EXPECT_EQ(view.GetSelection(), network_->ObjectId);
    // Connected while the view is already showing. No Notify is called here, so the new count
    // proves that the view follows changes to the network by itself.
    ASSERT_EQ(network_->ConnectModems(master_, b_, nullptr), crConnected);
    EXPECT_EQ(view.LabelLinkCount->text(), "2");
    view.Button3->click();
    // The holder only records what the view asks for: the selected object and the wanted view,
    // joined by a bar.
    EXPECT_EQ(holder_.selected, (std::vector<std::string>{network_->ObjectId + "|MGraphicalNetworkView1"}));
    view.ButtonPing->click();
    EXPECT_EQ(holder_.actions, (std::vector<std::string>{"ModemPing"}));
    EXPECT_TRUE(view.ButtonModemAdd->isHidden());
    wyx::test::Screenshot(&view, "network_summary_view");
}

// ---- modem list page ----

TEST_F(NetworkViewFixture, ModemListShowsOneRowPerModemWithItsLinks)
{
    ASSERT_EQ(network_->ConnectModems(master_, b_, nullptr), crConnected);
    // Gives B a second incoming link, after the one from the master, so that its cell has to list
    // two names.
    AddLoadedLink(network_, a_, b_);
    master_->GetProperty(kIdFirmware)->SetValue("4.0.13.32");
    TMListNetworkView view;
    view.resize(900, 300);
    view.show();
    view.SetSubject(network_->ObjectId);
    ASSERT_EQ(view.ListView1->topLevelItemCount(), 3);
    // The hidden first column holds the object ID, which ties a row to its modem; the visible
    // columns start at index 1.
    EXPECT_TRUE(view.ListView1->isColumnHidden(0));
    QStringList captions;
    for (int i = 0; i < view.ListView1->columnCount(); ++i)
        captions << view.ListView1->headerItem()->text(i);
    EXPECT_EQ(captions, (QStringList{"ID", "Name", "Model", "Serial", "Firmware", "Connection", "Address", "Role",
                                     "Incoming Links", "Outgoing Links"}));
    const QTreeWidgetItem* master = view.ListView1->topLevelItem(0);
    const QTreeWidgetItem* b = view.ListView1->topLevelItem(2);
    EXPECT_EQ(FromQString(master->text(0)), master_->ObjectId);
    EXPECT_EQ(master->text(4), "4.0.13.32");
    EXPECT_EQ(master->text(7), "Master Station");
    // Each name in the link columns is followed by a comma, the last one too: one link gives "B,"
    // and two give "Master,A,".
    EXPECT_EQ(master->text(9), "B,");
    EXPECT_EQ(b->text(8), "Master,A,");
    EXPECT_EQ(b->text(4), "");  // no firmware value
    EXPECT_EQ(b->text(6), "3");

    // Double-click without a selected row does nothing; with one, the modem's properties.
    EXPECT_EQ(view.GetSelection(), "");
    // The handler is called directly. With no row selected GetSelection is empty, and no action
    // may be started for it.
    view.ListView1DblClick();
    EXPECT_TRUE(holder_.actions.empty());
    view.ListView1->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(view.GetSelection(), a_->ObjectId);
    view.ListView1DblClick();
    EXPECT_EQ(holder_.actions, (std::vector<std::string>{"ModemProperties"}));
    wyx::test::Screenshot(&view, "network_modem_list_view");
    view.ButtonExport->click();
    EXPECT_EQ(holder_.actions.back(), "NetworkExport");
}

// ---- modem list export ----

namespace {

// Builds a network with the cases that the export has to write: modems with and without a serial,
// firmware or terminals, and B with two incoming links. The golden file holds these same values,
// so a change here needs a matching change there.
class ModemListExport : public NetworkViewFixture {
protected:
    void SetUp() override
    {
        NetworkViewFixture::SetUp();
        master_->SetSerial("SN-100");
        a_->SetSerial("SN-101");
        master_->GetProperty(kIdFirmware)->SetValue("4.0.13.32");
        a_->AddTerminal(17);
        a_->AddTerminal(18);
        ASSERT_EQ(network_->ConnectModems(master_, a_, nullptr), crConnected);
        ASSERT_EQ(network_->ConnectModems(master_, b_, nullptr), crConnected);
        AddLoadedLink(network_, a_, b_);
    }
    static std::string Golden(const std::string& name)
    {
        // Binary mode keeps the \r\n line ends as they are, which the exact comparison needs. A
        // file that cannot be opened gives an empty text, so the comparison fails.
        std::ifstream in(std::string(WYX_TEST_DATA) + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(ModemListExport, TextMatchesTheGoldenText)
{
    const std::string text = ModemListExportText(*network_, "\t");
    EXPECT_EQ(text, Golden("modem_list_export.txt")) << text;
}

TEST_F(ModemListExport, DialogSwitchesFormatAndCopiesTheWholeText)
{
    TFormModemListExport dialog;
    EXPECT_EQ(dialog.Memo1->toPlainText(), "");
    dialog.Prepare(network_);
    EXPECT_EQ(dialog.windowTitle(), "Modem List export");
    EXPECT_EQ(dialog.Button1->text(), "C&opy to clipboard");
    EXPECT_EQ(dialog.Button2->text(), "&Close");
    EXPECT_EQ(dialog.GetExportText(), ModemListExportText(*network_, "\t"));
    // Choosing the other format must rebuild the text at once, without a second Prepare.
    dialog.ComboBox1->setCurrentIndex(1);
    const std::string comma = ModemListExportText(*network_, ",");
    EXPECT_EQ(dialog.GetExportText(), comma);
    EXPECT_EQ(comma.substr(0, comma.find("\r\n")),
              "Name,Model,Serial,Firmware,Connection,Address,Terminals,Role,Incoming Links,Outgoing Links");
    // With a comma between the columns, names inside one cell are joined by "; " so that they do
    // not split the cell: B's two incoming links read "Master; A".
    EXPECT_NE(comma.find(",Master; A,"), std::string::npos);
    dialog.show();
    wyx::test::Screenshot(&dialog, "modem_list_export");
    dialog.Button1->click();
    // The copy button also closes the dialog, with the accepted result.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FromQString(QApplication::clipboard()->text()), comma);
}

TEST_F(NetworkViewFixture, ModemListExportOfAnEmptyNetworkIsTheHeaderAlone)
{
    TMNetwork* empty = holder_.system.AddNetwork(false);
    // Without modems there is no row, but the header still ends with its line break.
    EXPECT_EQ(ModemListExportText(*empty, "\t"),
              "Name\tModel\tSerial\tFirmware\tConnection\tAddress\tTerminals\tRole\tIncoming Links\tOutgoing "
              "Links\r\n");
}

// ---- modem picker ----

TEST_F(NetworkViewFixture, ModemPickerReturnsTheSelectedModemsInOrder)
{
    TfrmModemList picker;
    EXPECT_TRUE(picker.Button3->isHidden());
    picker.SetNetwork(network_);
    ASSERT_EQ(picker.ListBox1->count(), 3);
    EXPECT_EQ(picker.ListBox1->item(1)->text(), "A");
    picker.ResetSelection();
    EXPECT_EQ(picker.GetSelectedModem(), nullptr);

    picker.SetMultiSelect(true);
    EXPECT_FALSE(picker.Button3->isHidden());
    // All three rows are selected and A is then taken out again, which leaves the master and B
    // with a gap between them.
    picker.Button3->click();  // All
    picker.ListBox1->item(1)->setSelected(false);
    // Has to follow each change of the selection, as it puts the cursor back to the start.
    picker.ResetSelection();
    EXPECT_EQ(picker.GetSelectedModem(), master_);
    EXPECT_EQ(picker.GetSelectedModem(), master_);  // the cursor stays on it
    // GetSelectedModem does not advance by itself. The caller steps the cursor and asks again
    // until it gets null, and the unselected A is passed over on the way to B.
    ++picker.Cursor;
    EXPECT_EQ(picker.GetSelectedModem(), b_);
    ++picker.Cursor;
    EXPECT_EQ(picker.GetSelectedModem(), nullptr);
    picker.Button4->click();  // None
    picker.ResetSelection();
    EXPECT_EQ(picker.GetSelectedModem(), nullptr);

    // A modem deleted while the picker shows gives none instead of a dangling pointer.
    picker.ListBox1->item(2)->setSelected(true);
    // Row 2 stays selected in the list although its modem is gone. b_ points to nothing from here
    // on and must not be read again.
    ASSERT_TRUE(network_->DeleteModem(b_->ObjectId));
    picker.ResetSelection();
    EXPECT_EQ(picker.GetSelectedModem(), nullptr);
    picker.show();
    wyx::test::Screenshot(&picker, "modem_picker");
}
