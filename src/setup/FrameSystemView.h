#pragma once
// The base of the views whose subject is the whole system (navigation tree, to-do view,
// monitoring view): attachment to the current system, the view switching that shows one of the
// main window's view frames with a subject, and the navigation queries of the main window.

#include <deque>
#include <string>

#include "ui_common/MObserverFrame.h"

namespace wyx {

class TMSystem;

// The main window's view frames, in their registration order. The frames are the main
// window's children; the sequence does not own them.
using TMViewList = std::deque<TMObserverFrame*>;

// A view is named by its frame's objectName ("MGraphicalNetworkView1", ...), a subject by its
// object ID.
class TMSystemView : public TMObserverFrame {
    Q_OBJECT
public:
    explicit TMSystemView(QWidget* owner = nullptr);
    // Does not detach from the system: the subject forgets frames that go away by itself.
    ~TMSystemView() override;

    void ViewUpdate() override = 0;
    void ViewUpdate(TMObserverEvent event) override = 0;
    std::string GetSelection() override = 0;
    // Attaches to the current system when that is not the one shown; the text is not used.
    void SetSubject(const std::string& objectId) override;
    // A system view has no subject name: always empty.
    std::string GetSubject() override;

    // Remembers the main window's view frames, then redraws.
    virtual void SetViews(TMViewList* views);
    // Shows the frame named viewName with the subject and hides and detaches every other one;
    // without a match, the welcome page (the first page of the frames' page stack). Nothing
    // happens before SetViews.
    virtual void ShowView(const std::string& viewName, const std::string& subjectName);
    // Selects the navigation entry of a subject (for several, the one of the view).
    virtual void Select(const std::string& subjectName, const std::string& viewName) = 0;
    virtual std::string GetSelectedNetwork() = 0;
    virtual std::string GetSelectedModem() = 0;

    // Detaches from the system shown and attaches to this one (null only detaches).
    void SetSystem(TMSystem* system);
    TMSystem* GetSystem() const { return System; }
    // The frame shown last by ShowView; null before.
    TMObserverFrame* GetActiveView() const { return ActiveView; }

protected:
    TMViewList* GetViews() const { return Views; }
    bool IsAttachedTo(const TMSubject* subject) const;

private:
    void ShowWelcomePage();

    TMObserverFrame* ActiveView = nullptr;
    TMSystem* System = nullptr;
    TMViewList* Views = nullptr;
};

}  // namespace wyx
