// The sessions of the server: the command port's text dialogue and the raw sessions, from the
// accept of a connection to its close.

#include <thread>

#include "foundation/TextHelpers.h"
#include "foundation/VersionInfo.h"
#include "platform/Convert.h"
#include "platform/TcpServer.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXProtocol.h"
#include "serialserver/CommPortMuxer.h"
#include "serialserver/SerialServer.h"
#include "serialserver/TextCommandParser.h"

namespace wyx {

namespace {

// A command line beyond the limit: the session ends with an error line.
class ELineTooLong : public Exception {
public:
    using Exception::Exception;
};

bool HasWord(const std::vector<std::string>& words, std::string_view word)
{
    for (const std::string& w : words)
        if (w == word)
            return true;
    return false;
}

}  // namespace

// Lives on the stack of OnExecute for one connection. Dispatch takes a non-null muxer for an open
// port, so OpenCommand resets it when opening fails.
struct TSerialServer::Session {
    TTcpConnection& connection;
    std::string peerAddress;
    uint16_t peerPort = 0;
    uint16_t localPort = 0;
    // First word of the latest command, lower-cased. It outlives the Dispatch call because
    // CommandLoop reads it to see exit or quit.
    std::string commandWord;
    std::unique_ptr<TCommPortMuxer> muxer;

    std::string Peer() const { return peerAddress + ":" + std::to_string(peerPort); }
};

void TSerialServer::OnConnect(TTcpConnection& c)
{
    // An IP port mapped to a serial port starts a raw session, so its client gets no greeting
    // text; only command-port clients do.
    const std::string mapped = FindSerialPortForIPPort(c.LocalPort());
    std::string line = "Got Connection on port " + c.LocalAddress() + ":" + std::to_string(c.LocalPort()) + " from " +
                       c.PeerAddress() + ":" + std::to_string(c.PeerPort());
    if (mapped.empty())
        c.WriteLnLater("Server ready. Type \"help\" or \"?\" for help. \r\n"
                  "TELNET control codes must be disabled. (Set terminal type to 'raw')");
    else
        line += " mapped to " + mapped;
    Log(line);
}

void TSerialServer::OnExecute(TTcpConnection& c)
{
    Session session{c, c.PeerAddress(), c.PeerPort(), c.LocalPort(), {}, nullptr};
    try {
        // The inner try tells the client about an overlong line while the connection is still
        // open, then rethrows so that the outer handlers log the end like any other failure. A
        // write that throws in the inner handler lands there too.
        try {
            const std::string mapped = FindSerialPortForIPPort(session.localPort);
            if (!mapped.empty()) {
                session.muxer = std::make_unique<TCommPortMuxer>(mapped, &c, GetTimeout(), GetKeepOpenTime());
                RunRawSession(session);
            } else {
                CommandLoop(session);
            }
            c.WriteLn("Bye");
            Log("Connection from " + session.Peer() + " closed");
        } catch (const ELineTooLong& e) {
            c.WriteLn(std::string("error Command line too long (more than ") + std::to_string(kMaxCommandLine) +
                      " characters)");
            throw;
        }
    } catch (const std::exception& e) {
        Log("Connection from " + session.Peer() + " closed: " + e.what());
    } catch (...) {
        Log("Connection from " + session.Peer() + " closed because of unknown exception");
    }
    // Reached after failures too, since the handlers above swallow what the session throws. The
    // muxer was given a pointer to this connection, so it is destroyed before Disconnect, and its
    // port text is copied first because the log and the refresh need it.
    if (session.muxer) {
        const std::string portText = session.muxer->GetPortText();
        Log("The command connection " + session.Peer() + " stopped using Port " + portText);
        session.muxer.reset();
        RefreshPortList(portText);
    }
    c.Disconnect();
}

std::string TSerialServer::ReadCommandLine(TTcpConnection& c)
{
    std::string buffer;
    for (;;) {
        char ch = c.ReadChar();
        // Terminals send ESC [ A and ESC [ B for cursor up and down, so a bracket followed by A or
        // B is dropped. Other pairs are kept, and ch takes the second character so that a line
        // feed right after a bracket still ends the line.
        if (ch == '[') {
            const char next = c.ReadChar();
            if (next != 'A' && next != 'B') {
                buffer += '[';
                buffer += next;
            }
            ch = next;
        } else if (ch == '\b') {
            // The blank wipes the character under the cursor and the backspace moves back onto it.
            // This is sent even when nothing is buffered, but pop_back on an empty string would be
            // undefined, hence the test.
            c.Write(" \b");
            if (!buffer.empty())
                buffer.pop_back();
        } else {
            buffer += ch;
        }
        // Tested for each character read, so a client that never sends a line feed cannot grow the
        // buffer without bound. The line ending counts too: with CR LF, kMaxCommandLine - 2
        // characters of text still fit.
        if (buffer.size() > kMaxCommandLine)
            throw ELineTooLong("Command line too long");
        if (ch == '\n')
            break;
    }
    size_t begin = 0, end = buffer.size();
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be trimmed
    // as blanks.
    while (begin < end && static_cast<unsigned char>(buffer[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(buffer[end - 1]) <= 0x20)
        --end;
    return buffer.substr(begin, end - begin);
}

void TSerialServer::CommandLoop(Session& session)
{
    for (;;) {
        // Dispatch returns false for exit and quit, so this test ends the session before another
        // prompt is written.
        if (session.commandWord == "exit" || session.commandWord == "quit")
            return;
        session.connection.Write("> ");
        const std::string line = ReadCommandLine(session.connection);
        if (line.empty())
            continue;
        const std::vector<std::string> words = SplitCommandPortLine(line);
        // A line whose first word opens a quote that is never closed yields no words, so it gets a
        // fresh prompt and no error.
        if (words.empty())
            continue;
        session.commandWord = LowerCase(words[0]);
        if (Dispatch(session, line, words))
            return;
    }
}

// True when the session ends after the command (raw mode or dump). A reply line is held back and
// goes out with the prompt that follows it, in one piece; the greeting likewise waits for the first
// prompt.
bool TSerialServer::Dispatch(Session& session, const std::string& line, const std::vector<std::string>& words)
{
    TTcpConnection& c = session.connection;
    const std::string& cmd = session.commandWord;
    const bool portOpen = session.muxer != nullptr;
    if (cmd == "help" || cmd == "?") {
        if (words.size() == 1)
            c.Write("ZORVA Serial Server " + GetProgramVersionText() + "\r\n" + GetGeneralHelpText());
        else
            c.Write(GetHelpText(words[1]));
    } else if (cmd == "portlist") {
        try {
            const std::string list = portStatus_->GetPortList();
            c.WriteLnLater("portlist " + list);
        } catch (const std::exception& e) {
            c.WriteLnLater(std::string("error1: Failed to get port list (") + e.what() + ")");
        }
    } else if (cmd == "portstatus") {
        try {
            const std::string status = portStatus_->GetPortStatusList(HasWord(words, "-q"));
            c.WriteLnLater(status);
        } catch (const std::exception& e) {
            c.WriteLnLater(std::string("error2: Failed to get port status (") + e.what() + ")");
        }
    } else if (cmd == "open" && portOpen) {
        c.WriteLnLater("error3: A port is already open in this session.");
        Log("The command connection " + session.Peer() +
            " tried to open a serial port but a port was already open.");
    } else if (cmd == "open") {
        OpenCommand(session, words);
    } else if (cmd == "wyx" && words.size() >= 2) {
        if (!portOpen)
            c.WriteLnLater("error4: Port not open");
        else
            session.muxer->ExecuteTextCommand(JoinWords(words, "\r\n"), HasWord(words, "-a"));
    } else if (cmd == "dump") {
        if (!portOpen) {
            c.WriteLnLater("error4: Port not open");
        } else {
            session.muxer->Dump();
            return true;
        }
    } else if (cmd == "close") {
        if (!portOpen) {
            c.WriteLnLater("error4: Port not open");
        } else {
            const std::string portText = session.muxer->GetPortText();
            session.muxer.reset();
            c.WriteLnLater("closed " + portText);
            Log("The command connection " + session.Peer() + " closed serial port " + portText);
            RefreshPortList(portText);
        }
    } else if (cmd == "mode" && words.size() >= 2 && words[1] == "raw" && portOpen) {
        // Only the command word was lower-cased, so "mode RAW" gives error5, as does raw mode
        // without an open port. WriteLn sends the reply at once, since no prompt follows that
        // would carry a held-back line.
        Log("Connection switched to raw mode.");
        c.WriteLn("RAW");
        RunRawSession(session);
        return true;
    } else if (cmd == "exit" || cmd == "quit") {
        // The loop ends before the next prompt.
    } else {
        c.WriteLnLater("error5: Unrecognized command or not enough parameters (" + line + ")");
    }
    return false;
}

bool TSerialServer::OpenCommand(Session& session, const std::vector<std::string>& words)
{
    TTcpConnection& c = session.connection;
    if (words.size() < 2) {
        c.WriteLnLater("error7: Missing port in open command (" + JoinWords(words, " ") + ")");
        return false;
    }
    const std::string port = UpperCase(words[1]);
    std::vector<std::string> fields = SplitTextToVector(portStatus_->GetPortDefaults(port), ",");
    // The overrides below write to fields 1 and 2, so these must exist even if the port has short
    // defaults or none. If the defaults split into COM1, 9600 and 8N1, "open com1 19200" gives the
    // settings text "COM1,19200,8N1,".
    while (fields.size() < 4)
        fields.emplace_back();
    if (words.size() >= 3)
        fields[1] = words[2];
    if (words.size() >= 4)
        fields[2] = words[3];
    session.muxer = std::make_unique<TCommPortMuxer>(port, &c, GetTimeout(), GetKeepOpenTime());
    const std::string settingsText = JoinWords(fields, ",");
    session.muxer->SetPortSettings(settingsText);
    Log("Opening serial port " + session.muxer->GetPortText());
    const bool opened = session.muxer->Open();
    if (!opened) {
        // Why, after the parenthesis: a client that shows the line tells its user what to do.
        const std::string& why = session.muxer->GetOpenFailure();
        // Copied before the muxer is reset, as the log line still needs it. After the reset the
        // session counts as having no open port, so the client can try open again.
        const std::string reason = why.empty() ? std::string() : ": " + why;
        c.WriteLnLater("error6: Cannot open port (" + settingsText + ")" + reason);
        Log("Opening Port\"" + settingsText + "\" failed" + reason);
        session.muxer.reset();
    } else {
        c.WriteLnLater("opened " + session.muxer->GetPortText());
    }
    RefreshPortList(settingsText);
    return opened;
}

void TSerialServer::RunRawSession(Session& session)
{
    TTcpConnection& c = session.connection;
    // Serves both mapped IP ports and "mode raw", where the open command has already opened the
    // muxer once. On failure nothing is written to the client here; the session then ends with the
    // Bye of OnExecute.
    if (!session.muxer || !session.muxer->Open()) {
        const std::string why = session.muxer ? session.muxer->GetOpenFailure() : std::string();
        Log("Failed to open mux for raw connection! IP port: " + std::to_string(session.localPort) +
            " Serial port: " + FindSerialPortForIPPort(session.localPort) + (why.empty() ? "" : ": " + why));
        return;
    }
    RefreshPortList(session.muxer->GetPortText());
    TWYXProtocol reassembler;
    reassembler.SetTimeout(GetTimeout());
    // The client's bytes are taken as they come: a packet is forwarded once its last byte is in,
    // and the bytes of the packets behind it wait in the reassembler until its exchange has ended.
    char buffer[4096];
    while (c.Connected()) {
        const size_t count = c.ReadSome(buffer, sizeof buffer);
        reassembler.AddData(buffer, count);
        // One read can complete several packets or none, so the queue is drained before the next
        // read. A null packet is skipped, and timedOut is not examined.
        while (reassembler.GetPacketCount() > 0) {
            bool timedOut = false;
            std::unique_ptr<TWYXPacket> packet = reassembler.GetPacket(timedOut);
            if (packet)
                session.muxer->ForwardPacket(*packet);
        }
    }
}

}  // namespace wyx
