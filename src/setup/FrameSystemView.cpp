// System views: attachment to the current system and view switching.

#include "setup/FrameSystemView.h"

#include <QStackedWidget>
#include <algorithm>

#include "model/MServices.h"
#include "model/MSystem.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The page stack that holds the frame's page, and that page.
QStackedWidget* PageStackOf(QWidget* frame, QWidget** page)
{
    for (QWidget* w = frame; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            *page = w;
            return stack;
        }
    }
    return nullptr;
}

}  // namespace

TMSystemView::TMSystemView(QWidget* owner) : TMObserverFrame(owner) {}

TMSystemView::~TMSystemView() = default;

void TMSystemView::SetSubject(const std::string&)
{
    TMSystem* current = GetCurrentSystem();
    if (current != System)
        SetSystem(current);
}

std::string TMSystemView::GetSubject() { return {}; }

bool TMSystemView::IsAttachedTo(const TMSubject* subject) const
{
    const auto& subjects = AttachedSubjects();
    return std::find(subjects.begin(), subjects.end(), subject) != subjects.end();
}

void TMSystemView::SetSystem(TMSystem* system)
{
    // A system deleted while attached has already forgotten this frame; a new one may have been
    // made at the same address. So the attachment itself tells what to do, not the pointer.
    if (system == System && (!system || IsAttachedTo(system)))
        return;
    if (System && IsAttachedTo(System))
        System->Detach(this);
    System = system;
    if (System)
        System->Attach(this);
}

void TMSystemView::SetViews(TMViewList* views)
{
    Views = views;
    RefreshView();
}

void TMSystemView::ShowView(const std::string& viewName, const std::string& subjectName)
{
    if (!Views)
        return;
    bool matched = false;
    // A copy: a frame's SetSubject may redraw views, never change the list.
    const TMViewList views = *Views;
    for (TMObserverFrame* frame : views) {
        if (!viewName.empty() && FromQString(frame->objectName()) == viewName) {
            frame->setVisible(true);
            frame->SetSubject(subjectName);
            QWidget* page = nullptr;
            if (QStackedWidget* stack = PageStackOf(frame, &page))
                stack->setCurrentWidget(page);
            ActiveView = frame;
            matched = true;
        } else {
            frame->SetSubject({});
            frame->setVisible(false);
        }
    }
    if (!matched)
        ShowWelcomePage();
}

void TMSystemView::ShowWelcomePage()
{
    if (!Views || Views->empty())
        return;
    QWidget* page = nullptr;
    if (QStackedWidget* stack = PageStackOf(Views->front(), &page))
        stack->setCurrentIndex(0);
}

}  // namespace wyx
