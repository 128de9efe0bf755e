#pragma once
// One serial port opened through the serial device layer, with the receive buffer that the
// driver's reader thread fills.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "serialserver/SerialDevice.h"

namespace wyx {

class TSerialPort {
public:
    // WaitForData's result when the time-out passed with nothing received.
    static constexpr int32_t kWaitTimedOut = 1;

    explicit TSerialPort(std::string_view portName);
    // Does not close the port: its holder closes it first.
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens with an option text such as "device=serialport:COM1; baud=9600; ...". The port name
    // is looked up in the process's port map (SerialPortMap) and only its device is opened; a
    // name that is neither configured nor listed fails with -1. When the device refuses the
    // given settings, the port is opened once more with the settings of its last successful open.
    // Result code of the device layer, 0 on success. Only while the port is closed.
    int32_t Open(const std::string& deviceText);
    // Why the last Open could not use the settings it was given (TDevOpenFailure::None when it
    // did): an Open that fell back to the earlier settings reports success with SettingsRefused
    // here. Only with the holder lock, like Open.
    TDevOpenFailure OpenFailure() const { return openFailure_; }
    void Close();
    bool IsOpen() const { return open_.load(); }

    // Blocking write of every byte (in pieces of at most 65535). -3 when the port is not open,
    // -8 when the line is lost.
    int32_t Write(std::string_view bytes);
    // Takes count bytes (0: all) from the receive buffer; empty when nothing is there.
    std::string Read(size_t count = 0);
    // Waits up to timeout until bytes wait in the receive buffer (0), the line is lost and
    // nothing is left to read (-8), or the time passes (kWaitTimedOut); -3 when not open. Only
    // with the holder lock (the port is not opened or closed meanwhile).
    int32_t WaitForData(std::chrono::milliseconds timeout);
    // The device went away (adapter removed, the other end of a pseudo-terminal closed).
    // Cleared by the next successful Open.
    bool IsLineLost() const { return lineLost_.load(); }

    // The device layer's callback; user is the TSerialPort.
    static void OnDeviceEvent(uint8_t handle, uint32_t kind, uint32_t data, void* user);

    // The port name of the device text ("device" value without "serialport:"), not cut.
    std::string GetPortName() const;
    // "9600,8N1" from the device text's baud, data, parity (upper case) and stop values.
    std::string GetSettingsText() const;
    std::string GetDeviceText() const;

private:
    void ReceiveAll(uint8_t handle, bool lineLost);
    // Moves what the device layer has received into the receive buffer (receive lock held).
    void TakeFromDevice(uint8_t handle);

    std::atomic_bool open_{false};
    std::atomic_bool lineLost_{false};
    uint8_t handle_ = 0;  // changed only by Open and Close, under the holder lock
    TDevOpenFailure openFailure_ = TDevOpenFailure::None;  // likewise

    mutable std::mutex textLock_;  // guards deviceText_ (read from the window's thread)
    std::string deviceText_;

    std::mutex receiveLock_;  // guards receive_; taken after the holder lock
    std::string receive_;
};

}  // namespace wyx
