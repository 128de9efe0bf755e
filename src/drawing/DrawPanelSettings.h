#pragma once
// The published settings of the drawing control with their defaults, and the attribute form in
// which the control saves them.

#include <cstdint>

#include "drawing/DrawTypes.h"

namespace wyx {

class TQVXMLNode;

// Limits of the back plane.
inline constexpr int32_t kMaxBackPlaneSize = 3000;
inline constexpr int32_t kDefaultControlSize = 300;

struct TDrawPanelSettings {
    TColor Color_Background = 0xFFFFFF;
    TColor Color_Border = 0x000000;
    TColor Color_HiLite = 0xFF0000;
    TColor Color_Link = 0x008000;
    TColor Color_Path = 0x0000FF;
    TColor Color_IconLabel = 0x000000;
    TColor Color_IconLabelBg = 0x00FFFF;
    TColor Color_LinkLabel = 0x0000FF;
    TColor Color_LinkLabelBg = 0x00FFFF;
    TColor Color_MultiSelect = 0x000000;
    // The size new and fixed icon positions are kept within (the plane picture may differ).
    int32_t BackPlaneWidth = kMaxBackPlaneSize;
    int32_t BackPlaneHeight = kMaxBackPlaneSize;
    uint16_t LineWidth_Link = 2;
    uint16_t LineWidth_HiLite = 2;
    uint16_t LineWidth_Path = 6;
    uint16_t LineWidth_Border = 2;
    uint16_t LineWidth_FreeLine = 1;
    uint16_t LineWidth_MultiSelect = 1;
    uint16_t HiLiteDistance = 1;
    uint16_t LabelFontSize = 10;
    uint16_t PanelScrollSpeed = 10;
    uint16_t ArrowSize = 20;
    uint16_t AutoScrollWidth = 50;
    bool bDrawPath = false;
    bool ShowAutoScrollArea = false;
    bool IconLabelBgTransparent = true;
    bool VirtualBackPlane = true;
    bool AutoFixIconPosition = false;
    bool UseBackgroundImage = false;
    bool PaintingEnabled = true;
};

// Appends the 29 saved settings as attributes, in their fixed order.
void SaveDrawPanelSettings(const TDrawPanelSettings& settings, TQVXMLNode* node);
// Reads them back, each with its current value as default, without the setters' rules. The
// stored plane size is kept within 0..kMaxBackPlaneSize and the widths within 16 bits.
void LoadDrawPanelSettings(TDrawPanelSettings& settings, const TQVXMLNode* node);

}  // namespace wyx
