// The process-wide services of the program around the model.

#include "model/MServices.h"

namespace wyx {

namespace {

// Keeps one process-wide set of pointers, null at start, which the functions below read afresh on
// each call, so a replacement takes effect at once.
TMServices g_services;

}  // namespace

// Copies only the pointers, so the implementations must outlive their installation.
void SetServices(const TMServices& services) { g_services = services; }

const TMServices& GetServices() { return g_services; }

// The old set is saved before the body overwrites it, so nested scopes must end in reverse order.
TScopedServices::TScopedServices(const TMServices& services) : previous_(g_services) { g_services = services; }

// Also discards whatever SetServices installed during the scope.
TScopedServices::~TScopedServices() { g_services = previous_; }

TMSystem* GetCurrentSystem() { return g_services.MainWindow ? g_services.MainWindow->GetCurrentSystem() : nullptr; }

void ExecuteMainWindowAction(const std::string& actionName)
{
    if (g_services.MainWindow)
        g_services.MainWindow->ExecuteAction(actionName);
}

void SelectInTree(const std::string& objectId, const std::string& viewName)
{
    if (g_services.MainWindow)
        g_services.MainWindow->SelectInTree(objectId, viewName);
}

}  // namespace wyx
