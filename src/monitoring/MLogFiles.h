#pragma once
// Appends lines to the monitoring log files so that a file that cannot be written (full disk,
// missing or read-only folder) loses nothing that fits in memory: its lines are held, in order,
// and written first on the next attempt. A failure is reported once per file and its end once;
// the held lines are bounded and the oldest give way (counted as lost) when the bound is passed.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace wyx {

// The text as one line: a CR LF pair, a lone CR and a lone LF each become one blank.
std::string OneLine(std::string_view text);

class TMLogFiles {
public:
    static constexpr size_t kDefaultHeldBytes = 32u * 1024 * 1024;

    explicit TMLogFiles(size_t maxHeldBytes = kDefaultHeldBytes) : maxHeldBytes_(maxHeldBytes) {}

    // Receives one text when a file starts failing and one when it can be written again.
    void SetReporter(std::function<void(const std::string&)> reporter) { reporter_ = std::move(reporter); }

    // Appends the line (made one line) and CR LF to the file, after the lines held for it. True
    // when everything for the file is written; false when the line is held.
    bool Append(const std::string& path, std::string_view line);
    // Tries every file with held lines again; true when nothing is held any more.
    bool Flush();

    size_t HeldLines() const;
    size_t HeldBytes() const { return heldBytes_; }
    // Lines given up because the held lines passed the bound.
    uint64_t LostLines() const { return lost_; }
    // Lines written, in total.
    uint64_t WrittenLines() const { return written_; }

private:
    struct TdFile {
        std::deque<std::string> held;  // each with its CR LF
        bool failing = false;
        uint64_t lostHere = 0;
    };

    bool WriteHeld(const std::string& path, TdFile& file);
    void Report(const std::string& text);

    size_t maxHeldBytes_;
    size_t heldBytes_ = 0;
    uint64_t lost_ = 0;
    uint64_t written_ = 0;
    std::map<std::string, TdFile> files_;  // only files with held lines or a reported failure
    std::function<void(const std::string&)> reporter_;
};

}  // namespace wyx
