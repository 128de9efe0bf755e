#pragma once
// The string writer of the current system file (format version "2.0.3"): the text is built
// directly, with a fixed indentation per element kind and CR LF line ends.

#include <string>

#include "platform/DateTime.h"

namespace wyx {

class TMSystem;
class TWYXProgressTracker;

class MStrSaveHandler {
public:
    // The system's XML text, stamped with the local time now. Marks the connections written as
    // saved; a modem without an address property gains an empty one.
    static std::string saveSystem(TMSystem& system, TWYXProgressTracker* progress);
    static std::string saveSystem(TMSystem& system, TWYXProgressTracker* progress,
                                  TDateTime contentTime);
    // The text alone, for a worker thread: reads the model and changes nothing, provided
    // TSystemFileWalker::PrepareSystem ran before (the save operations above do both steps).
    static std::string writeDocument(TMSystem& system, TWYXProgressTracker* progress,
                                     TDateTime contentTime);
    // The fileInfo line: two blanks, the element with its four attributes, CR LF.
    static std::string writeFileInfo(TDateTime contentTime);
};

}  // namespace wyx
