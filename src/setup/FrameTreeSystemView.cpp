// The navigation tree: building it from the system, selection, and the navigation queries.

#include "setup/FrameTreeSystemView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "foundation/DebugLog.h"
#include "foundation/ObjectId.h"
#include "foundation/VersionInfo.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "setup/TreeImages.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

constexpr const char* kCaptionSuffix = " - ZORVA WYX PC Setup ";

// Sets a flag for a scope and clears it at its end, whatever way the scope ends.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
};

std::string NameWithoutFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ExpandAll(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandAll(node->child(i));
}

}  // namespace

TMTreeSystemView::TMTreeSystemView(QWidget* owner) : TMSystemView(owner)
{
    setObjectName("MTreeSystemView");
    PanelSystemName = new QLabel(this);
    PanelSystemName->setObjectName("PanelSystemName");
    PanelSystemName->setFrameShape(QFrame::StyledPanel);
    PanelSystemName->setAlignment(Qt::AlignCenter);
    PanelSystemName->setTextFormat(Qt::PlainText);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(21);
    TreeView1->setIconSize(QSize(18, 18));
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->installEventFilter(this);
    ImageListTreeSystemView = MakeTreeSystemImages();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelSystemName);
    layout->addWidget(TreeView1, 1);
    setFocusProxy(TreeView1);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem*) { DebugLog("Expanded"); });
}

TMTreeSystemView::~TMTreeSystemView()
{
    // The nodes go before the data they point to.
    Updating = true;
    TreeView1->clear();
}

namespace {

// A tree entry; what it opens goes with it.
class TMTreeNode : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType;
    explicit TMTreeNode(std::unique_ptr<TMTreeNodeData> data) : QTreeWidgetItem(kType), data_(std::move(data)) {}
    TMTreeNodeData* Data() const { return data_.get(); }

private:
    std::unique_ptr<TMTreeNodeData> data_;
};

}  // namespace

TMTreeNodeData* TMTreeSystemView::NodeData(const QTreeWidgetItem* node)
{
    if (!node || node->type() != TMTreeNode::kType)
        return nullptr;
    return static_cast<const TMTreeNode*>(node)->Data();
}

std::string TMTreeSystemView::GetNetworkCaption(const TMNetwork* network)
{
    return network ? network->GetName() : std::string("<unknown>");
}

std::unique_ptr<TMTreeNodeData> TMTreeSystemView::NewNodeData(const std::string& viewName, const std::string& kind,
                                                              const std::string& subjectName, int32_t count)
{
    auto data = std::make_unique<TMTreeNodeData>(viewName, kind, subjectName);
    data->ChildCount = count;
    return data;
}

QTreeWidgetItem* TMTreeSystemView::NewNode(const std::string& caption, std::unique_ptr<TMTreeNodeData> data, int image)
{
    auto* node = new TMTreeNode(std::move(data));
    node->setText(0, ShownText(caption));
    if (image >= 0 && image < ImageListTreeSystemView.size())
        node->setIcon(0, ImageListTreeSystemView[image]);
    return node;
}

QTreeWidgetItem* TMTreeSystemView::AddNode(QTreeWidgetItem* parent, const std::string& caption,
                                           std::unique_ptr<TMTreeNodeData> data, int image)
{
    QTreeWidgetItem* node = NewNode(caption, std::move(data), image);
    if (parent)
        parent->addChild(node);
    else
        TreeView1->addTopLevelItem(node);
    return node;
}

QList<QTreeWidgetItem*> TMTreeSystemView::AllNodes() const
{
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        nodes << *it;
    return nodes;
}

// ---- showing a system ----

void TMTreeSystemView::SetSystem(TMSystem* system)
{
    DetachFromNetworks();
    TMSystemView::SetSystem(system);
    if (ToDoView)
        ToDoView->SetSubject(system ? system->ObjectId : std::string());
    AttachToNetworks();
    if (TreeView1->topLevelItemCount() == 0) {
        Select({}, {});
    } else {
        QTreeWidgetItem* first = TreeView1->topLevelItem(0);
        TreeView1->setCurrentItem(first);
        ExpandAll(first);
    }
    RefreshView();
}

void TMTreeSystemView::AttachToNetworks()
{
    TMSystem* system = GetSystem();
    if (!system)
        return;
    for (auto& network : system->Networks)
        if (!IsAttachedTo(network.get()))
            network->Attach(this);
}

void TMTreeSystemView::DetachFromNetworks()
{
    // The frame's own list of subjects: valid even when the old system is gone.
    const std::vector<TMSubject*> subjects = AttachedSubjects();
    for (TMSubject* subject : subjects)
        if (IsObjectIdOfType(subject->ObjectId, otNetwork))
            subject->Detach(this);
}

// ---- rebuild ----

void TMTreeSystemView::ViewUpdate()
{
    {
        TFlagScope updating(Updating);
        TMSystem* system = GetSystem();
        PanelSystemName->setText(system ? ShownText(system->GetName()) : QString());
        UpdateCaption();
        UpdateMonitoringNode();
        if (system) {
            // A copy of the order: a rebuild never changes the networks, but a view may.
            std::vector<TMNetwork*> networks;
            for (auto& network : system->Networks)
                networks.push_back(network.get());
            for (TMNetwork* network : networks)
                UpdateNetworkNodes(*network);
        }
        RemoveGoneNetworks();
        if (TreeView1->topLevelItemCount() == 0)
            Select({}, {});
        ShowFileName();
    }
    if (ToDoView)
        ToDoView->RefreshView();
}

void TMTreeSystemView::ViewUpdate(TMObserverEvent) {}

void TMTreeSystemView::UpdateCaption()
{
    TMSystem* current = GetCurrentSystem();
    if (!current)
        return;
    const std::string version = GetProgramVersionText();
    QWidget* mainWindow = window();
    if (mainWindow != this)
        mainWindow->setWindowTitle(ToQString(NameWithoutFolder(current->GetFileName()) + kCaptionSuffix + version));
    qApp->setProperty("ApplicationTitle", ToQString(current->GetName() + kCaptionSuffix + version));
}

void TMTreeSystemView::UpdateMonitoringNode()
{
    // An empty tree gets the entry at the next rebuild after its first network group appeared.
    if (TreeView1->topLevelItemCount() == 0)
        return;
    TMSystem* system = GetSystem();
    const std::string systemId = system ? system->ObjectId : std::string();
    TMTreeNodeData* first = NodeData(TreeView1->topLevelItem(0));
    if (first && first->ViewName == views::kMonitoringSystemView) {
        first->SubjectName = systemId;
        return;
    }
    TreeView1->insertTopLevelItem(
        0, NewNode("Monitoring", NewNodeData(views::kMonitoringSystemView, nodekind::kMonitoring, systemId), -1));
}

void TMTreeSystemView::UpdateNetworkNodes(TMNetwork& network)
{
    // A network's nodes are a group's root and the root's children, in tree order: the modems'
    // nodes below them (thousands in a large system) are not searched.
    for (int top = 0; top < TreeView1->topLevelItemCount(); ++top) {
        QTreeWidgetItem* root = TreeView1->topLevelItem(top);
        for (int child = -1; child < root->childCount(); ++child) {
            QTreeWidgetItem* node = child < 0 ? root : root->child(child);
            TMTreeNodeData* data = NodeData(node);
            if (!data || data->SubjectName != network.ObjectId)
                continue;
            if (data->NodeKind == nodekind::kNetworkRoot) {
                node->setText(0, ShownText(GetNetworkCaption(&network)));
            } else if (data->ViewName == views::kListNetworkView) {
                RefreshModemNodes(node, network);
                return;
            }
        }
    }
    // A new network: its group; its modems follow at the next rebuild.
    AddNetworkNodes(network);
    if (!IsAttachedTo(&network))
        network.Attach(this);
}

void TMTreeSystemView::RefreshModemNodes(QTreeWidgetItem* modemsNode, TMNetwork& network)
{
    TMTreeNodeData* data = NodeData(modemsNode);
    const uint16_t count = network.GetModemCount();
    if (count == data->ChildCount) {
        for (int i = 0; i < modemsNode->childCount() && i < count; ++i) {
            TMModem* modem = network.GetModem(i);
            if (!modem)
                break;
            modemsNode->child(i)->setText(0, ShownText(modem->GetName()));
            SetModemIcon(modemsNode->child(i), *modem);
        }
        return;
    }
    data->ChildCount = count;
    const bool expanded = modemsNode->isExpanded();
    qDeleteAll(modemsNode->takeChildren());
    // The nodes join the tree in one step: a large network's thousand nodes added one by one
    // would each be announced to the tree on their own.
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        TMModem* modem = network.GetModem(i);
        if (!modem)
            break;
        QTreeWidgetItem* node =
            NewNode(modem->GetName(), NewNodeData(views::kModemView, nodekind::kModem, modem->ObjectId), -1);
        SetModemIcon(node, *modem);
        nodes << node;
    }
    modemsNode->addChildren(nodes);
    modemsNode->setExpanded(expanded);
}

void TMTreeSystemView::AddNetworkNodes(TMNetwork& network)
{
    const std::string& id = network.ObjectId;
    QTreeWidgetItem* root = AddNode(nullptr, GetNetworkCaption(&network),
                                    NewNodeData(views::kInfoNetworkView, nodekind::kNetworkRoot, id), tiNetwork);
    QTreeWidgetItem* settings = AddNode(root, "Settings",
                                        NewNodeData(views::kPropertyNetworkView, nodekind::kNetworkView, id), tiSettings);
    const std::string prototypeId = network.GetPrototype() ? network.GetPrototype()->ObjectId : std::string();
    AddNode(settings, "Default modem", NewNodeData(views::kModemView, nodekind::kPrototype, prototypeId), tiModem);
    AddNode(root, "Design", NewNodeData(views::kGraphicalNetworkView, nodekind::kNetworkView, id), tiNetwork);
    AddNode(root, "Modems", NewNodeData(views::kListNetworkView, nodekind::kNetworkView, id), tiModems);
    AddNode(root, "CommLog", NewNodeData(views::kCommNetworkView, nodekind::kNetworkView, id), tiCommLog);
}

void TMTreeSystemView::SetModemIcon(QTreeWidgetItem* node, TMModem& modem)
{
    const std::string role = modem.GetRoleText();
    int image = tiModem;
    if (role == "Master Station")
        image = tiMaster;
    else if (role == "Repeater")
        image = tiRepeater;
    // Setting even the same icon again repaints the node: a rebuild of a large system's tree
    // would repaint every modem's node.
    const QIcon& icon = ImageListTreeSystemView[image];
    if (node->icon(0).cacheKey() != icon.cacheKey())
        node->setIcon(0, icon);
}

void TMTreeSystemView::RemoveGoneNetworks()
{
    TMSystem* system = GetSystem();
    const auto gone = [&](const QTreeWidgetItem* node) {
        const TMTreeNodeData* data = NodeData(node);
        return data && IsObjectIdOfType(data->SubjectName, otNetwork) &&
               !(system && system->FindNetwork(data->SubjectName));
    };
    // A network's nodes are a group's root and the root's children (AddNetworkNodes): the nodes
    // below them, the modems' among them, are not searched. A deleted node takes its children
    // with it.
    QTreeWidgetItem* top = TreeView1->invisibleRootItem();
    for (int i = 0; i < top->childCount();) {
        QTreeWidgetItem* root = top->child(i);
        if (gone(root)) {
            delete top->takeChild(i);
            continue;
        }
        for (int child = 0; child < root->childCount();) {
            if (gone(root->child(child)))
                delete root->takeChild(child);
            else
                ++child;
        }
        ++i;
    }
}

void TMTreeSystemView::SetStatusBar(QLabel* panel)
{
    StatusBar = panel;
    ShowFileName();
}

void TMTreeSystemView::ShowFileName()
{
    if (!StatusBar)
        return;
    TMSystem* system = GetSystem();
    const std::string name = system ? system->GetFileName() : std::string();
    StatusBar->setText(name.empty() ? QStringLiteral("<no file>") : ToQString(name));
}

// ---- selection ----

void TMTreeSystemView::TreeView1Change(QTreeWidgetItem* node)
{
    DebugLog("TreeView1Change() started");
    if (!Updating && node) {
        // Copies: showing the page may rebuild the tree, and a node's data goes with the node.
        if (const TMTreeNodeData* data = NodeData(node)) {
            const std::string viewName = data->ViewName;
            const std::string subjectName = data->SubjectName;
            ShowView(viewName, subjectName);
            // The to-do list is the selected network's: another node may belong to another one.
            // (A rebuild of the tree tells the to-do view at its end.)
            if (ToDoView)
                ToDoView->Select(subjectName, viewName);
        }
        ShowFileName();
    }
    DebugLog("TreeView1Change() stopped");
}

void TMTreeSystemView::SelectNode(QTreeWidgetItem* node)
{
    // The tree reports no change for the node that is current already (for instance the one it
    // moved to when a rebuild deleted the selected group), yet its page is to be shown.
    if (TreeView1->currentItem() == node)
        TreeView1Change(node);
    else
        TreeView1->setCurrentItem(node);
}

void TMTreeSystemView::Select(const std::string& subjectName, const std::string& viewName)
{
    if (subjectName.empty()) {
        ShowView({}, {});
    } else {
        for (QTreeWidgetItem* node : AllNodes()) {
            TMTreeNodeData* data = NodeData(node);
            if (!data || data->SubjectName != subjectName || (!viewName.empty() && data->ViewName != viewName))
                continue;
            const std::string nodeView = data->ViewName;
            SelectNode(node);
            node->setExpanded(true);
            TMObserverFrame* active = GetActiveView();
            if (!active)
                break;
            if (FromQString(active->objectName()) == nodeView) {
                TreeView1->setCurrentItem(node);
                break;
            }
        }
    }
    ShowFileName();
}

std::string TMTreeSystemView::GetSelectedNetwork()
{
    for (QTreeWidgetItem* node = TreeView1->currentItem(); node; node = node->parent()) {
        TMTreeNodeData* data = NodeData(node);
        if (data && (data->NodeKind == nodekind::kNetworkRoot || data->NodeKind == nodekind::kNetworkView))
            return data->SubjectName;
    }
    return {};
}

std::string TMTreeSystemView::GetSelectedModem()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return {};
    while (node->parent()) {
        TMTreeNodeData* data = NodeData(node);
        if (data && data->NodeKind == nodekind::kModem)
            break;
        node = node->parent();
    }
    TMTreeNodeData* data = NodeData(node);
    if (data && data->NodeKind == nodekind::kModem)
        return data->SubjectName;
    // A modem chosen on the shown network page counts too.
    if (TMViewList* views = GetViews()) {
        for (TMObserverFrame* view : *views) {
            if (view->isHidden())
                continue;
            const std::string selection = view->GetSelection();
            if (IsObjectIdOfType(selection, otModem))
                return selection;
        }
    }
    return {};
}

std::string TMTreeSystemView::GetSelection()
{
    std::string modem = GetSelectedModem();
    return modem.empty() ? GetSelectedNetwork() : modem;
}

TMObserverFrame* TMTreeSystemView::CreateNew(QWidget* owner) { return new TMTreeSystemView(owner); }

bool TMTreeSystemView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        RefreshView();
        return true;
    }
    return TMSystemView::eventFilter(watched, event);
}

}  // namespace wyx
