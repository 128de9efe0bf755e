#pragma once
// The keyed lists that own the drawing control's icons and links, with their callbacks and their
// XML form.

#include <cstdint>
#include <functional>
#include <string>

#include "drawing/DPObjects.h"
#include "foundation/DynamicList.h"
#include "platform/StringList.h"

namespace wyx {

class TQVXMLNode;

// Icons keyed by name. Names are not checked for uniqueness: every lookup by name finds the
// first icon of that name. An icon with an empty name gets a generated key and is found by
// index only.
class TDPIconObjectList {
public:
    TDPIconObjectList() = default;
    TDPIconObjectList(const TDPIconObjectList&) = delete;
    TDPIconObjectList& operator=(const TDPIconObjectList&) = delete;

    // Adds the icon, then calls OnIconAdded with it.
    TDPIconObject* AddIcon(const std::string& name, const std::string& label, int32_t imageIndex, TPoint pos);
    // Removes the first icon of that name; while the list holds any icon, OnIconRemoved is
    // called with the name even when no icon had it.
    void DeleteIcon(const std::string& name);
    void Clear() { Items.Clear(); }

    uint32_t Count() const { return Items.Count(); }
    TDPIconObject* GetIcon(uint32_t index) const { return Items.GetObject(index); }
    TDPIconObject* FindIcon(const std::string& name) const { return Items.Find(name); }
    bool IconExists(const std::string& name) const { return FindIcon(name) != nullptr; }
    const TStringList& GetNameList();

    // One "ICON_ITEM" child per icon, in list order.
    void SaveToNode(TQVXMLNode* node) const;
    // Appends an icon for every child, whatever its name, without callback.
    void LoadFromNode(const TQVXMLNode* node);

    std::function<void(TDPIconObject*)> OnIconAdded;
    std::function<void(const std::string&)> OnIconRemoved;

    TDynamicList<TDPIconObject> Items;
    TStringList NameList;
};

// Links keyed by source name, ":" and target name; at most one link per ordered pair of names
// when added through AddLink.
class TDPLinkObjectList {
public:
    TDPLinkObjectList() = default;
    TDPLinkObjectList(const TDPLinkObjectList&) = delete;
    TDPLinkObjectList& operator=(const TDPLinkObjectList&) = delete;

    static std::string LinkKey(const std::string& source, const std::string& target) { return source + ":" + target; }

    // Adds the link and calls OnLinkAdded with it; an empty label becomes the key. Null when a
    // link with that key exists already (nothing is added then).
    TDPLinkObject* AddLink(const std::string& source, const std::string& target, const std::string& label,
                           const TPoint* sourcePos, const TPoint* targetPos, TColor color);
    // Removes the link and calls OnLinkRemoved; false when there is no such link.
    bool DeleteLink(const std::string& source, const std::string& target);
    // Deletes every link from or to the icon, each through DeleteLink; returns how many.
    uint32_t DeleteLinksOf(const std::string& iconName);
    void Clear() { Items.Clear(); }

    uint32_t Count() const { return Items.Count(); }
    TDPLinkObject* GetLink(uint32_t index) const { return Items.GetObject(index); }
    TDPLinkObject* FindLink(const std::string& source, const std::string& target) const
    {
        return Items.Find(LinkKey(source, target));
    }
    // Compares the links' names, not their keys.
    bool LinkExists(const std::string& source, const std::string& target) const;
    void SetLinkColor(const std::string& source, const std::string& target, TColor color);

    // "source=target" per link.
    const TStringList& GetNameList();
    const TStringList& GetSourceNameList();
    const TStringList& GetTargetNameList();

    // One "LINK_ITEM" child per link, in list order.
    void SaveToNode(TQVXMLNode* node) const;
    // Appends a link for every child, unbound, without duplicate test and without callback.
    void LoadFromNode(const TQVXMLNode* node);

    std::function<void(TDPLinkObject*)> OnLinkAdded;
    std::function<void(const std::string& source, const std::string& target)> OnLinkRemoved;

    TDynamicList<TDPLinkObject> Items;
    TStringList NameList;
    TStringList SourceNameList;
    TStringList TargetNameList;
};

}  // namespace wyx
