#include "serialserver/SerialPort.h"

#include <algorithm>
#include <utility>

#include "platform/Convert.h"
#include "serialserver/SerialDevice.h"
#include "serialserver/SerialPortMap.h"

namespace wyx {

namespace {

constexpr std::string_view kDriverPrefix = "serialport:";
constexpr size_t kReceiveStep = 512;
// access=rw, callback=enabled, read unit=block, read func=non-blocking, write func=blocking.
constexpr uint32_t kPortFlags = 0x1893;
constexpr uint16_t kInputQueueSize = 65000;

std::string OptionValue(std::string_view text, std::string_view key)
{
    const auto value = OptFind(text, key);
    return value ? std::string(*value) : std::string();
}

// The option text for the layer: flags, input queue, the device path in place of the port name,
// then the settings of the device text.
int32_t BuildLayerOptions(const std::string& deviceText, std::string& options)
{
    std::string flags;
    const int32_t rc = DevOptionsFromFlags(kPortFlags, &flags, 255);
    if (rc != kDevOk)
        return rc;
    std::string settings = deviceText;
    std::string device;
    if (!OptTake(settings, "device", device, settings.size(), true) || device.size() <= kDriverPrefix.size() ||
        device.compare(0, kDriverPrefix.size(), kDriverPrefix) != 0)
        return kDevErrOpen;
    const std::string path = SerialPortMap().GetDevice(device.substr(kDriverPrefix.size()));
    if (path.empty())
        return kDevErrOpen;
    options = flags + "rx buffer=" + std::to_string(kInputQueueSize) + ";device=serialport:" + path + ";" + settings;
    return kDevOk;
}

}  // namespace

TSerialPort::TSerialPort(std::string_view portName)
    : deviceText_("device=serialport:" + std::string(portName) + "; baud=9600; parity=n; data=8; stop=1;")
{
    DevInit();
}

TSerialPort::~TSerialPort() = default;

int32_t TSerialPort::Open(const std::string& deviceText)
{
    const std::string stored = GetDeviceText();
    std::string used = deviceText;
    std::string options;
    int32_t rc = BuildLayerOptions(used, options);
    if (rc == kDevOk) {
        rc = DevOpen(&handle_, options, &TSerialPort::OnDeviceEvent, this);
        openFailure_ = rc == kDevOk                                      ? TDevOpenFailure::None
                       : DevLastOpenFailure() == TDevOpenFailure::None ? TDevOpenFailure::Other
                                                                       : DevLastOpenFailure();
    } else {
        openFailure_ = TDevOpenFailure::NoDevice;
    }
    if (rc != kDevOk && used != stored) {
        used = stored;
        rc = BuildLayerOptions(used, options);
        if (rc == kDevOk)
            rc = DevOpen(&handle_, options, &TSerialPort::OnDeviceEvent, this);
    }
    if (rc != kDevOk)
        return rc;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        deviceText_ = used;
    }
    lineLost_.store(false);
    open_.store(true);
    return rc;
}

void TSerialPort::Close()
{
    if (!open_.load())
        return;
    // The reader thread ends inside DevClose; it takes only the receive lock, never held here.
    DevClose(handle_);
    open_.store(false);
}

int32_t TSerialPort::Write(std::string_view bytes)
{
    if (!open_.load())
        return kDevErrHandle;
    if (lineLost_.load())
        return kDevErrIo;
    while (!bytes.empty()) {
        const auto piece = static_cast<uint16_t>(std::min<size_t>(bytes.size(), 0xFFFF));
        const int32_t rc = DevWrite(handle_, bytes.data(), piece);
        if (rc == kDevErrIo)
            lineLost_.store(true);  // a write that fails says the device is gone as well as a read
        if (rc != kDevOk)
            return rc;
        bytes.remove_prefix(piece);
    }
    return kDevOk;
}

std::string TSerialPort::Read(size_t count)
{
    std::lock_guard<std::mutex> guard(receiveLock_);
    if (count == 0 || count >= receive_.size()) {
        return std::exchange(receive_, std::string());
    }
    std::string taken = receive_.substr(0, count);
    receive_.erase(0, count);
    return taken;
}

int32_t TSerialPort::WaitForData(std::chrono::milliseconds timeout)
{
    // The wait sleeps in the device layer until the device itself has bytes (or the reader thread
    // has queued some), and then takes them from the layer here: the answer a session waits for is
    // not handed over from one thread to another on its way (that costs a wake-up, and under load
    // a time slice). Never a watch in a loop: that costs more than it saves once other programs
    // keep the processors busy.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(receiveLock_);
            if (!receive_.empty())
                return kDevOk;
            if (!open_.load())
                return kDevErrHandle;
            TakeFromDevice(handle_);
            if (!receive_.empty())
                return kDevOk;
            if (lineLost_.load())
                return kDevErrIo;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return kWaitTimedOut;
        const int32_t rc = DevWaitReceive(handle_, static_cast<int>(left.count()));
        if (rc < 0)
            return rc;
    }
}

void TSerialPort::OnDeviceEvent(uint8_t handle, uint32_t kind, uint32_t data, void* user)
{
    if (kind != kDevEventDataArrived || user == nullptr)
        return;
    static_cast<TSerialPort*>(user)->ReceiveAll(handle, (data & kDevMaskLineLost) != 0);
}

void TSerialPort::ReceiveAll(uint8_t handle, bool lineLost)
{
    std::lock_guard<std::mutex> guard(receiveLock_);
    if (lineLost)
        lineLost_.store(true);
    TakeFromDevice(handle);
}

void TSerialPort::TakeFromDevice(uint8_t handle)
{
    uint16_t count = 0;
    do {
        const size_t before = receive_.size();
        receive_.resize(before + kReceiveStep);
        count = 0;
        const int32_t rc = DevRead(handle, receive_.data() + before, kReceiveStep, &count);
        if (rc != kDevOk) {
            count = 0;
            if (rc == kDevErrIo)
                lineLost_.store(true);
        }
        receive_.resize(before + count);
    } while (count == kReceiveStep);
}

std::string TSerialPort::GetPortName() const
{
    const std::string device = OptionValue(GetDeviceText(), "device");
    return device.size() > kDriverPrefix.size() ? device.substr(kDriverPrefix.size()) : std::string();
}

std::string TSerialPort::GetSettingsText() const
{
    const std::string text = GetDeviceText();
    std::string settings;
    if (auto v = OptFind(text, "baud"))
        settings += *v;
    if (auto v = OptFind(text, "data"))
        settings += "," + std::string(*v);
    if (auto v = OptFind(text, "parity"))
        settings += UpperCase(*v);
    if (auto v = OptFind(text, "stop"))
        settings += *v;
    return settings;
}

std::string TSerialPort::GetDeviceText() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return deviceText_;
}

}  // namespace wyx
