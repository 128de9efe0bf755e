// Networks and modems through the element writers and readers: round
// trips, missing elements, defaults, conversion errors and progress.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SystemFixture.h"
#include "files/MXMLHandler.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "foundation/ScriptedDialogs.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

// Writes the network as a string, so that a test can cut or edit the text before it goes back in
// through ReadNetwork. Without a tracker the walker is handed null and nothing is recorded.
std::string WriteNetwork(TMNetwork& net, TWYXProgressTracker* progress = nullptr)
{
    std::string out;
    // The sink is built on out and the tests read the written text from there, so out has to be
    // declared before it and outlive it.
    TXmlStringSink sink(out);
    TSystemFileWalker(sink, progress).writeNetwork(net);
    return out;
}

// Parses text and hands its document element to fn.
template <typename Fn>
auto WithElement(const std::string& text, Fn&& fn)
{
    // The parsed document lives just as long as this call. Nodes are handles into it, so fn must
    // return something that owns its data, as ReadNetwork does with its unique_ptr, and not a
    // node.
    pugi::xml_document document;
    XMLUtility::parseDocument(document, text);
    return fn(document.document_element());
}

// Failures of the parser and of parseNetwork pass through uncaught, which is what lets FailureText
// turn them into a text to compare.
std::unique_ptr<TMNetwork> ReadNetwork(const std::string& text, TWYXProgressTracker* progress = nullptr)
{
    return WithElement(text, [&](const pugi::xml_node& e) { return MXMLHandler::parseNetwork(e, progress); });
}

// The text with the first element of that name (and its content) taken out.
std::string Without(const std::string& text, const std::string& name)
{
    // The closing bracket is part of the search, so "modem" matches neither <modems> nor
    // <modemNumber>. The element must be present in one of the two forms; for an absent name the
    // result is not the unchanged text.
    const size_t open = text.find("<" + name + ">");
    const size_t self = text.find("<" + name + "/>");
    // An empty list is written as one self-closing line, so whichever form comes first in the text
    // is the one to take out.
    if (self != std::string::npos && (open == std::string::npos || self < open)) {
        // The cut runs from the start of the line to just after its line break, so no blank line
        // stays behind. On the very first line rfind gives npos, and npos + 1 wraps to 0, the
        // start of the text.
        const size_t lineStart = text.rfind('\n', self) + 1;
        return text.substr(0, lineStart) + text.substr(text.find('\n', self) + 1);
    }
    const std::string close = "</" + name + ">";
    const size_t end = text.find(close, open);
    const size_t lineStart = text.rfind('\n', open) + 1;
    return text.substr(0, lineStart) + text.substr(text.find('\n', end) + 1);
}

// The text with the value of the first element of that name replaced.
std::string WithValue(const std::string& text, const std::string& name, const std::string& value)
{
    // The 2 stands for the angle brackets: "<terminal>" is 8 + 2 = 10 characters, so open lands on
    // the first character of the value. The element must exist with separate tags, and the new
    // value goes in as it is, so markup characters in it would have to be escaped by the caller.
    const size_t open = text.find("<" + name + ">") + name.size() + 2;
    const size_t close = text.find("</" + name + ">", open);
    return text.substr(0, open) + value + text.substr(close);
}

// Catches the platform's Exception and nothing else; another type escapes and fails the test. A
// call that does not throw gives a fixed text that matches none of the expected messages.
std::string FailureText(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Empty when the texts are equal, else the first line where they differ (whole texts are long).
std::string FirstDifference(const std::string& a, const std::string& b)
{
    // Runs over the common prefix. If one text is a prefix of the other, the loop stops at the
    // shorter one's end and the difference is reported there.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "";
    // Searching back from i - 1 keeps a difference at a line break on the line that the break
    // ends. Both texts are equal before i, so the line start found in a holds for b too: "x\ny1"
    // and "x\ny2" differ at 3, the line starts at 2, and "y1" and "y2" are reported.
    const size_t start = a.rfind('\n', i == 0 ? 0 : i - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return "expected \"" + a.substr(from, a.find('\n', i) - from) + "\" but got \"" +
           b.substr(from, b.find('\n', i) - from) + "\"";
}

// Keeps the maximum and the positions in the order they arrive, both in one list, so a test also
// sees that the maximum came first. Steps are dropped, so the list says nothing about them.
class Recorder : public TWYXProgressTracker {
public:
    int GetPosition() override { return 0; }
    void Step(const std::string&) override {}
    void Step() override {}
    void SetPosition(int position, const std::string& text) override
    {
        calls.push_back(std::to_string(position) + " " + text);
    }
    void SetMax(int maximum) override { calls.push_back("max " + std::to_string(maximum)); }
    std::vector<std::string> calls;
};

class ElementReadWrite : public ::testing::Test {
protected:
    // The assertion ends the set-up when the definitions cannot be used, and the test body is then
    // not run.
    void SetUp() override { ASSERT_TRUE(test::UseShippedIdDefinitions()); }
    TScriptedDialogs dialogs;
};

}  // namespace

TEST_F(ElementReadWrite, ANetworkComesBackAsItWasWritten)
{
    TMNetwork net;
    test::FillNetwork(net, 4);
    // The same step is applied to the network that was read, so both texts are written from the
    // same state.
    test::SettleProperties(net);
    const std::string first = WriteNetwork(net);
    std::unique_ptr<TMNetwork> read = ReadNetwork(first);
    test::SettleProperties(*read);
    // The prototype keeps the object ID of the network's own prototype, not the file's.
    EXPECT_NE(read->GetPrototype()->ObjectId, net.GetPrototype()->ObjectId);
    // Takes away the one expected difference. Without this the second text would differ at the
    // prototype's ID and hide whether all else came back.
    read->GetPrototype()->ObjectId = net.GetPrototype()->ObjectId;
    EXPECT_EQ(FirstDifference(first, WriteNetwork(*read)), "");

    EXPECT_EQ(read->GetMaster()->ObjectId, net.GetMaster()->ObjectId);
    // Neither reading nor the settling and ID change above may leave the network marked as
    // changed.
    EXPECT_FALSE(read->IsModified());
    // The modem with its own connection keeps it; the network's stays the network's.
    TMModem* own = read->Modems[1].get();
    EXPECT_EQ(own->Connection.ConnectionMode, cmOwn);
    // With its own connection mode the modem answers its own member, not a pointer to the
    // network's connection.
    EXPECT_EQ(own->GetConnection(), &own->Connection);
    EXPECT_EQ(own->Connection.Address, "own-host");
    EXPECT_EQ(read->GetComm()->Address, "10.1.2.3");
    // The value has a line break, a tab, tags and a literal "&amp;". That last one has to be
    // escaped once more on writing and unescaped just once on reading, or it would come back as a
    // bare ampersand.
    EXPECT_EQ(read->Modems[2]->GetProperty(test::kTextId)->GetValue(),
              "two\r\nlines &amp; <tags>\tand tab");
    // 4294967295 is the largest value of 32 bits without a sign; a reader that went through a
    // signed int would lose it.
    EXPECT_EQ(read->Modems[0]->Terminals, (std::vector<uint32_t>{5, 4294967295u}));
    // The undo value in the file has no effect: it is the value.
    TMProperty* text = read->Modems[3]->GetProperty(test::kTextId);
    EXPECT_EQ(text->UndoValue, text->GetValue());
}

TEST_F(ElementReadWrite, StringWriterLinesOfAModemAndAnEmptyNetwork)
{
    TMNetwork net;
    test::FillNetwork(net, 2, false);
    const std::string text = WriteNetwork(net);
    EXPECT_NE(text.find("\r\n            <terminalList>\r\n"
                        "              <terminal>5</terminal>\r\n"
                        "              <terminal>4294967295</terminal>\r\n"
                        "            </terminalList>\r\n"),
              std::string::npos);
    // A terminal list without entries shrinks to one tag, while the empty modems and links further
    // down keep an opening and a closing line.
    EXPECT_NE(text.find("\r\n            <terminalList/>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<netId>N1</netId>"), std::string::npos);

    TMNetwork empty;
    empty.SetRedundantNetID(TMNetwork::kNetIdNotSet);
    const std::string emptyText = WriteNetwork(empty);
    EXPECT_NE(emptyText.find("\r\n        <modems>\r\n        </modems>\r\n"), std::string::npos);
    EXPECT_NE(emptyText.find("\r\n        <links>\r\n        </links>\r\n"), std::string::npos);
    EXPECT_NE(emptyText.find("\r\n        <masterId></masterId>\r\n"), std::string::npos);
    EXPECT_NE(emptyText.find("\r\n        <MasterAddress>0</MasterAddress>\r\n"), std::string::npos);
    // The placeholder has angle brackets of its own, which must be escaped or the text would not
    // parse as XML again.
    EXPECT_NE(emptyText.find("<redundantNetId>&lt;NetworkID not set&gt;</redundantNetId>"),
              std::string::npos);
    // The network has no modems, so a modem element here can come from nowhere but the prototype.
    EXPECT_NE(emptyText.find("\r\n          <modem>\r\n"), std::string::npos) << "the prototype";
    // A placeholder text never makes the file unreadable.
    std::unique_ptr<TMNetwork> read = ReadNetwork(emptyText);
    EXPECT_EQ(read->RedundantNetID, TMNetwork::kNetIdNotSet);
}

TEST_F(ElementReadWrite, MissingContainersFailWithTheirNames)
{
    TMNetwork net;
    test::FillNetwork(net, 3);
    const std::string text = WriteNetwork(net);
    // Each name is cut from the full text afresh, so one container is missing at a time and the
    // message must name that one.
    for (const char* name : {"prototypeModem", "modems", "links", "terminalList", "propertyList"}) {
        EXPECT_EQ(FailureText([&] { ReadNetwork(Without(text, name)); }),
                  std::string("XMLUtility::getSubnode() - Missing node ") + name);
    }
    // The first modem element in the text belongs to the prototype. The modems of the network are
    // still there, and they do not stand in for it.
    EXPECT_EQ(FailureText([&] { ReadNetwork(Without(text, "modem")); }),
              "XMLUtility::getSubnode() - Missing node modem")
        << "the prototype's own modem element";
}

TEST_F(ElementReadWrite, MissingScalarsTakeTheirDefaults)
{
    TMNetwork net;
    test::FillNetwork(net, 3);
    std::string text = WriteNetwork(net);
    // Several of these elements occur once for each modem and Without removes one at a time, hence
    // the loop. Its condition also keeps Without from being called for a name that is gone. The
    // cuts add up, so all eight are missing together.
    for (const char* name : {"coordX", "coordY", "BackgroundWidth", "BackgroundHeight",
                             "modemNumber", "iconSize", "syncState", "broadcastTerminalAddress"})
        while (text.find(std::string("<") + name + ">") != std::string::npos)
            text = Without(text, name);
    std::unique_ptr<TMNetwork> read = ReadNetwork(text);
    EXPECT_EQ(read->BackgroundWidth, 1024);
    EXPECT_EQ(read->BackgroundHeight, 768);
    EXPECT_EQ(read->ModemNumber, 1);
    EXPECT_EQ(read->IconSize, 1);
    // Missing coordinates become -1, not 0, unlike the other numbers of a modem.
    for (const auto& m : read->Modems) {
        EXPECT_EQ(m->X, -1);
        EXPECT_EQ(m->Y, -1);
        EXPECT_EQ(m->SyncState, 0);
        EXPECT_EQ(m->BroadcastTerminalAddress, 0u);
    }
}

TEST_F(ElementReadWrite, TerminalsAndReceivedCountsMustBeIntegers)
{
    TMNetwork net;
    test::FillNetwork(net, 3);
    const std::string text = WriteNetwork(net);
    // 4294967296 is one more than 32 bits hold and is refused, where the round trip above accepts
    // 4294967295. A missing receivedCount is read as an empty text and fails the same conversion,
    // so it has no default.
    struct Case {
        std::string text;
        std::string failure;
    } cases[] = {
        {WithValue(text, "terminal", "12a"), "'12a' is not a valid integer value (element terminal)"},
        {WithValue(text, "terminal", ""), "'' is not a valid integer value (element terminal)"},
        {WithValue(text, "terminal", "4294967296"), "'4294967296' is not a valid integer value (element terminal)"},
        {Without(text, "receivedCount"), "'' is not a valid integer value (element receivedCount)"},
        {WithValue(text, "receivedCount", "x"), "'x' is not a valid integer value (element receivedCount)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailureText([&] { ReadNetwork(c.text); }), c.failure);
}

TEST_F(ElementReadWrite, AMasterIdThatNamesNoModemLeavesTheNetworkWithoutMaster)
{
    TMNetwork net;
    test::FillNetwork(net, 3);
    const std::string text = WithValue(WriteNetwork(net), "masterId", "TYPE0-nobody");
    std::unique_ptr<TMNetwork> read = ReadNetwork(text);
    // The unknown ID is dropped without a failure, and dropping it does not count as a change.
    EXPECT_EQ(read->GetMaster(), nullptr);
    EXPECT_FALSE(read->IsModified());
}

TEST_F(ElementReadWrite, ProgressWhileWritingAndReadingANetwork)
{
    TMNetwork net;
    test::FillNetwork(net, 3, false);
    Recorder writing;
    std::string text = WriteNetwork(net, &writing);
    // Positions start at 0, so the last is one below the maximum. The writer puts a blank after
    // its colons and the reader does not.
    EXPECT_EQ(writing.calls, (std::vector<std::string>{
                                 "max 3",
                                 "0 Exporting - Net: Generated Modem: Modem 1",
                                 "1 Exporting - Net: Generated Modem: Modem 2",
                                 "2 Exporting - Net: Generated Modem: Modem 3",
                             }));
    // A comment before the first modem is skipped but counts for the positions.
    const size_t modems = text.find("<modems>") + 8;
    text.insert(modems, "<!-- first -->");
    Recorder reading;
    std::unique_ptr<TMNetwork> read = ReadNetwork(text, &reading);
    EXPECT_EQ(read->GetModemCount(), 3);
    // Three modems and the comment make a maximum of 4. The comment takes position 0 without a
    // report, so the first modem is reported at 1.
    EXPECT_EQ(reading.calls, (std::vector<std::string>{
                                 "max 4",
                                 "1 Processing - Net:Generated Modem:Modem 1",
                                 "2 Processing - Net:Generated Modem:Modem 2",
                                 "3 Processing - Net:Generated Modem:Modem 3",
                             }));
}
