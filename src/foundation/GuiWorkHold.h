#pragma once
// Keeping other threads' work out of the GUI thread while one worker thread reads data that
// the GUI thread owns (a system being saved): work that any other thread hands to the GUI
// thread through Synchronize or PostToGuiThread waits until the hold ends.

#include <functional>
#include <thread>

namespace wyx {

// Made and released in the GUI thread; at most one is active at a time. While it is active,
// Synchronize from a thread that was not admitted blocks until the release, and work posted by
// such a thread is queued and posted, in order, at the release. Work that such a thread handed
// over before the hold began and that comes to run while it is active waits for the release
// too. The GUI thread itself and the admitted worker pass.
class TGuiWorkHold {
public:
    TGuiWorkHold();
    ~TGuiWorkHold();
    TGuiWorkHold(const TGuiWorkHold&) = delete;
    TGuiWorkHold& operator=(const TGuiWorkHold&) = delete;

    // Lets the calling thread's work through: the worker calls it first thing.
    void AdmitThisThread();
    // Ends the hold (the destructor does it too); a second call does nothing.
    void Release();
};

namespace GuiWorkHoldDetail {
// For the GUI-thread functions: blocks while the calling thread is held.
void WaitWhileHeld();
// True when fn was queued for the release instead of being posted now.
bool QueueIfHeld(std::function<void()>& fn);
// True when the calling thread's work could be held: it is neither the GUI thread nor the
// admitted worker.
bool IsOutsideCaller();
// GUI thread, when work of an outside caller comes to run: true when a hold is active, and
// then fn is queued for the release.
bool DeferWhileActive(std::function<void()>& fn);
// True while a hold is active.
bool IsActive();
}  // namespace GuiWorkHoldDetail

}  // namespace wyx
