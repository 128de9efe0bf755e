// Showing the reusable dialogs modally.

#include "setup/ModalRunner.h"

#include <QDialog>
#include <utility>

#include "ui_common/NestedLoop.h"

namespace wyx {

namespace {

TModalRunner& Runner()
{
    static TModalRunner runner;
    return runner;
}

}  // namespace

int ExecModal(QDialog& dialog)
{
    // The dialog's loop is a nested one: commands that the person starts meanwhile are refused.
    TNestedLoopScope nested;
    if (const TModalRunner& runner = Runner())
        return runner(dialog);
    return dialog.exec();
}

TScopedModalRunner::TScopedModalRunner(TModalRunner runner) : previous_(std::exchange(Runner(), std::move(runner))) {}

TScopedModalRunner::~TScopedModalRunner() { Runner() = std::move(previous_); }

}  // namespace wyx
