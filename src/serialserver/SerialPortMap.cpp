/*
 * Turns port names into device paths by joining two sources: a table filled from the settings and
 * a fresh scan of the system's device folder. A look-up of one name tries the table first and
 * scans only when that does not settle it, so a configured path hides a listed one. Methods that
 * touch the table or the roots take lock_ themselves and the mutex is not recursive, so a method
 * must let go of its guard before it calls another. The scan runs without the lock, on copied root
 * paths.
 */
#include "serialserver/SerialPortMap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Convert.h"

namespace wyx {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // The strict ">" asks for at least one character after the prefix: "ttyUSB0" matches "ttyUSB",
    // the bare "ttyUSB" does not.
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A ttyS node exists for every possible UART; "type" 0 means no UART answered at that address.
bool IsRealUart(const std::filesystem::path& node)
{
    std::ifstream in(node / "type");
    int type = 0;
    // A missing attribute and one that does not start with a number both count as no UART.
    return in && (in >> type) && type != 0;
}

void SortEntries(std::vector<TSerialPortEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const TSerialPortEntry& a, const TSerialPortEntry& b) {
        return CompareText(a.name, b.name) < 0;
    });
}

}  // namespace

std::vector<TSerialPortEntry> ScanSerialDevices(const std::string& sysRoot, const std::string& devRoot)
{
    std::vector<TSerialPortEntry> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(sysRoot, ec);
    // The error_code overload reports a root that cannot be opened here instead of throwing, and
    // the caller gets an empty list.
    if (ec)
        return found;
    for (const auto& node : it) {
        const std::string name = node.path().filename().string();
        const bool usb = StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM");
        // Only ttyS nodes have their "type" read; USB nodes are taken by name alone.
        if (!usb && !(StartsWith(name, "ttyS") && IsRealUart(node.path())))
            continue;
        // Only the port name is upper-cased. File names are case-sensitive, so ttyUSB0 becomes
        // TTYUSB0 with the path /dev/ttyUSB0.
        found.push_back({UpperCase(name), devRoot + "/" + name, false});
    }
    SortEntries(found);
    return found;
}

bool TSerialPortMap::SetDevice(std::string_view name, std::string_view device)
{
    if (name.empty())
        return false;
    if (device.empty()) {
        // Must run before the guard below is taken, because RemoveDevice locks the same mutex. The
        // result is true even when the name was not configured.
        RemoveDevice(name);
        return true;
    }
    // The device travels in an option text, where ";" would end it early.
    if (device.front() != '/' || device.find_first_of(std::string_view(";\0", 2)) != std::string_view::npos)
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    // Replacing in place keeps one entry per name: "com1" after "COM1" changes the device and
    // leaves the first spelling.
    for (auto& entry : configured_) {
        if (SameText(entry.name, name)) {
            entry.device = std::string(device);
            return true;
        }
    }
    configured_.push_back({std::string(name), std::string(device), true});
    return true;
}

bool TSerialPortMap::AddPortWithoutDevice(std::string_view name)
{
    if (name.empty())
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& entry : configured_)
        if (SameText(entry.name, name))
            return true;
    configured_.push_back({std::string(name), std::string(), true});
    return true;
}

void TSerialPortMap::RemoveDevice(std::string_view name)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(configured_, [&](const TSerialPortEntry& e) { return SameText(e.name, name); });
}

void TSerialPortMap::ClearConfigured()
{
    std::lock_guard<std::mutex> guard(lock_);
    configured_.clear();
}

std::vector<TSerialPortEntry> TSerialPortMap::GetConfigured() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return configured_;
}

void TSerialPortMap::SetSystemRoots(std::string sysRoot, std::string devRoot)
{
    std::lock_guard<std::mutex> guard(lock_);
    sysRoot_ = std::move(sysRoot);
    devRoot_ = std::move(devRoot);
}

std::vector<TSerialPortEntry> TSerialPortMap::GetSystemPorts() const
{
    std::string sysRoot, devRoot;
    {
        std::lock_guard<std::mutex> guard(lock_);
        sysRoot = sysRoot_;
        devRoot = devRoot_;
    }
    return ScanSerialDevices(sysRoot, devRoot);
}

std::string TSerialPortMap::GetDevice(std::string_view name) const
{
    if (name.empty())
        return {};
    {
        std::lock_guard<std::mutex> guard(lock_);
        // An entry without a device does not end the look-up; its name is then sought among the
        // system's ports.
        for (const auto& entry : configured_)
            if (SameText(entry.name, name) && !entry.device.empty())
                return entry.device;
    }
    for (const auto& entry : GetSystemPorts())
        if (SameText(entry.name, name))
            return entry.device;
    return {};
}

bool TSerialPortMap::IsKnown(std::string_view name) const
{
    if (name.empty())
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& entry : configured_)
            if (SameText(entry.name, name))
                return true;
    }
    // The block above has released the lock, which GetDevice takes again.
    return !GetDevice(name).empty();
}

TPortDevice TSerialPortMap::GetDeviceState(std::string_view name, std::string& device) const
{
    device.clear();
    if (name.empty())
        return TPortDevice::NoSuchPort;
    bool configured = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& entry : configured_) {
            if (SameText(entry.name, name)) {
                configured = true;
                device = entry.device;
                break;
            }
        }
    }
    // Reached with an empty path both for an unconfigured name and for a configured port without a
    // device; the flag tells them apart below.
    if (device.empty())
        for (const auto& entry : GetSystemPorts())
            if (SameText(entry.name, name))
                device = entry.device;
    if (device.empty())
        return configured ? TPortDevice::NoneSet : TPortDevice::NoSuchPort;
    // Only "not there" counts as missing: a device that cannot be looked at (no permission) is
    // there, and its open says what is wrong.
    struct stat st {};
    // stat follows symbolic links, so a link whose target has gone gives ENOENT and counts as
    // missing too.
    if (::stat(device.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return TPortDevice::Missing;
    return TPortDevice::Present;
}

std::vector<TSerialPortEntry> TSerialPortMap::GetEntries() const
{
    // A private copy, so the merge below needs no lock and leaves the table as it is.
    std::vector<TSerialPortEntry> entries = GetConfigured();
    for (auto& entry : GetSystemPorts()) {
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&](const TSerialPortEntry& e) { return SameText(e.name, entry.name); });
        if (same == entries.end())
            entries.push_back(std::move(entry));
        else if (same->device.empty())
            same->device = entry.device;
    }
    SortEntries(entries);
    return entries;
}

TSerialPortMap& SerialPortMap()
{
    static TSerialPortMap map;
    return map;
}

}  // namespace wyx
