// The icon and link lists of the drawing control.

#include "drawing/DPObjectLists.h"

#include <memory>

#include "foundation/QVXMLNode.h"

namespace wyx {

TDPIconObject* TDPIconObjectList::AddIcon(const std::string& name, const std::string& label, int32_t imageIndex,
                                          TPoint pos)
{
    auto* icon = new TDPIconObject(name, label, imageIndex, pos);
    Items.Add(icon, name);
    // Called once the icon is in the list, so the handler can find it there. The handler must not
    // delete it, as the pointer is still returned to the caller.
    if (OnIconAdded)
        OnIconAdded(icon);
    return icon;
}

void TDPIconObjectList::DeleteIcon(const std::string& name)
{
    // An empty list returns before the callback, so the handler hears nothing.
    if (Items.Count() == 0)
        return;
    Items.Delete(name);
    if (OnIconRemoved)
        OnIconRemoved(name);
}

const TStringList& TDPIconObjectList::GetNameList()
{
    // The list is a member rebuilt on each call. The returned reference shows the new contents
    // after the next call, so copy it to keep a snapshot.
    NameList.Clear();
    for (uint32_t i = 0; i < Items.Count(); ++i)
        NameList.Add(Items.GetItem(i)->Key);
    return NameList;
}

void TDPIconObjectList::SaveToNode(TQVXMLNode* node) const
{
    for (uint32_t i = 0; i < Items.Count(); ++i)
        Items.GetObject(i)->SaveToNode(node->AddChild("ICON_ITEM"));
}

void TDPIconObjectList::LoadFromNode(const TQVXMLNode* node)
{
    // Loaded icons are added to those already present, and OnIconAdded is not called for them. The
    // tag of a child is not checked.
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) {
        auto icon = std::make_unique<TDPIconObject>();
        icon->LoadFromNode(node->GetChild(i));
        // Copied before the call below: after release() the pointer is null, and the order in
        // which arguments are evaluated is not fixed.
        const std::string key = icon->Name;
        Items.Add(icon.release(), key);
    }
}

TDPLinkObject* TDPLinkObjectList::AddLink(const std::string& source, const std::string& target,
                                          const std::string& label, const TPoint* sourcePos,
                                          const TPoint* targetPos, TColor color)
{
    // A second link with the same key is refused with nullptr and no callback, so callers must
    // test the result.
    const std::string key = LinkKey(source, target);
    if (Items.Exists(key))
        return nullptr;
    // A link without a label shows its key instead.
    auto* link = new TDPLinkObject(label.empty() ? key : label, source, target, sourcePos, targetPos, color);
    Items.Add(link, key);
    if (OnLinkAdded)
        OnLinkAdded(link);
    return link;
}

bool TDPLinkObjectList::DeleteLink(const std::string& source, const std::string& target)
{
    // False means that nothing was deleted, and then OnLinkRemoved is not called.
    if (Items.Count() == 0 || !Items.Delete(LinkKey(source, target)))
        return false;
    if (OnLinkRemoved)
        OnLinkRemoved(source, target);
    return true;
}

uint32_t TDPLinkObjectList::DeleteLinksOf(const std::string& iconName)
{
    // Deleting A from the links A to B, C to D and E to A removes the first, starts again, passes
    // C to D, removes E to A, starts again and returns 2, provided no handler changes the list.
    uint32_t deleted = 0;
    // The scan starts again at the first link after every deletion: a callback may change the
    // list under it.
    for (uint32_t i = 0; i < Items.Count();) {
        const TDPLinkObject* link = Items.GetObject(i);
        if (link->SourceName != iconName && link->TargetName != iconName) {
            ++i;
            continue;
        }
        // Copies: the link dies inside DeleteLink.
        const std::string source = link->SourceName;
        // DeleteLink hands its arguments to OnLinkRemoved after the deletion, when references into
        // the link would be dangling.
        const std::string target = link->TargetName;
        if (!DeleteLink(source, target)) {
            // Only a link loaded under a key that is not its names' key gets here; drop it
            // by its own key so the scan cannot stall on it.
            Items.Delete(Items.GetItem(i)->Key);
            if (OnLinkRemoved)
                OnLinkRemoved(source, target);
        }
        ++deleted;
        i = 0;
    }
    return deleted;
}

bool TDPLinkObjectList::LinkExists(const std::string& source, const std::string& target) const
{
    // Compares the names themselves rather than the key, so a link is found whatever key it is
    // stored under. Direction counts: A to B does not answer for B to A.
    for (uint32_t i = 0; i < Items.Count(); ++i) {
        const TDPLinkObject* link = Items.GetObject(i);
        if (link->SourceName == source && link->TargetName == target)
            return true;
    }
    return false;
}

void TDPLinkObjectList::SetLinkColor(const std::string& source, const std::string& target, TColor color)
{
    // A missing link is ignored, and no callback reports the new colour.
    if (TDPLinkObject* link = FindLink(source, target))
        link->Color = color;
}

const TStringList& TDPLinkObjectList::GetNameList()
{
    NameList.Clear();
    for (uint32_t i = 0; i < Items.Count(); ++i) {
        const TDPLinkObject* link = Items.GetObject(i);
        // A link from A to B is listed as "A=B".
        NameList.Add(link->SourceName + "=" + link->TargetName);
    }
    return NameList;
}

const TStringList& TDPLinkObjectList::GetSourceNameList()
{
    // Kept apart from TargetNameList, so a caller can hold both references at once. Both methods
    // walk the links in the same order, and a source with three links is added three times.
    SourceNameList.Clear();
    for (uint32_t i = 0; i < Items.Count(); ++i)
        SourceNameList.Add(Items.GetObject(i)->SourceName);
    return SourceNameList;
}

const TStringList& TDPLinkObjectList::GetTargetNameList()
{
    TargetNameList.Clear();
    for (uint32_t i = 0; i < Items.Count(); ++i)
        TargetNameList.Add(Items.GetObject(i)->TargetName);
    return TargetNameList;
}

void TDPLinkObjectList::SaveToNode(TQVXMLNode* node) const
{
    for (uint32_t i = 0; i < Items.Count(); ++i)
        Items.GetObject(i)->SaveToNode(node->AddChild("LINK_ITEM"));
}

void TDPLinkObjectList::LoadFromNode(const TQVXMLNode* node)
{
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) {
        auto link = std::make_unique<TDPLinkObject>();
        link->LoadFromNode(node->GetChild(i));
        // The key is rebuilt from the loaded names with the same LinkKey call as in AddLink, so
        // FindLink and DeleteLink work on names alone. As with icons, existing links stay and no
        // callback is made.
        const std::string key = LinkKey(link->SourceName, link->TargetName);
        Items.Add(link.release(), key);
    }
}

}  // namespace wyx
