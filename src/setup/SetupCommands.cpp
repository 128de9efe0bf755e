// The main window's command table.

#include "setup/SetupCommands.h"

#include <cstring>

namespace wyx {

namespace {

using R = TCommandRule;

// Entries are positional aggregates in the field order of TCommandDef: name, category, caption,
// key, shown, rule, hint. Where the last is left out, Hint stays null. Names must stay unique,
// because FindCommandDef stops at the first match and the menu and tool bar tables below refer to
// commands by name alone. Letters must stay unique too: Qt treats a shortcut shared by two enabled
// actions as ambiguous and triggers neither. The category is not the menu: ModemPing has category
// Test but is listed in the Tools menu, and ModemNew appears in the File, Network and context
// menus.
constexpr TCommandDef kCommands[] = {
    {"FileOpen", "File", "&Open...", 'O', true, R::Always},
    {"FileSaveSystem", "File", "&Save system", 'S', true, R::FileSaveSystem},
    {"NewFileSaveSystemAs", "File", "new Save system &as...", 0, true, R::Always},
    {"OldFileSaveSystemAs", "File", "Save system &as...", 0, true, R::Always},
    {"NewFileExportSystem", "File", "Export system new", 0, true, R::Always},
    {"OldFileExportSystem", "File", "Export system", 0, true, R::Always},
    {"FileNewSystem", "File", "New S&ystem", 0, true, R::Always},
    {"FileNewNetwork", "File", "&New network", 'N', true, R::Always},
    {"FileDeleteNetwork", "File", "Delete network", 0, true, R::FileDeleteNetwork},
    {"FileSaveNetwork", "File", "Save Network As...", 0, true, R::NetworkDependent},
    {"FileSaveModem", "File", "Save modem", 0, false, R::ActiveModemDependent},
    {"FileImport", "File", "&Import...", 0, false, R::FileImport},
    {"EditCopy1", "Edit", "&Copy", 'C', true, R::EditCopy, "Copy"},
    {"EditPaste1", "Edit", "&Paste", 'V', true, R::EditPaste, "Paste"},
    {"EditPreferences", "Edit", "&Preferences", 0, true, R::Always},
    {"SystemName", "System", "Rename system", 0, true, R::Always},
    {"SystemMonitoringSettings", "System", "Monitoring...", 0, true, R::NetworkDependent},
    {"Connect", "Network", "Connection...", 0, true, R::ActiveNetworkDependent},
    {"NetworkName", "Network", "Change network name", 0, true, R::ActiveNetworkDependent},
    {"NetworkChangeID", "Network", "Change ID", 0, true, R::NetworkDependent},
    {"NetworkDuplicate", "Network", "Duplicate network", 0, true, R::NetworkDependent},
    {"NetworkProtocol", "Network", "Select Protocol", 0, true, R::NetworkDependent},
    {"NetworkDeviceModel", "Network", "Select device model", 0, true, R::Always},
    {"NetworkRoutingMode", "Network", "Select routing mode", 0, true, R::Always},
    {"NetworkCalculateRoutes", "Network", "Calculate routes", 0, true, R::NetworkCalculateRoutes},
    {"NetworkChangeSetting", "Network", "&Change a radio setting", 0, true, R::NetworkChangeSetting},
    {"NetworkDiff", "Network", "Diff", 0, true, R::NetworkDependent},
    {"NetworkExport", "Network", "Export Modem List", 0, true, R::Always},
    {"NetworkRefreshModemInfos", "Network", "Refresh modem information from devices", 0, true,
     R::ActiveNetworkDependent,
     "Requests certain WYX IDs (such as Firmware version) from all modems of the network"},
    {"ModemNew", "Modem", "Add &modem using default settings", 'M', true, R::ModemNew,
     "Create a new modem in the current network and copy settings from default modem settings"},
    {"ModemAdd", "Modem", "&Add modem using hardware", 0, true, R::ModemNew,
     "Add a modem by connecting your hardware"},
    {"ModemDetect", "Modem", "Detect", 0, true, R::ActiveNetworkDependent},
    {"ModemProperties", "Modem", "Modem &properties", 'P', true, R::ActiveModemDependent},
    {"ModemDelete", "Modem", "&Delete modem", 'D', true, R::ActiveModemDependent},
    {"ModemName", "Modem", "Change name", 0, true, R::ActiveModemDependent},
    {"ModemSetMaster", "Modem", "Set as master", 0, true, R::ActiveModemDependent},
    {"ModemCopyToDefaults", "Modem", "Copy to defaults", 0, true, R::ActiveModemDependent},
    {"ModemDuplicate", "Modem", "Duplicate", 0, true, R::ActiveModemDependent},
    {"ModemReplace", "Modem", "&Replace modem", 0, true, R::ActiveModemHardware},
    {"ModemModel", "Modem", "Choose model", 0, true, R::ActiveModemDependent},
    {"ModemDeleteUnsupportedIds", "Modem", "Remove unsupported ", 0, true, R::ActiveModemDependent},
    {"ModemAddLink", "Modem", "Add &link", 'L', true, R::ModemAddLink},
    {"ModemDeleteIncomingLinks", "Modem", "Delete incoming links", 0, true, R::ModemDeleteIncomingLinks},
    {"LinkDelete", "Link", "Delete link", 0, true, R::LinkDelete},
    {"LinkReverse", "Link", "Reverse link", 0, true, R::LinkDelete},
    {"LinkProperties", "Link", "Properties", 0, false, R::LinkDelete},
    {"ModemPing", "Test", "WYX &Ping", 'I', true, R::NetworkDependent},
    {"TestLocalStatus", "Test", "WYX &Local modem status", 0, true, R::NetworkDependent},
    {"TestPingAll", "Test", "&WYX Radio connections test", 0, true, R::NetworkCalculateRoutes,
     "Attempt to contact all modems through the master modem's radio"},
    {"TestPingAllCustom", "Test", "C&ustom connections test", 0, true, R::NetworkCalculateRoutes},
    {"ActionOpenNetworkTestForm", "Test", "Network Test Window", 0, true, R::Always,
     "Test radio connections to all the modems"},
    {"ToolsFrequencyChange", "Test", "Transparent network Frequency change", 0, false, R::NetworkDependent},
    {"ToolsCheckIDUniqueness", "Test", "Check ID uniqueness", 0, false, R::Always,
     "If you have created networks with the duplicate network method before Zorva WYX PC V2.0.5, "
     "you need to run this tool to fix your system file"},
    {"ToolsStartWyxfed", "Test", "Launch Filter Editor", 0, true, R::Always},
};

using M = TMenuItemDef;

// Without a caption the pointer stays null, which leaves the action's own text in place. Renaming
// a command in kCommands therefore reaches the menu lines that pass none.
constexpr M Item(const char* name, const char* caption = nullptr) { return {M::Action, name, caption}; }
// The fourth field hides this one menu line and leaves the command's own Shown flag alone, so the
// same action can still be visible elsewhere.
constexpr M HiddenItem(const char* name) { return {M::Action, name, nullptr, true}; }
// Opens a nested level in a flat array; each use needs a later kEndSub, or the lines that follow
// would be taken as part of the submenu.
constexpr M Sub(const char* name, const char* caption) { return {M::Submenu, name, caption}; }
// Name and Caption are null here and in kSeparator, so code that walks a menu must look at Kind
// before it reads either text.
constexpr M kEndSub{M::EndSubmenu};
constexpr M kSeparator{M::Separator};

// Nesting is expressed by order alone. The first Sub takes the three lines after it, kEndSub
// closes it, and FileOpen is back at the top level. The captions given here differ from the
// command table on purpose of display: NewFileSaveSystemAs is "new Save system &as..." there but
// plain "Save system &as..." here, while its Old counterpart gains the word "old" under More. They
// remain two separate actions with separate names.
constexpr M kFileMenu[] = {
    Sub("MenuFileNew", "&New..."),
    Item("FileNewSystem"), Item("FileNewNetwork"), Item("ModemNew"),
    kEndSub,
    Item("FileOpen"),
    Item("FileImport"),
    Item("FileSaveSystem"),
    Item("NewFileSaveSystemAs", "Save system &as..."),
    Item("NewFileExportSystem", "Export system"),
    Sub("MenuFileMore", "More..."),
    Item("OldFileSaveSystemAs", "old Save system &as..."),
    Item("OldFileExportSystem", "old Export system"),
    kEndSub,
    kSeparator,
    Item("SystemName"),
    kSeparator,
    Item("Exit1"),
};

// Array sizes are deduced, so a line can be added or removed without changing a count; the spans
// below pick up the new length.
constexpr M kEditMenu[] = {Item("EditCopy1"), Item("EditPaste1"), kSeparator, Item("EditPreferences")};

// FileNewNetwork and ModemNew are also lines of the File menu. Both places name the same command,
// so its rule and shortcut are stated once, in kCommands.
constexpr M kNetworkMenu[] = {
    Item("Connect"), kSeparator,
    Item("FileNewNetwork"), Item("NetworkName"), Item("NetworkDuplicate"), Item("FileDeleteNetwork"), kSeparator,
    Item("ModemNew"), Item("ModemAdd"), Item("NetworkCalculateRoutes"), kSeparator,
    Item("NetworkChangeSetting"), Item("NetworkDiff"), Item("NetworkExport"), Item("NetworkRefreshModemInfos"),
};

// FileSaveModem is listed although its command has Shown set to false; this table gives the
// position, and the command's flag is separate from it.
constexpr M kModemMenu[] = {
    Item("ModemAddLink"), Item("ModemDeleteIncomingLinks"), kSeparator,
    Item("ModemDuplicate"), Item("ModemName"), Item("ModemSetMaster"), Item("ModemCopyToDefaults"),
    Item("FileSaveModem"), Item("ModemDelete"), kSeparator,
    Item("ModemReplace"), kSeparator,
    Item("ModemProperties"),
};

constexpr M kLinkMenu[] = {Item("LinkDelete"), Item("LinkProperties"), Item("LinkReverse")};

// The first line is hidden here although its command is marked as shown. ToolsFrequencyChange and
// ToolsCheckIDUniqueness are the opposite case: plain lines whose commands have Shown set to
// false.
constexpr M kToolsMenu[] = {
    HiddenItem("ActionOpenNetworkTestForm"), kSeparator,
    Item("ModemPing"), Item("TestLocalStatus"), Item("TestPingAll"), kSeparator,
    Item("ToolsFrequencyChange"), Item("ToolsCheckIDUniqueness"), Item("ToolsStartWyxfed"),
};

// Neither name is in kCommands, so FindCommandDef gives null for both; whoever builds this menu
// must find these actions elsewhere, as with Exit1 in the File menu.
constexpr M kHelpMenu[] = {Item("About1"), Item("HelpDisableProtector")};

// Each menu array converts to a span that points at it without copying, so the arrays must be
// defined above this table and keep static storage.
constexpr TMenuDef kMainMenu[] = {
    {"MenuFile", "&File", kFileMenu},
    {"MenuEdit", "&Edit", kEditMenu},
    {"MenuNetwork", "&Network", kNetworkMenu},
    {"MenuModem", "&Modem", kModemMenu},
    {"MenuLink", "&Link", kLinkMenu},
    {"MenuTools", "Tools", kToolsMenu},
    {"MenuHelp", "&Help", kHelpMenu},
};

// A flat list with no submenus. It repeats names from the Modem, Link, Network and Tools menus, so
// renaming a command means changing it here as well; a stale name still compiles, since names are
// plain text.
constexpr M kPopupMenu[] = {
    Item("ModemAddLink"), Item("LinkDelete"), Item("ModemDeleteIncomingLinks"), Item("LinkReverse"), kSeparator,
    Item("ModemPing"), Item("NetworkRefreshModemInfos"), kSeparator,
    Item("ModemDelete"), Item("ModemName"), Item("ModemSetMaster"), Item("ModemDuplicate"), Item("ModemProperties"),
    Item("ModemCopyToDefaults"), Item("ModemReplace"), kSeparator,
    Item("ModemNew"), Item("ModemAdd"), Item("FileSaveModem"),
};

// SystemMonitoringSettings and ModemDetect are in none of the menus above, so removing them here
// drops them from all of these layout tables.
constexpr const char* kToolBar[] = {
    "FileOpen", "FileSaveSystem", "", "SystemMonitoringSettings", "", "Connect", "ModemDetect", "",
    "NetworkCalculateRoutes",
};

}  // namespace

// The three layout accessors return views of constant arrays that live as long as the program, so
// callers may keep the spans and the text pointers in them.
std::span<const TMenuDef> SetupMainMenuDefs() { return kMainMenu; }
std::span<const TMenuItemDef> SetupPopupMenuDefs() { return kPopupMenu; }
std::span<const char* const> SetupToolBarDefs() { return kToolBar; }

std::span<const TCommandDef> SetupCommandDefs() { return kCommands; }

// The pointer returned refers into kCommands itself; it stays valid for the whole run and must not
// be deleted.
const TCommandDef* FindCommandDef(const char* name)
{
    // A linear scan with an exact, case-sensitive comparison: "FileOpen" matches and "fileopen"
    // does not. The name must not be null, because strcmp requires two valid strings.
    for (const TCommandDef& def : kCommands)
        if (std::strcmp(def.Name, name) == 0)
            return &def;
    // An ordinary outcome for actions that belong to the window's form, such as "About1", so
    // callers have to test for null.
    return nullptr;
}

}  // namespace wyx
