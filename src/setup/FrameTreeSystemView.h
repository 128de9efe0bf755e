#pragma once
// The navigation tree of the set-up tool: the current system as a "Monitoring" entry and, per
// network, its pages and its modems. Selecting an entry shows the view frame that belongs to it;
// the tree tells the main window which network and modem are selected and keeps the window
// caption, the system-name panel and the status bar's file name up to date.

#include <QList>
#include <QIcon>
#include <memory>
#include <string>

#include "setup/FrameSystemView.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace wyx {

class TMModem;
class TMNetwork;

// What one tree entry opens.
struct TMTreeNodeData {
    TMTreeNodeData(std::string viewName, std::string nodeKind, std::string subjectName)
        : ViewName(std::move(viewName)), NodeKind(std::move(nodeKind)),
          SubjectName(std::move(subjectName))
    {
    }
    // Name of the view frame the entry opens.
    std::string ViewName;
    // One of the node kinds below.
    std::string NodeKind;
    // Object ID of the system, network or modem shown.
    std::string SubjectName;
    // For a "Modems" entry: the modem count its children were last built for.
    int32_t ChildCount = 0;
};

namespace nodekind {
constexpr const char* kMonitoring = "Monitoring";
constexpr const char* kNetworkRoot = "Network root";
constexpr const char* kNetworkView = "Network View";
constexpr const char* kPrototype = "Prototype";
constexpr const char* kModem = "Modem";
}  // namespace nodekind

class TMTreeSystemView : public TMSystemView {
    Q_OBJECT
public:
    explicit TMTreeSystemView(QWidget* owner = nullptr);
    ~TMTreeSystemView() override;

    // Rebuilds the tree from the system.
    void ViewUpdate() override;
    // Events change nothing the tree shows.
    void ViewUpdate(TMObserverEvent event) override;
    // The selected modem, else the selected network.
    std::string GetSelection() override;
    TMObserverFrame* CreateNew(QWidget* owner) override;

    void Select(const std::string& subjectName, const std::string& viewName) override;
    std::string GetSelectedNetwork() override;
    std::string GetSelectedModem() override;

    // Shows a system: attaches to it and its networks, tells the to-do view, selects the first
    // entry and rebuilds.
    void SetSystem(TMSystem* system);
    // The status bar panel that shows the system's file name (not owned).
    void SetStatusBar(QLabel* panel);
    // The to-do view that follows the tree's system and the selected network (not owned).
    void SetToDoView(TMSystemView* view) { ToDoView = view; }
    // Status bar: the system's file name, or "<no file>".
    void ShowFileName();

    QTreeWidget* Tree() const { return TreeView1; }
    static TMTreeNodeData* NodeData(const QTreeWidgetItem* node);
    static std::string GetNetworkCaption(const TMNetwork* network);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TreeView1Change(QTreeWidgetItem* node);
    // Makes the node current and shows its page, also when it is current already.
    void SelectNode(QTreeWidgetItem* node);
    static std::unique_ptr<TMTreeNodeData> NewNodeData(const std::string& viewName, const std::string& kind,
                                                       const std::string& subjectName, int32_t count = 0);
    // A node that is in no tree yet; its data goes with it.
    QTreeWidgetItem* NewNode(const std::string& caption, std::unique_ptr<TMTreeNodeData> data, int image);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& caption,
                             std::unique_ptr<TMTreeNodeData> data, int image);
    void AddNetworkNodes(TMNetwork& network);
    void RefreshModemNodes(QTreeWidgetItem* modemsNode, TMNetwork& network);
    void SetModemIcon(QTreeWidgetItem* node, TMModem& modem);
    void UpdateMonitoringNode();
    void UpdateNetworkNodes(TMNetwork& network);
    void RemoveGoneNetworks();
    void AttachToNetworks();
    void DetachFromNetworks();
    void UpdateCaption();
    // Every node in index order (depth first).
    QList<QTreeWidgetItem*> AllNodes() const;

    QLabel* PanelSystemName;
    QTreeWidget* TreeView1;
    QList<QIcon> ImageListTreeSystemView;
    bool Updating = false;
    QLabel* StatusBar = nullptr;
    TMSystemView* ToDoView = nullptr;
};

}  // namespace wyx
