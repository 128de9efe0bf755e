#pragma once
// The drawing control without its window: icons and links on a back plane, the selection, the
// plane and its scroll positions, the mouse protocol, the settings and the saved form. The
// window (painting, pictures, scroll bars, menus, cursor) derives from it and supplies the
// hooks below.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/DPObjectLists.h"
#include "drawing/DrawGeometry.h"
#include "drawing/DrawPanelSettings.h"
#include "drawing/DrawTypes.h"
#include "platform/StringList.h"

namespace wyx {

class TQVXMLNode;

enum class TPanelCursor { Cross, DiagonalResize, Wait };
enum class TPanelMenu { Icon, Link };

class TDrawPanelCore {
public:
    // Side of the background's resize handle, and the largest background.
    static constexpr int32_t BgHandleSize = 8;
    static constexpr int32_t MaxBgSize = 2970;
    // Width of the band at the window's edges in which a held icon scrolls the view.
    static constexpr int32_t IconScrollBand = 50;
    static constexpr int32_t DefaultIconSize = 20;

    TDrawPanelCore();
    virtual ~TDrawPanelCore();
    TDrawPanelCore(const TDrawPanelCore&) = delete;
    TDrawPanelCore& operator=(const TDrawPanelCore&) = delete;

    // ---- Events, called only when set.
    std::function<void(TDrawPanelCore* sender)> OnIconActive;
    std::function<void(TDrawPanelCore* sender)> OnLinkActive;
    std::function<void(TDPIconObject* icon)> OnIconDoubleClicked;
    std::function<void(TDPLinkObject* link)> OnLinkDoubleClicked;
    std::function<void(TDPIconObject* icon)> OnIconCreated;
    std::function<void(const std::string& iconName)> AfterIconDelete;
    std::function<void(TDPLinkObject* link)> OnLinkCreated;
    std::function<void(const std::string& sourceIconName, const std::string& targetIconName)> AfterLinkDelete;
    std::function<void(TDPIconObject* icon)> FixedIconPosition;
    std::function<void(TMouseButton button, TShiftState shift, int32_t x, int32_t y)> OnMouseDown;
    std::function<void(TMouseButton button, TShiftState shift, int32_t x, int32_t y)> OnMouseUp;

    // ---- Creating, deleting and finding.
    // Negative x and y both: the centre of the visible window; else clamped into the plane.
    void CreateIcon(const std::string& name, const std::string& label, TPoint pos, int32_t imageIndex);
    void CreateIcon(const std::string& name, const std::string& label, int32_t x, int32_t y, int32_t imageIndex)
    {
        CreateIcon(name, label, TPoint{x, y}, imageIndex);
    }
    // True when both icons exist (also when the link existed already and nothing was added).
    bool CreateLink(const std::string& source, const std::string& target, const std::string& label);
    void DelIcon(const std::string& name);
    void DelActiveIcon();
    void DelLink(const std::string& source, const std::string& target);
    void DelActiveLink();
    // Deletes every object without events; ends the selections, free-line mode and the path.
    void Clear();

    TDPIconObject* GetIconObject(const std::string& name) const;
    TDPLinkObject* GetLinkObject(const std::string& source, const std::string& target) const;
    TDPIconObject* GetIconObjectByIndex(uint32_t index) const { return IconList.GetIcon(index); }
    TDPLinkObject* GetLinkObjectByIndex(uint32_t index) const { return LinkList.GetLink(index); }
    bool IconExists(const std::string& name) const { return IconList.IconExists(name); }
    bool LinkExists(const std::string& source, const std::string& target) const
    {
        return LinkList.LinkExists(source, target);
    }
    uint32_t u32GetIconCount() const { return IconList.Count(); }
    uint32_t u32GetLinkCount() const { return LinkList.Count(); }
    uint32_t u32GetActiveIconCount() const { return static_cast<uint32_t>(ActiveIconNames_.Count()); }
    const TStringList& pGetIconNameList() { return IconList.GetNameList(); }
    const TStringList& pGetLinkNameList() { return LinkList.GetNameList(); }
    const TStringList& pGetLinkSourceNameList() { return LinkList.GetSourceNameList(); }
    const TStringList& pGetLinkTargetNameList() { return LinkList.GetTargetNameList(); }
    void ChangeLinkColor(const std::string& source, const std::string& target, TColor color);
    void ChangeLinkColor(const std::string& source, const std::string& target, uint8_t red, uint8_t green,
                         uint8_t blue)
    {
        ChangeLinkColor(source, target, RGBToColor(red, green, blue));
    }
    void ChangeActiveLinkColor(TColor color);
    void ChangeActiveLinkColor(uint8_t red, uint8_t green, uint8_t blue)
    {
        ChangeActiveLinkColor(RGBToColor(red, green, blue));
    }

    // ---- Selection and hit tests (plane coordinates).
    // Selects the topmost icon at the point: the last in list order.
    void vSetActiveIcon(int32_t x, int32_t y);
    void vSetActiveIcon(const std::string& name);
    void SetActiveIcon(const std::string& name) { vSetActiveIcon(name); }
    // Selects the first link, in list order, whose label box holds the point. Icons selected
    // before stay listed (and drawn as selected) while no icon counts as active.
    void vSetActiveLink(int32_t x, int32_t y);
    void vSetActiveLink(const std::string& source, const std::string& target);
    void SetActiveLink(const std::string& source, const std::string& target) { vSetActiveLink(source, target); }
    // Selects every icon whose centre lies in the rectangle (left and top inclusive).
    void vGroupSelectIcons(TPoint a, TPoint b);
    // Free-line mode, when an icon is selected; the argument is not consulted.
    void vSetFreeLine(bool on);
    // The first icon in list order whose box holds the point.
    std::string strGetIconName(int32_t x, int32_t y) const;
    TDPIconObject* pGetIconObject(int32_t x, int32_t y) const;
    TDPLinkObject* pGetLinkObject(int32_t x, int32_t y) const;
    bool bCheckIconPos(TPoint iconPos, TPoint point) const;
    bool bCheckIconPos(int32_t x, int32_t y) const;
    bool bCheckLinkPos(int32_t x, int32_t y) const;
    int32_t GetMaxRadius() const;
    // The label box of a link in the label font.
    TRect LinkLabelRect(const TDPLinkObject& link) const;

    bool bIconActive() const { return iconActive_; }
    bool bLinkActive() const { return linkActive_; }
    bool bFreeLine() const { return freeLine_; }
    bool bGroupSelecting() const { return groupSelecting_; }
    bool bGroupDragging() const { return groupDragging_; }
    bool bBgResizing() const { return bgResizing_; }
    bool bDblClickPending() const { return dblClickPending_; }
    // The icon named last among the selected ones; null while no icon is active.
    TDPIconObject* ActiveIcon() const;
    TDPLinkObject* ActiveLink() const { return linkActive_ ? activeLink_ : nullptr; }
    const std::string& ActiveIconName() const { return activeIconName_; }
    const std::string& ActiveIconLabel() const { return activeIconLabel_; }
    TPoint ActiveIconPos() const { return activeIconPos_; }
    int32_t ActiveIconImageIndex() const { return activeIconImageIndex_; }
    const std::string& ActiveLinkSource() const { return activeLinkSource_; }
    const std::string& ActiveLinkTarget() const { return activeLinkTarget_; }
    const std::string& ActiveLinkLabel() const { return activeLinkLabel_; }
    const TStringList& ActiveIconNames() const { return ActiveIconNames_; }
    bool IsIconNameSelected(const std::string& name) const { return selectedNames_.count(name) != 0; }
    TPoint GroupSelectStart() const { return groupSelectStart_; }
    TPoint GroupSelectEnd() const { return groupSelectEnd_; }

    // ---- Plane and scrolling.
    int32_t GetBackPlaneWidth() const { return planeWidth_; }
    int32_t GetBackPlaneHeight() const { return planeHeight_; }
    int32_t i32GetBackPlaneWidth() const { return planeWidth_; }
    int32_t i32GetBackPlaneHeight() const { return planeHeight_; }
    // Refuses widths below the control's and from kMaxBackPlaneSize on.
    void vSetBackPlaneWidth(int32_t width);
    // Refuses heights below the control's and above kMaxBackPlaneSize.
    void vSetBackPlaneHeight(int32_t height);
    void vSetVirtualBackPlane(bool on);
    // The platform's resize: returns the size the control takes (at least room for the
    // auto-scroll bands, at most the plane while it is virtual).
    TSize Resize(int32_t width, int32_t height);
    int32_t ControlWidth() const { return clientWidth_; }
    int32_t ControlHeight() const { return clientHeight_; }
    int32_t HScrollPos() const { return hScroll_; }
    int32_t VScrollPos() const { return vScroll_; }
    // Maximum scroll positions: plane minus control, at least 1.
    int32_t HScrollMax() const;
    int32_t VScrollMax() const;
    // Takes the positions, each limited to its scroll range; repaints when one changed.
    void SetScrollPos(int32_t h, int32_t v);
    TPoint ToPlane(int32_t x, int32_t y) const { return {x + hScroll_, y + vScroll_}; }
    TPoint GetMousePosOnBackPlane() const { return mousePosOnBackPlane_; }
    TPoint GetMousePosOnParentPlane() const { return mousePosOnParentPlane_; }
    TShiftState GetShiftStateOnParentPlane() const { return shiftState_; }
    // One auto-scroll step, meant to run repeatedly while a mouse button is held.
    void MoveClient();
    // Repaints the visible window.
    virtual void ReDrawPlane() {}

    // ---- Mouse protocol (control coordinates).
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    void MouseMove(TShiftState shift, int32_t x, int32_t y);
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    void DblClick() { dblClickPending_ = true; }

    // ---- Path and background.
    // Switches path drawing on with a copy of the names; null switches it off at the next pass.
    void DrawPath(const TStringList* names);
    const TStringList& PathNames() const { return PathNames_; }
    // Loads the picture through the window, stretches the background to its size and switches it
    // on; the picture's own size. Throws the window's loading error; the background in use stays.
    TSize LoadBackgroundImage(const std::string& fileName);
    // Resizes the background (keeping the picture's own aspect ratio when asked); the size computed
    // before the largest-background limit. Without a background, the size unchanged.
    TSize BGSize(TSize size, bool keepAspectRatio, bool widthLeading);
    void resizebg(TSize size);
    TSize GetBgSize() const { return bgImageSize_; }
    TRect BgHandleRect() const { return bgHandleRect_; }
    void ClearBackgroundImage();
    bool bKeepBgAspectRatio = false;

    // ---- Settings.
    const TDrawPanelSettings& Settings() const { return settings_; }
    void vSetColor_Background(TColor c) { SetAndRepaint(settings_.Color_Background, c); }
    void vSetColor_Border(TColor c) { SetAndRepaint(settings_.Color_Border, c); }
    void vSetColor_HiLite(TColor c) { SetAndRepaint(settings_.Color_HiLite, c); }
    void vSetColor_Link(TColor c) { SetAndRepaint(settings_.Color_Link, c); }
    void vSetColor_Path(TColor c) { SetAndRepaint(settings_.Color_Path, c); }
    void vSetColor_IconLabel(TColor c) { SetAndRepaint(settings_.Color_IconLabel, c); }
    void vSetColor_IconLabelBg(TColor c) { SetAndRepaint(settings_.Color_IconLabelBg, c); }
    void vSetColor_LinkLabel(TColor c) { SetAndRepaint(settings_.Color_LinkLabel, c); }
    void vSetColor_LinkLabelBg(TColor c) { SetAndRepaint(settings_.Color_LinkLabelBg, c); }
    void vSetColor_MultiSelect(TColor c) { SetAndRepaint(settings_.Color_MultiSelect, c); }
    // 0 becomes 1; the path stays at least two wider than links.
    void vSetLinkWidth(uint16_t width);
    void vSetHiLiteWidth(uint16_t width) { SetAndRepaint(settings_.LineWidth_HiLite, width); }
    // Taken only when wider than links by more than two.
    void vSetPathWidth(uint16_t width);
    void vSetBorderWidth(uint16_t width) { SetAndRepaint(settings_.LineWidth_Border, width); }
    void vSetFreeLineWidth(uint16_t width) { SetAndRepaint(settings_.LineWidth_FreeLine, width); }
    void vSetMultiSelectWidth(uint16_t width) { SetAndRepaint(settings_.LineWidth_MultiSelect, width); }
    void vSetHiLiteDist(uint16_t distance) { SetAndRepaint(settings_.HiLiteDistance, distance); }
    // Kept within 9..30.
    void vSetLabelFontSize(uint16_t size);
    // Also the scroll bars' small step; no repaint.
    void vSetPanelScrollSpeed(uint16_t speed);
    void vSetArrowSize(uint16_t size) { SetAndRepaint(settings_.ArrowSize, size); }
    void vSetAutoScrollWidth(uint16_t width) { SetAndRepaint(settings_.AutoScrollWidth, width); }
    void vSetShowAutoScrollArea(bool on) { SetAndRepaint(settings_.ShowAutoScrollArea, on); }
    void vSetIconLabelBgTransparent(bool on) { SetAndRepaint(settings_.IconLabelBgTransparent, on); }
    void SetAutoFixIconPosition(bool on) { settings_.AutoFixIconPosition = on; }
    void SetPaintingEnabled(bool on) { settings_.PaintingEnabled = on; }

    // ---- Saved form.
    // Appends the settings as attributes and the two lists as "ICON_LIST" and "LINK_LIST".
    void GetSaveData(TQVXMLNode* node) const;
    // Reads the settings (without the setters' rules) and appends the saved icons and links,
    // without events. Positions are kept on the largest plane; links missing an end icon are
    // dropped.
    void SetSaveData(TQVXMLNode* node);

    const TDPIconObjectList& Icons() const { return IconList; }
    const TDPLinkObjectList& Links() const { return LinkList; }
    TSize IconSize() const { return {iconWidth_, iconHeight_}; }

protected:
    // ---- Hooks of the window.
    // Width and height of a text in the label font.
    virtual TSize MeasureLabel(const std::string& text) const = 0;
    virtual void ShowPanelCursor(TPanelCursor) {}
    // Pops the menu up at the screen cursor when the window has one.
    virtual void PopupMenu(TPanelMenu) {}
    // Loads the background picture; throws when the file is no readable picture.
    virtual TSize LoadBackgroundPicture(const std::string& fileName) = 0;
    // The background was stretched to a new size or dropped.
    virtual void BackgroundChanged() {}
    // The scroll bars' small step changed.
    virtual void ScrollStepChanged() {}

    // The size of every icon's box (the picture size).
    void SetIconSize(int32_t width, int32_t height);
    // Moves the icon back into the plane bounds when AutoFixIconPosition is set, raising
    // FixedIconPosition; part of the drawing pass.
    void FixIconPosition(TDPIconObject& icon, int32_t radius);
    // The path's icons, or none (and path drawing switched off) when fewer than two names are
    // given or a name has no icon; part of the drawing pass.
    std::vector<const TDPIconObject*> ResolvePath();
    TDPIconObject* ResolveIcon(const std::string& name) const { return IconList.FindIcon(name); }

    TDPIconObjectList IconList;
    TDPLinkObjectList LinkList;
    TArrowPoints Arrow;

private:
    template <class T, class V>
    void SetAndRepaint(T& member, V value)
    {
        member = value;
        ReDrawPlane();
    }

    void vDoOnIconCreated(TDPIconObject* icon);
    void vDoAfterIconDelete(const std::string& name);
    void vDoOnLinkCreated(TDPLinkObject* link);
    void vDoAfterLinkDelete(const std::string& source, const std::string& target);

    // Every change of the selected names goes through these, which end in
    // vActiveIconsListOnChange.
    void SelectionAdd(const std::string& name);
    void SelectionRemove(const std::string& name);
    void SelectionClear();
    void vActiveIconsListOnChange();
    void ResetActiveIcon();
    void ResetForSelection(bool keepIconNames);
    void SyncActiveIconCopies();
    void EndLinkSelection();
    void BindLinks();
    void BringActiveIconIntoView();
    void RaiseClickEvents(TMouseButton button, TPoint plane);
    void DragTo(TPoint plane);

    TDrawPanelSettings settings_;
    int32_t planeWidth_ = kMaxBackPlaneSize;
    int32_t planeHeight_ = kMaxBackPlaneSize;
    int32_t clientWidth_ = kDefaultControlSize;
    int32_t clientHeight_ = kDefaultControlSize;
    int32_t hScroll_ = 0;
    int32_t vScroll_ = 0;
    int32_t iconWidth_ = DefaultIconSize;
    int32_t iconHeight_ = DefaultIconSize;

    TStringList ActiveIconNames_;
    // How often each name is in ActiveIconNames_, for the drawing pass's lookups.
    std::unordered_map<std::string, int> selectedNames_;
    TStringList PathNames_;
    bool iconActive_ = false;
    std::string activeIconName_;
    std::string activeIconLabel_;
    TPoint activeIconPos_;
    int32_t activeIconImageIndex_ = 0;
    bool linkActive_ = false;
    TDPLinkObject* activeLink_ = nullptr;
    std::string activeLinkSource_;
    std::string activeLinkTarget_;
    std::string activeLinkLabel_;
    bool freeLine_ = false;
    bool groupSelecting_ = false;
    TPoint groupSelectStart_;
    TPoint groupSelectEnd_;
    bool groupDragging_ = false;
    TPoint lastDragPos_;
    bool dblClickPending_ = false;
    bool bgResizing_ = false;
    TPoint mousePosOnBackPlane_;
    TPoint mousePosOnParentPlane_;
    TShiftState shiftState_ = 0;
    TSize bgOriginalSize_;
    TSize bgImageSize_;
    TRect bgHandleRect_;
};

}  // namespace wyx
