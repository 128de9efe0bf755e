#include "protocol/WYXCommModule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

#include "foundation/DebugLog.h"
#include "foundation/HexEscape.h"
#include "foundation/Paths.h"
#include "foundation/Processes.h"
#include "foundation/WYXIds.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "protocol/MRawTrans.h"
#include "protocol/MTextTrans.h"
#include "protocol/WYXParameter.h"
#include "protocol/WYXProtocol.h"

namespace wyx {

const char* const kNoSerialServerText =
    "wyxserial is not running\r\nand was not found in the program folder. Please re-install "
    "ZORVA WYX PC.";
const char* const kNoResponseText = "No Response Received ";
const char* const kErrorResponseText = "Error Response Received ";
const char* const kUnexpectedResponseText = "Unexpected Response Received ";
const char* const kNotExpectedPacketText = "Received a response that was not what was expected: ";

namespace {

const char* const kLocalRefusedText =
    "wyxserial seems to be running in the machine\r\nbut ZORVA WYX SETUP cannot communicate with "
    "it. \r\nYour local firewall may be blocking the communication.";
const char* const kRemoteRefusedText =
    "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections to "
    "the selected address and port \r\nand that wyxserial is running in the host machine";
const char* const kRawPortRefusedText =
    "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections "
    "to\r\nthe selected address and port.";
const char* const kHostNotFoundText =
    "IP Host not found. Please check that the IP address is entered correctly.";

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string TimeText()
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(Now(), h, m, s, ms);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

uint16_t RandomEvenRequestID()
{
    std::mt19937 gen(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> dist(0, 0x7FFE);
    return static_cast<uint16_t>(dist(gen) * 2);
}

bool StartsWith(const std::string& s, std::string_view prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void TMBaseTrans::Log(const std::string& text)
{
    owner_->Log(text, lkPlain);
}

TWYXCommModule::TWYXCommModule()
    : RequestID(RandomEvenRequestID()),
      Client(std::make_unique<TTcpClient>()),
      Transport(std::make_unique<TMRawTrans>(this))
{
}

TWYXCommModule::~TWYXCommModule() = default;

bool TWYXCommModule::Open(TdCommCommandMode mode)
{
    TWYXDummyProgress progress;
    return Open(mode, progress, true);
}

bool TWYXCommModule::Open(TdCommCommandMode mode, TWYXProgressTracker& progress, bool prepare)
{
    if (TrafficDebugEnabled())
        DebugLog("TWYXCommModule::Open()");
    Log("TWYXCommModule::Open(TdCommCommandMode, TWYXProgressTracker&, bool)");
    for (int i = 0; i < 20 && IsConnected(); ++i) {
        Close();
        Sleep(500);
    }
    CommandMode = ConnectionStyle == csRawPort ? ccmRaw : mode;
    CreateTransport();

    if (ConnectionStyle == csLocalServer) {
        progress.Step();
        Log("Connecting to local machine port");
        if (!IsProcessRunning(ServerProgram)) {
            progress.Step();
            Log("Starting serial server");
            if (!StartSerialServer()) {
                Log(kNoSerialServerText);
                throw NoSerialServerException(kNoSerialServerText);
            }
            progress.Step("Success");
        }
    }
    if (Address.empty())
        Address = "localhost";
    Client->Host = Address;
    Client->Port = static_cast<uint16_t>(IPPort);
    Client->ConnectTimeout = CurrentTimeout();
    Client->ReadTimeout = CurrentTimeout();

    progress.Step();
    Log("Connecting to IP Port " + Address + ":" + std::to_string(IPPort));
    ConnectClient();
    if (prepare)
        Transport->Prepare();
    return IsConnected();
}

void TWYXCommModule::ConnectClient()
{
    greeted_ = false;
    commandUnsent_ = false;
    sentRequestIds_.clear();
    try {
        Client->Connect();
    } catch (const ESocketConnectError& e) {
        const char* text = nullptr;
        if (e.Kind() == TSocketErrorKind::Refused)
            text = ConnectionStyle == csLocalServer ? kLocalRefusedText
                   : ConnectionStyle == csRemoteServer ? kRemoteRefusedText
                                          : kRawPortRefusedText;
        else if (e.Kind() == TSocketErrorKind::HostNotFound)
            text = kHostNotFoundText;
        Close();
        if (!text)
            throw;
        Log(text);
        throw Exception(text);
    }
}

void TWYXCommModule::Close()
{
    if (TrafficDebugEnabled())
        DebugLog("TWYXCommModule::Close()");
    Log("Disconnecting IP Port");
    std::string rest;
    // Bounded, so that a peer that keeps sending cannot hold the close.
    while (Client->Connected() && rest.size() < 65536 && !Client->InputBufferEmpty()) {
        try {
            rest += static_cast<char>(Client->ReadByte());
        } catch (const Exception&) {
            break;
        }
    }
    Client->Disconnect();
    Log("IP Port closed. Remaining text in buffer: " + EscapeBytes(rest, emHighBytes));
}

bool TWYXCommModule::StartSerialServer()
{
    const std::string folder = ProgramFolder.empty() ? GetExeDirectory() : ProgramFolder;
    int pid = -1;
    if (folder.empty() || !StartProgram(folder + ServerProgram, {"--minimized"}, folder, &pid))
        return false;
    StartedServerPid = pid;
    WaitForServerPort();
    return true;
}

// In place of a fixed pause: the new server is ready when its command port accepts a
// connection. Waits at most the connect time-out; the connect that follows reports the rest.
void TWYXCommModule::WaitForServerPort()
{
    const std::string host = Address.empty() ? std::string("localhost") : Address;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1000, CurrentTimeout()));
    while (std::chrono::steady_clock::now() < deadline) {
        if (TTcpClient::PortAnswers(host, static_cast<uint16_t>(IPPort), 500))
            return;
        Sleep(50);
    }
}

bool TWYXCommModule::IsConnected() const
{
    return Client && Client->Connected();
}

void TWYXCommModule::SetConnection(const TWYXConnection& connection)
{
    static_cast<TWYXConnection&>(*this) = connection;
}

void TWYXCommModule::CreateTransport()
{
    const TdCommCommandMode kind = CommandMode == ccmRaw ? ccmRaw : ccmText;
    if (Transport && kind == transportKind_)
        return;
    if (kind == ccmRaw)
        Transport = std::make_unique<TMRawTrans>(this);
    else
        Transport = std::make_unique<TMTextTrans>(this);
    transportKind_ = kind;
}

void TWYXCommModule::SetCommandMode(TdCommCommandMode mode)
{
    if (mode == CommandMode)
        return;
    CommandMode = mode;
    if (!IsConnected())
        return;
    if (mode == ccmRaw) {
        CreateTransport();
        SendCommand("mode raw");
        if (ReadTextLine().substr(0, 3) != "RAW")
            throw Exception("no RAW response");
        return;
    }
    Close();
    Open(ccmText);
}

std::string TWYXCommModule::OpenPort()
{
    if (!IsConnected())
        return "error";
    if (ConnectionStyle == csRawPort)
        return "RAW";
    SendCommand("open " + SerialPort + (openWithSettings_ ? " " + SerialBPS + " " + SerialSettings : std::string()));
    for (;;) {
        std::string line = ReadTextLine();
        if (!StartsWith(line, "opening"))
            return line;
    }
}

bool WaitForPrompt(TTcpClient& client)
{
    // Only a ">" that starts a line is the prompt: the greeting, the lines of an earlier answer that
    // came late and a ">" inside a line are read past. The first character may take the read
    // time-out (a server under load greets late); from then on the whole prompt must come within
    // one more, so a talking peer cannot hold us.
    try {
        bool lineStart = true;
        char c = client.ReadChar();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(client.ReadTimeout);
        while (c != '>' || !lineStart) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            lineStart = c == '\n';
            c = client.ReadChar();
        }
        client.ReadChar();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TWYXCommModule::SendCommand(const std::string& text, const std::string& logText)
{
    // The first prompt of a connection follows the greeting, which a server under load may send
    // only well after it accepted the connection: that wait is given the connect time-out as well.
    const int readTimeout = Client->ReadTimeout;
    if (!greeted_)
        Client->ReadTimeout = readTimeout + Client->ConnectTimeout;
    // Without the prompt nothing is sent, and nothing read until the next command answers this one.
    commandUnsent_ = !WaitForPrompt(*Client);
    Client->ReadTimeout = readTimeout;
    greeted_ = greeted_ || !commandUnsent_;
    if (!commandUnsent_)
        SendText(text + "\r\n", logText.empty() ? std::string() : logText + "\r\n");
}

void TWYXCommModule::SendText(const std::string& text, const std::string& logText)
{
    Log("Sending text: " + (logText.empty() ? text : logText));
    try {
        Client->Write(text);
    } catch (const ESocketClosed& e) {
        Log(std::string("Write failed: ") + e.what());
    }
}

namespace {

// A received line as the traffic log shows it: the value of an encryption key masked, both in
// the answer to a request for it and in its line of the all-values stream ("<ID> <value>").
std::string TextLineForLog(const std::string& line, bool keyAnswer)
{
    if (keyAnswer && StartsWith(line, "value "))
        return "value " + std::string(kMaskedValueText);
    const size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return line;
    try {
        if (IsCryptoKeyId(StringToWyxId(line.substr(0, blank))))
            return line.substr(0, blank + 1) + kMaskedValueText;
    } catch (const Exception&) {
        // Not an ID: no value of a key.
    }
    return line;
}

}  // namespace

std::string TWYXCommModule::ReadTextLine(bool keyAnswer)
{
    if (TrafficDebugEnabled())
        DebugLog("TWYXCommModule::ReadTextLine start - time");
    std::string line;
    try {
        // A command that was not sent has no answer: a line that comes now (the greeting of a
        // server that greeted late, the answer to an earlier command) is left for the prompt wait.
        if (!commandUnsent_)
            line = Client->ReadLn();
    } catch (const Exception&) {
        line.clear();
    }
    if (TrafficDebugEnabled())
        DebugLog("TWYXCommModule::ReadTextLine stop - time");
    line = Trim(line);
    Log("Received text: " + TextLineForLog(line, keyAnswer));
    return line;
}

void TWYXCommModule::SendPacket(const TWYXPacket* packet)
{
    if (!packet || !IsConnected())
        return;
    Log("Sending RAW packet: " + packet->ToString());
    sentRequestIds_.push_back(packet->GetReqID());
    if (sentRequestIds_.size() > kRememberedRequestIds)
        sentRequestIds_.pop_front();
    Client->Write(packet->GetData());
}

bool TWYXCommModule::AnswersAnEarlierRequest(const TWYXPacket& packet) const
{
    if (sentRequestIds_.empty() || packet.GetReqID() == static_cast<uint16_t>(sentRequestIds_.back() + 1))
        return false;
    const uint16_t asked = static_cast<uint16_t>(packet.GetReqID() - 1);
    return std::find(sentRequestIds_.begin(), sentRequestIds_.end(), asked) != sentRequestIds_.end();
}

std::unique_ptr<TWYXPacket> TWYXCommModule::ReceivePacket()
{
    std::unique_ptr<TWYXPacket> packet;
    try {
        TWYXProtocol reassembler;
        const int timeout = CurrentTimeout();
        reassembler.SetTimeout(timeout);
        Client->ReadTimeout = timeout;
        // One byte at a time, so that nothing of the next packet is taken from the socket; a peer
        // that sends only garbage is given the time-out and no more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        while (reassembler.GetPacketCount() == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return nullptr;
            const uint8_t b = Client->ReadByte();
            reassembler.AddData(&b, 1);
        }
        bool timedOut = false;
        packet = reassembler.GetPacket(timedOut);
    } catch (const Exception&) {
        return nullptr;
    }
    if (packet)
        Log("Received RAW packet: " + packet->ToString());
    return packet;
}

std::unique_ptr<TWYXPacket> TWYXCommModule::ReceiveNonAckPacket()
{
    std::unique_ptr<TWYXPacket> packet = ReceivePacket();
    for (;;) {
        if (packet && packet->GetCommand() == kWyxCmdAck) {
            packet = ReceivePacket();
            Sleep(100);
        } else if (packet && AnswersAnEarlierRequest(*packet)) {
            // The answer to a request that timed out here, or to one whose answer was never read
            // (SendValue): it must not be taken for the answer to the request now waiting.
            Log("Dropped the late answer to an earlier request: " + packet->ToString());
            packet = ReceivePacket();
        } else {
            return packet;
        }
    }
}

uint16_t TWYXCommModule::NextRequestID()
{
    RequestID = static_cast<uint16_t>(RequestID + 2);
    return RequestID;
}

void TWYXCommModule::Log(const std::string& text, int kind)
{
    std::string body;
    switch (kind) {
    case lkIn: body = "IN:" + EscapeBytes(text, emAllBytes); break;
    case lkOut: body = "OUT:" + EscapeBytes(text, emAllBytes); break;
    case lkInPacket: body = "INPACKET:" + text; break;
    case lkOutPacket: body = "OUTPACKET:" + text; break;
    default: body = text; break;
    }
    TrafficLog.push_back(TimeText() + " " + body);
    if (TrafficDebugEnabled())
        DebugLog(body);
    while (TrafficLog.size() > MaxLogLines) {
        TrafficLog.pop_front();
        ++TrafficLogDropped;
    }
}

std::string TWYXCommModule::GetValue(uint16_t address, uint16_t id)
{
    return Transport->GetValue(address, id);
}

TWYXSourcedValue TWYXCommModule::GetValueWithSource(uint16_t address, uint16_t id)
{
    return Transport->GetValueWithSource(address, id);
}

std::string TWYXCommModule::SetValue(uint16_t address, uint16_t id, const std::string& value)
{
    return Transport->SetValue(address, id, value);
}

TWYXSourcedValue TWYXCommModule::SetValueWithSource(uint16_t address, uint16_t id, const std::string& value)
{
    return Transport->SetValueWithSource(address, id, value);
}

void TWYXCommModule::SendValue(uint16_t address, uint16_t id, const std::string& value)
{
    Transport->SendValue(address, id, value);
}

TdWYXValues TWYXCommModule::GetAllValues(uint16_t address, bool startOnly)
{
    return Transport->GetAllValues(address, startOnly);
}

TWYXValue TWYXCommModule::GetNextValue(bool& end)
{
    return Transport->GetNextValue(end);
}

namespace {

// The value bytes that the text gives for the ID; false when it does not convert.
bool ValueBytes(uint16_t id, const std::string& text, std::string& bytes)
{
    TWYXParameter p;
    p.SetID(id);
    if (!p.SetValue(text))
        return false;
    bytes = p.GetValueBytes();
    return true;
}

}  // namespace

bool TWYXCommModule::SetValueAndVerify(uint16_t address, uint16_t id, const std::string& value)
{
    if (!IsPrefixedStringId(id))
        return SetValue(address, id, value) == value;
    // These values are stored behind a leading byte 2; the echo must carry that byte and then
    // exactly the value.
    const std::string sent = "\\02" + value;
    const std::string echo = SetValue(address, id, sent);
    std::string sentBytes, echoBytes;
    if (ValueBytes(id, sent, sentBytes) && ValueBytes(id, echo, echoBytes))
        return echoBytes == sentBytes;
    return echo == sent;
}

}  // namespace wyx
