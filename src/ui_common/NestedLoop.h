#pragma once
// Knowing when the GUI thread runs a nested event loop: a progress wait, a wait for a worker
// thread, a step that processes pending events. Commands started by the person while one runs
// are refused (TCommandTable), so no command runs half-way inside another.

namespace wyx {

// Marks the GUI thread as inside a nested event loop for its lifetime. Scopes nest.
class TNestedLoopScope {
public:
    TNestedLoopScope();
    ~TNestedLoopScope();
    TNestedLoopScope(const TNestedLoopScope&) = delete;
    TNestedLoopScope& operator=(const TNestedLoopScope&) = delete;
};

// Nested loops running now (GUI thread).
int NestedLoopDepth();

// Processes the GUI thread's pending events inside a nested-loop scope.
void ProcessPendingEvents();

}  // namespace wyx
