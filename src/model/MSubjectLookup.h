#pragma once
// Finding a model object by its object ID in the program's current system. The main window
// installs the finder (it looks in the system it holds); views use it to find their subject again
// whenever they need it, so a deleted object is simply not found.

#include <functional>
#include <string>

namespace wyx {

class TMSubject;

// Null when no object of the current system has the ID (or there is no current system).
using TMSubjectFinder = std::function<TMSubject*(const std::string& objectId)>;

// Installs the process-wide finder (GUI thread); an empty one removes it.
void SetSubjectFinder(TMSubjectFinder finder);
// Null for an empty ID and when no finder is installed.
TMSubject* FindSubject(const std::string& objectId);

class TScopedSubjectFinder {
public:
    explicit TScopedSubjectFinder(TMSubjectFinder finder);
    ~TScopedSubjectFinder();
    TScopedSubjectFinder(const TScopedSubjectFinder&) = delete;
    TScopedSubjectFinder& operator=(const TScopedSubjectFinder&) = delete;

private:
    TMSubjectFinder previous_;
};

}  // namespace wyx
