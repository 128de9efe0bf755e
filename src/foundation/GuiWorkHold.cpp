// The hold on other threads' GUI work.

#include "foundation/GuiWorkHold.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "foundation/GuiThread.h"

namespace wyx {

namespace {

struct THoldState {
    std::mutex lock;  // guards the fields below
    std::condition_variable released;
    bool active = false;
    std::thread::id admitted;
    std::deque<std::function<void()>> queued;
};

THoldState& State()
{
    static THoldState state;
    return state;
}

bool IsOutsideLocked(THoldState& s)
{
    if (s.active && std::this_thread::get_id() == s.admitted)
        return false;
    IGuiThread* gui = GetGuiThread();
    return gui && !gui->IsGuiThread();
}

// Held: a hold is active, and the caller is neither the GUI thread nor the admitted worker.
bool IsHeldLocked(THoldState& s) { return s.active && IsOutsideLocked(s); }

}  // namespace

TGuiWorkHold::TGuiWorkHold()
{
    THoldState& s = State();
    std::scoped_lock lock(s.lock);
    s.active = true;
    s.admitted = {};
}

TGuiWorkHold::~TGuiWorkHold() { Release(); }

void TGuiWorkHold::AdmitThisThread()
{
    THoldState& s = State();
    std::scoped_lock lock(s.lock);
    s.admitted = std::this_thread::get_id();
}

void TGuiWorkHold::Release()
{
    THoldState& s = State();
    // Held posts go out first, in order, so that they come before anything a released thread
    // hands over next; the hold ends only once no post is left queued.
    for (;;) {
        std::deque<std::function<void()>> queued;
        {
            std::scoped_lock lock(s.lock);
            if (!s.active)
                return;
            if (s.queued.empty()) {
                s.active = false;
                s.admitted = {};
                break;
            }
            queued.swap(s.queued);
        }
        IGuiThread* gui = GetGuiThread();
        for (auto& fn : queued) {
            if (gui)
                gui->Post(std::move(fn));
            else
                fn();
        }
    }
    s.released.notify_all();
}

namespace GuiWorkHoldDetail {

void WaitWhileHeld()
{
    THoldState& s = State();
    std::unique_lock lock(s.lock);
    s.released.wait(lock, [&] { return !IsHeldLocked(s); });
}

bool QueueIfHeld(std::function<void()>& fn)
{
    THoldState& s = State();
    std::scoped_lock lock(s.lock);
    if (!IsHeldLocked(s))
        return false;
    s.queued.push_back(std::move(fn));
    return true;
}

bool IsOutsideCaller()
{
    THoldState& s = State();
    std::scoped_lock lock(s.lock);
    return IsOutsideLocked(s);
}

bool DeferWhileActive(std::function<void()>& fn)
{
    THoldState& s = State();
    std::scoped_lock lock(s.lock);
    if (!s.active)
        return false;
    s.queued.push_back(std::move(fn));
    return true;
}

bool IsActive()
{
    THoldState& s = State();
    std::scoped_lock lock(s.lock);
    return s.active;
}

}  // namespace GuiWorkHoldDetail

}  // namespace wyx
