#pragma once
// How the set-up tool's reusable dialogs are shown modally: exec() in the program; tests install
// a runner that shows the dialog, works its controls by objectName and returns its result.

#include <functional>

class QDialog;

namespace wyx {

using TModalRunner = std::function<int(QDialog& dialog)>;

// Shows the dialog modally through the installed runner, inside a nested-loop scope;
// QDialog::Accepted or Rejected.
int ExecModal(QDialog& dialog);

// Installs a runner for one scope and puts the previous one back afterwards.
class TScopedModalRunner {
public:
    explicit TScopedModalRunner(TModalRunner runner);
    ~TScopedModalRunner();
    TScopedModalRunner(const TScopedModalRunner&) = delete;
    TScopedModalRunner& operator=(const TScopedModalRunner&) = delete;

private:
    TModalRunner previous_;
};

}  // namespace wyx
