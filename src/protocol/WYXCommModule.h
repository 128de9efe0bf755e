#pragma once
// One TCP session with the serial-port server: starts a local server on demand, connects, opens
// the serial port, carries value requests through its raw or text transport, and keeps a
// bounded traffic log.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/TcpClient.h"
#include "protocol/MBaseTrans.h"
#include "protocol/WYXConnection.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXProgressTracker.h"
#include "protocol/WYXResponseExceptions.h"
#include "protocol/WYXValue.h"

namespace wyx {

// Kinds of traffic log lines.
enum TdLogKind : int { lkIn = 0, lkOut = 1, lkInPacket = 2, lkOutPacket = 3, lkPlain = 4 };

class TWYXCommModule : public TWYXConnection {
public:
    TWYXCommModule();
    ~TWYXCommModule();
    TWYXCommModule(const TWYXCommModule&) = delete;
    TWYXCommModule& operator=(const TWYXCommModule&) = delete;

    bool Open(TdCommCommandMode mode, TWYXProgressTracker& progress, bool prepare);
    bool Open(TdCommCommandMode mode);
    void Close();
    bool StartSerialServer();
    bool IsConnected() const;
    void SetConnection(const TWYXConnection& connection);
    void SetCommandMode(TdCommCommandMode mode);
    void CreateTransport();
    std::string OpenPort();
    // Whether the open command carries bit rate and settings after the port (the default) or
    // the port alone, so that the server opens it with its own settings.
    bool GetOpenWithSettings() const { return openWithSettings_; }
    void SetOpenWithSettings(bool withSettings) { openWithSettings_ = withSettings; }
    // logText, when given, stands for the text in the traffic log (a key's value masked).
    void SendCommand(const std::string& text, const std::string& logText = {});
    void SendText(const std::string& text, const std::string& logText = {});
    // One trimmed line; keyAnswer: a "value" line answers for an encryption-key ID and is
    // logged masked. A line of the all-values stream for such an ID is always logged masked.
    std::string ReadTextLine(bool keyAnswer = false);
    void SendPacket(const TWYXPacket* packet);
    std::unique_ptr<TWYXPacket> ReceivePacket();
    std::unique_ptr<TWYXPacket> ReceiveNonAckPacket();
    uint16_t NextRequestID();
    void Log(const std::string& text, int kind = lkPlain);

    std::string GetValue(uint16_t address, uint16_t id);
    TWYXSourcedValue GetValueWithSource(uint16_t address, uint16_t id);
    std::string SetValue(uint16_t address, uint16_t id, const std::string& value);
    TWYXSourcedValue SetValueWithSource(uint16_t address, uint16_t id, const std::string& value);
    void SendValue(uint16_t address, uint16_t id, const std::string& value);
    TdWYXValues GetAllValues(uint16_t address, bool startOnly);
    TWYXValue GetNextValue(bool& end);
    bool SetValueAndVerify(uint16_t address, uint16_t id, const std::string& value);

    // The time-out in force: OnlineTimeout when Online, else Timeout.
    int CurrentTimeout() const { return Online ? OnlineTimeout : Timeout; }
    TMBaseTrans* GetTransport() const { return Transport.get(); }
    TdCommCommandMode GetTransportKind() const { return transportKind_; }

    uint16_t RequestID = 0;
    uint32_t MaxLogLines = 10000;
    std::deque<std::string> TrafficLog;  // oldest first
    // How many lines the length limit has taken from the front of TrafficLog so far, so that a
    // reader that remembers an index can tell how far the lines moved.
    uint64_t TrafficLogDropped = 0;
    std::unique_ptr<TTcpClient> Client;
    std::unique_ptr<TMBaseTrans> Transport;

    // Where a local server is looked for and started from: the program's file name and folder
    // (empty: the folder of the running program).
    std::string ServerProgram = "wyxserial";
    std::string ProgramFolder;
    // Process id of the server this module started, -1 when it started none.
    int StartedServerPid = -1;

private:
    // How many request ids of the connection are remembered to know late answers by.
    static constexpr size_t kRememberedRequestIds = 64;

    void ConnectClient();
    void WaitForServerPort();
    // True for a packet that answers a request sent on this connection before the last one.
    bool AnswersAnEarlierRequest(const TWYXPacket& packet) const;

    TdCommCommandMode transportKind_ = ccmRaw;
    bool openWithSettings_ = true;
    // The first prompt of the connection, after the server's greeting, has been read.
    bool greeted_ = false;
    // The last command went unsent for want of a prompt: no line read now answers it.
    bool commandUnsent_ = false;
    // The request ids of the packets sent on this connection, newest last.
    std::deque<uint16_t> sentRequestIds_;
};

// Reads characters up to the server's prompt, a "> " at the start of a line; false on a time-out
// or a closed connection. The first character may take the client's read time-out, the rest of the
// prompt one more.
bool WaitForPrompt(TTcpClient& client);

}  // namespace wyx
