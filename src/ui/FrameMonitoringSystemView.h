#pragma once
// The system's monitoring settings page (for now the page's caption and the system's name).

#include "ui/FramePlaceholderView.h"

namespace wyx {

class TMMonitoringSystemView : public TMPlaceholderView {
public:
    explicit TMMonitoringSystemView(QWidget* owner = nullptr) : TMPlaceholderView(owner, "Monitoring settings") {}
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMMonitoringSystemView(owner); }
};

}  // namespace wyx
