// The drawing control's window: painting, scroll bars, mouse, menus and pictures.

#include "ui_common/DrawPanel.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "platform/Exception.h"
#include "ui_common/LineRaster.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Draws the plane of icons and links into an image, shows the part under the scroll position, and
// hands Qt's mouse, resize and scroll bar events to the control's core. A paint goes through
// RenderVisibleWindow to vDraw, where the two save methods also end, so screen and file come from
// the same drawing code. ReDrawPlane brings scroll bars and size limits in line with the core,
// then asks Qt for a repaint. The label font, its metrics and the laid-out labels form one cache
// built on demand: LabelFont has to run before labelMetrics_ is read.
QColor ToQColor(TColor color)
{
    // Red sits in the low byte, then green, then blue, the reverse of QRgb: 0x0000FF gives (255,
    // 0, 0), pure red.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QPoint ToQPoint(TPoint p)
{
    return {p.X, p.Y};
}

// Square caps keep wide lines on the raster engine's fast line path.
QPen SolidPen(TColor color, int width)
{
    return QPen(ToQColor(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Labels laid out and kept at most; beyond that the cache starts afresh.
constexpr size_t kMaxCachedLabels = 20000;

// The outline of the rectangle (left, top)-(right, bottom) with right and bottom exclusive.
void DrawRectangle(QPainter& painter, int left, int top, int right, int bottom)
{
    painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

// Packs keys and held buttons into one set of flags. Qt's buttons() includes the button just
// pressed but not the one just released, so the state given to MouseUp lacks the released button;
// that one travels separately through ButtonOf.
TShiftState ShiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    TShiftState state = 0;
    if (keys & Qt::ShiftModifier)
        state |= ssShift;
    if (keys & Qt::AltModifier)
        state |= ssAlt;
    if (keys & Qt::ControlModifier)
        state |= ssCtrl;
    if (buttons & Qt::LeftButton)
        state |= ssLeft;
    if (buttons & Qt::RightButton)
        state |= ssRight;
    if (buttons & Qt::MiddleButton)
        state |= ssMiddle;
    return state;
}

TMouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    // Extra buttons, such as back and forward, count as the left one.
    default:
        return TMouseButton::mbLeft;
    }
}

// The default icon: a red disc on a transparent square.
QImage DefaultIconPicture()
{
    QImage image(TDrawPanelCore::DefaultIconSize, TDrawPanelCore::DefaultIconSize,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(0x0000FF));
    painter.drawEllipse(image.rect());
    return image;
}

// A picture without alpha channel becomes transparent where it has its lower left pixel's colour.
QImage TransparentPicture(const QImage& picture)
{
    if (picture.isNull() || picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Plain ARGB32 gives each pixel of a picture without alpha a full alpha byte, so whole 32-bit
    // values can be compared below.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, because the loop clears this very pixel too.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent)
                line[x] = 0;
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

TDrawPanel::TDrawPanel(QWidget* parent)
    : QWidget(parent),
      hScrollBar_(new QScrollBar(Qt::Horizontal, this)),
      vScrollBar_(new QScrollBar(Qt::Vertical, this)),
      autoScrollTimer_(new QTimer(this)),
      defaultIcon_(DefaultIconPicture())
{
    setObjectName("DrawPanel");
    hScrollBar_->setObjectName("HScrollBar");
    vScrollBar_->setObjectName("VScrollBar");
    // Qt then does not erase the widget before a paint, which avoids flicker; in return vDraw has
    // to fill the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and the core would not see
    // the mouse hovering.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    const auto scrolled = [this] {
        // SyncScrollBars changes the bars from code, and that emits valueChanged as well. Only
        // changes made by the user may go back to the core as a new scroll position.
        if (!syncingScrollBars_)
            SetScrollPos(hScrollBar_->value(), vScrollBar_->value());
    };
    connect(hScrollBar_, &QScrollBar::valueChanged, this, scrolled);
    connect(vScrollBar_, &QScrollBar::valueChanged, this, scrolled);
    autoScrollTimer_->setInterval(AutoScrollInterval);
    connect(autoScrollTimer_, &QTimer::timeout, this, [this] { MoveClient(); });
    vSetPanelScrollSpeed(Settings().PanelScrollSpeed);
    resize(kDefaultControlSize, kDefaultControlSize);
    ApplySizeConstraints();
    SyncScrollBars();
}

TDrawPanel::~TDrawPanel() = default;

// Takes converted copies, so the list itself is not needed after the call. The first picture's
// size is passed on as the size of all icons, while DrawIcons paints each picture unscaled from
// its box's upper left corner: after a first picture of 32 by 32, one of 48 by 48 reaches 16
// pixels further right and down. An empty list or a null first picture gives the default size.
void TDrawPanel::SetIconImageList(const QList<QImage>* images)
{
    iconImages_.clear();
    hasImageList_ = images != nullptr;
    if (images)
        for (const QImage& picture : *images)
            iconImages_.push_back(TransparentPicture(picture));
    if (!iconImages_.empty() && !iconImages_.front().isNull())
        SetIconSize(iconImages_.front().width(), iconImages_.front().height());
    else
        SetIconSize(DefaultIconSize, DefaultIconSize);
    ReDrawPlane();
}

// Without a list every index, even a negative one, yields the default icon. With a list, an index
// outside it yields null and DrawIcons leaves the picture out but still draws label and frame. The
// pointer leads into iconImages_ and holds until the next SetIconImageList.
const QImage* TDrawPanel::IconPicture(int32_t imageIndex) const
{
    if (!hasImageList_)
        return &defaultIcon_;
    if (imageIndex < 0 || static_cast<size_t>(imageIndex) >= iconImages_.size())
        return nullptr;
    return &iconImages_[static_cast<size_t>(imageIndex)];
}

// ---- Hooks of the core.

void TDrawPanel::ReDrawPlane()
{
    SyncScrollBars();
    ApplySizeConstraints();
    // Only schedules the paint, so several calls before Qt returns to its event loop cost one
    // drawing pass.
    update();
}

// Rebuilds font and metrics when the size setting differs from the one they were made for, and
// drops the laid-out labels with them, since their widths and pictures belong to the old font.
const QFont& TDrawPanel::LabelFont() const
{
    if (!labelFont_ || labelFontSize_ != Settings().LabelFontSize) {
        labelFontSize_ = Settings().LabelFontSize;
        // Points at 96 pixels per inch, as pixels: the same on every screen and image.
        QFont labelFont = font();
        // Adding 36, half of 72, rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11,
        // 10 points give 996 / 72 = 13. Size 0 would give 0, which Qt does not accept as a pixel
        // size, hence the lower limit of 1.
        labelFont.setPixelSize(std::max((labelFontSize_ * 96 + 36) / 72, 1));
        labelFont.setBold(true);
        labelFont_ = labelFont;
        labelMetrics_.emplace(labelFont);
        labelTexts_.clear();
    }
    return *labelFont_;
}

// The reference stays good while other labels are added, as the map does not move its elements,
// but not across a clearing of the cache. Use it before asking for another label.
const TDrawPanel::TLabelText& TDrawPanel::LabelText(const std::string& label) const
{
    // Called for its effect: it creates the font and metrics used below and empties the cache if
    // the font size has changed, so the lookup cannot find a label of the old size.
    LabelFont();
    auto found = labelTexts_.find(label);
    if (found != labelTexts_.end())
        return found->second;
    if (labelTexts_.size() >= kMaxCachedLabels)
        labelTexts_.clear();
    TLabelText entry;
    entry.Text.setText(ShownText(label));
    entry.Text.setTextFormat(Qt::PlainText);
    entry.Text.setPerformanceHint(QStaticText::AggressiveCaching);
    entry.Text.prepare(QTransform(), *labelFont_);
    entry.Width = labelMetrics_->horizontalAdvance(entry.Text.text());
    return labelTexts_.emplace(label, std::move(entry)).first->second;
}

void TDrawPanel::DrawLabel(QPainter& painter, int x, int y, const TLabelText& label, TColor color)
{
    // Blitting a picture of the text is cheaper than laying its glyphs out again every pass.
    auto& cached = const_cast<TLabelText&>(label);
    // One picture is kept per text, in the colour last used. A text that serves as both icon and
    // link label in different colours is therefore rendered again at each switch between them.
    if (cached.Picture.isNull() || cached.Color != color) {
        // A width of 0 would make a null image, on which no painter can work, so a text without
        // width still gets one column.
        cached.Picture = QImage(std::max(label.Width, 1), labelMetrics_->height(), QImage::Format_ARGB32_Premultiplied);
        cached.Picture.fill(Qt::transparent);
        QPainter text(&cached.Picture);
        text.setFont(*labelFont_);
        text.setPen(ToQColor(color));
        text.drawStaticText(0, 0, label.Text);
        cached.Color = color;
    }
    painter.drawImage(x, y, cached.Picture);
}

TSize TDrawPanel::MeasureLabel(const std::string& text) const
{
    // The width is worked out first, as braces evaluate from left to right; that call makes sure
    // labelMetrics_ exists for the height.
    return {LabelText(text).Width, labelMetrics_->height()};
}

void TDrawPanel::ShowPanelCursor(TPanelCursor cursor)
{
    switch (cursor) {
    case TPanelCursor::Cross:
        setCursor(Qt::CrossCursor);
        break;
    case TPanelCursor::DiagonalResize:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TPanelCursor::Wait:
        setCursor(Qt::WaitCursor);
        break;
    }
}

void TDrawPanel::PopupMenu(TPanelMenu menu)
{
    QMenu* popup = menu == TPanelMenu::Icon ? IconPopupMenu : LinkPopupMenu;
    // popup() returns at once and does not wait for a choice, so the mouse event that led here can
    // finish. Without a menu assigned nothing happens.
    if (popup)
        popup->popup(QCursor::pos());
}

// Sets bgOriginal_ and returns its unscaled size; BackgroundChanged makes the scaled copy that is
// painted. If the file cannot be loaded it throws and bgOriginal_ keeps the former picture.
TSize TDrawPanel::LoadBackgroundPicture(const std::string& fileName)
{
    // A picture read before is taken from memory while its file has the same size and time.
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(fileName, error);
    // Remembered now because the next call overwrites error with its own outcome. Size and time
    // both have to be known for a picture to be taken from memory or kept there. They are read
    // before the picture, so a file rewritten during loading no longer matches its stamp and is
    // read again next time.
    const bool stamped = !error;
    const int64_t written =
        stamped ? std::filesystem::last_write_time(fileName, error).time_since_epoch().count() : 0;
    auto kept = std::find_if(keptPictures_.begin(), keptPictures_.end(),
                             [&](const TKeptPicture& k) { return k.File == fileName; });
    if (kept != keptPictures_.end() && stamped && !error && kept->Bytes == bytes && kept->Written == written) {
        // Moves the entry to the end, the place of the newest use. Afterwards kept points at a
        // different entry, or still at the last one, so the picture is taken from back().
        std::rotate(kept, kept + 1, keptPictures_.end());
        bgOriginal_ = keptPictures_.back().Picture;
        return {bgOriginal_.width(), bgOriginal_.height()};
    }
    // An entry that no longer matches goes before the load, so a failed load leaves no outdated
    // picture behind and a successful one adds no second entry for the file.
    if (kept != keptPictures_.end())
        keptPictures_.erase(kept);
    QImage picture;
    if (!picture.load(QString::fromStdString(fileName)))
        throw Exception("Cannot load the picture " + fileName);
    ++picturesRead_;
    // An opaque picture is kept opaque: it is then copied, not blended, at every paint.
    bgOriginal_ = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
    if (stamped && !error) {
        keptPictures_.push_back({fileName, bytes, written, bgOriginal_});
        qsizetype total = 0;
        for (const TKeptPicture& k : keptPictures_)
            total += k.Picture.sizeInBytes();
        // Drops the longest unused pictures first. An opaque picture of 3840 by 2160 takes
        // 33,177,600 bytes: eight come to 265,420,800 and fit in the 268,435,456 allowed, a ninth
        // pushes out the oldest. The size test spares the newest even if it alone exceeds the
        // limit.
        while (total > KeptBackgroundBytes && keptPictures_.size() > 1) {
            total -= keptPictures_.front().Picture.sizeInBytes();
            keptPictures_.erase(keptPictures_.begin());
        }
    }
    return {bgOriginal_.width(), bgOriginal_.height()};
}

// Scales from the picture as read, not from the last scaled one, so repeated resizing does not add
// up losses. Without a picture or with an empty size bgImage_ becomes null, which vDraw takes as
// nothing to paint.
void TDrawPanel::BackgroundChanged()
{
    const TSize size = GetBgSize();
    if (bgOriginal_.isNull() || size.cx <= 0 || size.cy <= 0) {
        bgImage_ = QImage();
        return;
    }
    // While the handle is dragged speed matters more than smoothness.
    bgImage_ = bgOriginal_.scaled(size.cx, size.cy, Qt::IgnoreAspectRatio,
                                  bBgResizing() ? Qt::FastTransformation : Qt::SmoothTransformation);
}

void TDrawPanel::ScrollStepChanged()
{
    hScrollBar_->setSingleStep(Settings().PanelScrollSpeed);
    vScrollBar_->setSingleStep(Settings().PanelScrollSpeed);
}

// ---- Plane, size and scroll bars.

void TDrawPanel::SyncScrollBars()
{
    // Qt delivers valueChanged at once, inside setRange and setValue. Without this flag the first
    // bar's change would send the second bar's outdated value to SetScrollPos.
    syncingScrollBars_ = true;
    const int barHeight = hScrollBar_->sizeHint().height();
    const int barWidth = vScrollBar_->sizeHint().width();
    // The range comes before the value because setValue cuts to the present range: with an old
    // maximum of 300, a position of 500 would end up at 300.
    hScrollBar_->setRange(0, HScrollMax());
    hScrollBar_->setPageStep(ControlWidth());
    hScrollBar_->setValue(HScrollPos());
    hScrollBar_->setGeometry(0, height() - barHeight, width() - barWidth, barHeight);
    hScrollBar_->setVisible(Settings().VirtualBackPlane);
    vScrollBar_->setRange(0, VScrollMax());
    vScrollBar_->setPageStep(ControlHeight());
    vScrollBar_->setValue(VScrollPos());
    vScrollBar_->setGeometry(width() - barWidth, 0, barWidth, height());
    vScrollBar_->setVisible(Settings().VirtualBackPlane);
    syncingScrollBars_ = false;
}

void TDrawPanel::ApplySizeConstraints()
{
    // Leaves room for the auto-scroll strips on both sides and a circle of the largest radius
    // between them: a strip of 20 and a radius of 30 give 2 * 20 + 2 * 30 = 100. The cap keeps
    // extreme settings from asking for more than the largest plane.
    const int least = std::min(2 * Settings().AutoScrollWidth + 2 * GetMaxRadius(), kMaxBackPlaneSize);
    setMinimumSize(least, least);
    // With a virtual plane the window may not outgrow the plane it shows; otherwise the layout is
    // free to choose, and the maximum has to be lifted again in case it was set before.
    if (Settings().VirtualBackPlane)
        setMaximumSize(GetBackPlaneWidth(), GetBackPlaneHeight());
    else
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TDrawPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The core may answer with another size than the one offered. QWidget's resize then leads to a
    // further resize event, and this settles once the core accepts the size it is given.
    const TSize size = Resize(width(), height());
    if (size.cx != width() || size.cy != height())
        resize(size.cx, size.cy);
    SyncScrollBars();
}

// ---- Mouse.

void TDrawPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), at.x(), at.y());
    autoScrollTimer_->start();
}

void TDrawPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseMove(ShiftOf(event->modifiers(), event->buttons()), at.x(), at.y());
}

void TDrawPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseUp(ButtonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), at.x(), at.y());
    // buttons() no longer contains the released one, so with two buttons held the auto-scroll goes
    // on until the second is let go.
    if (event->buttons() == Qt::NoButton)
        autoScrollTimer_->stop();
}

// Qt sends this event in place of the second press. Without passing it on, the release that
// follows would reach the core with no matching MouseDown, and auto-scroll would not run during a
// drag begun this way.
void TDrawPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: marked, then handled as a press.
    DblClick();
    mousePressEvent(event);
}

// ---- Painting.

void TDrawPanel::paintEvent(QPaintEvent*)
{
    if (!Settings().PaintingEnabled)
        return;
    const QImage& screen = RenderVisibleWindow();
    QPainter painter(this);
    painter.drawImage(0, 0, screen);
}

const QImage& TDrawPanel::RenderVisibleWindow()
{
    // The image is reused from paint to paint and replaced only when the window's size changes.
    // The returned reference shows whatever was rendered last.
    if (screen_.size() != size())
        screen_ = QImage(size(), QImage::Format_RGB32);
    vDraw(screen_, QRect(HScrollPos(), VScrollPos(), width(), height()));
    return screen_;
}

void TDrawPanel::SaveDrawPanelAs(const std::string& fileName)
{
    QImage plane(GetBackPlaneWidth(), GetBackPlaneHeight(), QImage::Format_RGB32);
    vDraw(plane, plane.rect());
    if (!plane.save(QString::fromStdString(fileName), "BMP"))
        throw Exception("Cannot write the picture " + fileName);
}

void TDrawPanel::SaveVisibleDrawPanelAs(const std::string& fileName)
{
    if (!RenderVisibleWindow().save(QString::fromStdString(fileName), "BMP"))
        throw Exception("Cannot write the picture " + fileName);
}

// Draws from back to front: background, picture with its handle, path, links, free lines, icons,
// frame. Later steps cover earlier ones, so icons hide the lines beneath them.
void TDrawPanel::vDraw(QImage& image, const QRect& window)
{
    QPainter painter(&image);
    // From here on everything is given in plane coordinates. With the window at (100, 50), the
    // plane point (130, 80) lands on image pixel (30, 30). The line raster gets the same corner so
    // that its lines meet the painter's drawing.
    painter.translate(-window.topLeft());
    // Lines go straight into the image, between what the painter draws: after begin, which
    // has made the image's data the painter's own.
    TLineRaster lines(image, window.topLeft());
    const int32_t r = GetMaxRadius();
    const TDrawPanelSettings& s = Settings();
    painter.fillRect(window, ToQColor(s.Color_Background));
    if (s.UseBackgroundImage && !bgImage_.isNull()) {
        painter.drawImage(0, 0, bgImage_);
        const TRect handle = BgHandleRect();
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        DrawRectangle(painter, handle.Left, handle.Top, handle.Right, handle.Bottom);
    }
    if (u32GetIconCount() > 0) {
        // Besides setting the font, this brings labelMetrics_ up to date, which DrawLinkLabel
        // reads before it looks up any label.
        painter.setFont(LabelFont());
        DrawPathLines(lines, r);
        DrawLinks(painter, lines, window, r);
        DrawFreeLines(lines);
        DrawIcons(painter, window, r);
    }
    DrawFrames(painter);
}

void TDrawPanel::DrawPathLines(TLineRaster& lines, int32_t r)
{
    const std::vector<const TDPIconObject*> path = ResolvePath();
    if (path.size() < 2)
        return;
    for (size_t i = 1; i < path.size(); ++i)
        lines.DrawLine(CountRPos(path[i]->Pos, path[i - 1]->Pos, r), CountRPos(path[i - 1]->Pos, path[i]->Pos, r),
                       Settings().LineWidth_Path, Settings().Color_Path);
}

void TDrawPanel::DrawLinks(QPainter& painter, TLineRaster& lines, const QRect& window, int32_t r)
{
    const TDrawPanelSettings& s = Settings();
    // How far the arrow and the pen reach beyond the two icon centres.
    const int reach = s.ArrowSize + s.LineWidth_Link + 1;
    for (uint32_t i = 0; i < u32GetLinkCount(); ++i) {
        const TDPLinkObject* link = GetLinkObjectByIndex(i);
        // The position pointers are followed right below, so a link that is not bound to its icons
        // has to be skipped first.
        if (!link->IsBound())
            continue;
        const TPoint source = *link->SourcePos;
        const TPoint target = *link->TargetPos;
        const QRect extent = QRect(QPoint(std::min(source.X, target.X), std::min(source.Y, target.Y)),
                                   QPoint(std::max(source.X, target.X), std::max(source.Y, target.Y)))
                                 .adjusted(-reach, -reach, reach, reach);
        if (extent.intersects(window)) {
            // Two icons on one point have no direction: no arrow.
            if (CountArrowPoints(target, source, r, s.ArrowSize, Arrow)) {
                lines.DrawLine(Arrow.Tip, Arrow.Wing1, s.LineWidth_Link, link->Color);
                lines.DrawLine(Arrow.Tip, Arrow.Wing2, s.LineWidth_Link, link->Color);
            }
            lines.DrawLine(CountRPos(source, target, r), CountRPos(target, source, r), s.LineWidth_Link, link->Color);
        }
        // Outside the extent test on purpose: the label has its own size and can reach into the
        // window when the line does not. It makes its own visibility check.
        DrawLinkLabel(painter, window, *link);
    }
}

void TDrawPanel::DrawLinkLabel(QPainter& painter, const QRect& window, const TDPLinkObject& link)
{
    const TDrawPanelSettings& s = Settings();
    const int margin = s.HiLiteDistance + 2 + s.LineWidth_HiLite;
    const TPoint anchor = link.GetLabelAnchor();
    const int halfHeight = labelMetrics_->height() / 2 + margin + 1;
    // The vertical test needs only the font's height, so labels far above or below are dismissed
    // without being laid out or entering the cache. The extra 1 in halfHeight makes up for the
    // half pixel lost when an odd height is divided by 2.
    if (anchor.Y + halfHeight < window.top() || anchor.Y - halfHeight > window.bottom())
        return;
    const TLabelText& text = LabelText(link.Label);
    const int textWidth = text.Width;
    const TRect box = link.GetLabelRect(labelMetrics_->height(), textWidth);
    if (box.Right + margin < window.left() || box.Left - margin > window.right())
        return;
    // The active link is recognised by its two icon names, so several links with the same source
    // and target are all highlighted.
    if (bLinkActive() && link.SourceName == ActiveLinkSource() && link.TargetName == ActiveLinkTarget()) {
        const int d = s.HiLiteDistance + 2;
        painter.setPen(SolidPen(s.Color_HiLite, s.LineWidth_HiLite));
        // The frame is filled with the background colour to cover the line running under the
        // label; the label's own ground is then painted on top.
        painter.setBrush(ToQColor(s.Color_Background));
        DrawRectangle(painter, box.Left - d, box.Top - d, box.Right + d, box.Bottom + d);
        painter.setBrush(Qt::NoBrush);
    }
    painter.fillRect(QRect(box.Left, box.Top, textWidth, labelMetrics_->height()), ToQColor(s.Color_LinkLabelBg));
    DrawLabel(painter, box.Left, box.Top, text, s.Color_LinkLabel);
}

void TDrawPanel::DrawFreeLines(TLineRaster& lines)
{
    if (!bFreeLine() || !bIconActive())
        return;
    // One line runs from each selected icon to the mouse; a name that resolves to no icon is
    // passed over.
    for (const std::string& name : ActiveIconNames().Items())
        if (const TDPIconObject* icon = ResolveIcon(name))
            lines.DrawLine(icon->Pos, GetMousePosOnBackPlane(), Settings().LineWidth_FreeLine, Settings().Color_Link);
}

QRect TDrawPanel::IconLabelRect(const TDPIconObject& icon) const
{
    return icon.Label.empty() ? QRect() : LabelRect(icon, LabelText(icon.Label), GetMaxRadius());
}

QRect TDrawPanel::LabelRect(const TDPIconObject& icon, const TLabelText& label, int32_t r) const
{
    const int height = labelMetrics_->height();
    const TPoint at = icon.GetLabelPos(height, label.Width, r);
    // A label wider than the plane keeps its left end on it.
    const int x = std::max(0, std::min(at.X, GetBackPlaneWidth() - label.Width));
    return {x, at.Y, label.Width, height};
}

void TDrawPanel::DrawIcons(QPainter& painter, const QRect& window, int32_t r)
{
    const TDrawPanelSettings& s = Settings();
    const int w = IconSize().cx;
    const int h = IconSize().cy;
    const int m = s.HiLiteDistance + s.LineWidth_HiLite;
    // Above the centre the box and frame reach furthest, below it the label.
    const int up = h / 2 + m + s.LineWidth_HiLite + 1;
    const int down = std::max(r, h / 2 + m + s.LineWidth_HiLite + 1);
    const int side = w / 2 + m + s.LineWidth_HiLite + 1;
    const QPen hilitePen = SolidPen(s.Color_HiLite, s.LineWidth_HiLite);
    painter.setBrush(Qt::NoBrush);
    for (uint32_t i = 0; i < u32GetIconCount(); ++i) {
        TDPIconObject& icon = *GetIconObjectByIndex(i);
        // Comes before the position is read and before the visibility tests, so it also reaches
        // icons outside the window.
        FixIconPosition(icon, r);
        const TPoint pos = icon.Pos;
        if (pos.Y + down < window.top() || pos.Y - up > window.bottom())
            continue;
        const TLabelText* label = icon.Label.empty() ? nullptr : &LabelText(icon.Label);
        const QRect labelRect = label ? LabelRect(icon, *label, r) : QRect();
        // A label can be wider than its icon, so an icon beyond the side edge is still drawn when
        // its label shows in the window. Without a label the rectangle is empty and must not take
        // part in the comparison.
        const int left = label ? std::min(pos.X - side, labelRect.left()) : pos.X - side;
        const int right = label ? std::max(pos.X + side, labelRect.right()) : pos.X + side;
        if (right < window.left() || left > window.right())
            continue;

        const TRect box = IconBox(pos, w, h);
        if (IsIconNameSelected(icon.Name)) {
            painter.setPen(hilitePen);
            DrawRectangle(painter, box.Left - m, box.Top - m, box.Right + m + 1, box.Bottom + m + 1);
        }
        if (label) {
            if (!s.IconLabelBgTransparent)
                painter.fillRect(labelRect, ToQColor(s.Color_IconLabelBg));
            DrawLabel(painter, labelRect.left(), labelRect.top(), *label, s.Color_IconLabel);
        }
        if (const QImage* picture = IconPicture(icon.ImageIndex))
            painter.drawImage(box.Left, box.Top, *picture);
    }
    if (bGroupSelecting()) {
        painter.setPen(QPen(ToQColor(s.Color_MultiSelect), s.LineWidth_MultiSelect, Qt::DotLine));
        // A drag up or to the left puts the end before the start; normalized() swaps the corners
        // so that the rectangle is valid in every direction.
        painter.drawRect(QRect(ToQPoint(GroupSelectStart()), ToQPoint(GroupSelectEnd())).normalized());
    }
}

// Called whether or not there are icons, unlike the other drawing steps for lines and icons.
void TDrawPanel::DrawFrames(QPainter& painter)
{
    const TDrawPanelSettings& s = Settings();
    if (!s.ShowAutoScrollArea)
        return;
    const int a = s.AutoScrollWidth;
    painter.setPen(QPen(ToQColor(s.Color_MultiSelect), s.LineWidth_MultiSelect, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // With a strip of 20 in a control of 400 by 300 the corners passed are (20, 20) and (380,
    // 280).
    DrawRectangle(painter, a, a, ControlWidth() - a, ControlHeight() - a);
}

}  // namespace wyx
