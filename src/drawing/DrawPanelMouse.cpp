// The drawing control's mouse protocol and its auto-scroll step.

#include <algorithm>

#include "drawing/DrawPanelCore.h"

namespace wyx {

namespace {

// Turns presses, moves and releases into selection, dragging, group selection, link drawing and
// background resizing, and scrolls the view while a gesture is held. Control coordinates are first
// shifted into plane coordinates by the scroll positions. The flags freeLine_, groupSelecting_,
// groupDragging_ and bgResizing_ carry a gesture from one event to the next, and the release
// clears them before click events are raised. MoveClient has no pointer arguments and works from
// the position and shift state left by earlier events.
bool InHandle(const TRect& handle, TPoint point)
{
    return handle.Left <= point.X && point.X < handle.Right && handle.Top <= point.Y && point.Y < handle.Bottom;
}

}  // namespace

void TDrawPanelCore::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    shiftState_ = shift;
    const TPoint plane = ToPlane(x, y);
    const bool ctrl = InShift(shift, ssCtrl);
    // Leaving free-line mode comes before the tests below, so the same right press can also select
    // and the same Ctrl press can also toggle an icon.
    if (freeLine_ && (ctrl || button == TMouseButton::mbRight))
        freeLine_ = false;

    // While free-line mode lasts, a left press must not touch the selection: the selected icons
    // are the link sources that MouseUp reads.
    const bool plain = !freeLine_ && !ctrl;
    const bool leftPlain = button == TMouseButton::mbLeft && plain;
    const bool rightFew = button == TMouseButton::mbRight && plain && u32GetActiveIconCount() < 2;

    // The handle exists only while a background is shown.
    if (button == TMouseButton::mbLeft && settings_.UseBackgroundImage && InHandle(bgHandleRect_, plane)) {
        // The early return keeps the selection as it is and skips OnMouseDown; MouseUp ends the
        // resize.
        bgResizing_ = true;
        ShowPanelCursor(TPanelCursor::DiagonalResize);
        ReDrawPlane();
        return;
    }

    if (leftPlain || rightFew) {
        const bool selected = IsIconNameSelected(strGetIconName(plane.X, plane.Y));
        const bool onIcon = bCheckIconPos(plane.X, plane.Y);
        const uint32_t count = u32GetActiveIconCount();
        // Pressing on one icon of a group keeps the group, so that it can be dragged.
        if ((count > 1 && !onIcon) || !selected || count < 2) {
            vSetActiveIcon(plane.X, plane.Y);
            if (!iconActive_)
                vSetActiveLink(plane.X, plane.Y);
        }
        ReDrawPlane();
    } else if (ctrl) {
        const std::string name = strGetIconName(plane.X, plane.Y);
        if (bCheckIconPos(plane.X, plane.Y)) {
            if (IsIconNameSelected(name))
                SelectionRemove(name);
            else
                SelectionAdd(name);
            ReDrawPlane();
        }
    }

    if (OnMouseDown)
        OnMouseDown(button, shift, x, y);
}

void TDrawPanelCore::MouseMove(TShiftState shift, int32_t x, int32_t y)
{
    shiftState_ = shift;
    const TPoint plane = ToPlane(x, y);
    mousePosOnBackPlane_ = plane;
    mousePosOnParentPlane_ = {x, y};

    if (groupSelecting_) {
        groupSelectEnd_ = plane;
        ReDrawPlane();
    }
    if (bgResizing_) {
        // Positions left of or above the plane's origin would give a negative size, so the last
        // size stays.
        if (plane.X < 0 || plane.Y < 0)
            return;
        BGSize({plane.X, plane.Y}, bKeepBgAspectRatio, true);
        ReDrawPlane();
        return;
    }
    const bool left = InShift(shift, ssLeft);
    // With Ctrl held, an active icon is not dragged; the move falls through and can start a group
    // selection instead.
    if (left && iconActive_ && !freeLine_ && !InShift(shift, ssCtrl)) {
        DragTo(plane);
        ReDrawPlane();
    } else if (freeLine_) {
        ReDrawPlane();
    } else if (left && !groupSelecting_) {
        groupSelectStart_ = groupSelectEnd_ = plane;
        groupSelecting_ = true;
        ReDrawPlane();
    }
}

// A single icon jumps to the pointer, while a group moves by the pointer's step since the last
// call. Each icon is clamped on its own, so a group pushed against an edge can change its spacing.
void TDrawPanelCore::DragTo(TPoint plane)
{
    const int32_t r = GetMaxRadius();
    if (u32GetActiveIconCount() == 1) {
        if (TDPIconObject* icon = ActiveIcon()) {
            icon->Pos = ClampIntoPlane(plane, r, planeWidth_, planeHeight_);
            activeIconPos_ = icon->Pos;
        }
    } else if (!groupDragging_) {
        // The first move of a group has no earlier position to measure from, so it only records
        // one.
        groupDragging_ = true;
    } else {
        // The step is old minus new and is subtracted below: from (100,100) to (110,95) it is
        // (-10,5), which takes an icon at (50,50) to (60,45).
        const TPoint d{lastDragPos_.X - plane.X, lastDragPos_.Y - plane.Y};
        for (const std::string& name : ActiveIconNames_.Items()) {
            if (TDPIconObject* icon = IconList.FindIcon(name))
                icon->Pos = ClampIntoPlane({icon->Pos.X - d.X, icon->Pos.Y - d.Y}, r, planeWidth_, planeHeight_);
        }
        SyncActiveIconCopies();
    }
    lastDragPos_ = plane;
}

void TDrawPanelCore::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    shiftState_ = shift;
    const TPoint plane = ToPlane(x, y);
    const bool ctrl = InShift(shift, ssCtrl);

    // The rectangle is turned into a selection first, so the click events below already see the
    // icons it caught.
    if (groupSelecting_ && button == TMouseButton::mbLeft) {
        groupSelecting_ = false;
        vGroupSelectIcons(groupSelectStart_, groupSelectEnd_);
        ReDrawPlane();
    }
    groupDragging_ = false;
    if (bgResizing_) {
        bgResizing_ = false;
        ShowPanelCursor(TPanelCursor::Cross);
        if (OnMouseUp)
            OnMouseUp(button, shift, x, y);
        return;
    }

    // Links run from every selected icon to the icon under the pointer, skipping the target
    // itself. A release on empty plane creates none but still ends the mode.
    if (freeLine_ && button == TMouseButton::mbLeft && iconActive_) {
        const std::string target = strGetIconName(plane.X, plane.Y);
        // A copy: creating links may run host code that changes the selection.
        const std::vector<std::string> sources = ActiveIconNames_.Items();
        for (const std::string& source : sources)
            if (!target.empty() && target != source)
                CreateLink(source, target, std::string());
        freeLine_ = false;
        vSetActiveIcon(plane.X, plane.Y);
        ReDrawPlane();
    }

    if ((button == TMouseButton::mbLeft || button == TMouseButton::mbRight) && !ctrl)
        RaiseClickEvents(button, plane);

    if (iconActive_) {
        BringActiveIconIntoView();
        ReDrawPlane();
    }
    if (OnMouseUp)
        OnMouseUp(button, shift, x, y);
}

// A pending double click is used up here only when an icon or link is active. The object is looked
// up again at the release point, so no double-click event follows when nothing lies there.
void TDrawPanelCore::RaiseClickEvents(TMouseButton button, TPoint plane)
{
    if (iconActive_) {
        if (dblClickPending_) {
            dblClickPending_ = false;
            if (TDPIconObject* icon = pGetIconObject(plane.X, plane.Y); icon && OnIconDoubleClicked)
                OnIconDoubleClicked(icon);
        } else if (OnIconActive) {
            OnIconActive(this);
        }
    } else if (linkActive_) {
        if (dblClickPending_) {
            dblClickPending_ = false;
            if (TDPLinkObject* link = pGetLinkObject(plane.X, plane.Y); link && OnLinkDoubleClicked)
                OnLinkDoubleClicked(link);
        } else if (OnLinkActive) {
            OnLinkActive(this);
        }
    }
    ReDrawPlane();
    if (button != TMouseButton::mbRight)
        return;
    // The flags are read again because the handlers above may have changed the selection.
    if (iconActive_)
        PopupMenu(TPanelMenu::Icon);
    if (linkActive_)
        PopupMenu(TPanelMenu::Link);
}

void TDrawPanelCore::BringActiveIconIntoView()
{
    TDPIconObject* icon = ActiveIcon();
    if (!icon)
        return;
    // With r 20, window width 400 and scroll 100, an icon at x 530 stands at 430, beyond 420, and
    // is pulled to 480; one at 510 stays. On the left, 110 becomes 120.
    const int32_t r = GetMaxRadius();
    TPoint& pos = icon->Pos;
    // Towards the right and bottom the icon may stand up to r beyond the window before it is
    // pulled back to r inside; towards the left and top it is kept r inside.
    if (pos.X - hScroll_ > clientWidth_ + r)
        pos.X = clientWidth_ - r + hScroll_;
    if (pos.X - hScroll_ < r)
        pos.X = r + hScroll_;
    if (pos.Y - vScroll_ > clientHeight_ + r)
        pos.Y = clientHeight_ - r + vScroll_;
    if (pos.Y - vScroll_ < r)
        pos.Y = r + vScroll_;
    // An icon larger than the window or the plane still stays on the plane.
    pos.X = std::max(0, std::min(pos.X, std::max(planeWidth_, 0)));
    pos.Y = std::max(0, std::min(pos.Y, std::max(planeHeight_, 0)));
    activeIconPos_ = pos;
}

void TDrawPanelCore::MoveClient()
{
    const int32_t a = settings_.AutoScrollWidth;
    const int32_t s = settings_.PanelScrollSpeed;
    const int32_t mx = mousePosOnParentPlane_.X;
    const int32_t my = mousePosOnParentPlane_.Y;
    const int32_t w = planeWidth_;
    const int32_t h = planeHeight_;
    int32_t hx = hScroll_;
    int32_t vy = vScroll_;

    // Only the view scrolls here. A dragged group catches up at the next MouseMove, whose plane
    // position includes the new scroll and so enlarges the step.
    if (freeLine_ || groupDragging_) {
        // The scroll bars' page size is 0: the range check is left to SetScrollPos.
        if (mx > clientWidth_ - a)
            hx = hx < w ? hx + s : w;
        else if (mx < a)
            hx -= s;
        if (my > clientHeight_ - a)
            vy = vy < h ? vy + s : h;
        else if (my < a)
            vy -= s;
    } else if (iconActive_ && InShift(shiftState_, ssLeft)) {
        TDPIconObject* icon = ActiveIcon();
        if (!icon)
            return;
        const int32_t r = GetMaxRadius();
        TPoint& pos = icon->Pos;
        const TPoint before = pos;
        // Icon and view advance together, so the icon keeps its place in the window: with step 10,
        // x 485 at scroll 100 becomes 495 at 110, both 385 from the left edge. The icon stops at w
        // - r.
        if (pos.X - hx > clientWidth_ - r && mx > clientWidth_ - IconScrollBand) {
            pos.X = pos.X + s < w - r ? pos.X + s : w - r;
            hx = hx + s < w ? hx + s : w;
        } else if (pos.X - hx < r && mx < IconScrollBand) {
            pos.X = pos.X - s > r ? pos.X - s : r;
            hx = hx - s > 0 ? hx - s : 0;
        }
        if (pos.Y - vy < r) {
            pos.Y = pos.Y - s > r ? pos.Y - s : r;
            vy = vy - s > 0 ? vy - s : 0;
        } else if (pos.Y - vy > clientHeight_ - r && my > clientHeight_ - IconScrollBand) {
            pos.Y = pos.Y + s < h - r ? pos.Y + s : h - r;
            vy = vy + s < h ? vy + s : h;
        }
        // A plane smaller than the icon must not push the icon off the plane.
        pos.X = std::max(0, std::min(pos.X, std::max(w, 0)));
        pos.Y = std::max(0, std::min(pos.Y, std::max(h, 0)));
        activeIconPos_ = pos;
        // SetScrollPos repaints only when a scroll position changes, but the icon can still move
        // once the view has reached its limit.
        if (pos != before)
            ReDrawPlane();
    }
    SetScrollPos(hx, vy);
}

}  // namespace wyx
