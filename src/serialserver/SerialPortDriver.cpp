// The "serialport" driver: termios device, reader and writer threads, transmit ring.

#include "serialserver/SerialPortDriver.h"

#include "foundation/MutexSlots.h"
#include "serialserver/SerialLineSettings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wyx {

namespace {

// Implements a serial driver over a termios descriptor and hands it out as a table of functions.
// An open takes the device for itself, applies the line settings and starts up to two threads; all
// of them share one SerialPortObject. Received bytes go from the device to a queue or, in byte
// mode, straight to the callback; without a reader thread, SerialRead reads the device itself.
// Written bytes go out in the caller's thread or through a ring that the writer thread empties.
// The reader waits until the start code arrives through SerialControl, and one stop flag with one
// event descriptor ends every wait at close.
constexpr std::string_view kDriverName = "serialport";
constexpr std::string_view kDevicePrefix = "serialport:";
// The receive queue of block mode holds at least this much, like a serial driver's input queue.
constexpr size_t kMinimumQueueSize = 4096;
constexpr size_t kByteModeBuffer = 4;
// Bounds the retry rate in WriteSync when poll reports room that write cannot use.
constexpr int kFullLinePauseMs = 10;

// State of one open port, shared by the callers and both threads. Flags, sizes, callback and
// descriptors are set before the threads start, so the threads read them without a lock; what
// changes later is atomic or has its own lock.
struct SerialPortObject : DeviceObject {
    uint32_t flags = 0;
    DeviceCallback callback = nullptr;
    void* user = nullptr;
    int fd = -1;
    int stopFd = -1;   // signalled once at close and never reset: wakes every wait
    int spaceFd = -1;  // the receive queue has room again
    int dataFd = -1;   // the reader thread queued bytes or found the line gone (for SerialWaitReceive)
    std::atomic<bool> stopping{false};
    // Set by whichever thread's read or write finds the line gone, and not cleared while the
    // object lives.
    std::atomic<bool> lineLost{false};

    // Callbacks start once the layer has put the object in its handle slot.
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool started = false;

    // Transmit ring: ringCount and ringStart change only under the ring mutex (a mutex slot).
    bool hasRingMutex = false;
    uint16_t ringSlot = 0;
    // Counts bytes still being sent as well as those waiting; the writer lowers it only after
    // sending, which keeps WriteRing out of that part of the ring.
    uint16_t ringCount = 0;
    uint16_t ringStart = 0;
    uint16_t ringSize = 0;
    std::vector<char> ring;
    // The ring's semaphore (maximum count 1).
    std::mutex ringSignalLock;
    std::condition_variable ringSignal;
    // A flag, not a count: several writes before the writer wakes leave one signal, and the writer
    // then takes everything in the ring at once.
    bool ringSignalled = false;

    // Receive queue of block mode, filled by the reader thread and drained by SerialRead.
    bool hasQueue = false;
    // Guards queue, queueStart and queueCount. The reader thread and a caller in SerialWaitReceive
    // can both fill the queue, so the device read also happens under this lock to keep the bytes
    // in order.
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::vector<char> queue;
    // The queued bytes start here and run for queueCount bytes, wrapping at the end of queue.
    size_t queueStart = 0;
    size_t queueCount = 0;

    uint16_t receiveSize = 0;
    std::vector<char> receiveBuffer;  // read unit byte

    std::thread reader;
    std::thread writer;

    // Closes only the event descriptors. The device descriptor belongs to Finish, which must first
    // join the threads that use it.
    ~SerialPortObject()
    {
        if (stopFd >= 0)
            close(stopFd);
        if (spaceFd >= 0)
            close(spaceFd);
        if (dataFd >= 0)
            close(dataFd);
    }
};

SerialPortObject* Port(DeviceObject* object)
{
    return static_cast<SerialPortObject*>(object);
}

// Accepts reading, writing or both, with no bit outside the driver's capabilities. Each direction
// in use needs exactly one choice from each of its pairs; byte-mode reading needs no blocking
// choice. For example, block reading with both the blocking and the non-blocking bit is refused,
// as is block reading with neither.
bool FlagsValid(uint32_t flags)
{
    const bool read = flags & kOptAccessRead;
    const bool write = flags & kOptAccessWrite;
    if (!read && !write)
        return false;
    if ((flags & ~kSerialPortCapabilities) != 0)
        return false;
    auto exactlyOne = [flags](uint32_t a, uint32_t b) { return ((flags & a) != 0) != ((flags & b) != 0); };
    if (read) {
        if (!exactlyOne(kOptReadUnitByte, kOptReadUnitBlock))
            return false;
        if ((flags & kOptReadUnitBlock) && !exactlyOne(kOptReadFuncBlocking, kOptReadFuncNonBlocking))
            return false;
    }
    if (write && !exactlyOne(kOptWriteFuncBlocking, kOptWriteFuncNonBlocking))
        return false;
    return true;
}

// Both bits must be set, because FlagsValid lets the non-blocking write bit through on a port that
// is opened for reading only.
bool UsesRing(uint32_t flags)
{
    return (flags & (kOptAccessWrite | kOptWriteFuncNonBlocking)) ==
           (kOptAccessWrite | kOptWriteFuncNonBlocking);
}

// Adds one to the event counter, which stays readable until drained. A signal sent before the
// other side reaches poll is therefore not lost.
void Signal(int eventFd)
{
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(eventFd, &one, sizeof one);
}

// Resets the counter to zero in one read, however many signals it holds. The descriptors are
// non-blocking, so draining an empty one returns at once.
void Drain(int eventFd)
{
    uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(eventFd, &value, sizeof value);
}

enum class Wait { Ready, Stopping, Failed };

// Waits without time-out until the device is ready for events (or in error) or the port closes.
Wait WaitReady(const SerialPortObject& port, short events)
{
    for (;;) {
        pollfd fds[2] = {{port.fd, events, 0}, {port.stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        // The stop event is tested first, so closing wins over a device that is ready at the same
        // moment.
        if (fds[1].revents)
            return Wait::Stopping;
        // Errors and hang-ups count as ready too; the read or write that follows finds out which
        // it is.
        if (fds[0].revents)
            return Wait::Ready;
    }
}

// Waits a moment unless the port closes.
Wait Pause(const SerialPortObject& port)
{
    pollfd stop{port.stopFd, POLLIN, 0};
    // Only the stop event gives a positive result; the time-out, and a failed poll as well, let
    // the caller try again.
    return poll(&stop, 1, kFullLinePauseMs) > 0 ? Wait::Stopping : Wait::Ready;
}

// Sends all bytes, waiting as long as the line asks (writes never time out).
int32_t WriteSync(SerialPortObject& port, const char* data, size_t length)
{
    size_t sent = 0;
    bool saidReady = false;
    while (sent < length) {
        const ssize_t n = ::write(port.fd, data + sent, length - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            // Progress clears the mark, so only a second refusal in a row costs a pause.
            saidReady = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN) {
            // Some terminals (pseudo-terminals among them) report room that a write then cannot
            // use; without the pause this would spin for as long as the far end does not read.
            if (saidReady && Pause(port) == Wait::Stopping)
                return kDevErrHandle;
            saidReady = true;
            const Wait w = WaitReady(port, POLLOUT);
            if (w == Wait::Stopping)
                return kDevErrHandle;
            if (w == Wait::Failed)
                return kDevErrIo;
            continue;
        }
        port.lineLost = true;
        return kDevErrIo;
    }
    return kDevOk;
}

// --- Reader thread ---------------------------------------------------------------------------

bool WaitForStart(SerialPortObject& port)
{
    std::unique_lock<std::mutex> lock(port.gateLock);
    port.gateChanged.wait(lock, [&] { return port.started || port.stopping; });
    return !port.stopping;
}

// Moves what the device holds into the receive queue. Sets lineLost when the line is gone.
bool FillQueue(SerialPortObject& port)
{
    bool got = false;
    std::lock_guard<std::mutex> guard(port.queueLock);
    const size_t capacity = port.queue.size();
    while (port.queueCount < capacity) {
        const size_t tail = (port.queueStart + port.queueCount) % capacity;
        // Limits one read to the free space and to the stretch before the wrap. With capacity
        // 4096, start 4000 and count 50, the tail is 4050 and the chunk 46; if the read fills it,
        // the next round reads up to 4000 bytes at index 0.
        const size_t chunk = std::min(capacity - port.queueCount, capacity - tail);
        const ssize_t n = ::read(port.fd, port.queue.data() + tail, chunk);
        if (n > 0) {
            port.queueCount += static_cast<size_t>(n);
            got = true;
            // Less than asked for: the device had no more just now. What comes later wakes the
            // reader's poll, so it costs no read that only reports there is nothing.
            if (static_cast<size_t>(n) < chunk)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        port.lineLost = true;  // end of file (hang-up) or an I/O error
        break;
    }
    // A lost line must wake blocking readers too, or they would wait for bytes that cannot come.
    if (got || port.lineLost)
        port.queueChanged.notify_all();
    return got;
}

// Makes one callback for each batch this thread queues and a last one when the line is lost. Bytes
// that a caller of SerialWaitReceive moved first bring no callback here.
void ReaderBlockMode(SerialPortObject& port)
{
    while (!port.stopping) {
        bool room = false;
        {
            std::lock_guard<std::mutex> guard(port.queueLock);
            room = port.queueCount < port.queue.size();
        }
        pollfd fds[3] = {{port.stopFd, POLLIN, 0}, {port.spaceFd, POLLIN, 0}, {port.fd, POLLIN, 0}};
        // The device stands last so that it can be left out while the queue is full; its unread
        // bytes would otherwise end every poll at once and the loop would spin. ReadQueue then
        // signals spaceFd to have the device watched again.
        if (poll(fds, room ? 3 : 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            // Goes on instead of returning, so that the loss is still signalled and reported
            // below.
            port.lineLost = true;
        }
        if (fds[0].revents)
            return;
        if (fds[1].revents)
            Drain(port.spaceFd);
        const bool got = room && fds[2].revents && FillQueue(port);
        if (got || port.lineLost)
            Signal(port.dataFd);  // a caller waiting in SerialWaitReceive looks again
        if (port.lineLost) {
            // Bytes that came just before the loss are announced in the same callback, as no
            // further one follows.
            const uint32_t mask = got ? kDevMaskLineLost | kDevMaskRxChar : kDevMaskLineLost;
            port.callback(port.handle, kDevEventDataArrived, mask, port.user);
            return;
        }
        if (got)
            port.callback(port.handle, kDevEventDataArrived, kDevMaskRxChar, port.user);
    }
}

void ReaderByteMode(SerialPortObject& port)
{
    char small[kByteModeBuffer];
    char* buffer = port.receiveSize > 0 ? port.receiveBuffer.data() : small;
    const size_t size = port.receiveSize > 0 ? port.receiveSize : kByteModeBuffer;
    while (!port.stopping) {
        const Wait w = WaitReady(port, POLLIN);
        if (w == Wait::Stopping)
            return;
        const ssize_t n = w == Wait::Ready ? ::read(port.fd, buffer, size) : -1;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            port.lineLost = true;
            return;
        }
        // One callback per byte. The cast keeps the value in 0 to 255: byte 0xFF arrives as 255
        // and is not sign-extended to 0xFFFFFFFF.
        for (ssize_t i = 0; i < n; ++i)
            port.callback(port.handle, kDevEventByte, static_cast<unsigned char>(buffer[i]), port.user);
    }
}

void ReaderThread(SerialPortObject* port)
{
    if (!WaitForStart(*port))
        return;
    if (port->flags & kOptReadUnitByte)
        ReaderByteMode(*port);
    else
        ReaderBlockMode(*port);
}

// --- Writer thread ---------------------------------------------------------------------------

void WriterThread(SerialPortObject* port)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(port->ringSignalLock);
            port->ringSignal.wait(lock, [&] { return port->ringSignalled || port->stopping; });
            if (port->stopping)
                return;
            // Cleared before the ring is read: a write that comes after the snapshot sets it again
            // and brings another round.
            port->ringSignalled = false;
        }
        MutexSlotLock(port->ringSlot);
        const uint16_t n = port->ringCount;
        const uint16_t s = port->ringStart;
        MutexSlotUnlock(port->ringSlot);
        // Happens when an earlier round already took the bytes this signal stood for. It also
        // keeps a ring of size 0 away from the modulo below.
        if (n == 0)
            continue;

        const size_t size = port->ringSize;
        // A run that wraps goes out in two parts. With size 8, start 5 and count 5, three bytes go
        // from index 5 and then two from index 0; the start becomes 2. The second part is skipped
        // if the first fails.
        if (s + n <= size) {
            WriteSync(*port, port->ring.data() + s, n);
        } else if (WriteSync(*port, port->ring.data() + s, size - s) == kDevOk) {
            WriteSync(*port, port->ring.data(), s + n - size);
        }
        // A failed run is dropped: the counters move on as if it had been sent.
        MutexSlotLock(port->ringSlot);
        port->ringCount = static_cast<uint16_t>(port->ringCount - n);
        port->ringStart = static_cast<uint16_t>((s + n) % size);
        const uint32_t left = port->ringCount;
        MutexSlotUnlock(port->ringSlot);
        // Packs the bytes still waiting into the upper half and the bytes of this run into the
        // lower: 3 left after a run of 5 gives 0x00030005.
        if ((port->flags & kOptCallbackEnabled) && port->callback && !port->stopping)
            port->callback(port->handle, kDevEventWritten, (left << 16) | n, port->user);
    }
}

// Queues all of the bytes or none, and does not wait for room. Success means queued, not sent.
int32_t WriteRing(SerialPortObject& port, const char* data, uint16_t length)
{
    if (port.lineLost)
        return kDevErrIo;
    MutexSlotLock(port.ringSlot);
    if (port.ringSize - port.ringCount < length) {
        MutexSlotUnlock(port.ringSlot);
        return kDevErrNoRoom;
    }
    // An empty ring restarts at index 0 and needs one copy. The writer cannot be sending from it,
    // because the count stays above zero until its run is finished.
    if (port.ringCount == 0) {
        port.ringStart = 0;
        std::memcpy(port.ring.data(), data, length);
    } else {
        const size_t position = (port.ringStart + port.ringCount) % port.ringSize;
        // Splits the copy at the end of the ring. With size 8, start 5, count 2 and 3 new bytes,
        // the position is 7: one byte goes there and two go to index 0.
        const size_t first = std::min<size_t>(length, port.ringSize - position);
        std::memcpy(port.ring.data() + position, data, first);
        std::memcpy(port.ring.data(), data + first, length - first);
    }
    port.ringCount = static_cast<uint16_t>(port.ringCount + length);
    MutexSlotUnlock(port.ringSlot);
    {
        // The bytes are counted before the signal is set, so the writer that wakes on it finds
        // them.
        std::lock_guard<std::mutex> guard(port.ringSignalLock);
        port.ringSignalled = true;
    }
    port.ringSignal.notify_one();
    return kDevOk;
}

// --- Reads -----------------------------------------------------------------------------------

int32_t ReadQueue(SerialPortObject& port, char* buffer, uint16_t length, uint16_t* countOut)
{
    std::unique_lock<std::mutex> lock(port.queueLock);
    if (port.flags & kOptReadFuncBlocking) {
        port.queueChanged.wait(lock, [&] {
            return port.queueCount >= length || port.lineLost || port.stopping;
        });
        if (port.stopping)
            return kDevErrHandle;
    }
    // Bytes queued before the loss are handed out first; the error comes only once the queue is
    // empty.
    if (port.queueCount == 0 && port.lineLost)
        return kDevErrIo;
    const size_t capacity = port.queue.size();
    const bool wasFull = port.queueCount == capacity;
    const size_t take = std::min<size_t>(length, port.queueCount);
    const size_t first = std::min(take, capacity - port.queueStart);
    std::memcpy(buffer, port.queue.data() + port.queueStart, first);
    std::memcpy(buffer + first, port.queue.data(), take - first);
    port.queueStart = (port.queueStart + take) % capacity;
    port.queueCount -= take;
    *countOut = static_cast<uint16_t>(take);
    // The reader stops watching the device only when the queue is full, so only a read from a full
    // queue has to wake it.
    if (wasFull && take > 0)
        Signal(port.spaceFd);
    return kDevOk;
}

// Used when no reader thread fills a queue.
int32_t ReadDevice(SerialPortObject& port, char* buffer, uint16_t length, uint16_t* countOut)
{
    const bool blocking = port.flags & kOptReadFuncBlocking;
    // Blocking reads wait for the whole length with callbacks on, else for the first byte.
    const size_t wanted = !blocking ? 0 : (port.flags & kOptCallbackEnabled) ? length : 1;
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(port.fd, buffer + got, length - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            // With 8 bytes at hand and a length of 100, a blocking read returns 8 when callbacks
            // are off and goes on to 100 when they are on.
            if (got >= wanted)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (got >= wanted)
                break;
            const Wait w = WaitReady(port, POLLIN);
            if (w == Wait::Stopping)
                return kDevErrHandle;
            if (w == Wait::Failed)
                return kDevErrIo;
            continue;
        }
        port.lineLost = true;
        // Bytes already read are returned as a success; the loss becomes an error only for a read
        // that got nothing.
        if (got > 0)
            break;
        return kDevErrIo;
    }
    *countOut = static_cast<uint16_t>(got);
    return kDevOk;
}

// --- Open ------------------------------------------------------------------------------------

bool OpenDevice(SerialPortObject& port, std::string& options)
{
    std::string device;
    const size_t maximum = kDevicePrefix.size() + PATH_MAX;
    if (!OptTake(options, "device", device, maximum + 1, true) || device.size() > maximum)
        return false;
    if (device.size() <= kDevicePrefix.size() || device.compare(0, kDevicePrefix.size(), kDevicePrefix) != 0)
        return false;
    const std::string path = device.substr(kDevicePrefix.size());
    // Only absolute device paths: a bare port name must never open a file in the working folder.
    if (path[0] != '/' || path.find('\0') != std::string::npos)
        return false;

    // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK makes the open
    // not wait for carrier and lets the reads and writes return EAGAIN, on which the wait loops
    // depend.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        DevSetOpenFailure(err == ENOENT || err == ENOTDIR || err == ENXIO || err == ENODEV ? TDevOpenFailure::NoDevice
                          : err == EBUSY                                                 ? TDevOpenFailure::Busy
                          : err == EACCES || err == EPERM                                ? TDevOpenFailure::NoAccess
                                                                                         : TDevOpenFailure::Other);
        return false;
    }
    if (!isatty(fd)) {
        DevSetOpenFailure(TDevOpenFailure::NotSerial);
        ::close(fd);
        return false;
    }
    // The flock is what keeps a second opener out: TIOCEXCL does not stop root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        DevSetOpenFailure(errno == EWOULDBLOCK ? TDevOpenFailure::Busy : TDevOpenFailure::Other);
        ::close(fd);
        return false;
    }
    ioctl(fd, TIOCEXCL);
    if (!SerialApplySettings(fd, options)) {
        DevSetOpenFailure(TDevOpenFailure::SettingsRefused);
        // Exclusive mode belongs to the terminal and not to this descriptor, so it is taken back
        // before the close.
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        return false;
    }
    port.fd = fd;
    return true;
}

// On false a thread may already run, so the caller has to go through SerialClose.
bool StartThreads(SerialPortObject& port)
{
    try {
        if (UsesRing(port.flags)) {
            if (!MutexSlotCreate("", port.ringSlot))
                return false;
            port.hasRingMutex = true;
            port.writer = std::thread(WriterThread, &port);
        }
        if (port.callback && (port.flags & (kOptAccessRead | kOptCallbackEnabled)) ==
                                 (kOptAccessRead | kOptCallbackEnabled)) {
            // Set before the thread starts. Without a callback and its flag there is no queue,
            // even in block mode, and SerialWaitReceive refuses the port.
            port.hasQueue = (port.flags & kOptReadUnitBlock) != 0;
            port.reader = std::thread(ReaderThread, &port);
        }
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Ends every wait but frees nothing. The flag is set before the wake-ups so that each woken thread
// sees it, and it is not reset: the port cannot be used again.
void Cancel(SerialPortObject& port)
{
    port.stopping = true;
    Signal(port.stopFd);
    // Take each lock once so that no waiter misses the flag between its test and its wait.
    { std::lock_guard<std::mutex> guard(port.gateLock); }
    port.gateChanged.notify_all();
    { std::lock_guard<std::mutex> guard(port.ringSignalLock); }
    port.ringSignal.notify_all();
    { std::lock_guard<std::mutex> guard(port.queueLock); }
    port.queueChanged.notify_all();
}

// Joins the threads, closes the device and frees the object.
void Finish(SerialPortObject* port)
{
    if (port->reader.joinable())
        port->reader.join();
    if (port->writer.joinable())
        port->writer.join();
    if (port->hasRingMutex)
        MutexSlotClose(port->ringSlot);
    if (port->fd >= 0) {
        // Drops bytes not yet sent or read, so the close does not wait for output to drain.
        tcflush(port->fd, TCIOFLUSH);
        ioctl(port->fd, TIOCNXCL);
        ::close(port->fd);
        port->fd = -1;
    }
    port->valid = 0;
    delete port;
}

}  // namespace

void SerialInfo(std::string& name, uint32_t& capabilities)
{
    name = kDriverName;
    capabilities = kSerialPortCapabilities;
}

int32_t SerialOpen(DeviceObject** objectOut, std::string& options, uint32_t flags, uint16_t receiveSize,
                   uint16_t ringSize, uint8_t handle, DeviceCallback callback, void* user)
{
    if (!objectOut)
        return kDevErrNullPointer;
    *objectOut = nullptr;
    if (!FlagsValid(flags))
        return kDevErrOptions;

    auto* port = new (std::nothrow) SerialPortObject;
    if (!port)
        return kDevErrNoRoom;
    port->valid = 1;
    port->handle = handle;
    port->flags = flags;
    port->ringSize = UsesRing(flags) ? ringSize : 0;
    port->receiveSize = (flags & kOptReadUnitByte) ? receiveSize : 0;
    try {
        port->ring.resize(port->ringSize);
        port->receiveBuffer.resize(port->receiveSize);
        // A receiveSize of 1000 gives a queue of 4096 bytes, one of 8192 gives 8192.
        if (flags & kOptReadUnitBlock)
            port->queue.resize(std::max<size_t>(receiveSize, kMinimumQueueSize));
    } catch (const std::bad_alloc&) {
        delete port;
        return kDevErrNoRoom;
    }
    port->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    port->spaceFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    port->dataFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // OpenDevice comes last, so the device is not touched when an event descriptor is lacking.
    // Deleting is enough here: no thread runs and no device descriptor is held.
    if (port->stopFd < 0 || port->spaceFd < 0 || port->dataFd < 0 || !OpenDevice(*port, options)) {
        delete port;
        return kDevErrOpen;
    }
    // Must be set before StartThreads, which decides on the reader by the callback and whose
    // threads use both values.
    port->callback = callback;
    port->user = user;
    if (!StartThreads(*port)) {
        SerialClose(port);
        return kDevErrOpen;
    }
    *objectOut = port;
    return kDevOk;
}

int32_t SerialRead(DeviceObject* object, char* buffer, uint16_t length, uint16_t* countOut)
{
    if (!object || (!buffer && length > 0) || !countOut)
        return kDevErrNullPointer;
    SerialPortObject& port = *Port(object);
    if (port.valid != 1 || port.fd < 0 || port.stopping)
        return kDevErrHandle;
    *countOut = 0;
    if (length == 0)
        return kDevOk;
    if (port.hasQueue)
        return ReadQueue(port, buffer, length, countOut);
    return ReadDevice(port, buffer, length, countOut);
}

int32_t SerialWrite(DeviceObject* object, const char* data, uint16_t length)
{
    if (!object || (!data && length > 0))
        return kDevErrNullPointer;
    SerialPortObject& port = *Port(object);
    if (port.valid != 1 || port.fd < 0 || port.stopping)
        return kDevErrHandle;
    if (UsesRing(port.flags))
        return WriteRing(port, data, length);
    return WriteSync(port, data, length);
}

// kDevOk means only that the caller should look again; the queue may still be empty. The queue
// itself is not tested, so bytes that an earlier call moved do not end the wait: read what is
// queued before waiting.
int32_t SerialWaitReceive(DeviceObject* object, int timeoutMs)
{
    if (!object)
        return kDevErrNullPointer;
    SerialPortObject& port = *Port(object);
    if (port.valid != 1 || port.fd < 0 || port.stopping || !port.hasQueue)
        return kDevErrHandle;
    // The device is watched here as well as by the reader thread: both wake when bytes come, and
    // whichever takes the queue lock first moves them into the queue. The caller, woken by the
    // device itself, need not wait for the reader thread to hand them over.
    pollfd fds[3] = {{port.fd, POLLIN, 0}, {port.stopFd, POLLIN, 0}, {port.dataFd, POLLIN, 0}};
    // A negative time-out becomes 0, since poll would take it as waiting forever.
    const int n = poll(fds, 3, std::max(timeoutMs, 0));
    if (n == 0)
        return kDevWaitTimedOut;
    if (n < 0)
        return errno == EINTR ? kDevOk : kDevErrIo;
    if (fds[1].revents)
        return kDevErrHandle;
    if (fds[2].revents)
        Drain(port.dataFd);
    if (fds[0].revents)
        FillQueue(port);
    return kDevOk;
}

void SerialControl(DeviceObject* object, uint32_t code)
{
    if (!object)
        return;
    SerialPortObject& port = *Port(object);
    if (code == kDevControlStart) {
        {
            std::lock_guard<std::mutex> guard(port.gateLock);
            port.started = true;
        }
        port.gateChanged.notify_all();
    } else if (code == kDevControlCancel) {
        // Lets calls blocked in this port return before SerialClose frees it.
        Cancel(port);
    }
}

// Frees the object after waiting for its own two threads only, so no other call may still be using
// it.
void SerialClose(DeviceObject* object)
{
    if (!object)
        return;
    SerialPortObject* port = Port(object);
    Cancel(*port);
    const std::thread::id self = std::this_thread::get_id();
    if (port->reader.get_id() == self || port->writer.get_id() == self) {
        // Closed from its own callback: a thread cannot join itself, so another one finishes.
        std::thread(Finish, port).detach();
        return;
    }
    Finish(port);
}

const DeviceDriver& SerialPortDriver()
{
    // The entries are matched by position, so their order must follow the fields of DeviceDriver.
    static const DeviceDriver driver{SerialInfo,    SerialOpen,  SerialRead,       SerialWrite,
                                     SerialControl, SerialClose, SerialWaitReceive};
    return driver;
}

}  // namespace wyx
