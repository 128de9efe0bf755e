#pragma once
// The network's design view (for now the page's caption and the network's name).

#include "ui/FramePlaceholderView.h"

namespace wyx {

class TMGraphicalNetworkView : public TMPlaceholderView {
public:
    explicit TMGraphicalNetworkView(QWidget* owner = nullptr) : TMPlaceholderView(owner, "Routing") {}
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMGraphicalNetworkView(owner); }
};

}  // namespace wyx
