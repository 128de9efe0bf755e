#pragma once
// The drawing control's window: paints icons and links into an off-screen image of the visible
// window and copies it to the screen in one step; turns Qt's mouse events, scroll bars, menus and
// cursors into the control's own.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QStaticText>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/DrawPanelCore.h"

class QMenu;
class QPainter;
class QScrollBar;
class QTimer;

namespace wyx {

class TLineRaster;

class TDrawPanel : public QWidget, public TDrawPanelCore {
    Q_OBJECT

public:
    // Milliseconds between two auto-scroll steps while a mouse button is held.
    static constexpr int AutoScrollInterval = 50;

    explicit TDrawPanel(QWidget* parent = nullptr);
    ~TDrawPanel() override;

    // The icons' pictures by ImageIndex (not owned; set it again after changing the list).
    // A picture without alpha channel is transparent where it has the colour of its lower left
    // pixel. Null: every icon gets the default picture.
    void SetIconImageList(const QList<QImage>* images);
    // Menus popped up by a right click on icons or on a link (not owned).
    QMenu* IconPopupMenu = nullptr;
    QMenu* LinkPopupMenu = nullptr;

    void ReDrawPlane() override;
    // Where the icon's label is drawn on the plane: centred under the icon, moved sideways as
    // far as it takes to keep it on the plane (an icon near the edge keeps its label readable).
    // Empty for an icon without label.
    QRect IconLabelRect(const TDPIconObject& icon) const;
    // Renders the visible window as the next paint shows it.
    const QImage& RenderVisibleWindow();
    // Saves the whole plane, drawn afresh, as a bitmap file; throws Exception on failure.
    void SaveDrawPanelAs(const std::string& fileName);
    // Saves the visible window as a bitmap file; throws Exception on failure.
    void SaveVisibleDrawPanelAs(const std::string& fileName);

    // Background pictures read from their files so far; a picture shown again from memory (its
    // file unchanged) does not count.
    uint64_t BackgroundPicturesRead() const { return picturesRead_; }
    // Pictures read before are kept in memory up to this many bytes in all (the newest always).
    static constexpr qsizetype KeptBackgroundBytes = qsizetype{256} << 20;

    QScrollBar* HScrollBar() const { return hScrollBar_; }
    QScrollBar* VScrollBar() const { return vScrollBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    TSize MeasureLabel(const std::string& text) const override;
    void ShowPanelCursor(TPanelCursor cursor) override;
    void PopupMenu(TPanelMenu menu) override;
    TSize LoadBackgroundPicture(const std::string& fileName) override;
    void BackgroundChanged() override;
    void ScrollStepChanged() override;

private:
    // One drawing pass over the plane rectangle window into the image that shows it.
    void vDraw(QImage& image, const QRect& window);
    void DrawPathLines(TLineRaster& lines, int32_t r);
    void DrawLinks(QPainter& painter, TLineRaster& lines, const QRect& window, int32_t r);
    void DrawLinkLabel(QPainter& painter, const QRect& window, const TDPLinkObject& link);
    void DrawFreeLines(TLineRaster& lines);
    void DrawIcons(QPainter& painter, const QRect& window, int32_t r);
    void DrawFrames(QPainter& painter);
    const QImage* IconPicture(int32_t imageIndex) const;
    // A label laid out once in the label font, with its width.
    struct TLabelText {
        QStaticText Text;
        int Width = 0;
        // The text drawn once in Color, on a transparent ground.
        QImage Picture;
        TColor Color = 0;
    };
    const TLabelText& LabelText(const std::string& label) const;
    // IconLabelRect for the label's text and the icons' radius.
    QRect LabelRect(const TDPIconObject& icon, const TLabelText& label, int32_t r) const;
    // Draws the label with its upper left corner at the point.
    void DrawLabel(QPainter& painter, int x, int y, const TLabelText& label, TColor color);
    void SyncScrollBars();
    void ApplySizeConstraints();
    const QFont& LabelFont() const;

    QScrollBar* hScrollBar_;
    QScrollBar* vScrollBar_;
    QTimer* autoScrollTimer_;
    bool syncingScrollBars_ = false;
    QImage screen_;
    QImage defaultIcon_;
    std::vector<QImage> iconImages_;
    bool hasImageList_ = false;
    QImage bgOriginal_;
    QImage bgImage_;
    // A background picture as read, with its file's size and time then; the newest use last.
    struct TKeptPicture {
        std::string File;
        uintmax_t Bytes = 0;
        int64_t Written = 0;
        QImage Picture;
    };
    std::vector<TKeptPicture> keptPictures_;
    uint64_t picturesRead_ = 0;
    mutable std::optional<QFont> labelFont_;
    mutable std::optional<QFontMetrics> labelMetrics_;
    mutable uint16_t labelFontSize_ = 0;
    mutable std::unordered_map<std::string, TLabelText> labelTexts_;
};

}  // namespace wyx
