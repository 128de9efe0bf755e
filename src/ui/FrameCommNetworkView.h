#pragma once
// The network's communication log (for now the page's caption and the network's name).

#include "ui/FramePlaceholderView.h"

namespace wyx {

class TMCommNetworkView : public TMPlaceholderView {
public:
    explicit TMCommNetworkView(QWidget* owner = nullptr) : TMPlaceholderView(owner, "Comm log") {}
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMCommNetworkView(owner); }
};

}  // namespace wyx
