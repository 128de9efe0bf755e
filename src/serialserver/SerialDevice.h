#pragma once
// The serial device layer: option texts, device handles, the driver table and I/O dispatch.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wyx {

// Result codes of the layer and its drivers. Every entry returns one of these and never throws.
enum : int32_t {
    kDevOk = 0,
    kDevErrOpen = -1,         // no "device" option, driver lacks open/close, device or threads failed
    kDevErrNullPointer = -2,  // a required pointer is null (or a null buffer with a length above 0)
    kDevErrHandle = -3,       // bad or free handle, or the device is not open (or is closing)
    kDevErrNoDriver = -4,     // no driver matches the "device" value
    kDevErrNoHandle = -5,     // all handles are in use
    kDevErrNoRoom = -6,       // out of memory, transmit ring full, text buffer too small
    kDevErrOptions = -7,      // malformed or unsupported options, missing read/write entry
    kDevErrIo = -8,           // the read or write failed, or the line is gone
    kDevErrNotInit = -10,     // DevInit has not been called
};

// DevWaitReceive's result when its time passed with nothing to tell.
constexpr int32_t kDevWaitTimedOut = 1;

// Option flags.
enum : uint32_t {
    kOptAccessRead = 0x0001,
    kOptAccessWrite = 0x0002,
    kOptAccessReadWrite = 0x0003,
    kOptRoleServer = 0x0004,
    kOptRoleClient = 0x0008,
    kOptCallbackEnabled = 0x0010,
    kOptCallbackDisabled = 0x0020,
    kOptReadUnitByte = 0x0040,
    kOptReadUnitBlock = 0x0080,
    kOptReadFuncBlocking = 0x0400,
    kOptWriteFuncBlocking = 0x0800,
    kOptReadFuncNonBlocking = 0x1000,
    kOptWriteFuncNonBlocking = 0x2000,
};

// Event kinds of the device callback.
enum : uint32_t {
    kDevEventDataArrived = 1,  // read unit block: data is waiting; data is an event mask
    kDevEventByte = 2,         // read unit byte: data is the received byte
    kDevEventWritten = 3,      // a run of the transmit ring was sent: (left << 16) | run length
};

// Event mask bits of kDevEventDataArrived.
enum : uint32_t {
    kDevMaskRxChar = 0x0001,
    kDevMaskRxFlag = 0x0002,
    // The line is gone (hang-up, adapter removed): reads give what is left, then kDevErrIo.
    kDevMaskLineLost = 0x0080,
};

constexpr int kDevHandleCount = 16;
constexpr int kDevDriverCount = 4;

// Runs on a thread of the driver, never on a caller's thread. It may call DevRead and DevWrite
// on its handle, but never DevClose, and the caller of DevClose must not hold a lock that the
// callback takes.
using DeviceCallback = void (*)(uint8_t handle, uint32_t kind, uint32_t data, void* user);

// Every device object a driver creates starts with these two fields.
struct DeviceObject {
    uint8_t valid = 0;   // 1 while the object is alive
    uint8_t handle = 0;  // the handle it was opened under
};

// Codes of a driver's control entry, called by the layer.
enum : uint32_t {
    kDevControlStart = 1,   // the handle's slot is filled: callbacks may start
    kDevControlCancel = 2,  // a close is coming: wake every blocked read and write
};

struct DeviceDriver {
    void (*info)(std::string& name, uint32_t& capabilities) = nullptr;
    // options is the layer's copy without the layer's keys; the driver may cut pairs from it.
    int32_t (*open)(DeviceObject** objectOut, std::string& options, uint32_t flags,
                    uint16_t receiveSize, uint16_t ringSize, uint8_t handle,
                    DeviceCallback callback, void* user) = nullptr;
    int32_t (*read)(DeviceObject* object, char* buffer, uint16_t length, uint16_t* countOut) = nullptr;
    int32_t (*write)(DeviceObject* object, const char* data, uint16_t length) = nullptr;
    void (*control)(DeviceObject* object, uint32_t code) = nullptr;
    void (*close)(DeviceObject* object) = nullptr;
    // Optional: waits on the caller's thread for received data (see DevWaitReceive).
    int32_t (*wait)(DeviceObject* object, int timeoutMs) = nullptr;
};

// Why an open that failed with kDevErrOpen failed, as far as the driver could tell.
enum class TDevOpenFailure {
    None,             // the last open succeeded, or failed before a driver was asked
    NoDevice,         // no device at that path
    Busy,             // another opener (this process or another program) has the device
    NotSerial,        // the path is no terminal device
    NoAccess,         // no permission to open the device
    SettingsRefused,  // the device does not take the line settings (or they make no sense here)
    Other,
};

// Layer entries. Every entry but DevInit and DevOptionsFromFlags gives kDevErrNotInit before DevInit.
void DevInit();
int32_t DevOpen(uint8_t* handleOut, std::string_view options, DeviceCallback callback, void* user);
// The reason of the calling thread's last DevOpen (the result code says only kDevErrOpen).
TDevOpenFailure DevLastOpenFailure();
// For drivers: the reason of the open they are making on this thread.
void DevSetOpenFailure(TDevOpenFailure reason);
int32_t DevRead(uint8_t handle, char* buffer, uint16_t length, uint16_t* countOut);
int32_t DevWrite(uint8_t handle, const char* data, uint16_t length);
int32_t DevClose(uint8_t handle);
// Waits on the caller's thread, at most timeoutMs, until there may be something for DevRead: the
// device has bytes (the wait moves them into the receive queue itself), the driver's reader thread
// has queued some, or the line is gone. kDevOk then, kDevWaitTimedOut when the time passed. A
// caller that waits so is woken by the device itself, not after the reader thread's callback; the
// callback still comes for what the reader thread takes. kDevErrOptions when the driver cannot.
int32_t DevWaitReceive(uint8_t handle, int timeoutMs);
// Writes the option text of a flag set into text; size is the room of the caller's text buffer
// (the text plus its terminating NUL must fit).
int32_t DevOptionsFromFlags(uint32_t flags, std::string* text, size_t size);

// Option text helpers.
struct OptPair {
    size_t keyStart = 0;
    size_t keyLength = 0;
    size_t valueStart = 0;
    size_t valueLength = 0;
    size_t next = 0;  // where the next pair starts
};
// The pair at position, or none at the end of the text or when the rest holds no "=".
std::optional<OptPair> OptNextPair(std::string_view text, size_t position);
// The value of the first pair with exactly this key.
std::optional<std::string_view> OptFind(std::string_view text, std::string_view key);
// Copies the value of the first pair with this key into value (at most maximum bytes) and, with
// cut, removes the pair from text. False (and an empty value) when there is none.
bool OptTake(std::string& text, std::string_view key, std::string& value, size_t maximum, bool cut);
// Takes the layer's flag options and the "rx buffer" and "tx buffer" sizes out of text.
bool OptParseFlags(std::string& text, uint32_t& flags, uint16_t& receiveSize, uint16_t& ringSize);

}  // namespace wyx
