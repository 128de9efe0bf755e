#pragma once
// What a monitoring action may do outside the model: start a program, append a line to a file,
// tell the person. The monitoring program supplies it; tests record the calls.

#include <string>
#include <vector>

namespace wyx {

class IActionHost {
public:
    virtual ~IActionHost() = default;
    // Opens the program or document with the arguments, each handed over as it stands: no shell
    // ever reads them. False when nothing could be started.
    virtual bool StartProgram(const std::string& command, const std::vector<std::string>& args) = 0;
    // Appends the line and CR LF to the file, creating it when missing. Throws EInOutError when
    // the file can be neither opened nor created, or the write fails.
    virtual void AppendLine(const std::string& path, const std::string& line) = 0;
    // Tells the person the text and returns at once, without waiting for an answer.
    virtual void Tell(const std::string& text) = 0;
};

// Starts programs with posix_spawn (documents through the desktop's opener), appends lines with
// the foundation's file helper and tells on the debug output. The monitoring program derives
// from it to show its notes in a window.
class TActionHost : public IActionHost {
public:
    bool StartProgram(const std::string& command, const std::vector<std::string>& args) override;
    void AppendLine(const std::string& path, const std::string& line) override;
    void Tell(const std::string& text) override;
};

}  // namespace wyx
