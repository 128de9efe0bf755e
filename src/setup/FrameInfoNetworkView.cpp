// The summary page: ID, counts and the buttons of the network's main commands.

#include "setup/FrameInfoNetworkView.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/MNetwork.h"
#include "model/MServices.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The button itself is the context object of the connection, so the connection ends when the
// button is destroyed and the pages need no disconnect code.
QPushButton* ActionButton(const char* caption, const char* name, const char* action, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // The lambda runs long after this function has returned, so it captures its own copy of the
    // name instead of relying on the caller's pointer.
    const std::string actionName = action;
    QObject::connect(button, &QPushButton::clicked, button, [actionName] { ExecuteMainWindowAction(actionName); });
    return button;
}

QLabel* ValueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // QLabel guesses the format by default, so a network ID containing something like "<b>" would
    // be rendered as markup instead of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TMInfoNetworkView::TMInfoNetworkView(QWidget* owner) : TMNetworkView(owner)
{
    setObjectName("MInfoNetworkView");
    resize(400, 599);

    auto* info = new QGroupBox("Network information", this);
    info->setObjectName("GroupBoxInformation");
    LabelNetID = ValueLabel("LabelNetID", info);
    LabelModemCount = ValueLabel("LabelModemCount", info);
    LabelLinkCount = ValueLabel("LabelLinkCount", info);
    auto* form = new QFormLayout(info);
    form->addRow("Network ID", LabelNetID);
    form->addRow("Modem count", LabelModemCount);
    form->addRow("Link count", LabelLinkCount);

    auto* design = new QGroupBox("Design-time operations", this);
    design->setObjectName("GroupBoxDesign");
    auto* designLayout = new QVBoxLayout(design);
    auto* hint = new QLabel("Please use the Design View to design your network", design);
    hint->setWordWrap(true);
    Button3 = new QPushButton("&Design View", design);
    Button3->setObjectName("Button3");
    designLayout->addWidget(hint);
    designLayout->addWidget(Button3, 0, Qt::AlignLeft);

    auto* tests = new QGroupBox("Tests", this);
    tests->setObjectName("GroupBoxTests");
    // The ampersand marks the Alt shortcut letter. The letters on this page are all different (D,
    // L, P, W, U, C, A, R); a new caption needs a free one, because Qt treats a shared shortcut as
    // ambiguous.
    ButtonLocalStatus = ActionButton("WYX &Local modem status", "ButtonLocalStatus", "TestLocalStatus", tests);
    ButtonPing = ActionButton("WYX &Ping", "ButtonPing", "ModemPing", tests);
    ButtonPingAll = ActionButton("&WYX Radio connections test", "ButtonPingAll", "TestPingAll", tests);
    ButtonPingAllCustom = ActionButton("C&ustom connections test", "ButtonPingAllCustom", "TestPingAllCustom", tests);
    auto* testsLayout = new QVBoxLayout(tests);
    for (QPushButton* button : {ButtonLocalStatus, ButtonPing, ButtonPingAll, ButtonPingAllCustom})
        testsLayout->addWidget(button, 0, Qt::AlignLeft);

    auto* post = new QGroupBox("Post-deployment operations", this);
    post->setObjectName("GroupBoxPostDeployment");
    ButtonChangeSetting = ActionButton("&Change a radio setting", "ButtonChangeSetting", "NetworkChangeSetting", post);
    ButtonModemAdd = ActionButton("&Add modem using hardware", "ButtonModemAdd", actions::kModemAdd, post);
    ButtonModemReplace = ActionButton("&Replace modem", "ButtonModemReplace", "ModemReplace", post);
    // An explicit hide() survives the showing of the parent, and the layout reserves no room for
    // hidden widgets, so only the setting button appears in this group until something calls
    // show().
    ButtonModemAdd->hide();
    ButtonModemReplace->hide();
    auto* postLayout = new QVBoxLayout(post);
    for (QPushButton* button : {ButtonChangeSetting, ButtonModemAdd, ButtonModemReplace})
        postLayout->addWidget(button, 0, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(design);
    layout->addWidget(tests);
    layout->addWidget(post);
    // The stretch absorbs spare height, which keeps the groups packed at the top when the page
    // grows.
    layout->addStretch(1);

    // The slot reads NetworkID at click time, so the button follows later changes of subject.
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

TMInfoNetworkView::~TMInfoNetworkView() = default;

void TMInfoNetworkView::SetSubject(const std::string& objectId)
{
    // The base class takes the new subject first, because the refresh below fetches its network
    // through GetNetwork().
    TMNetworkView::SetSubject(objectId);
    ViewUpdate();
}

// While the page or one of its ancestors is hidden, or without a network, this returns early and
// the labels keep their previous text. The skipped refresh is not remembered, so another call is
// needed once the page is visible.
void TMInfoNetworkView::ViewUpdate()
{
    TMNetwork* network = GetNetwork();
    if (!isVisible() || !network)
        return;
    LabelNetID->setText(ToQString(network->GetNetID()));
    LabelModemCount->setText(QString::number(network->GetModemCount()));
    LabelLinkCount->setText(QString::number(network->GetLinkCount()));
}

void TMInfoNetworkView::Button3Click()
{
    if (!NetworkID.empty())
        SelectInTree(NetworkID, views::kGraphicalNetworkView);
}

}  // namespace wyx
