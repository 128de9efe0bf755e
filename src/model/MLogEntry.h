#pragma once
// One result of the monitoring program and its short record of a modem: what the monitoring
// model reads of a poll result (placeholders of actions, triggers).

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/NotANumber.h"
#include "foundation/WYXIds.h"
#include "platform/DateTime.h"
#include "protocol/WYXPacket.h"

namespace wyx {

// What the monitoring program knows of one modem. The empty record has both addresses 0, empty
// texts and both coordinates 0.
struct TMMTinyModem {
    uint16_t Address = 0;
    uint16_t MasterAddress = 0;
    std::string Name;
    std::string ID;
    std::string NetID;
    std::string NetworkID;
    std::string NetworkName;
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const TMMTinyModem&) const = default;
};

// One request, answer, error or message of the monitoring program: a plain value record.
class TMMLogEntry {
public:
    // Time now, every other field empty; a GETVAL without an ID.
    TMMLogEntry();

    // The value as a number: for the link level (1.55) the first four characters, trimmed, as an
    // integer; for the voltages 1.33, 1.80 and 1.81 the text as a decimal number times 0.1; for every
    // other ID the text as an integer. Throws NotANumberException for an empty value or one that
    // does not convert.
    double GetNumericValue() const;
    // The partner's name for a link level reported in a VALUE answer; empty otherwise.
    std::string GetOtherModem() const;

    // The nine TAB-separated fields of the main log, without line end: stamp, connection,
    // network, address, modem, command, WYX ID, ID name, value. Every CR LF pair becomes a blank.
    std::string ToLogLine() const;
    // Appends the line and CR LF to the file (created when missing); returns the line. File
    // errors (EFOpenError, EWriteError) reach the caller.
    std::string AppendToLogFile(const std::string& path) const;
    // Fills the entry from a log line. A line whose stamp, address or WYX ID cannot be read
    // changes nothing but Time, which becomes 0, and gives false: the reader skips it.
    bool FromLogLine(std::string_view line);

    // Key in the tables of latest values and history: the target's ID and the WYX ID, or for
    // link levels the target's ID, "linkaddr" and the partner's address.
    std::string GetKey() const;
    std::string GetLinkAddress() const { return LinkAddress; }
    // An ERROR, or a value that tells of a failure (no response, time-out, port trouble).
    bool IsError() const;
    // The value as a number with its unit (and the partner of a link level); the value as it
    // stands when it is no number.
    std::string GetStatusValueText() const;
    // Network, modem, WYX ID, ID name, age at now (hh:mm:ss, starting again after a day) and
    // status value, joined by CR LF.
    std::string GetStatusRowText(TDateTime now) const;
    std::string GetStatusRowText() const { return GetStatusRowText(Now()); }

    TMMTinyModem Target;
    // The other modem of a link-level result: the one whose transmission the target measured.
    TMMTinyModem Partner;
    TDateTime Time = 0.0;
    std::string Value;
    std::string Connection;
    std::string LinkAddress;
    // The WYX command character: ':' GETVAL, 'E' SETVAL, 'M' VALUE, '+' ERROR, 'N' ANYCAST,
    // '"' ACK.
    int32_t CommandType = kWyxCmdGetVal;
    WyxId WYXID = kWyxNoId;
};

// The field at a 0-based index of a text cut at every separator; empty beyond the last field
// and for a negative index.
std::string GetTextField(std::string_view text, char separator, int index);

}  // namespace wyx
