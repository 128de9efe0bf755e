#pragma once
// The trace library: formatted trace lines to a ring of lines (written to the log file in
// bursts), standard output, a log file, the debugger output (standard error) and a TCP trace
// listener. One process-wide state; every line is built and sent under the trace mutex.

#include <cstdint>
#include <string_view>

#include "foundation/TraceFormat.h"

namespace wyx {

// Outputs.
constexpr uint8_t TRACE_OUT_RING = 1;
constexpr uint8_t TRACE_OUT_STDOUT = 2;
constexpr uint8_t TRACE_OUT_FILE = 4;
constexpr uint8_t TRACE_OUT_DEBUGGER = 8;
constexpr uint8_t TRACE_OUT_TCP = 16;

// Fills the configuration and applies it: opens the log file (emptied first when truncate is
// set; a relative name lies in the current folder), takes the start time, creates the ring the
// first time the outputs name it, and makes one connection attempt to the trace listener.
// Returns 0, or -1 (nothing applied) for a channel name of more than 23 characters or a log
// file name of more than 254. A later call replaces the configuration: the ring keeps its
// first size, pending ring lines are written first, file and connection are reopened.
int TraceInit(std::string_view channel, uint8_t levelMask, uint16_t formatFlags,
              uint16_t ringSize, std::string_view logFile, uint8_t truncate,
              std::string_view host, uint16_t port, uint8_t outputs);

// Formats and sends one line (printf conventions). A line passes when all bits of its level
// are in the level mask, or for ALWAYS and level 0. A FATAL line also flushes the ring. Before
// any TraceInit the library starts itself with channel "WYXTRACE", log file "wyxtrace.log" and
// the log file as the only output. For level HEXDUMP the format is a label followed by a
// pointer to the bytes and their count (use TraceHexDump, which the compiler can check).
void TraceWrite(uint8_t level, const char* file, uint16_t line, const char* function,
                const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;
// A HEXDUMP line: the label and the first 84 bytes in hex.
void TraceHexDump(const char* file, uint16_t line, const char* function, const char* label,
                  const void* data, uint16_t count);
// A line whose message is already text (may hold any bytes; cut to the line length).
void TraceWriteText(uint8_t level, const char* file, uint16_t line, const char* function,
                    std::string_view message);

// Writes the ring's pending lines to standard output and the log file, flushes the file and
// clears the ring; only while the log file is an open output.
void TraceFlush();

}  // namespace wyx

// Trace lines stamped with the caller's source place.
#define WYX_TRACE(level, ...) \
    ::wyx::TraceWrite((level), __FILE__, static_cast<uint16_t>(__LINE__), __func__, __VA_ARGS__)
#define WYX_TRACE_HEX(label, data, count)                                               \
    ::wyx::TraceHexDump(__FILE__, static_cast<uint16_t>(__LINE__), __func__, (label), (data), \
                        static_cast<uint16_t>(count))
