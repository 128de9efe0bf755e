#pragma once
// One entry of a to-do list: what the person still has to do, the text the to-do view shows,
// and the action that takes the person to the place where it is done.

#include <string>

namespace wyx {

class TMTodoItem {
public:
    explicit TMTodoItem(std::string targetId) : TargetId(std::move(targetId)) {}
    virtual ~TMTodoItem() = default;
    TMTodoItem(const TMTodoItem&) = delete;
    TMTodoItem& operator=(const TMTodoItem&) = delete;

    virtual void Execute() = 0;
    // Computed at every call, so it follows renames of the target.
    virtual std::string GetText() = 0;

    // The system, network or modem the item is about; empty for naming the system.
    std::string TargetId;
};

}  // namespace wyx
