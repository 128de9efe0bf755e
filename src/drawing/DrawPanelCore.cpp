// The drawing control's objects, selection, plane, settings and saved form.

#include "drawing/DrawPanelCore.h"

#include <algorithm>

#include "foundation/QVXMLNode.h"

namespace wyx {

// Holds the icons and links and keeps selection, plane, scroll position, path and background in
// step with them. Links point at the Pos of their icons, which fixes the order of work: links go
// before their icons, and loaded links are bound once the icons are in place. The lists report
// changes through callbacks hooked up here, which pass them on to the outside events and drop a
// selected link that is gone. The icon selection is a list of names whose last entry is the active
// icon; its label, position and image are copies that need refreshing when the icon moves.
TDrawPanelCore::TDrawPanelCore()
{
    IconList.OnIconAdded = [this](TDPIconObject* icon) { vDoOnIconCreated(icon); };
    IconList.OnIconRemoved = [this](const std::string& name) { vDoAfterIconDelete(name); };
    LinkList.OnLinkAdded = [this](TDPLinkObject* link) { vDoOnLinkCreated(link); };
    LinkList.OnLinkRemoved = [this](const std::string& source, const std::string& target) {
        vDoAfterLinkDelete(source, target);
    };
}

TDrawPanelCore::~TDrawPanelCore()
{
    // Links first: they point into the icons.
    LinkList.OnLinkRemoved = nullptr;
    // With the handlers cut, nothing removed during teardown can reach the outside events of a
    // half-destroyed control.
    IconList.OnIconRemoved = nullptr;
    LinkList.Clear();
    IconList.Clear();
}

// ---- Events from the lists.

void TDrawPanelCore::vDoOnIconCreated(TDPIconObject* icon)
{
    if (OnIconCreated)
        OnIconCreated(icon);
}

void TDrawPanelCore::vDoAfterIconDelete(const std::string& name)
{
    if (AfterIconDelete)
        AfterIconDelete(name);
}

void TDrawPanelCore::vDoOnLinkCreated(TDPLinkObject* link)
{
    if (OnLinkCreated)
        OnLinkCreated(link);
}

void TDrawPanelCore::vDoAfterLinkDelete(const std::string& source, const std::string& target)
{
    // The selected link never outlives its selection.
    if (linkActive_) {
        bool alive = false;
        // The scan compares addresses and does not dereference activeLink_, which may already be
        // freed.
        for (uint32_t i = 0; i < LinkList.Count() && !alive; ++i)
            alive = LinkList.GetLink(i) == activeLink_;
        if (!alive)
            EndLinkSelection();
    }
    // Reported last, so that the handler finds the link selection already settled.
    if (AfterLinkDelete)
        AfterLinkDelete(source, target);
}

// ---- Creating and deleting.

void TDrawPanelCore::CreateIcon(const std::string& name, const std::string& label, TPoint pos, int32_t imageIndex)
{
    // Two negative coordinates ask for the middle of the visible part: scrolled to 200 with a view
    // 640 wide, X becomes 520. A single negative one, as in (-1, 20), is merely clamped into the
    // plane.
    if (pos.X < 0 && pos.Y < 0)
        pos = {hScroll_ + clientWidth_ / 2, vScroll_ + clientHeight_ / 2};
    else
        pos = ClampIntoPlane(pos, GetMaxRadius(), settings_.BackPlaneWidth, settings_.BackPlaneHeight);
    IconList.AddIcon(name, label, imageIndex, pos);
    ReDrawPlane();
}

// The result says whether both icons exist; what AddLink returns is not looked at, so a pair it
// turns down still gives true.
bool TDrawPanelCore::CreateLink(const std::string& source, const std::string& target, const std::string& label)
{
    const TDPIconObject* from = IconList.FindIcon(source);
    const TDPIconObject* to = IconList.FindIcon(target);
    const bool both = from && to;
    if (both)
        LinkList.AddLink(source, target, label, &from->Pos, &to->Pos, settings_.Color_Link);
    ReDrawPlane();
    return both;
}

void TDrawPanelCore::DelIcon(const std::string& name)
{
    if (IconList.IconExists(name) && IsIconNameSelected(name)) {
        SelectionRemove(name);
        if (activeIconName_ == name)
            ResetActiveIcon();
    }
    // The links hold pointers to the icon's Pos, which would dangle if the icon went first.
    LinkList.DeleteLinksOf(name);
    IconList.DeleteIcon(name);
    ReDrawPlane();
}

void TDrawPanelCore::DelActiveIcon()
{
    if (!iconActive_)
        return;
    // A copy, because the delete events run in the middle of the loop, and a handler that changes
    // the selection would invalidate an iteration over the list itself.
    const std::vector<std::string> names = ActiveIconNames_.Items();
    for (const std::string& name : names) {
        LinkList.DeleteLinksOf(name);
        IconList.DeleteIcon(name);
    }
    SelectionClear();
    ReDrawPlane();
}

void TDrawPanelCore::DelLink(const std::string& source, const std::string& target)
{
    if (LinkList.DeleteLink(source, target))
        ReDrawPlane();
}

void TDrawPanelCore::DelActiveLink()
{
    if (!linkActive_)
        return;
    // DeleteLink can come back through vDoAfterLinkDelete to EndLinkSelection, which clears these
    // members; passed by reference, the names would turn empty during the call.
    const std::string source = activeLinkSource_;
    const std::string target = activeLinkTarget_;
    LinkList.DeleteLink(source, target);
    // Needed for the case that DeleteLink finds nothing and no callback ends the selection.
    EndLinkSelection();
    ReDrawPlane();
}

void TDrawPanelCore::Clear()
{
    LinkList.Clear();
    IconList.Clear();
    // Clearing the lists raises no delete events, so the selection has to be dropped by hand;
    // activeLink_ would otherwise point at a destroyed link.
    SelectionClear();
    EndLinkSelection();
    freeLine_ = false;
    PathNames_.Clear();
    settings_.bDrawPath = false;
    ReDrawPlane();
}

TDPIconObject* TDrawPanelCore::GetIconObject(const std::string& name) const
{
    return name.empty() ? nullptr : IconList.FindIcon(name);
}

TDPLinkObject* TDrawPanelCore::GetLinkObject(const std::string& source, const std::string& target) const
{
    return source.empty() || target.empty() ? nullptr : LinkList.FindLink(source, target);
}

void TDrawPanelCore::ChangeLinkColor(const std::string& source, const std::string& target, TColor color)
{
    LinkList.SetLinkColor(source, target, color);
    ReDrawPlane();
}

void TDrawPanelCore::ChangeActiveLinkColor(TColor color)
{
    if (TDPLinkObject* link = ActiveLink()) {
        link->Color = color;
        ReDrawPlane();
    }
}

// ---- Selection.

void TDrawPanelCore::SelectionAdd(const std::string& name)
{
    ActiveIconNames_.Add(name);
    // Counts how often the name stands in ActiveIconNames_: added twice, it takes two removals
    // before the entry goes.
    ++selectedNames_[name];
    vActiveIconsListOnChange();
}

void TDrawPanelCore::SelectionRemove(const std::string& name)
{
    auto& items = ActiveIconNames_.Items();
    auto it = std::find(items.begin(), items.end(), name);
    if (it == items.end())
        return;
    items.erase(it);
    if (--selectedNames_[name] == 0)
        selectedNames_.erase(name);
    vActiveIconsListOnChange();
}

void TDrawPanelCore::SelectionClear()
{
    ActiveIconNames_.Clear();
    selectedNames_.clear();
    vActiveIconsListOnChange();
}

void TDrawPanelCore::vActiveIconsListOnChange()
{
    if (ActiveIconNames_.Empty()) {
        ResetActiveIcon();
        return;
    }
    iconActive_ = true;
    // The last name is the active one: with A, B and C selected, removing C makes B active.
    activeIconName_ = ActiveIconNames_.Items().back();
    SyncActiveIconCopies();
}

// The copies do not follow the icon, so code that moves it has to call this. A name that no longer
// has an icon leaves them blank while it stays the active name.
void TDrawPanelCore::SyncActiveIconCopies()
{
    const TDPIconObject* icon = IconList.FindIcon(activeIconName_);
    activeIconLabel_ = icon ? icon->Label : std::string();
    activeIconPos_ = icon ? icon->Pos : TPoint{};
    activeIconImageIndex_ = icon ? icon->ImageIndex : 0;
}

void TDrawPanelCore::ResetActiveIcon()
{
    iconActive_ = false;
    activeIconName_.clear();
    activeIconLabel_.clear();
    activeIconPos_ = {};
    activeIconImageIndex_ = 0;
}

void TDrawPanelCore::EndLinkSelection()
{
    linkActive_ = false;
    activeLink_ = nullptr;
    activeLinkSource_.clear();
    activeLinkTarget_.clear();
    activeLinkLabel_.clear();
}

// Selecting an icon drops the old names; selecting a link keeps them but leaves no icon active
// until the name list next changes.
void TDrawPanelCore::ResetForSelection(bool keepIconNames)
{
    ResetActiveIcon();
    EndLinkSelection();
    if (!keepIconNames) {
        ActiveIconNames_.Clear();
        selectedNames_.clear();
    }
}

TDPIconObject* TDrawPanelCore::ActiveIcon() const
{
    // Looked up by name on every use, so it can never outlive its icon.
    return iconActive_ ? IconList.FindIcon(activeIconName_) : nullptr;
}

void TDrawPanelCore::vSetActiveIcon(int32_t x, int32_t y)
{
    ResetForSelection(false);
    const TPoint point{x, y};
    // Runs from the end, so of overlapping icons the one later in the list is picked, whereas
    // strGetIconName returns the earlier. The decrement sits in the test, which copes with an
    // empty list and an unsigned index.
    for (uint32_t i = IconList.Count(); i-- > 0;) {
        const TDPIconObject* icon = IconList.GetIcon(i);
        if (bCheckIconPos(icon->Pos, point)) {
            SelectionAdd(icon->Name);
            return;
        }
    }
}

void TDrawPanelCore::vSetActiveIcon(const std::string& name)
{
    ResetForSelection(false);
    if (IconList.IconExists(name))
        SelectionAdd(name);
}

void TDrawPanelCore::vSetActiveLink(int32_t x, int32_t y)
{
    ResetForSelection(true);
    if (TDPLinkObject* link = pGetLinkObject(x, y)) {
        linkActive_ = true;
        // The address serves to tell whether this very link is still in the list, the copied names
        // to delete it by.
        activeLink_ = link;
        activeLinkSource_ = link->SourceName;
        activeLinkTarget_ = link->TargetName;
        activeLinkLabel_ = link->Label;
    }
}

void TDrawPanelCore::vSetActiveLink(const std::string& source, const std::string& target)
{
    ResetForSelection(true);
    if (TDPLinkObject* link = LinkList.FindLink(source, target)) {
        linkActive_ = true;
        activeLink_ = link;
        activeLinkSource_ = link->SourceName;
        activeLinkTarget_ = link->TargetName;
        activeLinkLabel_ = link->Label;
    }
}

void TDrawPanelCore::vGroupSelectIcons(TPoint a, TPoint b)
{
    ActiveIconNames_.Clear();
    selectedNames_.clear();
    ResetActiveIcon();
    for (uint32_t i = 0; i < IconList.Count(); ++i) {
        const TDPIconObject* icon = IconList.GetIcon(i);
        // The icon's centre decides, not its box. The names are added without SelectionAdd so that
        // the change is handled once, after the loop.
        if (PointInSpannedRect(a, b, icon->Pos)) {
            ActiveIconNames_.Add(icon->Name);
            ++selectedNames_[icon->Name];
        }
    }
    vActiveIconsListOnChange();
}

void TDrawPanelCore::vSetFreeLine(bool)
{
    if (iconActive_)
        freeLine_ = true;
}

std::string TDrawPanelCore::strGetIconName(int32_t x, int32_t y) const
{
    const TPoint point{x, y};
    for (uint32_t i = 0; i < IconList.Count(); ++i) {
        const TDPIconObject* icon = IconList.GetIcon(i);
        if (bCheckIconPos(icon->Pos, point))
            return icon->Name;
    }
    return {};
}

TDPIconObject* TDrawPanelCore::pGetIconObject(int32_t x, int32_t y) const
{
    // Going through the name makes an icon with an empty name count as a miss.
    const std::string name = strGetIconName(x, y);
    return name.empty() ? nullptr : IconList.FindIcon(name);
}

TRect TDrawPanelCore::LinkLabelRect(const TDPLinkObject& link) const
{
    const TSize text = MeasureLabel(link.Label);
    return link.GetLabelRect(text.cy, text.cx);
}

TDPLinkObject* TDrawPanelCore::pGetLinkObject(int32_t x, int32_t y) const
{
    for (uint32_t i = 0; i < LinkList.Count(); ++i) {
        TDPLinkObject* link = LinkList.GetLink(i);
        // A link is hit on its label, not along its line, and the first match wins. An unbound
        // link has its anchor at (0, 0) and would be hit near the origin.
        if (link->IsBound() && TDPLinkObject::PointInRect(LinkLabelRect(*link), {x, y}))
            return link;
    }
    return nullptr;
}

bool TDrawPanelCore::bCheckIconPos(TPoint iconPos, TPoint point) const
{
    return PointInIconBox(iconPos, iconWidth_, iconHeight_, point);
}

bool TDrawPanelCore::bCheckIconPos(int32_t x, int32_t y) const
{
    const TPoint point{x, y};
    for (uint32_t i = 0; i < IconList.Count(); ++i)
        if (bCheckIconPos(IconList.GetIcon(i)->Pos, point))
            return true;
    return false;
}

bool TDrawPanelCore::bCheckLinkPos(int32_t x, int32_t y) const
{
    return pGetLinkObject(x, y) != nullptr;
}

// Computed on demand, since icon size, font size and highlight settings all feed it; a larger
// label font thus also tightens the plane limits.
int32_t TDrawPanelCore::GetMaxRadius() const
{
    return MaxRadius(iconWidth_, iconHeight_, settings_.LabelFontSize, settings_.HiLiteDistance,
                     settings_.LineWidth_HiLite);
}

void TDrawPanelCore::SetIconSize(int32_t width, int32_t height)
{
    iconWidth_ = std::max(width, 0);
    iconHeight_ = std::max(height, 0);
}

// ---- Plane.

void TDrawPanelCore::vSetBackPlaneWidth(int32_t width)
{
    if (!settings_.VirtualBackPlane)
        width = clientWidth_;
    // A refused width changes nothing; the plane may not be narrower than the view.
    if (width < clientWidth_ || width >= kMaxBackPlaneSize)
        return;
    // CreateIcon clamps with the setting while scrolling uses planeWidth_, so both are written
    // together.
    settings_.BackPlaneWidth = width;
    planeWidth_ = width;
    const int32_t limit = planeWidth_ - GetMaxRadius();
    for (uint32_t i = 0; i < IconList.Count(); ++i) {
        TDPIconObject* icon = IconList.GetIcon(i);
        // With a plane of 1000 and radius 37 the limit is 963: an icon at 980 moves there, one at
        // 10 stays. If the radius exceeds the plane, the limit is negative and 0 wins.
        icon->Pos.X = std::max(0, std::min(icon->Pos.X, limit));
    }
    SyncActiveIconCopies();
    // A narrower plane lowers HScrollMax, so the old position may have to be pulled back.
    SetScrollPos(hScroll_, vScroll_);
    ReDrawPlane();
}

void TDrawPanelCore::vSetBackPlaneHeight(int32_t height)
{
    if (!settings_.VirtualBackPlane)
        height = clientHeight_;
    if (height < clientHeight_ || height > kMaxBackPlaneSize)
        return;
    settings_.BackPlaneHeight = height;
    planeHeight_ = height;
    const int32_t limit = planeHeight_ - GetMaxRadius();
    for (uint32_t i = 0; i < IconList.Count(); ++i) {
        TDPIconObject* icon = IconList.GetIcon(i);
        icon->Pos.Y = std::max(0, std::min(icon->Pos.Y, limit));
    }
    SyncActiveIconCopies();
    SetScrollPos(hScroll_, vScroll_);
    ReDrawPlane();
}

void TDrawPanelCore::vSetVirtualBackPlane(bool on)
{
    // Set first, since the two setters read the flag and, when it is off, take the view's size
    // whatever argument they get.
    settings_.VirtualBackPlane = on;
    if (!on) {
        vSetBackPlaneWidth(clientWidth_);
        vSetBackPlaneHeight(clientHeight_);
    }
    ReDrawPlane();
}

TSize TDrawPanelCore::Resize(int32_t width, int32_t height)
{
    // Leaves room for both auto-scroll margins and one icon circle: with margin 20 and radius 37
    // that is 40 + 74 = 114.
    const int32_t least = 2 * settings_.AutoScrollWidth + 2 * GetMaxRadius();
    width = std::max(width, least);
    height = std::max(height, least);
    if (settings_.VirtualBackPlane) {
        // Applied after the minimum, so a plane smaller than least wins.
        width = std::min(width, planeWidth_);
        height = std::min(height, planeHeight_);
    }
    // Stored before the plane setters run, because they compare with these values and take them
    // over.
    clientWidth_ = width;
    clientHeight_ = height;
    if (!settings_.VirtualBackPlane) {
        vSetBackPlaneWidth(width);
        vSetBackPlaneHeight(height);
    }
    SetScrollPos(hScroll_, vScroll_);
    ReDrawPlane();
    return {clientWidth_, clientHeight_};
}

int32_t TDrawPanelCore::HScrollMax() const
{
    // Kept at 1 or more: a view wider than the plane would give a negative bound, and std::clamp
    // in SetScrollPos needs its upper bound at or above 0.
    return std::max(planeWidth_ - clientWidth_, 1);
}

int32_t TDrawPanelCore::VScrollMax() const
{
    return std::max(planeHeight_ - clientHeight_, 1);
}

void TDrawPanelCore::SetScrollPos(int32_t h, int32_t v)
{
    h = std::clamp(h, 0, HScrollMax());
    v = std::clamp(v, 0, VScrollMax());
    if (h == hScroll_ && v == vScroll_)
        return;
    hScroll_ = h;
    vScroll_ = v;
    ReDrawPlane();
}

// ---- Path and background.

void TDrawPanelCore::DrawPath(const TStringList* names)
{
    settings_.bDrawPath = true;
    PathNames_.Clear();
    // Null leaves the list empty, and ResolvePath then ends the path.
    if (!names)
        return;
    PathNames_ = *names;
    ReDrawPlane();
}

// A path is used whole or not at all: with A, B and X, where X has no icon, the loop stops at two
// entries of three and the path is discarded. Giving up also empties the names and clears
// bDrawPath, so later calls return at once. The pointers belong to IconList and are no good once
// their icon is deleted.
std::vector<const TDPIconObject*> TDrawPanelCore::ResolvePath()
{
    std::vector<const TDPIconObject*> path;
    if (!settings_.bDrawPath)
        return path;
    for (const std::string& name : PathNames_.Items()) {
        const TDPIconObject* icon = IconList.FindIcon(name);
        if (!icon)
            break;
        path.push_back(icon);
    }
    if (path.size() < 2 || path.size() != PathNames_.Items().size()) {
        PathNames_.Clear();
        settings_.bDrawPath = false;
        path.clear();
    }
    return path;
}

void TDrawPanelCore::FixIconPosition(TDPIconObject& icon, int32_t radius)
{
    if (!settings_.AutoFixIconPosition)
        return;
    const TPoint fixed = ClampIntoPlane(icon.Pos, radius, settings_.BackPlaneWidth, settings_.BackPlaneHeight);
    if (fixed == icon.Pos)
        return;
    icon.Pos = fixed;
    // The active icon's position is held as a copy, which would go stale and mislead the handler
    // called next.
    if (icon.Name == activeIconName_)
        SyncActiveIconCopies();
    if (FixedIconPosition)
        FixedIconPosition(&icon);
}

TSize TDrawPanelCore::LoadBackgroundImage(const std::string& fileName)
{
    ShowPanelCursor(TPanelCursor::Wait);
    TSize size;
    try {
        size = LoadBackgroundPicture(fileName);
    } catch (...) {
        // A failed load restores the cursor and passes the exception on; size and original size
        // are still the old ones, since they are assigned further down.
        ShowPanelCursor(TPanelCursor::Cross);
        throw;
    }
    // Kept unclamped as the base for the aspect ratio; resizebg limits just the shown size.
    bgOriginalSize_ = size;
    resizebg(size);
    settings_.UseBackgroundImage = true;
    ShowPanelCursor(TPanelCursor::Cross);
    return size;
}

void TDrawPanelCore::resizebg(TSize size)
{
    const int32_t w = std::clamp(size.cx, 0, MaxBgSize);
    const int32_t h = std::clamp(size.cy, 0, MaxBgSize);
    bgImageSize_ = {w, h};
    const int32_t half = BgHandleSize / 2;
    // A square centred on the lower right corner of the image: 300 x 200 with a handle size of 8
    // gives (296, 196) to (304, 204).
    bgHandleRect_ = {w - half, h - half, w + half, h + half};
    BackgroundChanged();
}

TSize TDrawPanelCore::BGSize(TSize size, bool keepAspectRatio, bool widthLeading)
{
    if (!settings_.UseBackgroundImage)
        return size;
    // The ratio comes from the original size, so rounding does not pile up over repeated drags.
    const TSize computed = BackgroundSize(size, bgOriginalSize_, keepAspectRatio, widthLeading);
    resizebg(computed);
    return computed;
}

void TDrawPanelCore::ClearBackgroundImage()
{
    bgImageSize_ = {};
    settings_.UseBackgroundImage = false;
    BackgroundChanged();
    ReDrawPlane();
}

// ---- Settings.

void TDrawPanelCore::vSetLinkWidth(uint16_t width)
{
    settings_.LineWidth_Link = width == 0 ? 1 : width;
    // Keeps the path at least 2 wider than the link: raising the link to 5 lifts a path of 6 to 7.
    // The sum is an int capped at 0xFFFF, since 65535 + 2 would wrap to 1 in 16 bits.
    if (settings_.LineWidth_Path < settings_.LineWidth_Link + 2)
        settings_.LineWidth_Path = static_cast<uint16_t>(std::min(settings_.LineWidth_Link + 2, 0xFFFF));
    ReDrawPlane();
}

void TDrawPanelCore::vSetPathWidth(uint16_t width)
{
    // The request is ignored unless it is more than 2 above the link width: with a link of 3, 5 is
    // refused and 6 taken.
    if (width <= settings_.LineWidth_Link + 2)
        return;
    settings_.LineWidth_Path = width;
    ReDrawPlane();
}

void TDrawPanelCore::vSetLabelFontSize(uint16_t size)
{
    settings_.LabelFontSize = std::clamp<uint16_t>(size, 9, 30);
    ReDrawPlane();
}

void TDrawPanelCore::vSetPanelScrollSpeed(uint16_t speed)
{
    settings_.PanelScrollSpeed = speed;
    ScrollStepChanged();
}

// ---- Saved form.

void TDrawPanelCore::GetSaveData(TQVXMLNode* node) const
{
    SaveDrawPanelSettings(settings_, node);
    IconList.SaveToNode(node->AddChild("ICON_LIST"));
    LinkList.SaveToNode(node->AddChild("LINK_LIST"));
}

void TDrawPanelCore::SetSaveData(TQVXMLNode* node)
{
    LoadDrawPanelSettings(settings_, node);
    if (const TQVXMLNode* icons = node->GetChildByName("ICON_LIST")) {
        // Loading appends, so icons already present keep their positions and just those from first
        // on are clamped.
        const uint32_t first = IconList.Count();
        IconList.LoadFromNode(icons);
        // A damaged file must not put icons where no plane can reach.
        for (uint32_t i = first; i < IconList.Count(); ++i) {
            TPoint& pos = IconList.GetIcon(i)->Pos;
            pos.X = std::clamp(pos.X, 0, kMaxBackPlaneSize);
            pos.Y = std::clamp(pos.Y, 0, kMaxBackPlaneSize);
        }
    }
    if (const TQVXMLNode* links = node->GetChildByName("LINK_LIST"))
        LinkList.LoadFromNode(links);
    // Runs after both lists are read, since LoadFromNode leaves links without positions and the
    // icons they name must be there.
    BindLinks();
    ReDrawPlane();
}

void TDrawPanelCore::BindLinks()
{
    // The index moves on for kept links alone; after a deletion the next link has slid into place
    // i. Links bound earlier are bound again.
    for (uint32_t i = 0; i < LinkList.Count();) {
        TDPLinkObject* link = LinkList.GetLink(i);
        const TDPIconObject* source = IconList.FindIcon(link->SourceName);
        const TDPIconObject* target = IconList.FindIcon(link->TargetName);
        if (source && target) {
            // The link stores addresses inside the icons, so an icon must outlive its links.
            link->SourcePos = &source->Pos;
            link->TargetPos = &target->Pos;
            ++i;
            continue;
        }
        // A link is drawn and hit from its icons: one without both can only be dropped. Links
        // of one key share their names, so the first of this key is this one.
        if (link == activeLink_)
            EndLinkSelection();
        // Deleting straight from Items bypasses OnLinkRemoved, so AfterLinkDelete is not raised
        // for a dropped link and the selection had to be ended above.
        LinkList.Items.Delete(LinkList.Items.GetItem(i)->Key);
    }
}

}  // namespace wyx
