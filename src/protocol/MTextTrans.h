#pragma once
// Transport of text mode: every value request is one "wyx" command line of the serial-port
// server; answers are read back as "value" or "error" lines.

#include "protocol/MBaseTrans.h"

namespace wyx {

class TMTextTrans : public TMBaseTrans {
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

    // " -d5 -s1 " (and "-w " online), or " " for unaddressed connections.
    std::string GetAddressSwitches(uint16_t address) const;
    // The command lines sent for the requests.
    std::string GetCommand(uint16_t address, uint16_t id) const;
    // Refuses a value that the command line cannot carry (line breaks, control characters, double
    // quotes, a leading "-" that the server would take for a switch).
    std::string SetCommand(uint16_t address, uint16_t id, const std::string& value, bool send) const;

    // True when the answer line is a value ("value" alone or followed by a blank).
    static bool IsValueLine(const std::string& line);
    // Throws the response exception that the answer line calls for.
    [[noreturn]] static void ThrowForAnswer(const std::string& line);

private:
    // Sends the set command once the value passed the server's own checks; a key's value is
    // masked in the traffic log.
    void SendSetCommand(uint16_t address, uint16_t id, const std::string& value, bool send);
};

}  // namespace wyx
