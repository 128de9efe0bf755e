// The design view: the network as a graph on the draw panel.

#include "setup/FrameGraphicalNetworkView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "devices/MDeviceModel.h"
#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "ui_common/DrawPanel.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

namespace fs = std::filesystem;

// Sets the flag for the length of a scope, also when the scope is left by an exception.
class TFlagScope {
public:
    // Draws a network as icons and arrows on a draw panel and carries what the person does there
    // back into the model. SetNetwork creates the panel on first use, loads the background and
    // calls ViewUpdate, which matches the panel to the model: it adds, relabels and removes icons
    // and links. The panel reports new links, moved icons and deletions to the DrawPanel1
    // handlers. The flag Updating is set while the view itself changes the panel, and the handlers
    // for created and deleted links and for active icons then return at once, so that a redraw is
    // not taken for an edit.
    explicit TFlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    // The former value comes back rather than false, so an inner scope that ends leaves the flag
    // set for the outer one.
    ~TFlagScope() { flag_ = before_; }
    // A copy would put the old value back a second time, at a moment of its own.
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    // A reference, so the flag has to outlive the scope.
    bool& flag_;
    bool before_;
};

// The eight pictures of one product line: substation, repeater, master station and mobile, then
// the same four greyed.
QList<QImage> ModemPictures(int size, QColor colour, bool masked)
{
    QList<QImage> pictures;
    for (int variant = 0; variant < 2; ++variant) {
        const QColor fill = variant == 0 ? colour : QColor(160, 160, 160);
        for (int role = 0; role < 4; ++role) {
            // Masked pictures need an alpha channel so that the background shows around the shape;
            // the others are opaque on white.
            QImage picture(size, size, masked ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            // A new QImage holds undefined pixels, so it is filled before anything is drawn.
            picture.fill(masked ? QColor(Qt::transparent) : QColor(Qt::white));
            QPainter painter(&picture);
            // At small sizes smoothing would blur the few pixels there are, so edges stay hard up
            // to 16 pixels.
            painter.setRenderHint(QPainter::Antialiasing, size > 16);
            painter.setPen(QPen(Qt::black, size > 16 ? 1.5 : 1.0));
            painter.setBrush(fill);
            // The margin is an eighth of the size. For 32 pixels it is 4 and the box runs from 4
            // to 27; for 10 pixels it is 1.25 and the box is 6.5 wide. The extra pixel taken off
            // leaves room for the outline.
            const double m = size / 8.0;
            const QRectF box(m, m, size - 2 * m - 1, size - 2 * m - 1);
            switch (role) {
            case 0:  // substation: a box
                painter.drawRect(box.adjusted(0, box.height() / 4, 0, 0));
                break;
            case 1: {  // repeater: a diamond
                const QPointF c = box.center();
                painter.drawPolygon(QPolygonF{{c.x(), box.top()}, {box.right(), c.y()}, {c.x(), box.bottom()},
                                              {box.left(), c.y()}});
                break;
            }
            case 2:  // master station: a disc with a ring
                painter.drawEllipse(box);
                // Without this the inner ellipse would be filled as well and cover the disc
                // instead of showing as a ring.
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4,
                                                 -box.height() / 4));
                break;
            default:  // mobile: a rounded box with a wheel line
                painter.drawRoundedRect(box.adjusted(0, box.height() / 5, 0, -box.height() / 5), m, m);
                break;
            }
            // Small pictures have no room for it. At 32 pixels the line runs from (23, 8) to (27,
            // 0.5).
            if (size > 16) {  // the antenna
                painter.setPen(QPen(Qt::black, 1.5));
                painter.drawLine(QPointF(box.right() - m, box.top() + m), QPointF(box.right(), 0.5));
            }
            // The painter lets go of the picture before it is copied into the list.
            painter.end();
            // The place in the list is variant times 4 plus role, so the greyed mobile is at 7.
            // GetModemImageIndex relies on the order of the roles.
            pictures << picture;
        }
    }
    return pictures;
}

// Splits at both kinds of slash, because a stored path may come from another platform:
// "C:\maps\site.png" gives "site.png" on Linux too, where std::filesystem would take the whole
// text for one name. A path without a slash is returned unchanged.
std::string FileNameOnly(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TMGraphicalNetworkView::TMGraphicalNetworkView(QWidget* owner) : TMNetworkView(owner)
{
    setObjectName("MGraphicalNetworkView");
    resize(451, 304);
    DebugLog("Graphical view constructor");

    // Two sets of large pictures tell the product lines apart by colour, while the small icons
    // have a single set of eight for both. ViewUpdate and GetModemImageIndex must therefore agree
    // on the icon size in use.
    ImageListZorvalink = ModemPictures(32, QColor(70, 130, 220), true);
    ImageListZorvamax = ModemPictures(32, QColor(230, 140, 40), true);
    ImageListSmall = ModemPictures(10, QColor(70, 130, 220), false);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);

    PanelDrawArea = new QWidget(Splitter1);
    PanelDrawArea->setObjectName("PanelDrawArea");
    PanelSettings = new QWidget(PanelDrawArea);
    PanelSettings->setObjectName("PanelSettings");
    PanelRoutingMap = new QWidget(PanelDrawArea);
    PanelRoutingMap->setObjectName("PanelRoutingMap");
    auto* mapLayout = new QVBoxLayout(PanelRoutingMap);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    auto* drawLayout = new QVBoxLayout(PanelDrawArea);
    drawLayout->setContentsMargins(1, 1, 1, 1);
    drawLayout->setSpacing(0);
    drawLayout->addWidget(PanelSettings);
    drawLayout->addWidget(PanelRoutingMap, 1);

    ButtonAddModemDefault = new QPushButton("Add &modem using default settings", PanelSettings);
    ButtonAddModemDefault->setObjectName("ButtonAddModemDefault");
    ButtonAddModem = new QPushButton("&Add modem using hardware", PanelSettings);
    ButtonAddModem->setObjectName("ButtonAddModem");
    ComboBoxIconSize = new QComboBox(PanelSettings);
    ComboBoxIconSize->setObjectName("ComboBoxIconSize");
    ComboBoxIconSize->addItems({"Small icons", "Large icons"});
    ComboBoxIconSize->setCurrentIndex(1);
    RadioButtonNames = new QRadioButton("Names", PanelSettings);
    RadioButtonNames->setObjectName("RadioButtonNames");
    RadioButtonNames->setChecked(true);
    RadioButtonAddresses = new QRadioButton("Addresses", PanelSettings);
    RadioButtonAddresses->setObjectName("RadioButtonAddresses");
    RadioButtonTerminalAddresses = new QRadioButton("Terminal addresses", PanelSettings);
    RadioButtonTerminalAddresses->setObjectName("RadioButtonTerminalAddresses");
    RadioButtonAll = new QRadioButton("All", PanelSettings);
    RadioButtonAll->setObjectName("RadioButtonAll");
    CheckBoxShowRoutes = new QCheckBox("Show routing tables", PanelSettings);
    CheckBoxShowRoutes->setObjectName("CheckBoxShowRoutes");
    Button1 = new QPushButton("Background", PanelSettings);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Clear", PanelSettings);
    Button2->setObjectName("Button2");
    AspectRatioCheck = new QCheckBox("Keep aspect ratio", PanelSettings);
    AspectRatioCheck->setObjectName("AspectRatioCheck");

    auto* settings = new QGridLayout(PanelSettings);
    settings->setContentsMargins(4, 2, 4, 2);
    settings->setVerticalSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(ButtonAddModemDefault);
    top->addWidget(ButtonAddModem);
    top->addWidget(ComboBoxIconSize);
    top->addWidget(CheckBoxShowRoutes);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RadioButtonNames);
    bottom->addWidget(RadioButtonAddresses);
    bottom->addWidget(RadioButtonTerminalAddresses);
    bottom->addWidget(RadioButtonAll);
    bottom->addSpacing(16);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(AspectRatioCheck);
    bottom->addStretch(1);
    settings->addLayout(top, 0, 0);
    settings->addLayout(bottom, 1, 0);

    PanelRoutingTables = new QWidget(Splitter1);
    PanelRoutingTables->setObjectName("PanelRoutingTables");
    Label2 = new QLabel(" Routing tables", PanelRoutingTables);
    Label2->setObjectName("Label2");
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    ListBoxRoutingTables = new QListWidget(PanelRoutingTables);
    ListBoxRoutingTables->setObjectName("ListBoxRoutingTables");
    auto* routes = new QVBoxLayout(PanelRoutingTables);
    routes->setContentsMargins(0, 0, 0, 0);
    routes->addWidget(Label2);
    routes->addWidget(ListBoxRoutingTables, 1);
    // The routing tables stay hidden until their check box is clicked.
    PanelRoutingTables->hide();
    // Extra width goes to the drawing; the routing tables keep theirs when the window grows.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // The two widths add up to the 451 pixels set above.
    Splitter1->setSizes({342, 109});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    // Each call places its second control right after its first, so the calls must follow the
    // chain from start to end.
    setTabOrder(ButtonAddModemDefault, ButtonAddModem);
    setTabOrder(ButtonAddModem, ComboBoxIconSize);
    setTabOrder(ComboBoxIconSize, CheckBoxShowRoutes);
    setTabOrder(CheckBoxShowRoutes, RadioButtonNames);
    setTabOrder(RadioButtonNames, RadioButtonAddresses);
    setTabOrder(RadioButtonAddresses, RadioButtonTerminalAddresses);
    setTabOrder(RadioButtonTerminalAddresses, RadioButtonAll);
    setTabOrder(RadioButtonAll, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, AspectRatioCheck);

    // Adding a modem is left to the main window's actions; this view only triggers them.
    connect(ButtonAddModemDefault, &QPushButton::clicked, this, [] { ExecuteMainWindowAction(actions::kModemNew); });
    connect(ButtonAddModem, &QPushButton::clicked, this, [] { ExecuteMainWindowAction(actions::kModemAdd); });
    // The activated signal comes from the person's choice and not from setCurrentIndex, so
    // ViewUpdate can set the box without running this handler.
    connect(ComboBoxIconSize, &QComboBox::activated, this, [this](int index) { ComboBoxIconSizeSelect(index); });
    for (QRadioButton* radio : {RadioButtonNames, RadioButtonAddresses, RadioButtonTerminalAddresses, RadioButtonAll})
        connect(radio, &QRadioButton::clicked, this, [this] { ViewUpdate(); });
    // The clicked signal, used for the check boxes and radio buttons here, is not sent by
    // setChecked. SetNetwork can thus restore a box without the network being marked as modified.
    connect(CheckBoxShowRoutes, &QCheckBox::clicked, this, [this] { CheckBoxShowRoutesClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { SetImage(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(AspectRatioCheck, &QCheckBox::clicked, this, [this] { AspectRatioCheckMouseUp(); });
}

TMGraphicalNetworkView::~TMGraphicalNetworkView()
{
    // The panel's events must not reach a view that is half destroyed.
    if (DrawPanel1) {
        DrawPanel1->OnLinkCreated = nullptr;
        DrawPanel1->OnIconActive = nullptr;
        DrawPanel1->AfterLinkDelete = nullptr;
        DrawPanel1->FixedIconPosition = nullptr;
        DrawPanel1->OnIconDoubleClicked = nullptr;
        DrawPanel1->OnLinkDoubleClicked = nullptr;
        DrawPanel1->OnMouseDown = nullptr;
        DrawPanel1->OnMouseUp = nullptr;
    }
}

// Called from SetNetwork when there is no panel yet. Until then DrawPanel1 is null, which is why
// the methods that can run earlier test it.
void TMGraphicalNetworkView::CreateDrawPanel()
{
    ImageListCombined.clear();
    // The order fixes the picture numbers: 0 to 7 are the first product line and 8 to 15 the
    // second, which is where the 8 added in GetModemImageIndex comes from.
    ImageListCombined << ImageListZorvalink << ImageListZorvamax;
    DrawPanel1 = new TDrawPanel(PanelRoutingMap);
    DrawPanel1->setObjectName("DrawPanel1");
    PanelRoutingMap->layout()->addWidget(DrawPanel1);
    DrawPanel1->show();
    DrawPanel1->OnLinkCreated = [this](TDPLinkObject* link) { DrawPanel1LinkCreated(link); };
    DrawPanel1->OnIconActive = [this](TDrawPanelCore*) { DrawPanel1IconActive(); };
    DrawPanel1->AfterLinkDelete = [this](const std::string& source, const std::string& target) {
        DrawPanel1AfterLinkDelete(source, target);
    };
    DrawPanel1->FixedIconPosition = [this](TDPIconObject* icon) { DrawPanel1FixedIconPosition(icon); };
    DrawPanel1->OnIconDoubleClicked = [this](TDPIconObject* icon) { DrawPanel1IconDoubleClicked(icon); };
    DrawPanel1->OnLinkDoubleClicked = [this](TDPLinkObject* link) { DrawPanel1LinkDoubleClicked(link); };
    // Only whether it was the left button matters to the handler, since that button drags icons.
    DrawPanel1->OnMouseDown = [this](TMouseButton button, TShiftState, int32_t, int32_t) {
        DrawPanel1MouseDown(button == TMouseButton::mbLeft);
    };
    DrawPanel1->OnMouseUp = [this](TMouseButton, TShiftState, int32_t x, int32_t y) { DrawPanel1MouseUp(x, y); };
    DrawPanel1->vSetColor_LinkLabelBg(0xFFFFFF);
    DrawPanel1->vSetArrowSize(10);
    // The list is handed over by address, so it is filled before this call.
    DrawPanel1->SetIconImageList(&ImageListCombined);
}

void TMGraphicalNetworkView::SetNetwork(TMNetwork* network)
{
    if (!DrawPanel1)
        CreateDrawPanel();
    {
        // GetNetwork still returns the former network here. If clearing raised a delete event with
        // the flag unset, DrawPanel1AfterLinkDelete would remove that network's links from the
        // model.
        TFlagScope updating(Updating);
        DrawPanel1->Clear();
    }
    TMNetworkView::SetNetwork(network);
    // From here on the view works with the network the base class now reports and not with the
    // argument.
    network = GetNetwork();
    if (network) {
        LoadNetworkBackground(network);
        AspectRatioCheck->setChecked(network->BackgroundAspectRatio);
        DrawPanel1->bKeepBgAspectRatio = network->BackgroundAspectRatio;
    }
    // Does nothing while the view is hidden, so a hidden view needs another ViewUpdate once it is
    // shown.
    ViewUpdate();
}

void TMGraphicalNetworkView::LoadNetworkBackground(TMNetwork* network)
{
    std::string found;
    if (!network->BackgroundFilename.empty()) {
        // With an error code the file tests report a bad or unreachable path as false instead of
        // throwing.
        std::error_code ec;
        if (fs::is_regular_file(network->BackgroundFilename, ec)) {
            found = network->BackgroundFilename;
        } else if (TMSystem* system = GetCurrentSystem(); system && !system->GetFileName().empty()) {
            // Second try: the same file name in the folder of the system file. If a project was
            // moved together with its picture, "/old/site.png" is found as "/new/site.png" beside
            // "/new/plant" although the stored path no longer exists.
            const fs::path beside =
                fs::path(system->GetFileName()).parent_path() / FileNameOnly(network->BackgroundFilename);
            if (fs::is_regular_file(beside, ec))
                found = beside.string();
        }
    }
    if (found.empty()) {
        // The panel may still show the former network's picture. The stored file name is left
        // alone, so the picture comes back once its file can be found.
        DrawPanel1->ClearBackgroundImage();
        return;
    }
    try {
        DrawPanel1->LoadBackgroundImage(found);
        // Loading gives the picture its own size; the size stored in the network is applied
        // afterwards.
        DrawPanel1->BGSize({network->BackgroundWidth, network->BackgroundHeight}, network->BackgroundAspectRatio,
                           true);
    } catch (const std::exception& e) {
        DrawPanel1->ClearBackgroundImage();
        // The same unreadable file is reported once and not again at each SetNetwork. Another file
        // that fails gets its own message.
        if (reportedBackground_ != found) {
            reportedBackground_ = found;
            ShowErrorBox("The background picture \"" + found +
                         "\" cannot be read; the design view is shown without a background.\n" + e.what());
        }
    }
}

void TMGraphicalNetworkView::ViewUpdate()
{
    if (!isVisible() || !DrawPanel1)
        return;
    TMNetwork* network = GetNetwork();
    // From here to the end every change to the panel comes from the model, so the events it may
    // raise must not be written back.
    TFlagScope updating(Updating);
    if (!network) {
        DrawPanel1->Clear();
        ListBoxRoutingTables->clear();
        return;
    }
    // Painting stays off until all icons and links are in place, so the person sees one redraw and
    // not each step.
    DrawPanel1->SetPaintingEnabled(false);
    FillRoutingTables(network);

    const bool large = network->GetIconSize() == 1;
    const QList<QImage>* images = large ? &ImageListCombined : &ImageListSmall;
    // The width of the first picture tells which set is in use, 32 or 10 pixels, so the list is
    // exchanged only when the size has changed.
    if (DrawPanel1->IconSize().cx != images->front().width())
        DrawPanel1->SetIconImageList(images);
    if (DrawPanel1->Settings().LineWidth_Link != (large ? 2 : 1))
        DrawPanel1->vSetLinkWidth(large ? 2 : 1);
    ComboBoxIconSize->setCurrentIndex(large ? 1 : 0);

    for (const auto& modem : network->GetModems()) {
        const std::string label = GetModemLabel(modem.get());
        const int image = GetModemImageIndex(modem.get());
        // Icons carry the modem's ObjectId as their name. That is how the handlers and
        // GetSelection get from an icon to its modem.
        if (TDPIconObject* icon = DrawPanel1->GetIconObject(modem->ObjectId)) {
            icon->Label = label;
            icon->ImageIndex = image;
            // During a drag the panel is ahead of the model. Taking the position from the model
            // now would pull the icon away from under the mouse.
            if (!LeftButtonDown)
                icon->Pos = {modem->X, modem->Y};
        } else {
            DrawPanel1->CreateIcon(modem->ObjectId, label, modem->X, modem->Y, image);
        }
    }

    // A copy: deleting icons changes the panel's list.
    const std::vector<std::string> iconNames = DrawPanel1->pGetIconNameList().Items();
    for (const std::string& name : iconNames) {
        // This icon's modem has left the network. Modems without an icon were handled in the loop
        // above, so after this loop icons and modems match.
        if (!network->FindModem(name)) {
            DrawPanel1->DelIcon(name);
            continue;
        }
        // Only outgoing links are asked for, so a link is dealt with at the modem it starts from.
        for (TMLink* link : network->GetLinksOfModem(name, ldOutgoing)) {
            // A link with an open end has no second icon to be drawn to.
            if (link->Modem1.empty() || link->Modem2.empty())
                continue;
            if (TDPLinkObject* shown = DrawPanel1->GetLinkObject(link->Modem1, link->Modem2))
                shown->Label = link->GetLabelText();
            else
                DrawPanel1->CreateLink(link->Modem1, link->Modem2, link->GetLabelText());
        }
    }

    // Taken after the links above were created, and as copies, because DelLink changes the panel's
    // lists. The two lists run in parallel: entry i of both describes one link.
    const std::vector<std::string> sources = DrawPanel1->pGetLinkSourceNameList().Items();
    const std::vector<std::string> targets = DrawPanel1->pGetLinkTargetNameList().Items();
    for (size_t i = 0; i < sources.size() && i < targets.size(); ++i) {
        // The direction counts: a link from A to B in the model does not keep a drawn link from B
        // to A.
        TMLink* link = network->FindLink(sources[i], targets[i]);
        if (!link) {
            DrawPanel1->DelLink(sources[i], targets[i]);
            continue;
        }
        if (TDPLinkObject* shown = DrawPanel1->GetLinkObject(sources[i], targets[i]))
            shown->Label = link->GetLabelText();
        DrawPanel1->ChangeLinkColor(sources[i], targets[i], link->IsIncomplete() ? 0x0000FF : 0xFF0000);
    }

    DrawPanel1->SetPaintingEnabled(true);
    DrawPanel1->ReDrawPlane();
}

std::string TMGraphicalNetworkView::GetModemLabel(TMModem* modem)
{
    // The cast makes the address an unsigned 16-bit number, so it prints as 0 to 65535.
    const std::string address = std::to_string(static_cast<uint16_t>(modem->GetAddress()));
    if (RadioButtonAddresses->isChecked())
        return address;
    if (RadioButtonTerminalAddresses->isChecked())
        return modem->GetTerminalsText(3);
    // For a modem named Pump with address 5 and terminal text 7 this gives "Pump[A:5][TAs:7]".
    if (RadioButtonAll->isChecked())
        return modem->GetName() + "[A:" + address + "][TAs:" + modem->GetTerminalsText(3) + "]";
    return modem->GetName();
}

int TMGraphicalNetworkView::GetModemImageIndex(TMModem* modem)
{
    int index = 0;
    switch (modem->GetRole()) {
    case roleRepeater: index = 1; break;
    case roleMasterStation: index = 2; break;
    case roleMobile: index = 3; break;
    // A substation and any role not named above share the first picture.
    default: index = 0; break;
    }
    // The second set exists only among the large pictures. A mobile of that line gets 3 + 8 = 11
    // with large icons and 3 with small ones, where 11 would lie beyond the eight pictures. A
    // model that is not known keeps the first set.
    if (TMNetwork* network = GetNetwork(); network && network->GetIconSize() == 1) {
        if (const TMDeviceModel* model = TMDeviceModel::GetModel(modem->GetModel());
            model && model->IsCompatible("ZORVAMAX VQ"))
            index += 8;
    }
    return index;
}

// Turns a stored route, a text with a colon and a hexadecimal address after it, into one that
// starts with the destination. Without a filter set "5:0000000A" becomes "10:5". A route that
// cannot be read gives an empty text.
std::string TMGraphicalNetworkView::FormatRoute(const std::string& route)
{
    TMNetwork* network = GetNetwork();
    const size_t colon = route.find(':');
    if (!network || colon == std::string::npos)
        return {};
    // At most eight hexadecimal digits are taken, which is as much as a 32-bit address holds; what
    // follows them is ignored.
    const std::string digits = route.substr(colon + 1, 8);
    uint32_t address = 0;
    try {
        size_t used = 0;
        const unsigned long value = std::stoul(digits, &used, 16);
        // stoul stops at the first character that is no digit. For "12G4" it uses 2 of 4
        // characters, and the route is refused rather than shown with address 0x12. With no digits
        // at all it throws, which ends in the same empty text.
        if (used != digits.size())
            return {};
        address = static_cast<uint32_t>(value);
    } catch (const std::exception&) {
        return {};
    }
    const TWYXFilterSet* filters = network->GetFilterSet();
    const std::string destination = filters ? filters->AddressToText(address, 3) : std::to_string(address);
    return destination + ":" + route.substr(0, colon);
}

void TMGraphicalNetworkView::FillRoutingTables(TMNetwork* network)
{
    TMModem* master = network->GetMaster();
    if (!master)
        return;
    std::string caption = " Routing Tables of " + master->GetName();
    ListBoxRoutingTables->clear();
    // Showing the table creates no property: a missing route count counts as 0.
    double counted = 0;
    try {
        if (master->Properties.Contains(kIdRouteCount))
            counted = master->GetProperty(kIdRouteCount)->Parameter.GetNumericValue();
    } catch (const std::exception&) {
        counted = 0;
    }
    // A count beyond the route table's ID range names no route entries.
    const int count = std::isfinite(counted) ? static_cast<int>(std::clamp(counted, 0.0, 2048.0)) : 0;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        // Routes have consecutive IDs, so row i of the list belongs to the first ID plus i.
        const auto id = static_cast<WyxId>(kIdRouteTableFirst + i);
        TMProperty* route = master->Properties.Contains(id) ? master->GetProperty(id) : nullptr;
        // A missing route passes an empty text, which FormatRoute returns as empty. The row is
        // added all the same, so the later ones keep their places.
        ListBoxRoutingTables->addItem(ToQString(FormatRoute(route ? route->GetValue() : std::string())));
        // One route that still needs saving is enough to mark the whole table in the caption.
        changed = changed || (route && route->IsSaveNeeded());
    }
    if (changed)
        caption += " [changed]";
    Label2->setText(ToQString(caption));
}

std::string TMGraphicalNetworkView::GetSelection()
{
    TMNetwork* network = GetNetwork();
    if (!network || !DrawPanel1)
        return {};
    // An active icon takes precedence over an active link. The result is a modem's ObjectId or a
    // link's, and empty when neither is active.
    if (!DrawPanel1->ActiveIconName().empty())
        return DrawPanel1->ActiveIconName();
    TMLink* link = network->FindLink(DrawPanel1->ActiveLinkSource(), DrawPanel1->ActiveLinkTarget());
    return link ? link->ObjectId : std::string();
}

void TMGraphicalNetworkView::SelectModem(const std::string& modemId)
{
    if (DrawPanel1)
        DrawPanel1->SetActiveIcon(modemId);
}

void TMGraphicalNetworkView::AddLink()
{
    // A link starts at an icon, so without an active one the drawing mode stays off. The finished
    // link arrives in DrawPanel1LinkCreated.
    if (DrawPanel1 && DrawPanel1->bIconActive())
        DrawPanel1->vSetFreeLine(true);
}

// ---- the panel's events ----

void TMGraphicalNetworkView::DrawPanel1LinkCreated(TDPLinkObject* link)
{
    // ViewUpdate draws links too, and those are in the model already.
    if (Updating || !link)
        return;
    // Copies: the drawn link may be deleted below.
    const std::string source = link->SourceName;
    const std::string target = link->TargetName;
    TMNetwork* network = GetNetwork();
    if (network) {
        int result = network->ConnectModemsByID(source, target, nullptr);
        if (result != crConnected) {
            // The refused link is taken off the panel as the view's own change. Otherwise its
            // deletion could be passed on to the network as an edit by the person.
            TFlagScope updating(Updating);
            DrawPanel1->DelLink(source, target);
            // These two refusals depend on the direction, so the link is tried the other way
            // round. If that works, no message appears and ViewUpdate below draws the link from
            // target to source.
            if (result == crMasterIncoming || result == crSecondIncoming) {
                const int reversed = network->ConnectModemsByID(target, source, nullptr);
                // When both directions fail, the message gives the reason for the one the person
                // drew.
                if (reversed != crConnected)
                    ShowInfoBox(ConnectResultText(result));
                result = reversed;
            } else {
                ShowInfoBox(ConnectResultText(result));
            }
        }
        // The message box may have run a nested event loop: look the network up again.
        network = GetNetwork();
        if (result == crConnected && network)
            network->Changed();
    }
    // Also runs after a refusal, so that the panel shows what the network really holds.
    ViewUpdate();
}

void TMGraphicalNetworkView::DrawPanel1IconActive()
{
    if (Updating)
        return;
    TMNetwork* network = GetNetwork();
    if (!network)
        return;
    for (const std::string& name : DrawPanel1->ActiveIconNames().Items()) {
        TDPIconObject* icon = DrawPanel1->GetIconObject(name);
        TMModem* modem = network->FindModem(name);
        // An icon and its modem may not both exist at this moment; such a name is passed over.
        if (!icon || !modem)
            continue;
        // Both former states are kept and put back below, so notifications that a caller had
        // switched off stay off.
        const bool networkNotify = network->IsNotifyEnabled();
        const bool modemNotify = modem->IsNotifyEnabled();
        // SetX and SetY are two steps. With notifications on, an observer could run between them
        // and see the new X with the old Y.
        network->SetNotifyEnabled(false);
        modem->SetNotifyEnabled(false);
        modem->SetX(icon->Pos.X);
        modem->SetY(icon->Pos.Y);
        network->SetModified(true);
        modem->SetNotifyEnabled(modemNotify);
        network->SetNotifyEnabled(networkNotify);
    }
}

void TMGraphicalNetworkView::DrawPanel1AfterLinkDelete(const std::string& source, const std::string& target)
{
    if (Updating)
        return;
    if (TMNetwork* network = GetNetwork()) {
        // The panel has removed its link already; this removes the one in the model, and
        // ViewUpdate then brings the two together.
        network->DeleteLinkBetween(source, target);
        ViewUpdate();
    }
}

// Takes over a position that the panel has set for an icon. Without this the next ViewUpdate would
// move the icon back to the old place. Updating is not tested here, so it also works for icons
// that ViewUpdate is just creating.
void TMGraphicalNetworkView::DrawPanel1FixedIconPosition(TDPIconObject* icon)
{
    TMNetwork* network = GetNetwork();
    if (!network || !icon)
        return;
    if (TMModem* modem = network->FindModem(icon->Name)) {
        modem->SetX(icon->Pos.X);
        modem->SetY(icon->Pos.Y);
    }
}

void TMGraphicalNetworkView::DrawPanel1IconDoubleClicked(TDPIconObject* icon)
{
    TMNetwork* network = GetNetwork();
    // An icon whose modem has gone from the network opens nothing.
    if (network && icon && network->FindModem(icon->Name))
        ExecuteMainWindowAction("ModemProperties");
}

void TMGraphicalNetworkView::DrawPanel1LinkDoubleClicked(TDPLinkObject*) { ExecuteMainWindowAction("LinkProperties"); }

void TMGraphicalNetworkView::DrawPanel1MouseDown(bool leftButton)
{
    // The flag lasts until the mouse is released and makes ViewUpdate leave the icon positions
    // alone.
    if (leftButton)
        LeftButtonDown = true;
}

void TMGraphicalNetworkView::DrawPanel1MouseUp(int x, int y)
{
    if (TMNetwork* network = GetNetwork()) {
        if (TMModem* prototype = network->GetPrototype()) {
            const bool notify = prototype->IsNotifyEnabled();
            prototype->SetNotifyEnabled(false);
            // The mouse position is relative to the visible part, so the scroll offset is added to
            // get the place on the whole plane: x 40 with the panel scrolled by 200 gives 240. The
            // prototype thus remembers where the mouse was last released.
            prototype->SetX(x + DrawPanel1->HScrollPos());
            prototype->SetY(y + DrawPanel1->VScrollPos());
            prototype->SetNotifyEnabled(notify);
        }
        // Only a picture on the panel has a size to keep: without one (its file may be missing
        // on this machine) the stored size stays for the next time it is found.
        const TSize size = DrawPanel1->GetBgSize();
        const bool shown = DrawPanel1->Settings().UseBackgroundImage;
        // The sizes are compared first, so a plain click does not mark the network as modified.
        if (shown && (size.cx != network->BackgroundWidth || size.cy != network->BackgroundHeight)) {
            network->BackgroundWidth = size.cx;
            network->BackgroundHeight = size.cy;
            network->SetModified(true);
        }
    }
    // Cleared whichever button was released, and from now on ViewUpdate takes the icon positions
    // from the model again.
    LeftButtonDown = false;
}

// ---- the controls' handlers ----

void TMGraphicalNetworkView::CheckBoxShowRoutesClick()
{
    const bool show = CheckBoxShowRoutes->isChecked();
    // Visibility is set first, because the splitter gives a hidden panel the size 0 and the widths
    // below are meant for the shown one.
    PanelRoutingTables->setVisible(show);
    // The panel opens at its own width just right of the draw area.
    if (show && Splitter1->sizes().value(1) < 20) {
        const int total = Splitter1->width();
        // With a total width of 451 the drawing gets 342. A splitter narrower than 109 would make
        // that negative, so it is held at 0.
        Splitter1->setSizes({std::max(0, total - 109), 109});
    }
}

void TMGraphicalNetworkView::ComboBoxIconSizeSelect(int index)
{
    // The box's index is the stored size itself, 0 for small and 1 for large, the value that
    // ViewUpdate and GetModemImageIndex compare with.
    if (TMNetwork* network = GetNetwork())
        network->SetIconSize(index);
    ViewUpdate();
}

void TMGraphicalNetworkView::SetImage()
{
    if (!DrawPanel1)
        return;
    // A function set in ChooseBackgroundFile replaces the file dialog. Either way an empty result
    // means that nothing was chosen.
    const std::string file = ChooseBackgroundFile
        ? ChooseBackgroundFile()
        : FromQString(QFileDialog::getOpenFileName(this, "Background", QString(),
                                                   "Image files (*.jpg *.jpeg *.png *.bmp)"));
    if (file.empty())
        return;
    TSize size;
    try {
        // The picture is loaded before the network is changed, so a file that cannot be read
        // leaves the stored name and size as they were.
        size = DrawPanel1->LoadBackgroundImage(file);
    } catch (const std::exception& e) {
        ShowErrorBox("The picture \"" + file + "\" cannot be used as background.\n" + e.what());
        return;
    }
    // The dialog ran a nested event loop: look the network up again.
    if (TMNetwork* network = GetNetwork()) {
        // A new picture starts at the size that loading it returned, not at that of the one
        // before.
        network->BackgroundWidth = size.cx;
        network->BackgroundHeight = size.cy;
        std::error_code ec;
        // The full path no longer depends on the current folder. If it cannot be worked out, the
        // name is stored as it was chosen.
        const fs::path full = fs::absolute(file, ec);
        network->BackgroundFilename = ec ? file : full.string();
        // The box is checked for the new picture: the network and the panel keep that rule too.
        network->BackgroundAspectRatio = true;
        DrawPanel1->bKeepBgAspectRatio = true;
        network->SetModified(true);
    }
    // setChecked sends no click, so AspectRatioCheckMouseUp does not run here; that is why the
    // network and the panel were given the value above.
    AspectRatioCheck->setChecked(true);
    ViewUpdate();
}

void TMGraphicalNetworkView::Button2Click()
{
    if (DrawPanel1)
        DrawPanel1->ClearBackgroundImage();
    if (TMNetwork* network = GetNetwork()) {
        // If the name stayed, the next SetNetwork would load the picture again. The stored size is
        // left and has no effect without a name.
        network->BackgroundFilename.clear();
        network->SetModified(true);
    }
}

void TMGraphicalNetworkView::AspectRatioCheckMouseUp()
{
    TMNetwork* network = GetNetwork();
    if (!network || !DrawPanel1)
        return;
    // The network keeps the choice for the next time it is opened, and the panel's copy governs
    // the picture on screen, so both are set.
    network->BackgroundAspectRatio = AspectRatioCheck->isChecked();
    DrawPanel1->bKeepBgAspectRatio = network->BackgroundAspectRatio;
    network->SetModified(true);
    // The stored size is applied again under the new rule, so that the change shows at once and
    // not only at the next load.
    DrawPanel1->BGSize({network->BackgroundWidth, network->BackgroundHeight}, network->BackgroundAspectRatio, true);
    DrawPanel1->ReDrawPlane();
}

}  // namespace wyx
