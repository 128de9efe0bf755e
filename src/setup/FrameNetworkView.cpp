// The network page base: the observed network by object ID.

#include "setup/FrameNetworkView.h"

#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSystem.h"

namespace wyx {

TMNetworkView::TMNetworkView(QWidget* owner) : TMObserverFrame(owner) {}

TMNetworkView::~TMNetworkView() = default;

void TMNetworkView::SetSubject(const std::string& objectId)
{
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return;
    SetNetwork(system->FindNetwork(objectId));
}

void TMNetworkView::SetNetwork(TMNetwork* network)
{
    // What the frame is attached to is known without a lookup: the old network may have gone.
    while (!AttachedSubjects().empty())
        AttachedSubjects().back()->Detach(this);
    NetworkID.clear();
    SubjectId.clear();
    if (!network)
        return;
    TMSystem* system = GetCurrentSystem();
    if (!system || system->FindNetwork(network->ObjectId) != network)
        return;
    NetworkID = network->ObjectId;
    SubjectId = NetworkID;
    network->Attach(this);
}

TMNetwork* TMNetworkView::GetNetwork() const
{
    if (NetworkID.empty())
        return nullptr;
    TMSystem* system = GetCurrentSystem();
    return system ? system->FindNetwork(NetworkID) : nullptr;
}

void TMNetworkView::showEvent(QShowEvent* event)
{
    TMObserverFrame::showEvent(event);
    if (GetNetwork())
        RefreshView();
}

}  // namespace wyx
