#pragma once
// The network's settings page (for now the page's caption and the network's name).

#include "ui/FramePlaceholderView.h"

namespace wyx {

class TMPropertyNetworkView : public TMPlaceholderView {
public:
    explicit TMPropertyNetworkView(QWidget* owner = nullptr) : TMPlaceholderView(owner, "Network settings") {}
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMPropertyNetworkView(owner); }
};

}  // namespace wyx
