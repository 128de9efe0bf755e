#pragma once
// One request that the monitoring program sends again and again: the target modem, its network
// and connection, the WYX command with ID and value, the reply time-out and the retry count.

#include <cstdint>
#include <string>

#include "foundation/WYXIds.h"
#include "protocol/WYXPacket.h"

namespace wyx {

class TQVXMLNode;

// A plain value record: copies copy every field.
struct TMPollItem {
    // The attributes of a "PollItem" element on a node the caller made; null does nothing.
    void SaveToXML(TQVXMLNode* node) const;
    // Missing attributes leave their fields as they are. A "WYXID" in group.number form whose
    // parts are no integers throws EConvertError (the fields read before stay set).
    void LoadFromXML(TQVXMLNode* node);

    bool operator==(const TMPollItem&) const = default;

    // NetID text of the target's network.
    std::string NetworkID;
    std::string NetworkName;
    // Description of the connection through which the target is polled.
    std::string MasterPort;
    // Object ID of the polled modem.
    std::string TargetID;
    int32_t CommandType = kWyxCmdGetVal;
    WyxId WYXID = kWyxNoId;
    // Sent with the command; empty for a read.
    std::string Value;
    // Milliseconds to wait for the reply.
    uint32_t Timeout = 3000;
    // The connection has no serial port.
    uint8_t DirectIP = 1;
    uint16_t RetryCount = 5;
};

}  // namespace wyx
