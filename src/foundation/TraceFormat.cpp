// Building trace lines and hex dumps.

#include "foundation/TraceFormat.h"

#include <cstdio>

namespace wyx {

namespace {

// Puts one trace line together as text, without locks or stored state. TraceBuildLine appends the
// parts chosen by the flags in a fixed order, formatting numbers through Append and shortening the
// file path through TraceBaseName. TraceHexDumpText makes a message that can go into such a line
// like other text. Append works through a 64-byte buffer, so a formatted piece longer than 63
// characters is cut.
template <typename... A>
void Append(std::string& out, const char* format, A... args)
{
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    if (n > 0)
        out.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

}  // namespace

const char* TraceLevelName(uint8_t level)
{
    switch (level) {
    case TRACE_FATAL:
        return "FATAL";
    case TRACE_ERROR:
        return "ERROR";
    case TRACE_WARNING:
        return "WARNING";
    case TRACE_INFO:
        return "INFO";
    case TRACE_DEBUG:
        return "DEBUG";
    case TRACE_ALWAYS:
        return "ALWAYS";
    case TRACE_HEXDUMP:
        return "HEXDUMP";
    default:
        return "?????";
    }
}

char TraceLevelLetter(uint8_t level)
{
    switch (level) {
    case TRACE_FATAL:
        return 'F';
    case TRACE_ERROR:
        return 'E';
    case TRACE_WARNING:
        return 'W';
    case TRACE_INFO:
        return 'I';
    case TRACE_DEBUG:
        return 'D';
    case TRACE_HEXDUMP:
        return 'H';
    default:
        return 'A';
    }
}

// The result points into path and is valid no longer than it. A path ending in a separator gives
// an empty name.
std::string_view TraceBaseName(std::string_view path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string TraceBuildLine(const TTraceLineParts& p)
{
    std::string out;
    out.reserve(128 + p.message.size());
    const uint16_t f = p.flags;
    if (f & TRACE_FMT_CHANNEL) {
        out += p.channel;
        out += ' ';
    }
    // The date flags count only inside this one: year, month or day without TRACE_FMT_TIME adds
    // nothing.
    if (f & TRACE_FMT_TIME) {
        // Tells whether a dash is due before the next date part: month and day alone give "03-09
        // ".
        bool any = false;
        if (f & TRACE_FMT_YEAR) {
            Append(out, "%04u", static_cast<unsigned>(p.year));
            any = true;
        }
        if (f & TRACE_FMT_MONTH) {
            if (any)
                out += '-';
            Append(out, "%02u", static_cast<unsigned>(p.month));
            any = true;
        }
        if (f & TRACE_FMT_DAY) {
            if (any)
                out += '-';
            Append(out, "%02u", static_cast<unsigned>(p.day));
            any = true;
        }
        if (any)
            out += ' ';
        Append(out, "%02u:%02u:%02u ", static_cast<unsigned>(p.hour),
               static_cast<unsigned>(p.minute), static_cast<unsigned>(p.second));
    }
    if (f & TRACE_FMT_SECONDS)
        Append(out, "%05u", static_cast<unsigned>(p.elapsedMs / 1000));
    // 12345 ms with the seconds and milliseconds flags gives "00012.345"; the difference is shown
    // only along with the milliseconds.
    if (f & TRACE_FMT_MSECS) {
        Append(out, ".%03u", static_cast<unsigned>(p.elapsedMs % 1000));
        if (f & TRACE_FMT_DIFF)
            Append(out, "-%04u", static_cast<unsigned>(p.diffMs));
    }
    out += ' ';
    if (f & TRACE_FMT_THREAD)
        Append(out, "x%08x ", static_cast<unsigned>(p.threadId));
    out += TraceLevelLetter(p.level);
    out += ' ';
    // No blank follows the name, so the line number joins it directly, as in "Trace.cpp(00042) ".
    if ((f & TRACE_FMT_FILE) && p.file)
        out += TraceBaseName(p.file);
    if (f & TRACE_FMT_LINE)
        Append(out, "(%05u) ", static_cast<unsigned>(p.line));
    if ((f & TRACE_FMT_FUNCTION) && p.function) {
        out += p.function;
        out += "() ";
    }
    if (f & TRACE_FMT_MESSAGE)
        out += p.message;
    // The limit covers the whole line, so longer leading parts leave less room for the message.
    if (out.size() > kTraceLineMax)
        out.resize(kTraceLineMax);
    return out;
}

std::string TraceHexDumpText(std::string_view label, const void* data, uint16_t count)
{
    std::string out(label);
    Append(out, " len=%u ", static_cast<unsigned>(count));
    Append(out, "(=0x%04X) ", static_cast<unsigned>(count));
    const auto* bytes = static_cast<const unsigned char*>(data);
    // With a null pointer the text still names count as the length.
    const size_t shown = bytes ? (count < kTraceHexDumpBytes ? count : kTraceHexDumpBytes) : 0;
    for (size_t i = 0; i < shown; ++i)
        Append(out, "%02X ", static_cast<unsigned>(bytes[i]));
    if (count >= kTraceHexDumpBytes)
        out += "...";
    return out;
}

}  // namespace wyx
