#pragma once
// The text forms of the value types: one conversion per value type and direction, each direction
// chosen from its own table by the type, and the words and sub-values both directions share.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "protocol/WYXParameter.h"

namespace wyx {

// ALARM BITS 1: the alarm names with their bits, in the order value-to-text lists them.
struct TAlarmName {
    const char* name;
    uint8_t bit;
};
inline constexpr TAlarmName kAlarmNames[] = {{"SWR Alarm", 0x80}, {"WakeUp Alarm", 0x40}, {"PA Temp Alarm", 0x20}};

// DIAGNOSTICS MESSAGE 1 holds three sub-values, each converted by the type of its own ID.
struct TDiagnosticsPart {
    WyxId id;
    size_t offset;
    size_t length;
};
inline constexpr TDiagnosticsPart kDiagnosticsParts[] = {
    {kIdRssi, 0, 3}, {kIdVoltage, 4, 2}, {kIdAlarmBits, 6, 1}};

// Value bytes (whose length already fits the type) to text. A layout that its length cannot
// check and that turns out malformed sets error to 2 and gives the empty text.
using TValueToText = std::string (*)(const std::string& value, WyxId id, TdWyxParameterError& error);
// Text to value bytes: fills bytes and returns the conversion's error; clearing store leaves the
// parameter's value empty.
using TValueFromText = TdWyxParameterError (*)(const std::string& text, WyxId id, std::string& bytes, bool& store);

// Null for the types that have no text form.
TValueToText ValueToTextOf(int type);
TValueFromText ValueFromTextOf(int type);
// What a text of the type must look like for text-to-value to take it, in words for a person
// ("a whole number from 0 to 65535").
std::string AcceptedTextForm(int type);

}  // namespace wyx
