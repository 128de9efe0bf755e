// deps: wyx_drawing wyx_foundation wyx_platform
// Restores arbitrary bytes as the drawing control's saved form: the panel must keep every icon on
// the plane and every link bound to its icons, survive its hit tests and mouse gestures, and
// save a form that restores under the same rules.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drawing/DrawPanelCore.h"
#include "foundation/XMLFile.h"

using namespace wyx;

namespace {

class Panel : public TDrawPanelCore {
protected:
    TSize MeasureLabel(const std::string& text) const override
    {
        return {static_cast<int32_t>(text.size() % 4096) * 7, 13};
    }
    TSize LoadBackgroundPicture(const std::string&) override { return {640, 480}; }
};

std::string SavedText(const TDrawPanelCore& panel)
{
    TQVXMLNode node;
    node.Name = "P";
    panel.GetSaveData(&node);
    return node.ToText();
}

void Check(Panel& panel)
{
    const TDrawPanelSettings& s = panel.Settings();
    if (s.BackPlaneWidth < 0 || s.BackPlaneWidth > kMaxBackPlaneSize || s.BackPlaneHeight < 0 ||
        s.BackPlaneHeight > kMaxBackPlaneSize)
        std::abort();
    for (uint32_t i = 0; i < panel.u32GetIconCount(); ++i) {
        const TPoint pos = panel.GetIconObjectByIndex(i)->Pos;
        if (pos.X < 0 || pos.X > kMaxBackPlaneSize || pos.Y < 0 || pos.Y > kMaxBackPlaneSize)
            std::abort();
    }
    for (uint32_t i = 0; i < panel.u32GetLinkCount(); ++i) {
        const TDPLinkObject* link = panel.GetLinkObjectByIndex(i);
        if (!link->IsBound())
            std::abort();
        link->GetLabelRect(13, 40);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXMLFile file;
    file.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    for (uint32_t n = 0; n < file.GetNodeCount() && n < 4; ++n) {
        Panel panel;
        panel.SetSaveData(file.GetNode(n));
        Check(panel);

        // Gestures over the restored contents.
        panel.vSetActiveIcon(100, 100);
        panel.vSetActiveLink(150, 150);
        panel.MouseDown(TMouseButton::mbLeft, ssLeft, 120, 140);
        panel.MouseMove(ssLeft, 640, 300);
        panel.MoveClient();
        panel.MouseUp(TMouseButton::mbLeft, 0, 640, 300);
        panel.vGroupSelectIcons({0, 0}, {3000, 3000});
        panel.vSetFreeLine(true);
        panel.MouseUp(TMouseButton::mbLeft, 0, 400, 720);
        Check(panel);

        TXMLFile again;
        again.LoadFromText(SavedText(panel));
        if (TQVXMLNode* node = again.GetNode(0)) {
            Panel restored;
            restored.SetSaveData(node);
            Check(restored);
        }
        panel.DelActiveIcon();
        panel.Clear();
    }
    return 0;
}
