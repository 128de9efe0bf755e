#pragma once
// The icon and the directed link of the drawing control, with their geometry and their XML form.

#include <cstdint>
#include <string>

#include "drawing/DrawTypes.h"

namespace wyx {

class TQVXMLNode;

// A picture with a label, centred on a point of the back plane.
class TDPIconObject {
public:
    TDPIconObject() = default;
    TDPIconObject(std::string name, std::string label, int imageIndex, TPoint pos)
        : Name(std::move(name)), Label(std::move(label)), Pos(pos), ImageIndex(imageIndex)
    {
    }

    // Upper left corner of a label of that size: centred under the icon, its bottom radius
    // pixels below the centre.
    TPoint GetLabelPos(int32_t textHeight, int32_t textWidth, int32_t radius) const;

    void SaveToNode(TQVXMLNode* node) const;
    // Missing or malformed attributes keep the current values.
    void LoadFromNode(const TQVXMLNode* node);

    std::string Name;
    std::string Label;
    TPoint Pos;
    int32_t ImageIndex = 0;
};

// A directed link between two icons. It keeps no position of its own: SourcePos and TargetPos
// point at the Pos of its icons (not owned), so the link follows them when they move.
class TDPLinkObject {
public:
    TDPLinkObject() = default;
    TDPLinkObject(std::string label, std::string sourceName, std::string targetName, const TPoint* sourcePos,
                  const TPoint* targetPos, TColor color)
        : Label(std::move(label)),
          SourceName(std::move(sourceName)),
          TargetName(std::move(targetName)),
          SourcePos(sourcePos),
          TargetPos(targetPos),
          Color(color)
    {
    }

    // Both ends bound to icons.
    bool IsBound() const { return SourcePos && TargetPos; }

    // Distance of the two icon centres, truncated; 0 while an end is unbound.
    uint32_t GetLength() const;
    // The point half the length from the target towards the source.
    TPoint GetLabelAnchor() const;
    // The label's box around the anchor for a text of that size.
    TRect GetLabelRect(int32_t textHeight, int32_t textWidth) const;
    // Strictly inside: a point on the border does not hit.
    static bool PointInRect(const TRect& rect, TPoint point);

    void SaveToNode(TQVXMLNode* node) const;
    // Unbinds both ends, then reads the names, label and colour; missing values stay.
    void LoadFromNode(const TQVXMLNode* node);

    std::string Label;
    std::string SourceName;
    std::string TargetName;
    const TPoint* SourcePos = nullptr;
    const TPoint* TargetPos = nullptr;
    TColor Color = 0;
};

}  // namespace wyx
