#pragma once
// The network's modem list: one row per modem with its main attributes and links.

#include <string>

#include "setup/FrameNetworkView.h"

class QPushButton;
class QTreeWidget;

namespace wyx {

class TMListNetworkView : public TMNetworkView {
    Q_OBJECT
public:
    explicit TMListNetworkView(QWidget* owner = nullptr);
    ~TMListNetworkView() override;

    // Rebuilds every row; the selection is not kept.
    void ViewUpdate() override;
    void ViewUpdate(TMObserverEvent) override {}
    // The selected row's modem object ID, empty without a selection.
    std::string GetSelection() override;
    void SetSubject(const std::string& objectId) override;
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMListNetworkView(owner); }

    void ListView1DblClick();

    QWidget* Panel1;
    QPushButton* ButtonExport;
    QTreeWidget* ListView1;
};

}  // namespace wyx
