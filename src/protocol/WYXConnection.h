#pragma once
// Settings of one way of reaching a modem network through the serial-port server, with their
// escaped text form (twelve key lines) and the snapshot that tells whether they changed.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/WellKnownIds.h"

namespace wyx {

// How the serial-port server is reached (key "ConnectionStyle"). A raw TCP port of the server
// carries packets only, with no serial port to open. Stored files may hold other numbers; they
// are kept as read and behave as a local server where the code asks.
enum TdConnectionStyle : int32_t {
    csLocalServer = 0,   // a serial port of this PC, through a server on this PC started on demand
    csRemoteServer = 1,  // a serial port of another PC, through the server running there
    csRawPort = 2,       // a raw TCP port that a server maps to one serial port
};

// Whose connection a modem's requests use (key "ConnectionMode"). A modem uses its own settings
// only for 1; the transports address requests to the modem only for 0.
enum TdConnectionMode : int32_t {
    cmThroughNetwork = 0,  // the network's connection, requests addressed to the modem
    cmOwn = 1,             // the modem's own connection settings
};

// Transport of a comm module.
enum TdCommCommandMode : int32_t {
    ccmRaw = 0,   // binary packets
    ccmText = 1,  // "wyx" text commands
};

class TWYXConnection {
public:
    TWYXConnection();

    // The text form for storage: the password protected for this user.
    std::string ToText() const;
    // Reads the members from a text form (escaped or plain); see the load defaults below.
    void Load(std::string_view text);
    // Takes a new snapshot and returns ToText().
    std::string Save();
    // Takes a new snapshot only: the text written before with ToText() is now the saved one.
    void MarkSaved();
    bool IsModified() const;
    bool IsValid() const;
    // "localhost:55555:COM1,9600,8N1"
    std::string GetDescription() const;
    // The inverse, as far as the text goes: two pieces set address and IP port (0 when the port
    // is no number), three pieces also the serial port, bit rate and settings that the third
    // names; other fields, and everything for one piece, stay. Four or more pieces set only
    // address and IP port.
    void SetDescription(std::string_view description);

    // Snapshot of the text form (password in plain); held in memory only, never logged.
    std::string SavedText;
    TdConnectionStyle ConnectionStyle = csLocalServer;
    TdCommCommandMode CommandMode = ccmText;
    TdConnectionMode ConnectionMode = cmThroughNetwork;
    bool PasswordEnabled = false;
    bool Online = false;
    int32_t Timeout = 5000;
    int32_t OnlineTimeout = 10000;
    int32_t IPPort = kDefaultCommandPort;
    uint16_t OwnAddress = 1;
    // The modem the connection reaches (a network's master); not part of the text form.
    uint16_t ModemAddress = 0;
    std::string Password;
    std::string Address = "localhost";
    std::string PasswordTrigger;
    std::string SerialPort = "COM1";
    std::string SerialBPS = "9600";
    std::string SerialSettings = "8N1";

private:
    // The twelve lines, each with CR LF, with the given password value.
    std::string Lines(std::string_view passwordValue) const;
    // The snapshot form: the lines with the plain password.
    std::string PlainText() const;
};

}  // namespace wyx
