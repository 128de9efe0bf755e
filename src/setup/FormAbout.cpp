// The about box.

#include "setup/FormAbout.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "foundation/DebugLog.h"
#include "foundation/Processes.h"
#include "foundation/VersionInfo.h"
#include "protocol/WYXIdentifiers.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The placeholder takes the link colour: blue at rest and a lighter one while the mouse is over
// the label.
const QString kLinkStyle = QStringLiteral("QLabel { color: %1; text-decoration: underline; }");

// The program's logo: a mast sending to both sides.
QPixmap Logo()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 51, 153), 3));
    painter.drawLine(32, 20, 32, 58);
    painter.drawLine(22, 58, 32, 40);
    painter.drawLine(42, 58, 32, 40);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. A start of 135
    // and a span of 90 therefore cover 135 to 225 degrees, the left side, and -45 mirrors that on
    // the right. Both radii centre on the mast's top at (32, 20): for r = 16 the square starts at
    // (16, 4) and is 32 wide.
    for (int r : {8, 16}) {
        painter.drawArc(QRect(32 - r, 20 - r, 2 * r, 2 * r), 135 * 16, 90 * 16);
        painter.drawArc(QRect(32 - r, 20 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    return pixmap;
}

// A missing key gives an empty text, so Refresh shows a gap in the label and does not fail.
std::string ValueOf(const TVersionInfo& info, const char* key)
{
    const auto it = info.find(key);
    return it == info.end() ? std::string() : it->second;
}

}  // namespace

// Builds the widgets only; the product, company and version texts arrive with Refresh when the box
// is shown. The widgets have parents, so Qt deletes them together with the dialog.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    OpenAddress = [](const std::string& address) { return ShellOpen(address, ""); };

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    // The white needs both steps: the palette sets the colour, and without auto-fill the frame
    // would not paint it.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setPixmap(Logo());
    ProgramIcon->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on the logo and on the link are picked up in
    // eventFilter.
    ProgramIcon->installEventFilter(this);
    ProductName = new QLabel(panel);
    ProductName->setObjectName("ProductName");
    // Without this Qt guesses the format, and text from the version block that looks like markup
    // would be rendered as such.
    ProductName->setTextFormat(Qt::PlainText);
    CompanyName = new QLabel(panel);
    CompanyName->setObjectName("CompanyName");
    CompanyName->setTextFormat(Qt::PlainText);
    Label1 = new QLabel("Website: ", panel);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(QString::fromLatin1(kWebSite), panel);
    Label2->setObjectName("Label2");
    Label2->setTextFormat(Qt::PlainText);
    Label2->setStyleSheet(kLinkStyle.arg("blue"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->installEventFilter(this);

    auto* versionPanel = new QFrame(panel);
    versionPanel->setObjectName("PanelWYXVersion");
    versionPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LabelWYXVersion = new QLabel("wyx file version", versionPanel);
    LabelWYXVersion->setObjectName("LabelWYXVersion");
    LabelWYXVersion->setWordWrap(true);
    LabelWYXVersion->setTextFormat(Qt::PlainText);
    auto* versionLayout = new QVBoxLayout(versionPanel);
    versionLayout->addWidget(LabelWYXVersion);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(CompanyName);
    auto* site = new QHBoxLayout;
    site->addWidget(Label1);
    site->addWidget(Label2);
    site->addStretch(1);
    texts->addLayout(site);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addWidget(versionPanel);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void TAboutBox::Refresh()
{
    const TVersionInfo info = ReadVersionInfo();
    // With both values missing the label still reads " version ".
    ProductName->setText(ToQString(ValueOf(info, "ProductName") + " version " + ValueOf(info, "FileVersion")));
    CompanyName->setText(ToQString(ValueOf(info, "CompanyName")));
    LabelWYXVersion->setText(ToQString(TWYXIdentifiers::GetFileInfoText()));
}

void TAboutBox::Label2Click()
{
    // The address is taken from the label, not from kWebSite, so a change of the label's text also
    // changes what is opened.
    const std::string address = "http://" + FromQString(Label2->text());
    // Calling an empty std::function throws, hence the test first. A missing or failing opener
    // leaves only a line in the debug log.
    if (!OpenAddress || !OpenAddress(address))
        DebugLog("About box: no browser could open " + address);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Runs at every show, so a definition text that changed since the last time is picked up.
    Refresh();
    QDialog::showEvent(event);
}

// Presses that the child widgets leave unhandled travel up to the dialog and are logged here as
// well.
void TAboutBox::mousePressEvent(QMouseEvent* event)
{
    DebugLog("Click!");
    QDialog::mousePressEvent(event);
}

// Enter and Leave only restyle the link and then go on to the base class, so the label still gets
// them. A release on the link or the logo opens the site.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label2 && event->type() == QEvent::Enter)
        Label2->setStyleSheet(kLinkStyle.arg("#87ceeb"));
    else if (watched == Label2 && event->type() == QEvent::Leave)
        Label2->setStyleSheet(kLinkStyle.arg("blue"));
    else if ((watched == Label2 || watched == ProgramIcon) && event->type() == QEvent::MouseButtonRelease) {
        Label2Click();
        // True ends the event here, so the label does not handle the release a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace wyx
