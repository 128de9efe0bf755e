// The system's side of the network check: requests, the check of every network and the
// system's to-do list.

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "foundation/DebugLog.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "model/MTodoItems.h"

namespace wyx {

namespace {

// GUI thread only: the holds in force and the systems whose check waits for their end.
int todoHolds = 0;
std::vector<TMSystem*> heldSystems;

}  // namespace

TMTodoRunHold::TMTodoRunHold() { ++todoHolds; }

TMTodoRunHold::~TMTodoRunHold()
{
    if (--todoHolds > 0)
        return;
    const std::vector<TMSystem*> held = std::move(heldSystems);
    heldSystems.clear();
    for (TMSystem* system : held) {
        try {
            system->BuildTodoList();
            system->CheckNetworks();
        } catch (const std::exception& e) {
            DebugLog(std::string("The held check failed: ") + e.what());
        }
    }
}

bool TMTodoRunHold::Active() { return todoHolds > 0; }

bool TMSystem::HoldCheck()
{
    if (!TMTodoRunHold::Active())
        return false;
    if (std::find(heldSystems.begin(), heldSystems.end(), this) == heldSystems.end())
        heldSystems.push_back(this);
    return true;
}

void TMSystem::ForgetHeldCheck()
{
    heldSystems.erase(std::remove(heldSystems.begin(), heldSystems.end(), this), heldSystems.end());
}

void TMSystem::RequestNetworkCheck()
{
    CheckThread->Request();
}

void TMSystem::CheckNetworks()
{
    if (!IsNotifyEnabled() || HoldCheck())
        return;
    // The views of several networks (the navigation tree, the to-do list) are redrawn once, after
    // the last network's check, instead of once per network.
    HoldRedrawsDuring([this] {
        const auto count = static_cast<uint16_t>(Networks.size());
        for (uint16_t i = 0; i < count; ++i) {
            TMNetwork* network = Networks[i].get();
            if (!network || !network->GetTopology())
                continue;
            network->GetTopology()->CheckNetwork();
            network->Notify();
        }
    });
}

void TMSystem::BuildTodoList()
{
    if (HoldCheck())
        return;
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
