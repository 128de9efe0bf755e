#pragma once
// One load or one save of a system file outside the GUI thread: a load builds a new system
// from a file, a save turns a system into its XML text. The caller packs or writes the text
// and installs a loaded system; the thread replaces nothing itself.

#include <memory>
#include <string>

#include "files/WorkerThread.h"
#include "platform/DateTime.h"

namespace wyx {

class TGuiWorkHold;
class TMSystem;
class TWYXProgressTracker;

// Calling order (GUI thread): construct; for a save optionally set UseStringWriter; Start;
// WaitFor (processing the GUI's events); read ErrorText and Text, or take LoadedSystem; delete.
class MXMLThread : public TWorkerThread {
public:
    // A load of the file.
    MXMLThread(std::string fileName, TWYXProgressTracker* progress);
    // A save of the system, which the caller keeps. The model changes a save makes are done
    // here and in WaitFor, in the GUI thread: the worker only reads the system.
    MXMLThread(TMSystem* system, TWYXProgressTracker* progress);
    // Deletes a loaded system that the caller did not take.
    ~MXMLThread() override;

    // Starts the work. During a save no other thread's work reaches the GUI thread until
    // WaitFor returns (TGuiWorkHold), so nothing changes the system while the worker reads it.
    void Start();

    // Waits as TWorkerThread::WaitFor, passing the work's progress reports on to the tracker
    // between its checks (the worker never waits for the GUI thread to report); after a
    // successful save the connections written count as saved.
    void WaitFor(const std::function<void()>& processMessages);

    // Load: the file name. Save: the XML text, once the work succeeded.
    std::string Text;
    // Empty, or the message of the failure that ended the work (also shown once to the user).
    std::string ErrorText;
    std::unique_ptr<TMSystem> LoadedSystem;
    bool UseStringWriter = false;
    // The ContentModTime of a save; 0 takes the local time when the work runs.
    TDateTime ContentTime = 0;

protected:
    void Execute() override;

private:
    void Fail(const std::string& message);

    std::unique_ptr<TGuiWorkHold> hold_;
    TMSystem* system_ = nullptr;
    // The caller's tracker, reached through the relay; null when there is none.
    TWYXProgressTracker* progress_ = nullptr;
    TProgressRelay relay_;
    bool finishedSave_ = false;
};

}  // namespace wyx
