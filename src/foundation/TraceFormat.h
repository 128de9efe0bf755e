#pragma once
// The text of one trace line: its parts chosen by the format flags, in their fixed order.

#include <cstdint>
#include <string>
#include <string_view>

namespace wyx {

// Levels: one bit each.
constexpr uint8_t TRACE_FATAL = 1;
constexpr uint8_t TRACE_ERROR = 2;
constexpr uint8_t TRACE_WARNING = 4;
constexpr uint8_t TRACE_INFO = 8;
constexpr uint8_t TRACE_DEBUG = 16;
constexpr uint8_t TRACE_ALWAYS = 32;
constexpr uint8_t TRACE_HEXDUMP = 64;

// Format flags: the parts of a line.
constexpr uint16_t TRACE_FMT_FILE = 0x0001;
constexpr uint16_t TRACE_FMT_FUNCTION = 0x0002;
constexpr uint16_t TRACE_FMT_LINE = 0x0004;
constexpr uint16_t TRACE_FMT_SECONDS = 0x0008;
constexpr uint16_t TRACE_FMT_MSECS = 0x0010;
constexpr uint16_t TRACE_FMT_DIFF = 0x0020;
constexpr uint16_t TRACE_FMT_MESSAGE = 0x0040;
constexpr uint16_t TRACE_FMT_CHANNEL = 0x0080;
constexpr uint16_t TRACE_FMT_TIME = 0x0100;
constexpr uint16_t TRACE_FMT_YEAR = 0x0200;
constexpr uint16_t TRACE_FMT_MONTH = 0x0400;
constexpr uint16_t TRACE_FMT_DAY = 0x0800;
constexpr uint16_t TRACE_FMT_THREAD = 0x1000;
constexpr uint16_t TRACE_FMT_FLUSH = 0x8000;  // applying a configuration ends with a flush

// A line holds at most this many characters before its CR LF (a 1024-character buffer with
// its terminating zero); longer lines are cut.
constexpr size_t kTraceLineMax = 1021;
// Bytes shown by a hex dump; from this count on "..." follows.
constexpr size_t kTraceHexDumpBytes = 84;

// "FATAL", "ERROR", "WARNING", "INFO", "DEBUG", "ALWAYS", "HEXDUMP"; "?????" otherwise.
const char* TraceLevelName(uint8_t level);
// F, E, W, I, D, A, H; A otherwise.
char TraceLevelLetter(uint8_t level);

struct TTraceLineParts {
    uint16_t flags = 0;
    std::string_view channel;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // wall clock
    uint64_t elapsedMs = 0;  // since the configuration was applied
    uint64_t diffMs = 0;     // since the previous line
    uint32_t threadId = 0;
    uint8_t level = 0;
    const char* file = nullptr;      // none: no file part
    uint16_t line = 0;
    const char* function = nullptr;  // none: no function part
    std::string_view message;        // already formatted (or the hex dump)
};

// The line without its CR LF, at most kTraceLineMax characters.
std::string TraceBuildLine(const TTraceLineParts& parts);
// label, " len=<n> (=0x<nnnn>) ", then "%02X " for each of the first 84 bytes, and "..." when
// there are 84 or more. A null data pointer dumps no bytes.
std::string TraceHexDumpText(std::string_view label, const void* data, uint16_t count);
// The file name without its folders: the text after the last "/" or "\".
std::string_view TraceBaseName(std::string_view path);

}  // namespace wyx
