#pragma once
// The network's summary page (for now the page's caption and the network's name).

#include "ui/FramePlaceholderView.h"

namespace wyx {

class TMInfoNetworkView : public TMPlaceholderView {
public:
    explicit TMInfoNetworkView(QWidget* owner = nullptr) : TMPlaceholderView(owner, "Network info") {}
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMInfoNetworkView(owner); }
};

}  // namespace wyx
