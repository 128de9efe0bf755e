// The network test window.

#include "setup/FormNetworkTest.h"

#include <QLabel>

#include "operations/RadioChange.h"

namespace wyx {

// Puts the inherited radio change window into its network test mode with its own title and
// caption, and makes a run perform the signal test with the current settings.
TNetworkTestForm::TNetworkTestForm(QWidget* parent) : TChangeRadioSettingsForm(TdRadioRowKind::NetworkTest, parent)
{
    setObjectName("NetworkTestForm");
    setWindowTitle("Network Connections Test");
    Label1->setText("Test using these settings");
}

void TNetworkTestForm::Run(TRadioRequestContext& context)
{
    TRadioChangeRun run(*Network, context, TotalProgress);
    run.RunTest(CurrentSettings_);
}

}  // namespace wyx
