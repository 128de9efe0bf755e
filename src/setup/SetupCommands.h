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
    FileDeleteNetwork,       // a network of the system is selected
    NetworkDependent,        // a network is active
    ActiveNetworkDependent,  // a network is active
    ActiveModemDependent,    // a modem is active
    ActiveModemHardware,     // a modem is active and it is not a network's default settings
    ModemNew,                // a network exists and the design view or modem list shows
    ModemAddLink,
    ModemDeleteIncomingLinks,
    LinkDelete,              // a link is active
    NetworkCalculateRoutes,  // the active network has a modem
    NetworkChangeSetting,
    EditCopy,                // the focused control can copy
    EditPaste,               // the focused control can paste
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

// One line of a menu. Kind Action names an action (a command, or an action of the window's
// form such as "Exit1"); a Caption replaces the action's caption on this item only, and Hidden
// hides this item only. Kind Submenu opens a submenu named Name with the Caption, which ends at
// the matching EndSubmenu.
struct TMenuItemDef {
    enum TKind { Action, Separator, Submenu, EndSubmenu };
    TKind Kind;
    const char* Name = nullptr;
    const char* Caption = nullptr;
    bool Hidden = false;
};

struct TMenuDef {
    const char* Name;
    const char* Caption;
    std::span<const TMenuItemDef> Items;
};

// The main menu, in order.
std::span<const TMenuDef> SetupMainMenuDefs();
// The context menu of the main window, in order.
std::span<const TMenuItemDef> SetupPopupMenuDefs();
// The tool bar: action names, an empty text for a separator.
std::span<const char* const> SetupToolBarDefs();

}  // namespace wyx
