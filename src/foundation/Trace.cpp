// The trace library's state, its outputs and the connection to the trace listener.

#include "foundation/Trace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "foundation/MutexSlots.h"
#include "platform/DateTime.h"

namespace wyx {

namespace {

// Turns trace calls into finished lines and sends them to the outputs the configuration names.
// TraceWrite, TraceHexDump and TraceWriteText first make sure a configuration exists, then pass
// their text to Write, which filters by level and hands it to WriteLine. With the ring on, a line
// is parked there and reaches standard output and the file only when TraceFlush empties the ring;
// without it, TraceOutput sends the line at once. All of this works on g_trace, and the helpers
// that touch its socket, file or ring take no lock themselves, so their callers must hold a
// TTraceLock.
constexpr uint64_t kReconnectMs = 4000;
constexpr uint64_t kFlushAfterMs = 4000;
constexpr int kConnectTimeoutMs = 250;
constexpr size_t kChannelMax = 23;
constexpr size_t kLogFileMax = 254;
constexpr size_t kHostMax = 63;

struct TraceConfig {
    uint8_t levelMask = 0;
    uint16_t formatFlags = 0;
    uint8_t outputs = 0;
    // 0 asks for 10 lines; the value has no effect once a ring exists.
    uint16_t ringSize = 0;
    std::string channel;
    std::string logFile;
    uint8_t truncate = 0;
};

struct TraceState {
    TraceConfig config;
    // TCP target
    std::string host;
    uint16_t port = 0;
    bool haveAddress = false;
    sockaddr_in address{};
    int socket = -1;
    bool connected = false;
    // Time of the last attempt, successful or not; it spaces out the reconnects.
    uint64_t lastConnectTick = 0;
    // log file and times
    FILE* file = nullptr;
    uint64_t startTick = 0;
    uint64_t lastWriteTick = 0;  // 0: nothing written to standard output or the file yet
    uint64_t previousElapsed = 0;
    // ring: ringSize + 1 lines, current is the next to write
    std::vector<std::string> ring;
    size_t current = 0;
    // Lines put in since the ring was last cleared; helps WriteLine decide when to flush.
    uint16_t pending = 0;
    std::string direct;  // the line buffer without the ring
    // Atomic because EnsureInitialised reads both flags without the trace mutex.
    std::atomic<bool> initialised{false};
    std::atomic<bool> initialising{false};
};

TraceState g_trace;

// The trace mutex lives in the shared mutex-slot table; it is created once, on first use.
uint16_t TraceMutex()
{
    static const uint16_t slot = [] {
        uint16_t s = 0;
        return MutexSlotCreate("WyxTraceMutex1", s) ? s : static_cast<uint16_t>(0xFFFF);
    }();
    return slot;
}

// Holds the trace mutex for a scope. Locking can fail, so the destructor unlocks only what was
// taken, and Locked tells the caller. TraceFlush locks again beneath WriteLine and
// TraceApplyConfig, so the mutex must admit the thread that already holds it.
class TTraceLock {
public:
    TTraceLock() : locked_(MutexSlotLock(TraceMutex())) {}
    ~TTraceLock()
    {
        if (locked_)
            MutexSlotUnlock(TraceMutex());
    }
    TTraceLock(const TTraceLock&) = delete;
    TTraceLock& operator=(const TTraceLock&) = delete;
    bool Locked() const { return locked_; }

private:
    bool locked_;
};

uint64_t Tick()
{
    // Never 0, so 0 can mean "never".
    return GetTickCount64() + 1;
}

void CloseSocket()
{
    if (g_trace.socket >= 0)
        ::close(g_trace.socket);
    g_trace.socket = -1;
    g_trace.connected = false;
}

// Resolves the target once per configuration: name lookups may take long, reconnects may not.
void ResolveTarget()
{
    g_trace.haveAddress = false;
    const std::string& host = g_trace.host;
    if (host.empty() || host.size() > kHostMax)
        return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // A host that starts with a letter goes to name lookup; anything else must be a numeric
    // address, and AI_NUMERICHOST then keeps getaddrinfo from starting a lookup.
    const bool isName = (host[0] >= 'A' && host[0] <= 'Z') || (host[0] >= 'a' && host[0] <= 'z');
    if (!isName)
        hints.ai_flags = AI_NUMERICHOST;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return;
    g_trace.address = *reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    g_trace.address.sin_port = htons(g_trace.port);
    g_trace.haveAddress = true;
    ::freeaddrinfo(result);
}

// One connection attempt with a short time-out; the socket stays non-blocking so that a
// listener that stops reading can never stall the program.
void TraceConnect()
{
    if (!(g_trace.config.outputs & TRACE_OUT_TCP))
        return;
    // Noted before anything can fail, so failed attempts also wait out kReconnectMs.
    g_trace.lastConnectTick = Tick();
    CloseSocket();
    if (!g_trace.haveAddress)
        return;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    int rc = ::connect(s, reinterpret_cast<const sockaddr*>(&g_trace.address), sizeof g_trace.address);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        // poll also wakes up for a refused connection, so SO_ERROR decides whether the connection
        // stands.
        if (::poll(&p, 1, kConnectTimeoutMs) == 1 &&
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            rc = 0;
    }
    if (rc != 0) {
        ::close(s);
        return;
    }
    g_trace.socket = s;
    g_trace.connected = true;
}

// Sends a whole line or closes the connection: a line never goes out in part and then on.
void SendTcp(const std::string& line)
{
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A full send buffer
    // gives a short count or an error, and the line is then given up together with the connection.
    const ssize_t n = ::send(g_trace.socket, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(line.size()))
        return;
    CloseSocket();
}

// The line already ends with CR LF.
void TraceOutput(const std::string& line, uint8_t outputs)
{
    outputs &= g_trace.config.outputs;
    if (outputs & TRACE_OUT_DEBUGGER)
        std::fwrite(line.data(), 1, line.size(), stderr);
    if (outputs & TRACE_OUT_TCP) {
        if (g_trace.connected)
            SendTcp(line);
        // Tested after SendTcp, so a connection it just closed is retried here at once if the last
        // attempt is more than 4 seconds old. The line that failed is not sent again.
        if (!g_trace.connected && g_trace.initialised &&
            Tick() - g_trace.lastConnectTick > kReconnectMs)
            TraceConnect();
    }
    bool wrote = false;
    if (outputs & TRACE_OUT_STDOUT) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        wrote = true;
    }
    if ((outputs & TRACE_OUT_FILE) && g_trace.file) {
        std::fwrite(line.data(), 1, line.size(), g_trace.file);
        wrote = true;
    }
    // Debugger and TCP output do not count: this time tells WriteLine how long standard output and
    // the file have gone without a write.
    if (wrote)
        g_trace.lastWriteTick = Tick();
}

bool RingOn()
{
    return (g_trace.config.outputs & TRACE_OUT_RING) && !g_trace.ring.empty();
}

void TraceRingCreate()
{
    const size_t lines = g_trace.config.ringSize == 0 ? 10 : g_trace.config.ringSize;
    try {
        // One slot more than lines, as TraceRingFlush skips the slot at current: size 10 gives 11
        // slots.
        g_trace.ring.assign(lines + 1, std::string());
        for (std::string& l : g_trace.ring)
            l.reserve(kTraceLineMax + 3);
    } catch (const std::bad_alloc&) {
        std::_Exit(-6);
    }
    g_trace.current = lines;
    g_trace.pending = 0;
}

void TraceRingFlush()
{
    if (!RingOn())
        return;
    const size_t n = g_trace.ring.size();
    // Goes from oldest to newest: with 11 slots and current at 3 the order is 4 to 10, then 0 to
    // 2. Slots unused since the last clear are empty and skipped.
    for (size_t k = 1; k < n; ++k) {
        const std::string& line = g_trace.ring[(g_trace.current + k) % n];
        if (!line.empty())
            TraceOutput(line, TRACE_OUT_STDOUT | TRACE_OUT_FILE);
    }
}

void TraceRingClear()
{
    if (!RingOn())
        return;
    for (std::string& l : g_trace.ring)
        l.clear();
    g_trace.current = 0;
    g_trace.pending = 0;
}

void OpenLogFile()
{
    if (g_trace.file) {
        std::fclose(g_trace.file);
        g_trace.file = nullptr;
    }
    const TraceConfig& c = g_trace.config;
    if (!(c.outputs & TRACE_OUT_FILE) || c.logFile.empty())
        return;
    if (c.truncate) {
        if (FILE* f = std::fopen(c.logFile.c_str(), "w"))
            std::fclose(f);
    }
    // Append mode puts every write at the end of the file, so emptying it takes the separate "w"
    // open above.
    g_trace.file = std::fopen(c.logFile.c_str(), "a+be");
}

void TraceApplyConfig(const TraceConfig& config, std::string_view host, uint16_t port)
{
    TTraceLock lock;
    g_trace.initialising = true;
    // Lines still in the ring belong to the old file.
    if (g_trace.initialised)
        TraceFlush();
    // The flush above still needs the old configuration and file, so the change comes after it.
    g_trace.config = config;
    OpenLogFile();
    g_trace.startTick = Tick();
    g_trace.previousElapsed = 0;
    // The ring is made once, with the size of the configuration that first names it.
    if ((config.outputs & TRACE_OUT_RING) && g_trace.ring.empty())
        TraceRingCreate();
    g_trace.host = std::string(host);
    g_trace.port = port;
    CloseSocket();
    ResolveTarget();
    if (config.outputs & TRACE_OUT_TCP)
        TraceConnect();
    g_trace.initialised = true;
    g_trace.initialising = false;
    if (config.formatFlags & TRACE_FMT_FLUSH)
        TraceFlush();
}

// Every bit of level must be in the mask: with mask 3, level 1 passes and level 4 does not. Level
// 0 has no bits to miss and passes with any mask.
bool Passes(uint8_t level)
{
    return (level & g_trace.config.levelMask) == level || level == TRACE_ALWAYS;
}

// Gives a program that never called TraceInit a log file anyway. The initialising flag keeps a
// call made while a configuration is being applied from laying the default one over it. The ring
// size 10 has no effect here, as the outputs name only the file.
void EnsureInitialised()
{
    if (!g_trace.initialised && !g_trace.initialising)
        TraceInit("WYXTRACE", 255, 0xFFFF, 10, "wyxtrace.log", 1, "localhost", 44444, TRACE_OUT_FILE);
}

uint32_t ThreadId()
{
    return static_cast<uint32_t>(::gettid());
}

void WriteLine(uint8_t level, const char* file, uint16_t line, const char* function,
               std::string_view message)
{
    TTraceLock lock;
    if (!lock.Locked())
        return;
    TTraceLineParts parts;
    parts.flags = g_trace.config.formatFlags;
    parts.channel = g_trace.config.channel;
    if (parts.flags & TRACE_FMT_TIME) {
        const time_t now = std::time(nullptr);
        tm lt{};
        localtime_r(&now, &lt);
        parts.year = lt.tm_year + 1900;
        parts.month = lt.tm_mon + 1;
        parts.day = lt.tm_mday;
        parts.hour = lt.tm_hour;
        parts.minute = lt.tm_min;
        parts.second = lt.tm_sec;
    }
    const uint64_t elapsed = Tick() - g_trace.startTick;
    parts.elapsedMs = elapsed;
    // Counts from the last line that passed the filter, as filtered lines do not get here.
    parts.diffMs = elapsed - g_trace.previousElapsed;
    g_trace.previousElapsed = elapsed;
    parts.threadId = ThreadId();
    parts.level = level;
    parts.file = file;
    parts.line = line;
    parts.function = function;
    parts.message = message;

    if (RingOn()) {
        std::string& slot = g_trace.ring[g_trace.current];
        slot = TraceBuildLine(parts);
        slot += "\r\n";
        TraceOutput(slot, TRACE_OUT_DEBUGGER);
        g_trace.current = (g_trace.current + 1) % g_trace.ring.size();
        ++g_trace.pending;
        const uint16_t ringSize = static_cast<uint16_t>(g_trace.ring.size() - 1);
        // In a ring of 10 the ninth pending line asks for a flush. Until something is first
        // written to standard output or the file, each line asks for one. While no log file is
        // open TraceFlush does nothing, the ring keeps turning and new lines replace the oldest.
        if (g_trace.pending >= ringSize - 1 || g_trace.lastWriteTick == 0 ||
            Tick() - g_trace.lastWriteTick > kFlushAfterMs)
            TraceFlush();
        return;
    }
    g_trace.direct = TraceBuildLine(parts);
    g_trace.direct += "\r\n";
    TraceOutput(g_trace.direct,
                TRACE_OUT_DEBUGGER | TRACE_OUT_TCP | TRACE_OUT_STDOUT | TRACE_OUT_FILE);
    // Without the ring nothing else would push the file's buffer out.
    if (g_trace.file)
        std::fflush(g_trace.file);
}

void Write(uint8_t level, const char* file, uint16_t line, const char* function,
           std::string_view message)
{
    if (Passes(level))
        WriteLine(level, file, line, function, message);
    // Not tied to the filter: a FATAL call pushes out earlier lines even when its own level is
    // masked off.
    if (level == TRACE_FATAL)
        TraceFlush();
}

std::string FormatV(const char* format, va_list args)
{
    if (!format)
        return {};
    char buf[kTraceLineMax + 1];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0)
        return {};
    // vsnprintf returns the full length wanted, so a result of 1500 is cut to the 1021 characters
    // that are in buf.
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

}  // namespace

int TraceInit(std::string_view channel, uint8_t levelMask, uint16_t formatFlags,
              uint16_t ringSize, std::string_view logFile, uint8_t truncate,
              std::string_view host, uint16_t port, uint8_t outputs)
{
    // Checked before anything is touched, so a refused call leaves the running configuration as it
    // was.
    if (channel.size() > kChannelMax || logFile.size() > kLogFileMax)
        return -1;
    TraceConfig c;
    c.channel = std::string(channel);
    c.levelMask = levelMask;
    c.formatFlags = formatFlags;
    c.ringSize = ringSize;
    c.logFile = std::string(logFile);
    c.truncate = truncate;
    c.outputs = outputs;
    TraceApplyConfig(c, host, port);
    return 0;
}

void TraceWrite(uint8_t level, const char* file, uint16_t line, const char* function,
                const char* format, ...)
{
    EnsureInitialised();
    va_list args;
    va_start(args, format);
    std::string message;
    if (level & TRACE_HEXDUMP) {
        const void* data = va_arg(args, const void*);
        const auto count = static_cast<uint16_t>(va_arg(args, unsigned));
        message = TraceHexDumpText(format ? format : "", data, count);
    } else {
        message = FormatV(format, args);
    }
    va_end(args);
    Write(level, file, line, function, message);
}

void TraceHexDump(const char* file, uint16_t line, const char* function, const char* label,
                  const void* data, uint16_t count)
{
    EnsureInitialised();
    Write(TRACE_HEXDUMP, file, line, function, TraceHexDumpText(label ? label : "", data, count));
}

// The message is not used as a format, so percent signs in it stay as they are.
void TraceWriteText(uint8_t level, const char* file, uint16_t line, const char* function,
                    std::string_view message)
{
    EnsureInitialised();
    Write(level, file, line, function, message.substr(0, kTraceLineMax));
}

void TraceFlush()
{
    TTraceLock lock;
    if (!lock.Locked() || !(g_trace.config.outputs & TRACE_OUT_FILE) || !g_trace.file)
        return;
    TraceRingFlush();
    std::fflush(g_trace.file);
    TraceRingClear();
}

}  // namespace wyx
