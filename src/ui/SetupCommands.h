#pragma once
// The command set of the set-up tool's main window as data: every action's name, category,
// caption, shortcut, visibility, hint and the rule that enables it. The main window creates
// one QAction per entry and binds its handler by name.

#include <cstddef>
#include <span>

namespace wyx {

// The rules that enable commands; each one is a method of the main window.
enum class TCommandRule {
    Always,
    FileSaveSystem,          // the system is modified
    FileImport,              // the system has a network
    FileDeleteNetwork,       // the system has a network
    NetworkDependent,        // a network is active
    ActiveNetworkDependent,  // a network is active
    ActiveModemDependent,    // a modem is active
    ModemNew,                // a network exists and the design view or modem list shows
    ModemAddLink,
    ModemDeleteIncomingLinks,
    LinkDelete,              // a link is active
    NetworkCalculateRoutes,  // the active network has a modem
    NetworkChangeSetting,
};

struct TCommandDef {
    const char* Name;
    const char* Category;
    const char* Caption;
    // Ctrl plus this letter; 0 for none.
    char Key;
    bool Shown;
    TCommandRule Rule;
    // Tool tip and status bar text; null for none.
    const char* Hint = nullptr;
};

// Every command of the main window, in the order of its action list.
std::span<const TCommandDef> SetupCommandDefs();
const TCommandDef* FindCommandDef(const char* name);

}  // namespace wyx
