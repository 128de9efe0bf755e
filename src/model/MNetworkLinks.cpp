// The network's links: drawing them under the link rules, reversing, finding and deleting.

#include <algorithm>

#include "model/MNetwork.h"

namespace wyx {

// Keeps the network's list of links and applies the rules for new ones. ConnectModems asks
// CheckNewLink and adds a link only on crConnected; ReverseLink passes through the same check with
// the ends swapped, and a refusal can be shown as text. The list owns its links, so a pointer
// handed out ends with its link. CreateLink and AddLink add without any rule check, which lets a
// loader fill in the ends afterwards.
std::string ConnectResultText(int result)
{
    switch (result) {
    case crDuplicateLink: return "Cannot create duplicate links!";
    case crMasterIncoming: return "Master cannot have incoming links";
    case crSecondIncoming: return "Only one incoming link per modem allowed.";
    default: return "Cannot create this link";
    }
}

TMLink* TMNetwork::CreateLink()
{
    Links.push_back(std::make_unique<TMLink>(this));
    Changed();
    return Links.back().get();
}

TMLink* TMNetwork::AddLink(std::unique_ptr<TMLink> link)
{
    if (!link)
        return nullptr;
    Links.push_back(std::move(link));
    Changed();
    return Links.back().get();
}

// At most one link between two modems, at most one incoming link per modem, none into the
// master; tested in this order.
int TMNetwork::CheckNewLink(TMModem* from, TMModem* to) const
{
    if (!from || !to)
        return crMissingModem;
    // Looked up both ways round: with a link from A to B present, B to A is a duplicate too.
    if (FindLink(from->ObjectId, to->ObjectId) || FindLink(to->ObjectId, from->ObjectId))
        return crDuplicateLink;
    if (!GetLinksOfModem(to->ObjectId, ldIncoming).empty())
        return crSecondIncoming;
    if (to == GetMaster())
        return crMasterIncoming;
    return crConnected;
}

// On a refusal nothing is added and *link is left untouched, so callers must go by the result.
// link may be null.
int TMNetwork::ConnectModems(TMModem* from, TMModem* to, TMLink** link)
{
    const int result = CheckNewLink(from, to);
    if (result != crConnected)
        return result;
    auto made = std::make_unique<TMLink>(this);
    // Both ends are set before the link joins the list, so that Notify does not announce a link
    // without them.
    made->SetModem1(from);
    made->SetModem2(to);
    Links.push_back(std::move(made));
    Notify();
    if (link)
        *link = Links.back().get();
    RoutingChanged = true;
    return crConnected;
}

int TMNetwork::ConnectModemsByID(const std::string& fromId, const std::string& toId, TMLink** link)
{
    // A null from FindModem for either ID comes back as crMissingModem.
    return ConnectModems(FindModem(fromId), FindModem(toId), link);
}

// The link is taken out while the rules judge its reversal, so that it does not count as a
// duplicate of itself; a refusal puts it back where it was.
int TMNetwork::ReverseLink(TMLink* link)
{
    if (!link)
        return crNoLink;
    auto it = std::find_if(Links.begin(), Links.end(), [link](auto& held) { return held.get() == link; });
    if (it == Links.end())
        return crNoLink;
    TMModem* first = link->GetModem1();
    TMModem* second = link->GetModem2();
    // An index, because the erase below invalidates the iterator and a refusal needs the old place
    // again.
    const auto position = it - Links.begin();
    // Ownership moves out first, so the erase drops an empty slot and the link itself lives on for
    // a refusal.
    std::unique_ptr<TMLink> original = std::move(*it);
    Links.erase(it);
    // Success appends a new link at the end of the list. Reversing a link from master M to A asks
    // for A to M, which gives crMasterIncoming, and the original goes back.
    const int result = ConnectModems(second, first, nullptr);
    if (result != crConnected) {
        Links.insert(Links.begin() + position, std::move(original));
        return result;
    }
    // The caller's pointer is dead from here on; the reversed link is another object.
    original.reset();
    RoutingChanged = true;
    Notify();
    return crConnected;
}

std::vector<TMLink*> TMNetwork::GetLinksOfModem(const std::string& modemId, int direction) const
{
    std::vector<TMLink*> found;
    for (auto& link : Links) {
        // Compares the IDs stored in the link without resolving them to modems. A link matching on
        // both ends is still added once.
        const bool outgoing = (direction == ldBoth || direction == ldOutgoing) && link->Modem1 == modemId;
        const bool incoming = (direction == ldBoth || direction == ldIncoming) && link->Modem2 == modemId;
        if (outgoing || incoming)
            found.push_back(link.get());
    }
    return found;
}

// The result refers to a member that the next call clears and refills; copy it to keep it longer.
const TStringList& TMNetwork::GetLinkIDs(const std::string& modemId, int direction)
{
    LinkIDList.Clear();
    for (auto& link : Links) {
        TMModem* m1 = link->GetModem1();
        TMModem* m2 = link->GetModem2();
        if (m1 && m1->ObjectId == modemId && (direction == ldBoth || direction == ldOutgoing))
            LinkIDList.Add(link->ObjectId);
        else if (m2 && m2->ObjectId == modemId && (direction == ldBoth || direction == ldIncoming))
            LinkIDList.Add(link->ObjectId);
    }
    return LinkIDList;
}

TMLink* TMNetwork::FindLink(const std::string& fromId, const std::string& toId) const
{
    for (auto& link : Links) {
        TMModem* m1 = link->GetModem1();
        TMModem* m2 = link->GetModem2();
        // Direction counts, and a link with an end that resolves to no modem is passed over.
        if (m1 && m2 && m1->ObjectId == fromId && m2->ObjectId == toId)
            return link.get();
    }
    return nullptr;
}

TMLink* TMNetwork::FindLinkByID(const std::string& linkId) const
{
    auto it = std::find_if(Links.begin(), Links.end(), LinkIDIs(linkId));
    return it == Links.end() ? nullptr : it->get();
}

bool TMNetwork::DeleteLink(const std::string& linkId)
{
    auto it = std::find_if(Links.begin(), Links.end(), LinkIDIs(linkId));
    if (it == Links.end())
        return false;
    // linkId may refer to the ObjectId of the link freed here, as in the call from
    // DeleteLinkBetween, so it must not be read afterwards.
    Links.erase(it);
    RoutingChanged = true;
    Notify();
    return true;
}

bool TMNetwork::DeleteLinkBetween(const std::string& fromId, const std::string& toId)
{
    TMLink* link = FindLink(fromId, toId);
    return link && DeleteLink(link->ObjectId);
}

}  // namespace wyx
