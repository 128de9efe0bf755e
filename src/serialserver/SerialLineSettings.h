#pragma once
// Serial line settings of an option text ("baud", "parity", "dtr", ...) and their termios form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct termios;

namespace wyx {

// The settings keys of an option text; a key that is absent leaves the port's current setting.
struct SerialLineSettings {
    std::optional<uint32_t> baud;
    std::optional<int> dataBits;      // 4 to 8
    std::optional<char> parity;       // 'n', 'o', 'e', 'm', 's'
    std::optional<int> stopBits;      // 0 = one, 1 = one and a half, 2 = two
    std::optional<bool> parityCheck;
    std::optional<bool> ctsFlow;      // "octs"
    std::optional<bool> dsrFlow;      // "odsr"
    std::optional<bool> dsrSensitive; // "idsr"
    std::optional<int> dtr;           // 0 disabled, 1 enabled, 2 handshake
    std::optional<int> rts;           // 0 disabled, 1 enabled, 2 handshake, 3 toggle
    std::optional<uint16_t> xonLimit;
    std::optional<uint16_t> xoffLimit;
};

// Modem lines to raise or drop after the termios settings are in place.
struct SerialModemLines {
    std::optional<bool> dtr;
    std::optional<bool> rts;
};

// Takes (cuts) every settings key out of options. False when a value does not convert or
// differs from an earlier value of the same key; the first failing key stops the work.
bool SerialParseSettings(std::string& options, SerialLineSettings& settings);

// Puts the settings into t, in raw mode. False for settings with no meaning on this platform
// (DSR flow and sensitivity, DTR handshake, RTS toggle, flow-control limits, 4 data bits,
// 1.5 stop bits without 5 data bits, a speed of 0). customBaud is the speed when it has no
// standard constant (then set apart with SerialSetCustomSpeed), else 0.
bool SerialSettingsToTermios(const SerialLineSettings& settings, termios& t, SerialModemLines& lines,
                             uint32_t& customBaud);

// A port's speed and line settings as a client or the port settings table gives them ("9600" and
// "8N1": data bits, parity letter, stop bits): empty when the driver can use them, else what is
// wrong with them ("invalid speed abc", "invalid line settings 9Z3 (...)"). Whether the device
// itself takes them shows only when it is opened.
std::string CheckPortLineSettings(std::string_view bps, std::string_view format);

// Applies the settings of options to an open terminal and reads them back: false when the
// device does not keep what was asked.
bool SerialApplySettings(int fd, std::string& options);

// Non-standard speeds through the termios2 interface; false when the device refuses.
bool SerialSetCustomSpeed(int fd, uint32_t baud);
// The output speed in bits per second as the device reports it, 0 when it cannot be read.
uint32_t SerialGetSpeed(int fd);

}  // namespace wyx
