/*
 * Starts no program, writes no file and shows no message; calls are kept in starts, lines or told
 * in call order, and two flags decide how a call ends.
 */
#pragma once
// An action host that records what actions ask of the outside world, for the model's tests.

#include <string>
#include <utility>
#include <vector>

#include "model/MActionHost.h"
#include "platform/FileError.h"

namespace wyx::test {

class TRecordingActionHost : public IActionHost {
public:
    struct TStart {
        std::string command;
        std::vector<std::string> args;
    };

    bool StartProgram(const std::string& command, const std::vector<std::string>& args) override
    {
        // Recorded before the answer, so a start that is refused still shows up in starts.
        starts.push_back({command, args});
        return startSucceeds;
    }
    void AppendLine(const std::string& path, const std::string& line) override
    {
        // Throws before recording, so lines holds only the appends that went through.
        if (appendFails)
            throw EFOpenError(path, "No such file or directory");
        lines.emplace_back(path, line);
    }
    void Tell(const std::string& text) override { told.push_back(text); }

    bool startSucceeds = true;
    bool appendFails = false;
    std::vector<TStart> starts;
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::string> told;
};

}  // namespace wyx::test
