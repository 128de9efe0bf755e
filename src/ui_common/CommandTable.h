#pragma once
// The commands of a main window: one table of actions, each with the handler that carries it
// out and the rule that enables it. The person starts a command through its action (menu, tool
// bar, shortcut, bound button); code starts it by name through the table, which works whatever
// state the action shows, because a disabled QAction's trigger does nothing.

#include <QObject>
#include <functional>
#include <map>
#include <string>

#include "platform/Exception.h"

class QAction;
class QTimer;

namespace wyx {

// Ends a command whose failure the person has already been told about: the table shows no
// second message for it.
class EAlreadyReported : public Exception {
public:
    using Exception::Exception;
};

class TCommandTable : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void()>;
    using TRule = std::function<bool()>;

    explicit TCommandTable(QObject* parent = nullptr);
    ~TCommandTable() override;

    // Adds the action under its objectName. An empty handler makes a command that does
    // nothing; an empty rule one that is always enabled. The table does not own the action.
    QAction* Add(QAction* action, THandler execute, TRule enabled = {});
    // Null when no command has that name.
    QAction* Action(const std::string& name) const;
    bool Contains(const std::string& name) const { return commands_.count(name) != 0; }

    // Starts a command from code, as its action would: the rule is evaluated now and the
    // handler runs only when it allows the command. A command that code starts from inside a
    // running command runs at once; one started while no command runs but a nested event loop
    // does (a progress wait, a worker wait) is refused. True when the handler ran.
    bool Execute(const std::string& name);

    // What the command's rule says now, whatever its action shows (an invisible action always
    // shows disabled). False for an unknown name.
    bool Allows(const std::string& name) const;

    // Sets the enabled state of every action (or of one) from its rule.
    void UpdateActions();
    void UpdateAction(QAction* action);
    // Re-evaluates the rules every interval while no command runs (the idle update of actions).
    void StartIdleUpdates(int intervalMs);

    // True while a command runs or the GUI thread is inside a nested event loop or a progress
    // session: a command the person starts now is refused.
    bool IsBusy() const;
    // Commands running now (nested ones counted).
    int RunningCommands() const { return running_; }
    // Commands the person started and the table refused since construction.
    int RefusedCount() const { return refused_; }

    // Shows what a handler raised; the default shows it in an error box.
    std::function<void(const std::string& message)> ReportError;

signals:
    // After every command that ran, when the outermost one ends.
    void CommandFinished(const QString& name);

private:
    struct TCommand {
        QAction* Action = nullptr;
        THandler Execute;
        TRule Enabled;
    };
    void Triggered(const std::string& name);
    bool Evaluate(const std::string& name, const TCommand& command) const;
    void Run(const std::string& name, const TCommand& command);

    std::map<std::string, TCommand> commands_;
    QTimer* idleTimer_ = nullptr;
    int running_ = 0;
    int refused_ = 0;
};

}  // namespace wyx
