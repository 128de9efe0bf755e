// The saved attribute form of the drawing control's settings.

#include "drawing/DrawPanelSettings.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "foundation/QVXMLNode.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

using TSettingField = std::variant<TColor TDrawPanelSettings::*, int32_t TDrawPanelSettings::*,
                                   uint16_t TDrawPanelSettings::*, bool TDrawPanelSettings::*>;

// Saves and loads the settings through one table that pairs each attribute name with a pointer to
// a member of TDrawPanelSettings. Both directions walk this table, so a setting is added to the
// saved form by one new row, and one without a row, such as PaintingEnabled, is not saved. ValueOf
// turns a member into an integer, and Store narrows an integer back to the member's type and
// range. The text conversion happens only at the node.
struct TSavedSetting {
    // The name is the key for both writing and reading, so changing it makes forms saved earlier
    // lose that setting on loading.
    const char* Attribute;
    // The member type held by the variant selects the conversion.
    TSettingField Field;
};

// The order is that of the saved form.
const TSavedSetting kSavedSettings[] = {
    {"BACKGROUND_COLOR", &TDrawPanelSettings::Color_Background},
    {"BORDER_COLOR", &TDrawPanelSettings::Color_Border},
    {"HILITE_COLOR", &TDrawPanelSettings::Color_HiLite},
    {"LINK_COLOR", &TDrawPanelSettings::Color_Link},
    {"PATH_COLOR", &TDrawPanelSettings::Color_Path},
    {"ICON_LABEL_COLOR", &TDrawPanelSettings::Color_IconLabel},
    {"ICON_LABEL_BG_COLOR", &TDrawPanelSettings::Color_IconLabelBg},
    {"LINK_LABEL_COLOR", &TDrawPanelSettings::Color_LinkLabel},
    {"LINK_LABEL_BG_COLOR", &TDrawPanelSettings::Color_LinkLabelBg},
    {"MULTI_SELECT_COLOR", &TDrawPanelSettings::Color_MultiSelect},
    {"BACKPLANE_WIDTH", &TDrawPanelSettings::BackPlaneWidth},
    {"BACKPLANE_HEIGHT", &TDrawPanelSettings::BackPlaneHeight},
    {"LINK_WIDTH", &TDrawPanelSettings::LineWidth_Link},
    {"HILITE_WIDTH", &TDrawPanelSettings::LineWidth_HiLite},
    {"PATH_WIDTH", &TDrawPanelSettings::LineWidth_Path},
    {"BORDER_WIDTH", &TDrawPanelSettings::LineWidth_Border},
    {"HILITE_DISTANCE", &TDrawPanelSettings::HiLiteDistance},
    {"LABEL_FONT_SIZE", &TDrawPanelSettings::LabelFontSize},
    {"PANEL_SCROLL_SPEED", &TDrawPanelSettings::PanelScrollSpeed},
    {"ARROW_SIZE", &TDrawPanelSettings::ArrowSize},
    {"AUTO_SCROLL_WIDTH", &TDrawPanelSettings::AutoScrollWidth},
    {"FREE_LINE_WIDTH", &TDrawPanelSettings::LineWidth_FreeLine},
    {"MULTI_SELECT_WIDTH", &TDrawPanelSettings::LineWidth_MultiSelect},
    {"DRAW_PATH", &TDrawPanelSettings::bDrawPath},
    {"SHOW_AUTO_SCROLL_AREA", &TDrawPanelSettings::ShowAutoScrollArea},
    {"ICON_LABEL_BG_TRANSPARENT", &TDrawPanelSettings::IconLabelBgTransparent},
    {"VIRTUAL_BACKPLANE", &TDrawPanelSettings::VirtualBackPlane},
    {"AUTO_FIX_ICON_POS", &TDrawPanelSettings::AutoFixIconPosition},
    {"USE_BACKGROUND_IMAGE", &TDrawPanelSettings::UseBackgroundImage},
};

// The setting's value as the integer the saved form holds (a colour as a signed 32-bit value).
int32_t ValueOf(const TDrawPanelSettings& settings, const TSettingField& field)
{
    // The lambda is compiled once per member type; the reference and const must be stripped from
    // the expression's type, or the comparison with bool would never match.
    return std::visit(
        [&](auto member) -> int32_t {
            using Value = std::remove_cvref_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<Value, bool>)
                return settings.*member ? 1 : 0;
            else
                return static_cast<int32_t>(settings.*member);
        },
        field);
}

// Limits apply by type, not by setting, so a link width of 0 is stored as 0.
void Store(TDrawPanelSettings& settings, const TSettingField& field, int32_t value)
{
    std::visit(
        [&](auto member) {
            using Value = std::remove_cvref_t<decltype(settings.*member)>;
            // Any non-zero value counts as true. For 16-bit members the clamp prevents wrapping:
            // 70000 becomes 65535 instead of 4464, and -5 becomes 0. A further int32_t setting in
            // the table would also get the plane size limit.
            if constexpr (std::is_same_v<Value, bool>)
                settings.*member = value != 0;
            else if constexpr (std::is_same_v<Value, uint16_t>)
                settings.*member = static_cast<uint16_t>(std::clamp<int32_t>(value, 0, UINT16_MAX));
            else if constexpr (std::is_same_v<Value, int32_t>)  // the stored plane size
                settings.*member = std::clamp<int32_t>(value, 0, kMaxBackPlaneSize);
            else
                settings.*member = static_cast<Value>(value);
        },
        field);
}

}  // namespace

void SaveDrawPanelSettings(const TDrawPanelSettings& settings, TQVXMLNode* node)
{
    for (const TSavedSetting& saved : kSavedSettings)
        node->AddAttribute(saved.Attribute, IntToStr(ValueOf(settings, saved.Field)));
}

// Changes the settings in place and neither repaints nor passes through the control's setters.
void LoadDrawPanelSettings(TDrawPanelSettings& settings, const TQVXMLNode* node)
{
    for (const TSavedSetting& saved : kSavedSettings) {
        // The present value is handed over as the default, so a form without some attribute leaves
        // that setting as it was.
        const int32_t current = ValueOf(settings, saved.Field);
        Store(settings, saved.Field, node->GetAttributeInt(saved.Attribute, IntToStr(current)));
    }
}

}  // namespace wyx
