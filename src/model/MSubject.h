#pragma once
// The subject/observer base of every model object: object ID, parent, attached view frames and
// observers, and the change notification that runs frames, observers, then the parent.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wyx {

class TMSubject;

// The record that TMSubject::Notify(TMObserverEvent) carries unchanged to every receiver. The
// members have no fixed meaning; no part of the model sends one today.
struct TMObserverEvent {
    int32_t Number1 = 0;
    int32_t Number2 = 0;
    std::string Text1;
    std::string Text2;
    int32_t Number3 = 0;
    int32_t Number4 = 0;
};

// What a subject needs of its listeners: the list of subjects each one is attached to, so that a
// listener that goes away detaches itself and a subject that goes away is forgotten by its
// listeners. Neither side ever holds a dangling pointer to the other.
class TMSubjectLink {
public:
    TMSubjectLink() = default;
    // A copy is a new listener: it is attached to nothing.
    TMSubjectLink(const TMSubjectLink&) {}
    TMSubjectLink& operator=(const TMSubjectLink&) { return *this; }

    // The subjects this listener is attached to, in the order of attachment.
    const std::vector<TMSubject*>& AttachedSubjects() const { return subjects_; }

protected:
    ~TMSubjectLink() = default;

private:
    friend class TMSubject;
    std::vector<TMSubject*> subjects_;
};

// A plain listener of subjects. No model class implements it; it lets other kinds of listeners
// be added without touching the model. Detaches itself from every subject when destroyed.
class TMObserver : public TMSubjectLink {
public:
    virtual ~TMObserver();
    virtual void Update() = 0;
    virtual void Update(TMObserverEvent event) = 0;
};

// The core side of a view frame (the Qt frame, TMObserverFrame, implements it). The subject
// calls the frame's updates inside the frame's "updating" state, so a view can tell its own
// redraw from a change that the person made (IsUpdating). Detaches itself when destroyed.
class TMViewFrame : public TMSubjectLink {
public:
    virtual ~TMViewFrame();
    // Redraw the view from its subject.
    virtual void ViewUpdate() = 0;
    // The base ignores the event.
    virtual void ViewUpdate(TMObserverEvent event);

    // True while a ViewUpdate that came through DeliverUpdate runs (nested calls count).
    bool IsUpdating() const { return updating_ > 0; }
    // ViewUpdate inside the updating state; what subjects call and views call on themselves.
    void DeliverUpdate();
    void DeliverUpdate(const TMObserverEvent& event);

private:
    int updating_ = 0;
};

// Runs work with the view redraws that Notify() makes in this thread held back (inside work, a
// further call holds them for the outer one): a frame that the notifications of several subjects
// reach, such as a view of the whole system attached to every network, is redrawn once, when the
// outermost call ends, from the model as it is then. The frames are redrawn in the order they
// were first reached; a frame destroyed meanwhile is skipped. Observers and notifications that
// carry an event are not held. What work or a redraw raises reaches the caller (the redraws after
// a failing one are dropped); when work fails, the held frames are still redrawn and a redraw
// that fails then is logged.
void HoldRedrawsDuring(const std::function<void()>& work);

class TMSubject {
public:
    TMSubject();
    explicit TMSubject(std::string objectId);
    // A copy (a clone, a prototype) has the source's object ID, parent and switch, but no frames
    // and no observers: those watch the source. Assignment keeps the target's own attachments.
    TMSubject(const TMSubject& other);
    TMSubject& operator=(const TMSubject& other);

    virtual void SetParent(TMSubject* parent);
    // Switching on does not notify by itself; callers that want a refresh call Notify.
    virtual void SetNotifyEnabled(bool enabled);
    // Forgets every attached frame and observer without notifying any of them.
    virtual ~TMSubject();

    // Null throws Exception; a second attach of the same party is refused with a debug line.
    virtual void Attach(TMViewFrame* frame);
    virtual void Detach(TMViewFrame* frame);
    virtual void Attach(TMObserver* observer);
    virtual void Detach(TMObserver* observer);

    // When enabled: every frame (held back inside HoldRedrawsDuring in this thread), then
    // every observer, in the order of attachment, then the
    // parent's Notify (which applies the parent's own switch). A party detached during the walk
    // is not called afterwards; one attached during it is called from the next notification on.
    virtual void Notify();
    virtual void Notify(TMObserverEvent event);

    const std::vector<TMViewFrame*>& GetFrames() const { return Frames; }
    const std::vector<TMObserver*>& GetObservers() const { return Observers; }
    TMSubject* GetParent() const { return Parent; }
    bool IsNotifyEnabled() const { return NotifyEnabled; }
    const std::string& GetObjectId() const { return ObjectId; }

protected:
    std::vector<TMViewFrame*> Frames;
    std::vector<TMObserver*> Observers;
    TMSubject* Parent = nullptr;
    bool NotifyEnabled = true;

public:
    // Set by the concrete classes from MakeObjectId or from a file; uniqueness is not checked.
    std::string ObjectId;

private:
    template <typename List, typename Party>
    bool StillAttached(const List& list, Party* party) const;
};

}  // namespace wyx
