#pragma once
// Transport of raw mode: every value request is one binary WYX packet; answers come back as
// packets relayed by the serial-port server (or straight from a raw TCP port).

#include <memory>

#include "protocol/MBaseTrans.h"
#include "protocol/WYXPacket.h"

namespace wyx {

class TMRawTrans : public TMBaseTrans {
public:
    using TMBaseTrans::TMBaseTrans;

    void Prepare() override;
    std::string SetValue(uint16_t address, uint16_t id, const std::string& value) override;
    TWYXSourcedValue SetValueWithSource(uint16_t address, uint16_t id, const std::string& value) override;
    std::string GetValue(uint16_t address, uint16_t id) override;
    TdWYXValues GetAllValues(uint16_t address, bool startOnly) override;
    TWYXValue GetNextValue(bool& end) override;
    void SendValue(uint16_t address, uint16_t id, const std::string& value) override;
    TWYXSourcedValue GetValueWithSource(uint16_t address, uint16_t id) override;

    // The request packet of a command to an address (exposed for tests of the addressing).
    std::unique_ptr<TWYXPacket> BuildPacket(uint8_t command, uint16_t address, uint16_t id,
                                            const std::string& value);

private:
    // Sends the request and returns the answer (SAddr, value text); throws as the exchange says.
    TWYXSourcedValue Exchange(uint8_t command, uint16_t address, uint16_t id, const std::string& value,
                              bool isSet);
};

}  // namespace wyx
