// Subjects, their observers and view frames, and the order of change notification.

#include "model/MSubject.h"

#include <algorithm>

#include "foundation/DebugLog.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

void Unlink(std::vector<TMSubject*>& subjects, TMSubject* subject)
{
    auto it = std::find(subjects.begin(), subjects.end(), subject);
    if (it != subjects.end())
        subjects.erase(it);
}

// Restores the updating count also when a view's redraw throws.
class TUpdatingScope {
public:
    explicit TUpdatingScope(int& count) : count_(count) { ++count_; }
    ~TUpdatingScope() { --count_; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
    int& count_;
};

// The redraws held in this thread: how many HoldRedrawsDuring calls run, the frames whose
// redraw waits for the end of the outermost one, and the lists being redrawn (a frame destroyed
// meanwhile is nulled in each).
struct THeldRedraws {
    int holds = 0;
    std::vector<TMViewFrame*> frames;
    std::vector<std::vector<TMViewFrame*>*> redrawing;
};

thread_local THeldRedraws held;

// False when no hold runs: the frame is to be redrawn now.
bool HoldBack(TMViewFrame* frame)
{
    if (held.holds == 0)
        return false;
    if (std::find(held.frames.begin(), held.frames.end(), frame) == held.frames.end())
        held.frames.push_back(frame);
    return true;
}

void ForgetHeld(TMViewFrame* frame)
{
    std::replace(held.frames.begin(), held.frames.end(), frame, static_cast<TMViewFrame*>(nullptr));
    for (std::vector<TMViewFrame*>* list : held.redrawing)
        std::replace(list->begin(), list->end(), frame, static_cast<TMViewFrame*>(nullptr));
}

// Ends one hold; at the end of the outermost one the held frames are redrawn.
void EndHold()
{
    if (--held.holds > 0)
        return;
    std::vector<TMViewFrame*> frames = std::move(held.frames);
    held.frames.clear();
    held.redrawing.push_back(&frames);
    struct TRedrawn {
        ~TRedrawn() { held.redrawing.pop_back(); }
    } redrawn;
    for (TMViewFrame* frame : frames)
        if (frame)
            frame->DeliverUpdate();
}

}  // namespace

// ---- held redraws ----

void HoldRedrawsDuring(const std::function<void()>& work)
{
    ++held.holds;
    try {
        work();
    } catch (...) {
        try {
            EndHold();
        } catch (...) {
            DebugLog("A view's held redraw failed: " + CurrentExceptionText());
        }
        throw;
    }
    EndHold();
}

// ---- listeners ----

TMObserver::~TMObserver()
{
    while (!AttachedSubjects().empty())
        AttachedSubjects().back()->Detach(this);
}

TMViewFrame::~TMViewFrame()
{
    ForgetHeld(this);
    while (!AttachedSubjects().empty())
        AttachedSubjects().back()->Detach(this);
}

void TMViewFrame::ViewUpdate(TMObserverEvent) {}

void TMViewFrame::DeliverUpdate()
{
    TUpdatingScope scope(updating_);
    ViewUpdate();
}

void TMViewFrame::DeliverUpdate(const TMObserverEvent& event)
{
    TUpdatingScope scope(updating_);
    ViewUpdate(event);
}

// ---- subject ----

TMSubject::TMSubject() = default;

TMSubject::TMSubject(std::string objectId) : ObjectId(std::move(objectId)) {}

TMSubject::TMSubject(const TMSubject& other)
    : Parent(other.Parent), NotifyEnabled(other.NotifyEnabled), ObjectId(other.ObjectId)
{
}

TMSubject& TMSubject::operator=(const TMSubject& other)
{
    if (this == &other)
        return *this;
    Parent = other.Parent;
    NotifyEnabled = other.NotifyEnabled;
    ObjectId = other.ObjectId;
    return *this;
}

TMSubject::~TMSubject()
{
    for (TMViewFrame* frame : Frames)
        Unlink(frame->subjects_, this);
    for (TMObserver* observer : Observers)
        Unlink(observer->subjects_, this);
}

void TMSubject::SetParent(TMSubject* parent) { Parent = parent; }

void TMSubject::SetNotifyEnabled(bool enabled) { NotifyEnabled = enabled; }

void TMSubject::Attach(TMViewFrame* frame)
{
    if (!frame)
        throw Exception("NULL pointer given to TMSubject Attach(TMObserverFrame*)");
    if (std::find(Frames.begin(), Frames.end(), frame) != Frames.end()) {
        DebugLog("TMSubject::Attach(TMObserverFrame*) : Observer already in list!");
        return;
    }
    Frames.push_back(frame);
    frame->subjects_.push_back(this);
}

void TMSubject::Detach(TMViewFrame* frame)
{
    if (!frame)
        throw Exception("NULL pointer given to TMSubject Detach(TMObserverFrame*)");
    auto it = std::find(Frames.begin(), Frames.end(), frame);
    if (it == Frames.end()) {
        DebugLog("TMSubject::Detach(TMObserverFrame*) : Observer not found in list ");
        return;
    }
    Frames.erase(it);
    Unlink(frame->subjects_, this);
}

void TMSubject::Attach(TMObserver* observer)
{
    if (!observer)
        throw Exception("NULL pointer given to TMSubject Attach(TMObserver*)");
    if (std::find(Observers.begin(), Observers.end(), observer) != Observers.end()) {
        DebugLog("TMSubject::Attach(TMObserver*) : Observer already in list!");
        return;
    }
    Observers.push_back(observer);
    observer->subjects_.push_back(this);
}

void TMSubject::Detach(TMObserver* observer)
{
    if (!observer)
        throw Exception("NULL pointer given to TMSubject Detach(TMObserver*)");
    auto it = std::find(Observers.begin(), Observers.end(), observer);
    if (it == Observers.end())
        return;
    Observers.erase(it);
    Unlink(observer->subjects_, this);
}

template <typename List, typename Party>
bool TMSubject::StillAttached(const List& list, Party* party) const
{
    return std::find(list.begin(), list.end(), party) != list.end();
}

// The walks go over copies of the lists, and each party is looked up in the live list before it
// is called: a view may attach or detach frames (even destroy one) while it is being updated.
void TMSubject::Notify()
{
    if (!NotifyEnabled)
        return;
    const std::vector<TMViewFrame*> frames = Frames;
    for (TMViewFrame* frame : frames)
        if (StillAttached(Frames, frame) && !HoldBack(frame))
            frame->DeliverUpdate();
    const std::vector<TMObserver*> observers = Observers;
    for (TMObserver* observer : observers)
        if (StillAttached(Observers, observer))
            observer->Update();
    if (Parent)
        Parent->Notify();
}

void TMSubject::Notify(TMObserverEvent event)
{
    if (!NotifyEnabled)
        return;
    const std::vector<TMViewFrame*> frames = Frames;
    for (TMViewFrame* frame : frames)
        if (StillAttached(Frames, frame))
            frame->DeliverUpdate(event);
    const std::vector<TMObserver*> observers = Observers;
    for (TMObserver* observer : observers)
        if (StillAttached(Observers, observer))
            observer->Update(event);
    if (Parent)
        Parent->Notify(event);
}

}  // namespace wyx
