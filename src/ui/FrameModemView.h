#pragma once
// The modem page (for now the page's caption and the modem's name).

#include "ui/FramePlaceholderView.h"

namespace wyx {

class TMModemView : public TMPlaceholderView {
public:
    explicit TMModemView(QWidget* owner = nullptr) : TMPlaceholderView(owner, "Modem settings") {}
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMModemView(owner); }
};

}  // namespace wyx
