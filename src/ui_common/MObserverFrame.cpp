// The observer frame: object ID of the shown subject, attachment, and the base operations.

#include "ui_common/MObserverFrame.h"

#include "model/MSubjectLookup.h"

namespace wyx {

TMObserverFrame::TMObserverFrame(QWidget* owner) : QWidget(owner)
{
    setObjectName("MObserverFrame");
    resize(320, 240);
    setFocusPolicy(Qt::TabFocus);
}

TMObserverFrame::~TMObserverFrame() = default;

void TMObserverFrame::ViewUpdate(TMObserverEvent) {}

void TMObserverFrame::SetSubject(const std::string& objectId) { SubjectId = objectId; }

std::string TMObserverFrame::GetSubject() { return SubjectId; }

void TMObserverFrame::AddLink() {}

TMSubject* TMObserverFrame::FollowSubject(const std::string& objectId)
{
    // What the frame is attached to is known without a lookup: the subject may have gone.
    while (!AttachedSubjects().empty())
        AttachedSubjects().back()->Detach(this);
    SubjectId = objectId;
    TMSubject* subject = FindSubject(objectId);
    if (subject)
        subject->Attach(this);
    return subject;
}

TMSubject* TMObserverFrame::CurrentSubject() const { return FindSubject(SubjectId); }

}  // namespace wyx
