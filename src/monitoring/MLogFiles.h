#pragma once
// Appends lines to the monitoring log files so that a file that cannot be written (full disk,
// missing or read-only folder) loses nothing that fits in memory: its lines are held, in order,
// and written first on the next attempt. A failure is reported once per file and its end once;
// the held lines are bounded and the oldest give way (counted as lost) when the bound is passed.
// At the program's end the lines still held are kept in files of their own elsewhere.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace wyx {

class IMClock;

// The text as one line: a CR LF pair, a lone CR and a lone LF each become one blank.
std::string OneLine(std::string_view text);

// A log file whose lines are held.
struct TMHeldLog {
    std::string path;
    size_t lines = 0;
    TDateTime since = 0;  // when writing it first failed (0 without a clock)
    uint64_t lost = 0;    // its lines given up since then
};

// Where the lines held at the end went: one copy per log, or none when even that failed.
struct TMKeptLog {
    std::string log;   // the file the lines belong to
    std::string copy;  // the file that holds them now (or was to)
    size_t lines = 0;
};
struct TMKeepResult {
    std::vector<TMKeptLog> kept;
    std::vector<TMKeptLog> unkept;  // the lines that could not be kept either
    std::string error;              // why, when some could not
};

class TMLogFiles {
public:
    static constexpr size_t kDefaultHeldBytes = 32u * 1024 * 1024;

    explicit TMLogFiles(size_t maxHeldBytes = kDefaultHeldBytes) : maxHeldBytes_(maxHeldBytes) {}

    // Receives one text when a file starts failing and one when it can be written again.
    void SetReporter(std::function<void(const std::string&)> reporter) { reporter_ = std::move(reporter); }
    // The clock that dates a failure (HeldLogs' since).
    void SetClock(IMClock* clock) { clock_ = clock; }

    // Appends the line (made one line) and CR LF to the file, after the lines held for it. True
    // when everything for the file is written; false when the line is held.
    bool Append(const std::string& path, std::string_view line);
    // Tries every file with held lines again; true when nothing is held any more.
    bool Flush();

    size_t HeldLines() const;
    // The files that cannot be written now, in path order.
    std::vector<TMHeldLog> HeldLogs() const;
    // Writes the held lines of each file to a file of the same name in folder (created with its
    // parents), in the same line form, and lets them go: what a program does at its end with the
    // lines it could not write. A second log of the same name gets "-2" (and so on) before its
    // extension. Lines whose copy cannot be written are let go too, listed in unkept.
    TMKeepResult KeepHeldIn(const std::string& folder);
    size_t HeldBytes() const { return heldBytes_; }
    size_t MaxHeldBytes() const { return maxHeldBytes_; }
    // Lines given up because the held lines passed the bound.
    uint64_t LostLines() const { return lost_; }
    // Lines written, in total.
    uint64_t WrittenLines() const { return written_; }

private:
    struct TdFile {
        std::deque<std::string> held;  // each with its CR LF
        bool failing = false;
        uint64_t lostHere = 0;
        TDateTime since = 0;
    };

    bool WriteHeld(const std::string& path, TdFile& file);
    void Report(const std::string& text);

    size_t maxHeldBytes_;
    size_t heldBytes_ = 0;
    uint64_t lost_ = 0;
    uint64_t written_ = 0;
    std::map<std::string, TdFile> files_;  // only files with held lines or a reported failure
    std::function<void(const std::string&)> reporter_;
    IMClock* clock_ = nullptr;
};

}  // namespace wyx
