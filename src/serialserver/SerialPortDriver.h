#pragma once
// The "serialport" driver of the serial device layer: a terminal device driven through termios.

#include "serialserver/SerialDevice.h"

namespace wyx {

// Flags this driver supports: access, callback, read unit, read and write functions; no roles.
constexpr uint32_t kSerialPortCapabilities = 0x3CF3;

// The driver's entries, as the layer's driver table holds them (slot 1).
const DeviceDriver& SerialPortDriver();

// The option text names the device as "device=serialport:<absolute device path>", for example
// "device=serialport:/dev/ttyUSB0". The device is opened exclusively: a second opener, in this
// process or another, fails with kDevErrOpen.
void SerialInfo(std::string& name, uint32_t& capabilities);
int32_t SerialOpen(DeviceObject** objectOut, std::string& options, uint32_t flags, uint16_t receiveSize,
                   uint16_t ringSize, uint8_t handle, DeviceCallback callback, void* user);
int32_t SerialRead(DeviceObject* object, char* buffer, uint16_t length, uint16_t* countOut);
int32_t SerialWrite(DeviceObject* object, const char* data, uint16_t length);
void SerialControl(DeviceObject* object, uint32_t code);
void SerialClose(DeviceObject* object);
// Block mode with a receive queue only: see DevWaitReceive.
int32_t SerialWaitReceive(DeviceObject* object, int timeoutMs);

}  // namespace wyx
