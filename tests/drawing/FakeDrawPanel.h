#pragma once
// A drawing control without a window: fixed text metrics, and a record of what it asked of
// the window.

#include <string>
#include <vector>

#include "drawing/DrawPanelCore.h"
#include "platform/Exception.h"

namespace wyx::test {

class FakeDrawPanel : public TDrawPanelCore {
public:
    static constexpr int kCharWidth = 8;
    static constexpr int kTextHeight = 14;

    void ReDrawPlane() override { ++Repaints; }

    int Repaints = 0;
    std::vector<TPanelMenu> Menus;
    std::vector<TPanelCursor> Cursors;
    // What LoadBackgroundPicture answers; a size of 0 x 0 stands for an unreadable file.
    TSize PictureSize{800, 400};

    using TDrawPanelCore::FixIconPosition;
    using TDrawPanelCore::ResolvePath;
    using TDrawPanelCore::SetIconSize;

protected:
    TSize MeasureLabel(const std::string& text) const override
    {
        return {static_cast<int32_t>(text.size()) * kCharWidth, kTextHeight};
    }
    void ShowPanelCursor(TPanelCursor cursor) override { Cursors.push_back(cursor); }
    void PopupMenu(TPanelMenu menu) override { Menus.push_back(menu); }
    TSize LoadBackgroundPicture(const std::string& fileName) override
    {
        if (PictureSize.cx == 0)
            throw Exception("cannot load " + fileName);
        return PictureSize;
    }
};

}  // namespace wyx::test
