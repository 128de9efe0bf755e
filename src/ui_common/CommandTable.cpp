// Running the commands of a main window: rules, handlers, refusal while another one runs.

#include "ui_common/CommandTable.h"

#include <QAction>
#include <QTimer>
#include <exception>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "model/MProgress.h"
#include "ui_common/NestedLoop.h"
#include "ui_common/QtText.h"

namespace wyx {

// The owner may replace ReportError afterwards to show handler errors in another way.
TCommandTable::TCommandTable(QObject* parent) : QObject(parent)
{
    ReportError = [](const std::string& message) { ShowErrorBox(message); };
}

TCommandTable::~TCommandTable() = default;

// The name is read once, here, while UpdateAction reads it from the action again, so objectName
// must be set before this call and stay unchanged. Adding a name twice replaces the earlier entry.
QAction* TCommandTable::Add(QAction* action, THandler execute, TRule enabled)
{
    const std::string name = FromQString(action->objectName());
    commands_[name] = TCommand{action, std::move(execute), std::move(enabled)};
    connect(action, &QAction::triggered, this, [this, name] { Triggered(name); });
    return action;
}

QAction* TCommandTable::Action(const std::string& name) const
{
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : it->second.Action;
}

bool TCommandTable::IsBusy() const
{
    return running_ > 0 || NestedLoopDepth() > 0 || TMProgress::ActiveSessions() > 0;
}

// Does not evaluate the rule: a disabled QAction emits no triggered signal, so the enabled state
// has already decided.
void TCommandTable::Triggered(const std::string& name)
{
    auto it = commands_.find(name);
    if (it == commands_.end())
        return;
    // A handler that waits in a nested event loop still lets clicks and shortcuts through.
    // Refusing them keeps a second command from starting in the middle of the first.
    if (IsBusy()) {
        ++refused_;
        DebugLog("Command " + name + " refused: another command is running");
        return;
    }
    Run(name, it->second);
}

bool TCommandTable::Execute(const std::string& name)
{
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        DebugLog("Command " + name + " is not known");
        return false;
    }
    // With running_ at 1 the call comes from within a command and goes on; with running_ at 0 and
    // a nested loop active, it is refused.
    if (running_ == 0 && IsBusy()) {
        ++refused_;
        DebugLog("Command " + name + " refused: a nested event loop runs");
        return false;
    }
    const bool allowed = Evaluate(it->first, it->second);
    it->second.Action->setEnabled(allowed);
    if (!allowed)
        return false;
    // The handler may change the table's map only by adding; the entry stays valid.
    const TCommand command = it->second;
    Run(name, command);
    return true;
}

// Exceptions from the handler end here, because Qt does not support them passing through its event
// loop. Each kind is caught, so the count below is also lowered after a failure.
void TCommandTable::Run(const std::string& name, const TCommand& command)
{
    ++running_;
    try {
        if (command.Execute)
            command.Execute();
    } catch (const EAlreadyReported& e) {
        DebugLog("Command " + name + " ended: " + e.what());
    } catch (const std::exception& e) {
        ReportError(e.what());
    } catch (...) {
        DebugLog("Command " + name + " raised an unknown exception");
        ReportError("");
    }
    // If command A executes B, running_ goes 1, 2, 1, 0: B's end does nothing here, and A's end
    // updates the actions once and emits CommandFinished with A's name.
    if (--running_ == 0) {
        UpdateActions();
        emit CommandFinished(QString::fromStdString(name));
    }
}

bool TCommandTable::Evaluate(const std::string& name, const TCommand& command) const
{
    if (!command.Enabled)
        return true;
    // A rule that fails counts as a refusal, so the command is disabled and the update of the
    // others goes on.
    try {
        return command.Enabled();
    } catch (const std::exception& e) {
        DebugLog("Enabling rule of " + name + " raised: " + e.what());
        return false;
    }
}

bool TCommandTable::Allows(const std::string& name) const
{
    auto it = commands_.find(name);
    return it != commands_.end() && Evaluate(it->first, it->second);
}

void TCommandTable::UpdateAction(QAction* action)
{
    if (!action)
        return;
    auto it = commands_.find(FromQString(action->objectName()));
    if (it == commands_.end())
        return;
    action->setEnabled(Evaluate(it->first, it->second));
}

void TCommandTable::UpdateActions()
{
    for (auto& [name, command] : commands_)
        UpdateAction(command.Action);
}

// The timer is made and connected once; a later call only restarts it with the new interval. Ticks
// during a command are skipped, and Run updates the actions when the outermost command ends.
void TCommandTable::StartIdleUpdates(int intervalMs)
{
    if (!idleTimer_) {
        idleTimer_ = new QTimer(this);
        connect(idleTimer_, &QTimer::timeout, this, [this] {
            if (!IsBusy())
                UpdateActions();
        });
    }
    idleTimer_->start(intervalMs);
}

}  // namespace wyx
