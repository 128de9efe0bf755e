// The system's side of the network check: requests, the check of every network and the
// system's to-do list.

#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "model/MTodoItems.h"

namespace wyx {

void TMSystem::RequestNetworkCheck()
{
    CheckThread->Request();
}

void TMSystem::CheckNetworks()
{
    if (!IsNotifyEnabled())
        return;
    const auto count = static_cast<uint16_t>(Networks.size());
    for (uint16_t i = 0; i < count; ++i) {
        TMNetwork* network = Networks[i].get();
        if (!network || !network->GetTopology())
            continue;
        network->GetTopology()->CheckNetwork();
        network->Notify();
    }
}

void TMSystem::BuildTodoList()
{
    if (!IsNotifyEnabled() || Networks.empty())
        return;
    std::scoped_lock lock(TodoLock);
    ClearTodoList();
    if (Name == kUnnamedSystem)
        TodoList.push_back(std::make_unique<TMTodoNameSystem>(""));
    if (IsModified())
        TodoList.push_back(std::make_unique<TMTodoSaveSystem>(ObjectId));
    if (!IsSettingsShown())
        TodoList.push_back(std::make_unique<TMTodoShowSettingPage>(ObjectId));
}

void TMSystem::ClearTodoList()
{
    std::scoped_lock lock(TodoLock);
    TodoList.clear();
}

std::vector<TMTodoItem*> TMSystem::GetTodoList() const
{
    std::vector<TMTodoItem*> items;
    for (const auto& item : TodoList)
        items.push_back(item.get());
    return items;
}

}  // namespace wyx
