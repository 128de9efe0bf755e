// Geometry and XML form of the drawing control's icons and links.

#include "drawing/DPObjects.h"

#include <cmath>
#include <cstdlib>

#include "foundation/QVXMLNode.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

// Reads and writes icons and links as XML attributes and works out where their labels go. A link
// reads its end positions through its pointers on each call, so its length, anchor and label box
// follow moved icons. GetLabelRect builds on GetLabelAnchor, which goes half of GetLength. A link
// fresh from LoadFromNode is unbound and measures zero until its owner sets both pointers.
const char* const kIconLabel = "ICON_LABEL";
const char* const kIconName = "ICON_NAME";
const char* const kIconIndex = "ICON_INDEX";
const char* const kIconXPos = "ICON_XPOS";
const char* const kIconYPos = "ICON_YPOS";
const char* const kSourceIconName = "SOURCE_ICON_NAME";
const char* const kTargetIconName = "TARGET_ICON_NAME";
const char* const kLinkLabel = "LINK_LABEL";
const char* const kLinkColor = "LINK_COLOR";

int32_t Truncate(double value)
{
    return static_cast<int32_t>(std::trunc(value));
}

}  // namespace

// With Pos (100, 100), a text 41 wide and 12 high and radius 30, the corner is (100 - 20, 100 + 30
// - 12) = (80, 118).
TPoint TDPIconObject::GetLabelPos(int32_t textHeight, int32_t textWidth, int32_t radius) const
{
    return {Pos.X - textWidth / 2, Pos.Y + radius - textHeight};
}

void TDPIconObject::SaveToNode(TQVXMLNode* node) const
{
    node->AddAttribute(kIconLabel, Label);
    node->AddAttribute(kIconName, Name);
    node->AddAttribute(kIconIndex, IntToStr(ImageIndex));
    node->AddAttribute(kIconXPos, IntToStr(Pos.X));
    node->AddAttribute(kIconYPos, IntToStr(Pos.Y));
}

void TDPIconObject::LoadFromNode(const TQVXMLNode* node)
{
    Label = node->GetAttributeValue(kIconLabel, Label);
    Name = node->GetAttributeValue(kIconName, Name);
    ImageIndex = node->GetAttributeInt(kIconIndex, IntToStr(ImageIndex));
    Pos.X = node->GetAttributeInt(kIconXPos, IntToStr(Pos.X));
    Pos.Y = node->GetAttributeInt(kIconYPos, IntToStr(Pos.Y));
}

uint32_t TDPLinkObject::GetLength() const
{
    if (!IsBound())
        return 0;
    // Widened to double before subtracting, because the difference of two far-apart integers could
    // overflow.
    const double dx = std::abs(static_cast<double>(TargetPos->X) - SourcePos->X);
    const double dy = std::abs(static_cast<double>(TargetPos->Y) - SourcePos->Y);
    return static_cast<uint32_t>(std::trunc(std::sqrt(dx * dx + dy * dy)));
}

TPoint TDPLinkObject::GetLabelAnchor() const
{
    if (!IsBound())
        return {};
    const TPoint t = *TargetPos;
    const TPoint s = *SourcePos;
    const double dx = std::abs(static_cast<double>(t.X) - s.X);
    const double dy = std::abs(static_cast<double>(t.Y) - s.Y);
    const uint32_t half = GetLength() / 2;
    // Two ends at the same point also leave here: dy / dx would be 0 / 0, and a NaN has no integer
    // value. half is 0 then, so the target itself comes back.
    if (dx == 0)
        return {t.X, t.Y > s.Y ? Truncate(static_cast<double>(t.Y) - half) : Truncate(static_cast<double>(t.Y) + half)};
    const double theta = std::atan(dy / dx);
    const double hx = half * std::cos(theta);
    const double hy = half * std::sin(theta);
    // theta comes from absolute differences and lies between 0 and 90 degrees, so the comparisons
    // restore the direction. From source (0, 0) to target (10, 10) the length is 14, half is 7,
    // both offsets are about 4.95, and 10 - 4.95 truncates to 5.
    return {t.X > s.X ? Truncate(t.X - hx) : Truncate(hx + t.X), t.Y > s.Y ? Truncate(t.Y - hy) : Truncate(hy + t.Y)};
}

// The halves round down, so a text 41 wide gets a box 40 wide.
TRect TDPLinkObject::GetLabelRect(int32_t textHeight, int32_t textWidth) const
{
    const TPoint anchor = GetLabelAnchor();
    return {anchor.X - textWidth / 2, anchor.Y - textHeight / 2, anchor.X + textWidth / 2, anchor.Y + textHeight / 2};
}

bool TDPLinkObject::PointInRect(const TRect& rect, TPoint point)
{
    return rect.Left < point.X && point.X < rect.Right && rect.Top < point.Y && point.Y < rect.Bottom;
}

void TDPLinkObject::SaveToNode(TQVXMLNode* node) const
{
    node->AddAttribute(kSourceIconName, SourceName);
    node->AddAttribute(kTargetIconName, TargetName);
    node->AddAttribute(kLinkLabel, Label);
    node->AddAttribute(kLinkColor, IntToStr(static_cast<int32_t>(Color)));
}

void TDPLinkObject::LoadFromNode(const TQVXMLNode* node)
{
    // The pointers belong to the names being replaced; kept, they would tie the new names to the
    // old icons' positions.
    SourcePos = nullptr;
    TargetPos = nullptr;
    SourceName = node->GetAttributeValue(kSourceIconName, SourceName);
    TargetName = node->GetAttributeValue(kTargetIconName, TargetName);
    Label = node->GetAttributeValue(kLinkLabel, Label);
    Color = static_cast<TColor>(node->GetAttributeInt(kLinkColor, IntToStr(static_cast<int32_t>(Color))));
}

}  // namespace wyx
