// The serial device layer: option texts, device handles, the driver table and I/O dispatch.

#include "serialserver/SerialDevice.h"

#include "serialserver/SerialPortDriver.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace wyx {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Semicolons are skipped along with blanks, so empty entries such as ";;" vanish between pairs.
size_t SkipSeparators(std::string_view text, size_t position)
{
    while (position < text.size() && (IsBlank(text[position]) || text[position] == ';'))
        ++position;
    return position;
}

// Gives a length counted from start, not an end position; an all-blank range gives 0.
size_t TrimmedLength(std::string_view text, size_t start, size_t end)
{
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return end - start;
}

struct FlagValue {
    std::string_view value;
    uint32_t bits;
};

// An exclusive option refuses two different values, while the others combine them:
// "access=r;access=w" gives 0x0003. Only the first count values are real. The padding has bits 0,
// which the mask tests would take as set, so loops must stop at count.
struct FlagOption {
    std::string_view key;
    bool exclusive;
    std::array<FlagValue, 3> values;
    size_t count;
};

// Kept in this order: DevOptionsFromFlags emits in it, so "rw" wins over "r" and "w".
constexpr std::array<FlagOption, 6> kFlagOptions{{
    {"access", false, {{{"rw", 0x0003}, {"r", 0x0001}, {"w", 0x0002}}}, 3},
    {"role", false, {{{"client", 0x0008}, {"server", 0x0004}, {}}}, 2},
    {"callback", true, {{{"enabled", 0x0010}, {"disabled", 0x0020}, {}}}, 2},
    {"read unit", true, {{{"byte", 0x0040}, {"block", 0x0080}, {}}}, 2},
    {"read func", true, {{{"blocking", 0x0400}, {"non-blocking", 0x1000}, {}}}, 2},
    {"write func", true, {{{"blocking", 0x0800}, {"non-blocking", 0x2000}, {}}}, 2},
}};

constexpr size_t kFlagValueMaximum = 256;

// Removes every occurrence of the key from the text and gathers the bits. An unknown value or an
// exclusive conflict returns false, with the text and flags possibly changed already.
bool TakeFlagOption(std::string& text, const FlagOption& option, uint32_t& flags)
{
    std::string value;
    while (OptTake(text, option.key, value, kFlagValueMaximum, true)) {
        const FlagValue* match = nullptr;
        for (size_t i = 0; i < option.count; ++i) {
            if (option.values[i].value == value)
                match = &option.values[i];
        }
        if (!match)
            return false;
        if (option.exclusive) {
            // Repeating the same value is accepted, but "callback=enabled;callback=disabled" fails
            // on the second entry because 0x0010 is already set.
            for (size_t i = 0; i < option.count; ++i) {
                const FlagValue& other = option.values[i];
                if (&other != match && (flags & other.bits) == other.bits)
                    return false;
            }
        }
        flags |= match->bits;
    }
    return true;
}

bool ParseSize(const std::string& value, uint16_t& size)
{
    // Five digits at most keep the sum at 99999 or below, so it cannot overflow before the 65535
    // limit is checked. An empty value is refused rather than read as 0.
    if (value.empty() || value.size() > 5)
        return false;
    uint32_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    if (number > 0xFFFF)
        return false;
    size = static_cast<uint16_t>(number);
    return true;
}

bool TakeSize(std::string& text, std::string_view key, uint16_t& total)
{
    std::string value;
    bool seen = false;
    while (OptTake(text, key, value, kFlagValueMaximum, true)) {
        uint16_t size = 0;
        if (!ParseSize(value, size))
            return false;
        // A repeat is allowed only while the total is still 0: "0" then "512" gives 512, but "512"
        // then "0" fails. With a total that starts at 0, the addition below therefore cannot wrap.
        if (seen && total != 0)
            return false;
        total = static_cast<uint16_t>(total + size);
        seen = true;
    }
    return true;
}

// The handle table. A slot is reserved while its driver opens, filled once the open succeeded,
// and marked closing while DevClose waits for the calls still running on it.
struct HandleSlot {
    uint8_t driver = 0;
    DeviceObject* object = nullptr;
    bool reserved = false;
    bool closing = false;
    // Counts the calls now running on the object; DevClose waits for 0 before the driver may close
    // it.
    int users = 0;
};

struct DeviceLayer {
    std::mutex tableLock;  // guards slots and lastHandle
    std::condition_variable usersDone;
    std::array<HandleSlot, kDevHandleCount> slots;
    uint8_t lastHandle = 0;
    // Read without the table lock. DevInit sets it last, so whoever sees true also sees the driver
    // table, which stays unchanged afterwards.
    std::atomic<bool> initialised{false};
    std::array<const DeviceDriver*, kDevDriverCount> drivers{};
};

DeviceLayer& Layer()
{
    static DeviceLayer layer;
    return layer;
}

// Lookup under the table lock: the slot's live object or a result code.
int32_t LookupLocked(DeviceLayer& layer, uint8_t handle, HandleSlot*& slot)
{
    // The caller must hold tableLock. On an error the slot pointer is left untouched, which lets
    // HandleUse recognise by its null pointer that it has nothing to release.
    if (handle >= kDevHandleCount)
        return kDevErrHandle;
    HandleSlot& s = layer.slots[handle];
    if (!s.object || s.closing || s.object->valid != 1 || s.object->handle != handle)
        return kDevErrHandle;
    slot = &s;
    return kDevOk;
}

// Keeps a handle's object alive for the length of one read or write.
class HandleUse {
public:
    explicit HandleUse(uint8_t handle)
    {
        DeviceLayer& layer = Layer();
        if (!layer.initialised) {
            code_ = kDevErrNotInit;
            return;
        }
        // Lookup and count happen under one lock, so DevClose either sees this user or has already
        // marked the slot closing and the lookup fails.
        std::lock_guard<std::mutex> guard(layer.tableLock);
        code_ = LookupLocked(layer, handle, slot_);
        if (code_ == kDevOk)
            ++slot_->users;
    }
    ~HandleUse()
    {
        if (!slot_)
            return;
        DeviceLayer& layer = Layer();
        std::lock_guard<std::mutex> guard(layer.tableLock);
        if (--slot_->users == 0)
            layer.usersDone.notify_all();
    }
    HandleUse(const HandleUse&) = delete;
    HandleUse& operator=(const HandleUse&) = delete;

    int32_t Code() const { return code_; }
    // Valid only when Code() is kDevOk, since the slot pointer is null otherwise. No lock is
    // needed here: the user count keeps DevClose from clearing the slot.
    DeviceObject* Object() const { return slot_->object; }
    const DeviceDriver& Driver() const { return *Layer().drivers[slot_->driver]; }

private:
    int32_t code_ = kDevErrHandle;
    HandleSlot* slot_ = nullptr;
};

// Matches by case-sensitive prefix, so a driver that reports "tty" would take "ttyS0". The lowest
// index wins when several match, and capabilities are written only on a match.
int FindDriver(const DeviceLayer& layer, std::string_view device, uint32_t& capabilities)
{
    for (int i = 0; i < kDevDriverCount; ++i) {
        const DeviceDriver* driver = layer.drivers[i];
        if (!driver || !driver->info)
            continue;
        std::string name;
        uint32_t caps = 0;
        driver->info(name, caps);
        if (name.size() <= device.size() && device.substr(0, name.size()) == name) {
            capabilities = caps;
            return i;
        }
    }
    return -1;
}

// Searches in a circle from the slot after the last one handed out, so a number just closed is not
// reused until the others have been tried. With lastHandle 0 the search starts at 1 and ends at 0.
// The reserved mark keeps simultaneous opens apart while the driver works without the lock.
int ReserveHandle(DeviceLayer& layer, uint8_t* handleOut)
{
    std::lock_guard<std::mutex> guard(layer.tableLock);
    for (int i = 0; i < kDevHandleCount; ++i) {
        const int handle = (layer.lastHandle + 1 + i) % kDevHandleCount;
        HandleSlot& slot = layer.slots[handle];
        if (slot.object || slot.reserved)
            continue;
        slot.reserved = true;
        layer.lastHandle = static_cast<uint8_t>(handle);
        *handleOut = static_cast<uint8_t>(handle);
        return handle;
    }
    return -1;
}

}  // namespace

// Finds the next "key = value" entry as offsets into the text. For "a = b ;c=d" from 0, the key is
// at 0 with length 1, the value at 4 with length 1, and next is 7, the start of "c". A missing '='
// ends the scan, and an empty value is a valid pair of length 0.
std::optional<OptPair> OptNextPair(std::string_view text, size_t position)
{
    const size_t keyStart = SkipSeparators(text, position);
    if (keyStart >= text.size())
        return std::nullopt;
    const size_t equals = text.find('=', keyStart);
    if (equals == std::string_view::npos)
        return std::nullopt;
    OptPair pair;
    pair.keyStart = keyStart;
    pair.keyLength = TrimmedLength(text, keyStart, equals);
    size_t valueStart = equals + 1;
    while (valueStart < text.size() && IsBlank(text[valueStart]))
        ++valueStart;
    size_t valueEnd = text.find(';', valueStart);
    if (valueEnd == std::string_view::npos)
        valueEnd = text.size();
    pair.valueStart = valueStart;
    pair.valueLength = TrimmedLength(text, valueStart, valueEnd);
    pair.next = valueEnd < text.size() ? valueEnd + 1 : valueEnd;
    return pair;
}

// Returns a view of the first exact match, valid only while the caller's text exists and stays
// unchanged.
std::optional<std::string_view> OptFind(std::string_view text, std::string_view key)
{
    size_t position = 0;
    while (auto pair = OptNextPair(text, position)) {
        if (text.substr(pair->keyStart, pair->keyLength) == key)
            return text.substr(pair->valueStart, pair->valueLength);
        position = pair->next;
    }
    return std::nullopt;
}

// A value longer than maximum is shortened without an error. With cut set, repeated calls walk
// through duplicate keys; without it they would find the same pair again.
bool OptTake(std::string& text, std::string_view key, std::string& value, size_t maximum, bool cut)
{
    value.clear();
    size_t position = 0;
    while (auto pair = OptNextPair(text, position)) {
        if (std::string_view(text).substr(pair->keyStart, pair->keyLength) != key) {
            position = pair->next;
            continue;
        }
        value = text.substr(pair->valueStart, std::min(pair->valueLength, maximum));
        if (cut) {
            // The separators after the pair go too, so taking b from "a=1; b=2; c=3" leaves "a=1;
            // c=3". The resize then trims trailing blanks but leaves a final semicolon.
            const size_t end = SkipSeparators(text, pair->next);
            text.erase(pair->keyStart, end - pair->keyStart);
            text.resize(TrimmedLength(text, 0, text.size()));
        }
        return true;
    }
    return false;
}

// Strips the options known here and leaves the rest for the driver: "device=x;access=r;rx
// buffer=512" becomes "device=x;" with flags 0x0001 and receiveSize 512. After a failure the text
// may be partly stripped.
bool OptParseFlags(std::string& text, uint32_t& flags, uint16_t& receiveSize, uint16_t& ringSize)
{
    flags = 0;
    receiveSize = 0;
    ringSize = 0;
    for (const FlagOption& option : kFlagOptions) {
        if (!TakeFlagOption(text, option, flags))
            return false;
    }
    return TakeSize(text, "rx buffer", receiveSize) && TakeSize(text, "tx buffer", ringSize);
}

void DevInit()
{
    DeviceLayer& layer = Layer();
    std::lock_guard<std::mutex> guard(layer.tableLock);
    // A second call must not reset the table, since that would lose the objects of open handles.
    if (layer.initialised)
        return;
    layer.slots = {};
    layer.drivers = {};
    layer.drivers[1] = &SerialPortDriver();
    layer.initialised = true;
}

namespace {
// Kept per thread, so opens running at the same time do not overwrite each other's reasons.
thread_local TDevOpenFailure t_openFailure = TDevOpenFailure::None;
}  // namespace

TDevOpenFailure DevLastOpenFailure()
{
    return t_openFailure;
}

void DevSetOpenFailure(TDevOpenFailure reason)
{
    t_openFailure = reason;
}

// Checks the options, reserves a slot, lets the driver open, then publishes the object. The handle
// number is stored before the driver's open, so the caller must go by the result code and not by
// the stored number.
int32_t DevOpen(uint8_t* handleOut, std::string_view options, DeviceCallback callback, void* user)
{
    t_openFailure = TDevOpenFailure::None;
    DeviceLayer& layer = Layer();
    if (!layer.initialised)
        return kDevErrNotInit;
    if (!handleOut)
        return kDevErrNullPointer;

    // Parsing removes entries, so it works on a private copy; the driver later receives what is
    // left of it.
    std::string copy;
    try {
        copy.assign(options);
    } catch (const std::bad_alloc&) {
        return kDevErrNoRoom;
    }
    uint32_t flags = 0;
    uint16_t receiveSize = 0;
    uint16_t ringSize = 0;
    if (!OptParseFlags(copy, flags, receiveSize, ringSize))
        return kDevErrOptions;
    const auto device = OptFind(copy, "device");
    if (!device)
        return kDevErrOpen;
    uint32_t capabilities = 0;
    const int driverIndex = FindDriver(layer, *device, capabilities);
    if (driverIndex < 0)
        return kDevErrNoDriver;
    // Any requested bit the driver does not report is refused before a slot is taken.
    if ((flags & ~capabilities) != 0)
        return kDevErrOptions;

    const int handle = ReserveHandle(layer, handleOut);
    if (handle < 0)
        return kDevErrNoHandle;
    const DeviceDriver& driver = *layer.drivers[driverIndex];
    // Each failure after the reservation must run this, or the slot would stay unavailable for
    // good.
    auto release = [&] {
        std::lock_guard<std::mutex> guard(layer.tableLock);
        layer.slots[handle].reserved = false;
    };
    if (!driver.open || !driver.close) {
        release();
        return kDevErrOpen;
    }
    // A supplied callback switches the callback option on by itself, unless it was disabled
    // explicitly or the driver lacks it.
    if (callback && !(flags & kOptCallbackDisabled) && (capabilities & kOptCallbackEnabled))
        flags |= kOptCallbackEnabled;

    DeviceObject* object = nullptr;
    // Runs without tableLock, so a slow open does not hold up calls on other handles; the
    // reservation protects the slot meanwhile.
    const int32_t result = driver.open(&object, copy, flags, receiveSize, ringSize,
                                       static_cast<uint8_t>(handle), callback, user);
    if (result != kDevOk || !object) {
        release();
        // Keeps a more exact reason set during the open, and makes sure a failed driver open does
        // not end with None.
        if (t_openFailure == TDevOpenFailure::None)
            t_openFailure = TDevOpenFailure::Other;
        return result != kDevOk ? result : kDevErrOpen;
    }
    {
        std::lock_guard<std::mutex> guard(layer.tableLock);
        HandleSlot& slot = layer.slots[handle];
        slot.driver = static_cast<uint8_t>(driverIndex);
        slot.object = object;
        slot.reserved = false;
        slot.closing = false;
        slot.users = 0;
    }
    // Starts only after the slot is filled, so a call on this handle triggered by the start can
    // already find the object.
    if (driver.control)
        driver.control(object, kDevControlStart);
    return kDevOk;
}

// A null buffer is accepted for length 0, but countOut is required even then.
int32_t DevRead(uint8_t handle, char* buffer, uint16_t length, uint16_t* countOut)
{
    if ((length > 0 && !buffer) || !countOut)
        return kDevErrNullPointer;
    // Lives until the return, so the object cannot be closed during the driver's read.
    HandleUse use(handle);
    if (use.Code() != kDevOk)
        return use.Code();
    if (!use.Driver().read)
        return kDevErrOptions;
    return use.Driver().read(use.Object(), buffer, length, countOut);
}

int32_t DevWrite(uint8_t handle, const char* data, uint16_t length)
{
    if (length > 0 && !data)
        return kDevErrNullPointer;
    HandleUse use(handle);
    if (use.Code() != kDevOk)
        return use.Code();
    if (!use.Driver().write)
        return kDevErrOptions;
    return use.Driver().write(use.Object(), data, length);
}

int32_t DevWaitReceive(uint8_t handle, int timeoutMs)
{
    // A waiting call counts as a user as well, so DevClose has to cancel it and let it return.
    HandleUse use(handle);
    if (use.Code() != kDevOk)
        return use.Code();
    if (!use.Driver().wait)
        return kDevErrOptions;
    return use.Driver().wait(use.Object(), timeoutMs);
}

// Marks the slot closing, cancels running calls, waits for them, closes the object and then frees
// the slot. It must not be called from inside a read, write or wait on the same handle, because it
// would wait for its own caller.
int32_t DevClose(uint8_t handle)
{
    DeviceLayer& layer = Layer();
    if (!layer.initialised)
        return kDevErrNotInit;
    HandleSlot* slot = nullptr;
    {
        std::lock_guard<std::mutex> guard(layer.tableLock);
        const int32_t code = LookupLocked(layer, handle, slot);
        if (code != kDevOk)
            return code;
        // From here new calls and a second DevClose get an error from the lookup, so the user
        // count can only fall.
        slot->closing = true;
    }
    const DeviceDriver& driver = *layer.drivers[slot->driver];
    DeviceObject* object = slot->object;
    // Blocked reads and writes on this handle return first; only then may the object go.
    if (driver.control)
        driver.control(object, kDevControlCancel);
    {
        std::unique_lock<std::mutex> lock(layer.tableLock);
        layer.usersDone.wait(lock, [slot] { return slot->users == 0; });
    }
    // The object pointer stays in the slot during the close, which keeps ReserveHandle from giving
    // the number to a new open too early.
    driver.close(object);
    std::lock_guard<std::mutex> guard(layer.tableLock);
    *slot = HandleSlot{};
    return kDevOk;
}

// Turns flags back into option text: 0x0013 gives "access=rw;callback=enabled;". Bits that match
// no option are ignored. On an error the text keeps the entries written so far.
int32_t DevOptionsFromFlags(uint32_t flags, std::string* text, size_t size)
{
    if (!text)
        return kDevErrNullPointer;
    text->clear();
    for (const FlagOption& option : kFlagOptions) {
        bool produced = false;
        for (size_t i = 0; i < option.count; ++i) {
            const FlagValue& value = option.values[i];
            if ((flags & value.bits) != value.bits)
                continue;
            // Two values of one exclusive option, such as 0x0030 for callback, cannot be expressed
            // and end the conversion.
            if (produced && option.exclusive)
                return kDevErrOptions;
            const size_t roomLeft = size > text->size() ? size - text->size() : 0;
            // The 2 stands for '=' and ';', and equality is refused, so one character always stays
            // free: "access=rw;" has 10 characters and needs a size of at least 11.
            if (option.key.size() + value.value.size() + 2 >= roomLeft)
                return kDevErrNoRoom;
            text->append(option.key).append("=").append(value.value).append(";");
            // Clearing the bits keeps "rw" from being followed by "r" and "w", whose bits it
            // contains.
            flags &= ~value.bits;
            produced = true;
        }
    }
    return kDevOk;
}

}  // namespace wyx
