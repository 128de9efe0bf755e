#pragma once
// The network test window: the radio change window's grid and rows, with a run that only asks
// every included modem for its signal level and shows how long that took.

#include "setup/FormChangeRadioSettings.h"

namespace wyx {

using TNetworkTestProgress = TRadioChangeProgress;

class TNetworkTestForm : public TChangeRadioSettingsForm {
    Q_OBJECT
public:
    explicit TNetworkTestForm(QWidget* parent = nullptr);

protected:
    void Run(TRadioRequestContext& context) override;
};

}  // namespace wyx
