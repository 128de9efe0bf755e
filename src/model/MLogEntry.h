#pragma once
// One result of the monitoring program and its short record of a modem: what the monitoring
// model reads of a poll result (placeholders of actions, triggers).

#include <cstdint>
#include <string>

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
};

// One request, answer, error or message of the monitoring program: a plain value record.
class TMMLogEntry {
public:
    // Time now, every other field empty; a GETVAL without an ID.
    TMMLogEntry();

    // The value as a number: for the link level (1.55) the first four characters, trimmed, as an
    // integer; for the voltages 1.33 and 1.80 the text as a decimal number times 0.1; for every
    // other ID the text as an integer. Throws NotANumberException for an empty value or one that
    // does not convert.
    double GetNumericValue() const;
    // The partner's name for a link level reported in a VALUE answer; empty otherwise.
    std::string GetOtherModem() const;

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

}  // namespace wyx
