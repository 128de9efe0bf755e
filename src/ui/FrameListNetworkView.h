#pragma once
// The network's modem list (for now the page's caption and the network's name).

#include "ui/FramePlaceholderView.h"

namespace wyx {

class TMListNetworkView : public TMPlaceholderView {
public:
    explicit TMListNetworkView(QWidget* owner = nullptr) : TMPlaceholderView(owner, "Modem list") {}
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMListNetworkView(owner); }
};

}  // namespace wyx
