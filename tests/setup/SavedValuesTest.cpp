// Values that a file format cannot hold as they are, saved through the main window and its real
// save dialog: the older format names each one and asks before anything is lost, the current
// format keeps them all, and control characters leave the current file readable by any XML
// reader while files of earlier versions still load.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <filesystem>
#include <memory>
#include <string>

#include "../filter/TestSupport.h"
#include "ChainNetwork.h"
#include "ModalDialogSupport.h"
#include "MainWindowSupport.h"
#include "files/MXMLHandler.h"
#include "files/XMLUtility.h"
#include "model/MAction.h"
#include "model/MModem.h"
#include "model/MMonitoringSettings.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "model/MTrigger.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// The tests look for both texts with rfind(text, 0) == 0, which holds only when the message begins
// with them, so whatever follows in the message is checked separately.
constexpr const char* kOldStyleQuestion = "You are saving an old-style WQX file. \r\n";
constexpr const char* kCannotHold = "The old-style WQX file cannot hold these values";

// The file dialog is the real one, told its answer beforehand, while the questions take their
// answers from dialogs_ in the order queued. A test therefore queues every answer before it runs
// the command.
class SavedValues : public test::MainWindowTest {
protected:
    // The system Plant: network North with the master Hilltop, the triggers "T<1>" (threshold 5)
    // and High (threshold 90), and the e-mail action Mail with the subject "a<b" and a body of
    // two lines.
    void BuildPlant(const std::string& body = "line one\r\nline two")
    {
        system().SetName("Plant");
        test::AddChainNetwork(system(), "North", {"Hilltop"});
        TMMonitoringSettings* settings = system().GetMonitoringSettings();
        TMTrigger low;
        low.Name = "T<1>";
        low.Threshold = "5";
        // Only this trigger gets an id, so a reload can show that the id survives even where the
        // name is lost.
        low.WYXID = 0x1021;
        settings->AddTrigger(low);
        TMTrigger high;
        high.Name = "High";
        high.Threshold = "90";
        settings->AddTrigger(high);
        auto mail = std::make_unique<TMEmailAction>();
        mail->SetName("Mail");
        mail->SetRecipient("ops@example.org");
        mail->SetSubject("a<b");
        mail->SetBody(body);
        // The settings take ownership here, and mail is null afterwards; tests reach the action
        // again through Mail().
        settings->AddAction(std::move(mail));
        // The model was filled directly and not through the window, so the tree is brought in line
        // with it before a command or a click relies on it.
        form().TreeView()->RefreshView();
    }
    void Save(const char* command, const std::string& path, int filter)
    {
        // The choice has to be set up first, because the command runs the modal dialog and comes
        // back only once it has closed. The tests pass filter 3 with a .wqx path and 2 with a
        // .wqxd path.
        test::ChooseInNextFileDialog(ToQString(path), filter);
        form().ExecuteAction(command);
    }
    void Open(const std::string& path)
    {
        test::ChooseInNextFileDialog(ToQString(path));
        form().ExecuteAction("FileOpen");
    }
    TMMonitoringSettings& Settings() const { return *system().GetMonitoringSettings(); }
    // Looks at the first action only, and gives null when the list is empty or that action is of
    // another type. Tests assert that it is not null before using it. An action added after
    // BuildPlant does not disturb it, as it comes second.
    TMEmailAction* Mail() const
    {
        const auto& actions = Settings().ActionList;
        return actions.empty() ? nullptr : dynamic_cast<TMEmailAction*>(actions[0].get());
    }

    TempFolder dir_;
};

}  // namespace

TEST_F(SavedValues, AnOlderFileNamesWhatItCannotHoldAndLosesNothingUnasked)
{
    BuildPlant();
    const std::string path = dir_.File("plant.wqx");

    // No: nothing is written and the system still has its unsaved changes.
    dialogs_.QueueResult(mrYes);  // the old-style format
    // The second answer goes to the question about the values, which comes up only after the
    // old-style format has been accepted.
    dialogs_.QueueResult(mrNo);
    Save("OldFileSaveSystemAs", path, 3);
    // An assertion that ends the test, since Shown()[0] and Last() below need both messages to be
    // there.
    ASSERT_EQ(dialogs_.Count(), 2u);
    EXPECT_EQ(dialogs_.Shown()[0].text.rfind(kOldStyleQuestion, 0), 0u);
    const std::string asked = dialogs_.Last().text;
    EXPECT_EQ(asked.rfind(kCannotHold, 0), 0u) << asked;
    // The line breaks at both ends make the search match a whole line of the message, so neither
    // extra text on that line nor a longer list of fields would pass.
    const size_t trigger = asked.find("\r\n  monitoring settings, trigger \"T<1>\": Name\r\n");
    const size_t subject = asked.find("\r\n  monitoring settings, action \"Mail\": Subject\r\n");
    const size_t body = asked.find("\r\n  monitoring settings, action \"Mail\": Body\r\n");
    EXPECT_NE(trigger, std::string::npos) << asked;
    EXPECT_NE(subject, std::string::npos) << asked;
    EXPECT_NE(body, std::string::npos) << asked;
    // Triggers are listed before actions.
    EXPECT_LT(trigger, subject);
    // Values that the format can hold must stay out of the message: the mail's recipient and the
    // trigger High are both plain text.
    EXPECT_EQ(asked.find("Recipient"), std::string::npos);
    EXPECT_EQ(asked.find("High"), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(system().IsModified());
    EXPECT_EQ(system().GetFileName(), "");

    // Yes: the file is written with those values empty, and everything else reads back.
    dialogs_.QueueResult(mrYes);
    dialogs_.QueueResult(mrYes);
    Save("OldFileSaveSystemAs", path, 3);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(system().IsModified());
    // Settings() and Mail() look their objects up on each call, so from here on they read the
    // system as loaded.
    Open(path);
    ASSERT_EQ(system().GetFileName(), path);
    ASSERT_EQ(Settings().TriggerList.size(), 2u);
    // The trigger itself is kept and only its name comes back empty; its threshold and id are
    // intact.
    EXPECT_EQ(Settings().TriggerList[0].Name, "");
    EXPECT_EQ(Settings().TriggerList[0].Threshold, "5");
    EXPECT_EQ(Settings().TriggerList[0].WYXID, 0x1021);
    EXPECT_EQ(Settings().TriggerList[1].Name, "High");
    EXPECT_EQ(Settings().TriggerList[1].Threshold, "90");
    ASSERT_NE(Mail(), nullptr);
    EXPECT_EQ(Mail()->GetName(), "Mail");
    EXPECT_EQ(Mail()->GetRecipient(), "ops@example.org");
    EXPECT_EQ(Mail()->GetSubject(), "");
    // A body of two lines is dropped as a whole, not cut down to its first line.
    EXPECT_EQ(Mail()->GetBody(), "");
    ASSERT_EQ(system().GetNetworkCount(), 1u);
    EXPECT_EQ(system().GetNetwork(0)->GetMaster()->GetName(), "Hilltop");
}

TEST_F(SavedValues, AnOlderFileNamesTheObjectsItLosesWholeWithTheValues)
{
    // An action of no type, which the older reader makes nothing of, and a background picture,
    // for which the older network element has no place.
    BuildPlant();
    auto blank = std::make_unique<TMAction>();
    blank->SetName("Blank");
    Settings().AddAction(std::move(blank));
    // The pointer serves both routes below. It stays usable there because each route answers No
    // and no file is opened until the loop is over.
    TMNetwork* north = system().GetNetwork(0);
    north->BackgroundFilename = dir_.File("north.png");
    north->BackgroundWidth = 2000;
    north->BackgroundHeight = 1500;
    form().TreeView()->RefreshView();
    const std::string action = "\r\n  monitoring settings, action \"Blank\" (an action of no type)\r\n";
    const std::string background =
        "\r\n  network \"North\": background picture \"" + dir_.File("north.png") + "\" and its size 2000 x 1500\r\n";
    const std::string objects = "The old-style WQX file cannot hold these objects:";

    // Every older-format save that writes them names them after the values, and No writes nothing.
    // A network file holds no monitoring settings: neither the values nor the action.
    struct Route {
        const char* command;
        const char* file;
        int filter;  // of the file dialog; 0 leaves it
        bool wholeSystem;
    };
    const Route routes[] = {
        {"OldFileSaveSystemAs", "plant.wqx", 3, true},
        {"FileSaveNetwork", "north.wqn", 0, false},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.command);
        // Empties the record of messages, so that the count below covers this route alone.
        dialogs_.Clear();
        // The system file asks about the old-style format before it asks about losses, so it needs
        // two answers. The network file asks only about losses, and its command works on the
        // network selected in the tree.
        if (route.wholeSystem)
            dialogs_.QueueResult(mrYes);  // the old-style format
        else
            form().SelectInTree(north->ObjectId, {});
        dialogs_.QueueResult(mrNo);
        Save(route.command, dir_.File(route.file), route.filter);
        ASSERT_EQ(dialogs_.Count(), route.wholeSystem ? 2u : 1u);
        const std::string asked = dialogs_.Last().text;
        const size_t heading = asked.find(objects);
        ASSERT_NE(heading, std::string::npos) << asked;
        EXPECT_GT(asked.find(background), heading) << asked;
        if (route.wholeSystem) {
            EXPECT_EQ(asked.rfind(kCannotHold, 0), 0u) << asked;
            EXPECT_LT(asked.find(": Name\r\n"), heading) << asked;
            EXPECT_GT(asked.find(action), heading) << asked;
            EXPECT_LT(asked.find(action), asked.find(background)) << asked;
            EXPECT_NE(asked.find("with these values left empty and without these objects, or No to save nothing."),
                      std::string::npos)
                << asked;
        } else {
            // With no values to report, the message starts directly with the objects, so the
            // heading is at position 0.
            EXPECT_EQ(heading, 0u) << asked;
            EXPECT_EQ(asked.find("Blank"), std::string::npos) << asked;
            // The closing sentence follows what is lost: it speaks of empty values only when there
            // are some.
            EXPECT_NE(asked.find("Click Yes to save the WQX file without these objects, or No to save nothing."),
                      std::string::npos)
                << asked;
        }
        EXPECT_FALSE(fs::exists(dir_.File(route.file)));
    }

    // Yes: the system file is written, and reads back without what the person was told of.
    dialogs_.QueueResult(mrYes);
    dialogs_.QueueResult(mrYes);
    const std::string path = dir_.File("plant.wqx");
    Save("OldFileSaveSystemAs", path, 3);
    ASSERT_TRUE(fs::exists(path));
    Open(path);
    ASSERT_EQ(system().GetFileName(), path);
    // Two actions were saved and one comes back: the action of no type is gone altogether, not
    // loaded as an empty entry.
    ASSERT_EQ(Settings().ActionList.size(), 1u);
    EXPECT_EQ(Settings().ActionList[0]->GetName(), "Mail");
    ASSERT_EQ(system().GetNetworkCount(), 1u);
    EXPECT_EQ(system().GetNetwork(0)->BackgroundFilename, "");
}

// All names here are plain text, so the part about values is missing and the whole message can be
// compared, including the order of its lines.
TEST_F(SavedValues, AnOlderFileOfOnlyLostObjectsNamesThem)
{
    system().SetName("Plant");
    test::AddChainNetwork(system(), "North", {"Hilltop"});
    auto blank = std::make_unique<TMAction>();
    blank->SetName("Blank");
    Settings().AddAction(std::move(blank));
    form().TreeView()->RefreshView();
    dialogs_.QueueResult(mrYes);
    dialogs_.QueueResult(mrNo);
    Save("OldFileSaveSystemAs", dir_.File("plant.wqx"), 3);
    ASSERT_EQ(dialogs_.Count(), 2u);
    EXPECT_EQ(dialogs_.Last().text, "The old-style WQX file cannot hold these objects:\r\n"
                                    "  monitoring settings, action \"Blank\" (an action of no type)\r\n"
                                    "A WQXD file keeps them.\r\n"
                                    "Click Yes to save the WQX file without these objects, or No to save nothing.");
    EXPECT_FALSE(fs::exists(dir_.File("plant.wqx")));
}

TEST_F(SavedValues, TheCurrentFormatKeepsEveryValueWithoutAQuestion)
{
    BuildPlant();
    const std::string path = dir_.File("plant.wqxd");
    Save("NewFileSaveSystemAs", path, 2);
    // No answer was queued, and none is needed: neither the format question nor the one about
    // losses comes up.
    EXPECT_EQ(dialogs_.Count(), 0u);
    ASSERT_TRUE(fs::exists(path));
    Open(path);
    ASSERT_EQ(system().GetFileName(), path);
    ASSERT_EQ(Settings().TriggerList.size(), 2u);
    EXPECT_EQ(Settings().TriggerList[0].Name, "T<1>");
    ASSERT_NE(Mail(), nullptr);
    EXPECT_EQ(Mail()->GetSubject(), "a<b");
    // XML readers turn a literal CR LF in text into a single LF, so the exact comparison also
    // covers the line ending.
    EXPECT_EQ(Mail()->GetBody(), "line one\r\nline two");
}

TEST_F(SavedValues, AModemFileNamesTheValuesItCannotHold)
{
    BuildPlant();
    system().GetNetwork(0)->GetMaster()->SetName("Hill<top>");
    // Building the system and renaming the modem marked it as modified. Clearing that here lets
    // the last check show that saving the modem leaves the mark alone.
    system().ResetModified();
    form().TreeView()->RefreshView();
    // The node is looked up from the inside out: North, then its Modems, then the modem under its
    // new name, which the tree shows only after the refresh. The click makes it the modem that the
    // command saves.
    Click(Node("Hill<top>", Node("Modems", Node("North"))));
    const std::string path = dir_.File("hilltop.wqm");
    dialogs_.QueueResult(mrNo);
    test::ChooseInNextFileDialog(ToQString(path));
    form().ExecuteAction("FileSaveModem");
    ASSERT_EQ(dialogs_.Count(), 1u);
    EXPECT_EQ(dialogs_.Last().text.rfind(kCannotHold, 0), 0u) << dialogs_.Last().text;
    EXPECT_NE(dialogs_.Last().text.find("\r\n  modem \"Hill<top>\": Name\r\n"), std::string::npos)
        << dialogs_.Last().text;
    EXPECT_FALSE(fs::exists(path));
    // Writing the modem's own file saves nothing of the system.
    EXPECT_FALSE(system().IsModified());
}

TEST_F(SavedValues, ControlCharactersLeaveTheFileReadableByAnyXmlReader)
{
    // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
    // and the b and e of "bell" are hex digits.
    BuildPlant(std::string("ring\x07" "bell\x01", 9));
    // The length of 6 is the five letters of North and the control character 0x1F, which XML 1.0
    // does not allow in a document.
    system().GetNetwork(0)->SetName(std::string("North\x1F", 6));
    const std::string path = dir_.File("control.wqxd");
    Save("NewFileSaveSystemAs", path, 2);
    ASSERT_TRUE(fs::exists(path));
    // The stream reader needs the XML text itself, so the file is first read back through the
    // function for protected files.
    const std::string text = XMLUtility::readProtectedFile(path);
    // Qt's reader checks well-formedness by itself, independently of the program's own loading
    // code, which is tried further down.
    QXmlStreamReader reader(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // atEnd() also turns true on an error, so the loop ends on a malformed document too, and only
    // hasError() tells the two cases apart.
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line "
                                    << reader.lineNumber();

    Open(path);
    ASSERT_EQ(system().GetFileName(), path);
    ASSERT_NE(Mail(), nullptr);
    // Being readable to others must not cost any data: the control characters come back exactly as
    // they were set.
    EXPECT_EQ(Mail()->GetBody(), std::string("ring\x07" "bell\x01", 9));
    EXPECT_EQ(system().GetNetwork(0)->GetName(), std::string("North\x1F", 6));
}

TEST_F(SavedValues, ControlCharactersOfEarlierFilesStillLoad)
{
    // An earlier version wrote a control character as a character reference.
    TMSystem source;
    TMNetwork* network = source.AddNetwork(false);
    // A marker of ordinary characters holds the place, since the reference has to be put into the
    // finished XML text; typed into the name, its ampersand would be escaped.
    network->SetName("North-BELL-");
    std::string text = MXMLHandler::saveSystem(source, nullptr);
    const size_t at = text.find("-BELL-");
    ASSERT_NE(at, std::string::npos);
    // Replaces the six characters of the marker, so that the name in the file reads North&#7;
    // where XML 1.0 forbids a reference to that character.
    text.replace(at, 6, "&#7;");
    const std::string path = dir_.File("earlier.wqxd");
    XMLUtility::writeProtectedFile(path, text);

    Open(path);
    // The window's system had no file name before, and source is a separate object, so this shows
    // that the file was really loaded.
    ASSERT_EQ(system().GetFileName(), path);
    ASSERT_EQ(system().GetNetworkCount(), 1u);
    // The reference becomes the one character 0x07, not its four characters of text.
    EXPECT_EQ(system().GetNetwork(0)->GetName(), "North\x07");
}
