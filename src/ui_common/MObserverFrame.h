#pragma once
// The base of every view: a Qt frame that shows one model object and follows its changes.

#include <QWidget>
#include <string>

#include "model/MSubject.h"

namespace wyx {

// A frame without controls of its own ("MObserverFrame", 320 by 240, tab stop). Views supply the
// controls and implement ViewUpdate, GetSelection and CreateNew. The frame refers to its subject
// by object ID; it is attached to at most one subject through FollowSubject and detaches itself
// when it is destroyed.
//
// Echo guard: while a ViewUpdate runs (from a notification or from RefreshView), IsUpdating() is
// true; control handlers that write to the model return early then, so filling the controls from
// the model does not write back into it.
class TMObserverFrame : public QWidget, public TMViewFrame {
    Q_OBJECT

public:
    explicit TMObserverFrame(QWidget* owner = nullptr);
    ~TMObserverFrame() override;

    // Redraw the view from its subject.
    void ViewUpdate() override = 0;
    // The base ignores the event; views that redraw on every kind of notification override it.
    void ViewUpdate(TMObserverEvent event) override;
    // Object ID of what is selected in the view; the subject's ID or empty when nothing is.
    virtual std::string GetSelection() = 0;
    // Which object to show. The base stores the ID; views call FollowSubject instead.
    virtual void SetSubject(const std::string& objectId);
    virtual std::string GetSubject();
    // The main window's "add link" command on the active view; the base ignores it.
    virtual void AddLink();
    // A new frame of the same class owned by owner (null for the value editors).
    virtual TMObserverFrame* CreateNew(QWidget* owner) = 0;

    // ViewUpdate inside the updating state.
    void RefreshView() { DeliverUpdate(); }

    std::string SubjectId;
    // Set by the main window when it builds its views; the frame does not read it.
    std::string Title;

protected:
    // The steps of following another object: detach from the subject shown now, store the ID,
    // find the object by that ID in the current system and attach to it. Returns the subject,
    // null when the ID is empty or names no object (the frame then shows nothing).
    TMSubject* FollowSubject(const std::string& objectId);
    // The subject shown now, found again by its ID; null when it no longer exists.
    TMSubject* CurrentSubject() const;
};

}  // namespace wyx
