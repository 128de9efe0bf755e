// Actions: their "Action" element, descriptions, copies, and what running each kind does.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/TempFolder.h"
#include "ModelTestIds.h"
#include "foundation/WellKnownIds.h"
#include "RecordingActionHost.h"
#include "foundation/ObjectId.h"
#include "foundation/Processes.h"
#include "foundation/QVXMLNode.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MAction.h"
#include "model/MActionHost.h"
#include "model/MLogEntry.h"
#include "model/MTrigger.h"

using namespace wyx;

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Lists the attributes in the order they are stored and keeps repeats, so a comparison with the
// result checks order and number as well as content.
Attributes AttributesOf(const TQVXMLNode& node)
{
    Attributes all;
    for (uint32_t i = 0; i < node.GetAttributeCount(); ++i)
        all.emplace_back(node.GetAttribute(i)->Name, node.GetAttribute(i)->Value);
    return all;
}

// Builds an action the way a file would. The node ends with this function, so the action has to
// hold its own copies of the texts.
std::unique_ptr<TMAction> FromAttributes(const Attributes& attributes)
{
    TQVXMLNode node;
    for (const auto& [name, value] : attributes)
        node.AddAttribute(name, value);
    return CreateActionFromXML(&node);
}

// Makes the log entry that fills the placeholders: the target gives $ModemName$ "Hilltop" and
// $NetworkName$ "North", the partner gives $OtherModem$ "Valley", and the argument becomes
// $WyxValue$. The time is fixed so that results do not depend on the clock.
TMMLogEntry LinkLevelEntry(const std::string& value)
{
    TMMLogEntry entry;
    entry.Target.Name = "Hilltop";
    entry.Target.NetworkName = "North";
    entry.Partner.Name = "Valley";
    entry.WYXID = kIdRssi;
    entry.CommandType = kWyxCmdValue;
    entry.Value = value;
    entry.Time = EncodeDateTime(2008, 1, 12, 9, 5, 3, 7);
    return entry;
}

// Reads in binary mode so that "\r\n" stays visible to the comparison. A file that cannot be
// opened gives an empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs actions against a host that records starts, written lines and messages instead of carrying
// them out. Tests that need a real process or file make a TActionHost of their own and pass that
// to Execute instead. The trigger keeps its defaults.
class ActionTest : public testing::Test {
protected:
    void SetUp() override { test::InstallModelTestIds(); }
    TMTrigger trigger;
    test::TRecordingActionHost host;
};

}  // namespace

TEST_F(ActionTest, TypeTextsAndCreation)
{
    const char* texts[] = {"Shell", "Email", "Operation", "WriteToFile", "OVent"};
    for (int code = 0; code < 5; ++code) {
        EXPECT_EQ(ActionTypeToText(code), texts[code]);
        EXPECT_EQ(TextToActionType(texts[code]), code);
        const auto action = CreateAction(code);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetType(), code);
        EXPECT_TRUE(IsObjectIdOfType(action->ObjectId, kObjectTypeAction));
        EXPECT_EQ(action->GetStatus(), "");
    }
    // Codes outside 0 to 4 give a null pointer, so callers must check the result before using it.
    for (int code : {5, -1, 6})
        EXPECT_EQ(CreateAction(code), nullptr) << code;
    EXPECT_EQ(ActionTypeToText(5), "");
    // Type names are matched with their exact case, so "shell" is not "Shell".
    EXPECT_EQ(TextToActionType("shell"), atNone);
    EXPECT_EQ(TMAction().GetType(), atNone);
    EXPECT_EQ(TMAction().GetDescription(), "description");
}

TEST_F(ActionTest, ElementsOfEveryKindRoundTrip)
{
    TMShellAction shell;
    shell.SetName("Open");
    shell.SetCommand("xterm");
    TMEmailAction email;
    email.SetName("Mail");
    email.SetRecipient("ops@example.org");
    email.SetSubject("Alarm");
    email.SetBody("$ModemName$ is down");
    TMOperationAction operation;
    operation.SetOperationData("reset 12");
    TMWriteToFileAction write;
    write.SetFilename("/tmp/a b");
    write.SetOutput("<x>");
    TMOVentAction vent;
    vent.SetPacketData("01 02");

    // Holds just the attributes that belong to one kind; the shared ID, Name and Type are put in
    // front of them in the loop.
    struct Case {
        TMAction* action;
        Attributes own;
        std::string description;
    };
    // Attributes ending in X carry each character as a backslash and two hexadecimal digits: "x"
    // is \78 and "/" is \2F. The shell description ends in a blank because the command and the
    // empty parameters are joined by one.
    const Case cases[] = {
        {&shell,
         {{"CommandX", "\\78\\74\\65\\72\\6D"}, {"ParametersX", ""}},
         "xterm "},
        {&email,
         {{"Recipient", "ops@example.org"}, {"Subject", "Alarm"}, {"Body", "$ModemName$ is down"}},
         "TO: ops@example.org SUBJECT: Alarm BODY: $ModemName$ is down"},
        {&operation, {{"OperationData", "reset 12"}}, "reset 12"},
        {&write, {{"FilenameX", "\\2F\\74\\6D\\70\\2F\\61\\20\\62"}, {"OutputX", "\\3C\\78\\3E"}}, "/tmp/a b <x>"},
        {&vent, {{"PacketData", "01 02"}}, "01 02"},
    };
    for (const Case& c : cases) {
        TQVXMLNode node;
        c.action->SaveToXML(&node);
        Attributes expected = {{"ID", c.action->ObjectId},
                               {"Name", c.action->GetName()},
                               {"Type", ActionTypeToText(c.action->GetType())}};
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        EXPECT_EQ(AttributesOf(node), expected) << c.description;
        EXPECT_EQ(c.action->GetDescription(), c.description);

        // Reads the saved element back through the general creator, so the Type attribute has to
        // select the right class. The object ID must survive this, unlike in Assign.
        const auto read = CreateActionFromXML(&node);
        ASSERT_NE(read, nullptr) << c.description;
        EXPECT_EQ(read->ObjectId, c.action->ObjectId);
        EXPECT_EQ(read->GetName(), c.action->GetName());
        EXPECT_EQ(read->GetType(), c.action->GetType());
        EXPECT_EQ(read->GetDescription(), c.description);
        // Saving to and loading from a null node must do nothing and must not crash.
        c.action->SaveToXML(nullptr);
        read->LoadFromXML(nullptr);
    }
    EXPECT_EQ(CreateActionFromXML(nullptr), nullptr);
}

TEST_F(ActionTest, ReadingOlderAndOddElements)
{
    // The plain attribute stands in when the escaped one is empty; text in the escaped attribute
    // without escapes is taken as it is.
    auto plain = FromAttributes({{"Type", "Shell"}, {"CommandX", ""}, {"Command", "/bin/true"}, {"Parameters", "-x"}});
    auto* shell = dynamic_cast<TMShellAction*>(plain.get());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetCommand(), "/bin/true");
    EXPECT_EQ(shell->GetParameters(), "-x");
    auto unescaped = FromAttributes({{"Type", "WriteToFile"}, {"FilenameX", "/var/log/x"}, {"Output", "line"}});
    auto* write = dynamic_cast<TMWriteToFileAction*>(unescaped.get());
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->GetFilename(), "/var/log/x");
    EXPECT_EQ(write->GetOutput(), "line");
    // With neither the escaped nor the plain attribute present, the field is empty and the action
    // is still created.
    auto empty = FromAttributes({{"Type", "Shell"}});
    EXPECT_EQ(dynamic_cast<TMShellAction&>(*empty).GetCommand(), "");

    // An unknown, wrongly cased or empty type gives no action at all, even though the element has
    // a name.
    for (const char* type : {"Telnet", "shell", ""})
        EXPECT_EQ(FromAttributes({{"Type", type}, {"Name", "x"}}), nullptr) << type;
    EXPECT_EQ(FromAttributes({{"Name", "x"}}), nullptr);

    // Reading into an existing action changes just the fields whose attributes are present, so the
    // subject set beforehand stays while the body is replaced.
    TMEmailAction email;
    email.SetSubject("kept");
    TQVXMLNode node;
    node.AddAttribute("Type", "Email");
    node.AddAttribute("Body", "new body");
    email.LoadFromXML(&node);
    EXPECT_EQ(email.GetSubject(), "kept");
    EXPECT_EQ(email.GetBody(), "new body");
    EXPECT_EQ(TMEmailAction().GetDescription(), "TO:  SUBJECT:  BODY: ");
}

TEST_F(ActionTest, AssignCopiesNameTypeAndFieldsButNotIdOrStatus)
{
    TMShellAction source;
    source.SetName("Page");
    source.SetCommand("/usr/bin/page");
    source.SetParameters("-n $ModemName$");
    source.SetStatus("ran");
    TMShellAction copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.GetName(), "Page");
    EXPECT_EQ(copy.GetCommand(), "/usr/bin/page");
    EXPECT_EQ(copy.GetParameters(), "-n $ModemName$");
    EXPECT_EQ(copy.GetStatus(), "");
    EXPECT_NE(copy.ObjectId, source.ObjectId);
    // Assigning null leaves the copy as it was.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.GetName(), "Page");

    // From another kind only the name is taken: the copy keeps its kind and fields.
    TMWriteToFileAction write;
    write.SetFilename("/tmp/keep");
    write.Assign(&source);
    EXPECT_EQ(write.GetName(), "Page");
    EXPECT_EQ(write.GetType(), atWriteToFile);
    EXPECT_EQ(write.GetFilename(), "/tmp/keep");
}

TEST_F(ActionTest, AShellValueIsAlwaysExactlyOneArgumentAndNeverReachesAShell)
{
    TMShellAction shell;
    shell.SetName("Page");
    shell.SetCommand("/usr/local/bin/page");
    // The text is split into arguments by its own quotes and blanks, and values are filled in
    // without a second split. The quoted part therefore stays one argument, "Hilltop on North",
    // and the blanks, quotes and semicolons in a value do not divide it.
    shell.SetParameters("--value $WyxValue$ --name \"$ModemName$ on $NetworkName$\" $OtherModem$");
    for (const std::string value : {"a b; rm x", "$(reboot) `id` | tee /etc/x", "\"quoted\" 'q'", "line\r\nbreak", ""}) {
        // The host collects starts across runs, so the list is emptied to leave just the one from
        // this value.
        host.starts.clear();
        EXPECT_TRUE(shell.Execute(LinkLevelEntry(value), trigger, host)) << value;
        ASSERT_EQ(host.starts.size(), 1u);
        EXPECT_EQ(host.starts[0].command, "/usr/local/bin/page");
        const std::vector<std::string> expected = {"--value", value, "--name", "Hilltop on North", "Valley"};
        EXPECT_EQ(host.starts[0].args, expected) << value;
    }
    // The last value tried is the empty one. The status writes it as "" so that the argument
    // remains visible, and puts quotes around arguments that contain blanks.
    EXPECT_EQ(shell.GetStatus(), "/usr/local/bin/page --value \"\" --name \"Hilltop on North\" Valley");
}

TEST_F(ActionTest, AShellStatusNamesTheArgumentsThatRan)
{
    // Parameters whose "$" signs are no placeholders: one argument's "$" must not pair with the
    // next one's, as it would in the whole text.
    const char* const parameters[] = {
        "pay $5 to \"$ModemName$\"",
        "cost$ $ModemName$ $",
        "\"$ModemName$ at $5\" $NetworkName$$t$x",
        "$$ \"\" \"a \"\"b\"\"\" $WyxValue$",
        "-m $OtherModem$",
    };
    TMShellAction shell;
    shell.SetCommand("/usr/local/bin/page");
    for (const char* text : parameters) {
        SCOPED_TRACE(text);
        shell.SetParameters(text);
        host.starts.clear();
        ASSERT_TRUE(shell.Execute(LinkLevelEntry("12 dBm\r\nlow"), trigger, host));
        ASSERT_EQ(host.starts.size(), 1u);
        const std::string status = shell.GetStatus();
        const std::string prefix = "/usr/local/bin/page ";
        ASSERT_EQ(status.rfind(prefix, 0), 0u) << status;
        // Splitting the status again must give exactly the arguments that were started, including
        // the value with its line break. This ties the quoting in the status to the rules of
        // SplitCommandLine, so a change to one needs the other changed too.
        EXPECT_EQ(SplitCommandLine(status.substr(prefix.size())), host.starts[0].args) << status;
    }
    shell.SetParameters("pay $5 to \"$ModemName$\"");
    ASSERT_TRUE(shell.Execute(LinkLevelEntry(""), trigger, host));
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(host.starts.back().args, (std::vector<std::string>{"pay", "$5", "to", "Hilltop"}));
    EXPECT_EQ(shell.GetStatus(), "/usr/local/bin/page pay $5 to Hilltop");
}

TEST_F(ActionTest, AShellActionThatCannotStartIsRecordedAsFailed)
{
    TMShellAction shell;
    shell.SetCommand("/nowhere/page");
    shell.SetParameters("$WyxValue$");
    // Makes the recording host report a failed start. The status then holds "Failed: ", the
    // filled-in command line and the reason, so the log shows which program was meant.
    host.startSucceeds = false;
    EXPECT_FALSE(shell.Execute(LinkLevelEntry("-87"), trigger, host));
    EXPECT_EQ(shell.GetStatus(), "Failed: /nowhere/page -87 (the program could not be started)");

    TActionHost real;
    // Goes through the real host, which must refuse an empty command instead of starting
    // something.
    shell.SetCommand("");
    EXPECT_FALSE(shell.Execute(LinkLevelEntry("-87"), trigger, real));
    EXPECT_EQ(shell.GetStatus().rfind("Failed: ", 0), 0u);
}

TEST_F(ActionTest, AShellActionStartsARealProgramWithItsArguments)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string script = folder.File("record.sh");
    {
        // The inner block closes the stream before the script is started; otherwise the text might
        // still be in the buffer, and the system may refuse to run a file that is open for
        // writing.
        std::ofstream out(script);
        // The script takes its first argument as the output path, then writes the number of
        // remaining arguments and each one on its own line. It writes to a temporary name and
        // renames it, so the waiting test cannot see a half-written file.
        out << "#!/bin/sh\nout=\"$1\"; shift\nprintf '%s\\n' \"$#\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
    }
    // The execute permission is needed for the script to be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string result = folder.File("args.txt");
    TMShellAction shell;
    shell.SetCommand(script);
    // The path is put in without quotes, so it must not contain a blank, or it would be split into
    // two arguments.
    shell.SetParameters(result + " $WyxValue$ $ModemName$");
    TActionHost real;
    ASSERT_TRUE(shell.Execute(LinkLevelEntry("a b; rm x"), trigger, real));
    // The program runs on its own; its result file appears whole when it is done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Bounds the wait. If the time runs out, the file is missing, ReadFile gives an empty text and
    // the comparison below fails.
    while (!std::filesystem::exists(result) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The leading 2 counts the arguments left after the path was shifted away: the whole value and
    // the modem name.
    EXPECT_EQ(ReadFile(result), "2\na b; rm x\nHilltop\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("x")));
}

TEST_F(ActionTest, WriteToFileAppendsOneLinePerRun)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    TMWriteToFileAction write;
    write.SetFilename(folder.File("links.log"));
    write.SetOutput("plain line");
    TActionHost real;
    ASSERT_TRUE(write.Execute(LinkLevelEntry("-87"), trigger, real));
    EXPECT_EQ(write.GetStatus(), "plain line");
    write.SetOutput("$ModemName$$t$$WyxValue$$n$second");
    // The value's "\r\n" becomes two blanks and its last "\n" one, giving "12  forged line ". A
    // value from outside therefore cannot add a line that looks like an entry of its own. "$t$"
    // turns into a tab and "$n$" into "\r\n".
    ASSERT_TRUE(write.Execute(LinkLevelEntry("12\r\nforged line\n"), trigger, real));
    // Line breaks inside a value become blanks; "$n$" still ends a line.
    EXPECT_EQ(write.GetStatus(), "Hilltop\t12  forged line \r\nsecond");
    // The file has a "\r\n" after each run that the status lacks, and the first line is still
    // there, so the second run was appended.
    EXPECT_EQ(ReadFile(folder.File("links.log")), "plain line\r\nHilltop\t12  forged line \r\nsecond\r\n");
}

TEST_F(ActionTest, AWriteThatFailsIsRecordedAsFailed)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    TMWriteToFileAction write;
    // The parent folder does not exist. The action must not create it, which the last check
    // confirms.
    write.SetFilename(folder.File("missing/folder/x.log"));
    write.SetOutput("line");
    write.SetStatus("before");
    TActionHost real;
    EXPECT_FALSE(write.Execute(LinkLevelEntry("1"), trigger, real));
    // Compares just the start of the status, as the rest may differ from system to system. The
    // earlier text "before" has to be replaced.
    EXPECT_EQ(write.GetStatus().rfind("Failed: Cannot open file", 0), 0u) << write.GetStatus();
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

TEST_F(ActionTest, EmailAndOperationSayTheyWereNotCarriedOutWithoutAModalBox)
{
    // Stands in for message boxes during the test, so that the count at the end can show that none
    // was opened.
    TScriptedDialogs dialogs;
    TMEmailAction email;
    email.SetName("Mail ops");
    TMOperationAction operation;
    operation.SetName("Reset");
    TMOVentAction vent;
    vent.SetStatus("untouched");

    EXPECT_FALSE(email.Execute(LinkLevelEntry("1"), trigger, host));
    EXPECT_EQ(email.GetStatus(), kEmailNotSentStatus);
    EXPECT_FALSE(operation.Execute(LinkLevelEntry("1"), trigger, host));
    EXPECT_EQ(operation.GetStatus(), kOperationNotRunStatus);
    // This kind reports success and leaves its status alone, so it adds nothing to the messages
    // compared below.
    EXPECT_TRUE(vent.Execute(LinkLevelEntry("1"), trigger, host));
    EXPECT_EQ(vent.GetStatus(), "untouched");

    const std::vector<std::string> told = {std::string("Mail ops: ") + kEmailNotSentStatus,
                                           std::string("Reset: ") + kOperationNotRunStatus};
    // One message for each action that was not carried out, in the order they ran, with the
    // action's name in front of the same text its status holds.
    EXPECT_EQ(host.told, told);
    EXPECT_EQ(dialogs.Count(), 0u);
    // Neither action may fall back to starting a program or writing a line.
    EXPECT_TRUE(host.starts.empty());
    EXPECT_TRUE(host.lines.empty());
}
