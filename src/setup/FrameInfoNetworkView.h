#pragma once
// The network's summary page: its ID and counts, and buttons for the design view, the tests and
// the operations after deployment.

#include <string>

#include "setup/FrameNetworkView.h"

class QLabel;
class QPushButton;

namespace wyx {

class TMInfoNetworkView : public TMNetworkView {
    Q_OBJECT
public:
    explicit TMInfoNetworkView(QWidget* owner = nullptr);
    ~TMInfoNetworkView() override;

    void ViewUpdate() override;
    void ViewUpdate(TMObserverEvent) override {}
    std::string GetSelection() override { return GetSubject(); }
    void SetSubject(const std::string& objectId) override;
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMInfoNetworkView(owner); }

    // "&Design View": the navigation tree shows this network's design view.
    void Button3Click();

    QLabel* LabelNetID;
    QLabel* LabelModemCount;
    QLabel* LabelLinkCount;
    QPushButton* Button3;
    QPushButton* ButtonLocalStatus;
    QPushButton* ButtonPing;
    QPushButton* ButtonPingAll;
    QPushButton* ButtonPingAllCustom;
    QPushButton* ButtonChangeSetting;
    QPushButton* ButtonModemAdd;
    QPushButton* ButtonModemReplace;
};

}  // namespace wyx
