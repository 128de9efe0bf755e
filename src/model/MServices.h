#pragma once
// What the model asks of the program around it: the main window and its navigation tree, the
// terminal-address dialog, the modem view, the design view and the network operations. The
// program installs its implementations; tests install recorders. Without an implementation the
// requests are dropped (and a question counts as cancelled). GUI thread only.

#include <string>

namespace wyx {

class TMModem;
class TMNetwork;
class TMSystem;
class TWYXCommModule;

// Names of the main window's actions that the model runs, as their menu entries run them.
namespace actions {
constexpr const char* kModemAdd = "ModemAdd";                              // "&Add modem using hardware"
constexpr const char* kModemNew = "ModemNew";                              // "Add &modem using default settings"
constexpr const char* kNetworkProtocol = "NetworkProtocol";                // "Select Protocol"
constexpr const char* kModemAddLink = "ModemAddLink";                      // "Add &link"
constexpr const char* kSystemName = "SystemName";                          // "Rename system"
constexpr const char* kNetworkName = "NetworkName";                        // "Change network name"
constexpr const char* kNetworkCalculateRoutes = "NetworkCalculateRoutes";  // "Calculate routes"
constexpr const char* kNetworkChangeID = "NetworkChangeID";                // "Change ID"
constexpr const char* kFileSaveSystem = "FileSaveSystem";                  // "&Save system"
}  // namespace actions

// Names of the view frames that the navigation tree shows for an object.
namespace views {
constexpr const char* kGraphicalNetworkView = "MGraphicalNetworkView1";
constexpr const char* kModemView = "MModemView1";
constexpr const char* kMonitoringSystemView = "MMonitoringSystemView1";
constexpr const char* kInfoNetworkView = "MInfoNetworkView1";
constexpr const char* kPropertyNetworkView = "MPropertyNetworkView1";
constexpr const char* kListNetworkView = "MListNetworkView1";
constexpr const char* kCommNetworkView = "MCommNetworkView1";
}  // namespace views

// The modal dialog that asks for one terminal address of a modem.
class ITerminalAddressDialog {
public:
    virtual ~ITerminalAddressDialog() = default;
    // The modem (and so the network) whose terminal addresses the dialog checks; null is ignored.
    virtual void SetModem(TMModem* modem) = 0;
    // The text of the value field.
    virtual void SetValueText(const std::string& text) = 0;
    // Shows the dialog; true when it ends with OK.
    virtual bool ShowModal() = 0;
    // The entered address; -1 for none.
    virtual int GetAddress() = 0;
    // The value shown next time; -1 for none.
    virtual void SetAddress(int address) = 0;
    // The address being edited, which counts as free although the modem holds it; -1 for none.
    virtual void SetOriginalAddress(int address) { (void)address; }
};

// The modal dialog "Unknown Modem Found": the person either picks one of the network's modems
// for the detected serial number or asks to add a new modem.
class IDetectModemDialog {
public:
    virtual ~IDetectModemDialog() = default;
    virtual void SetNetwork(TMNetwork* network) = 0;
    // The detected serial number, shown in the dialog.
    virtual void SetSerialNumber(const std::string& serial) = 0;
    // True when the dialog ends with OK ("&Use Selected" or "&Add To Network").
    virtual bool ShowModal() = 0;
    // "&Add To Network" was chosen.
    virtual bool IsAddNew() const = 0;
    // The picked modem; null when none was picked.
    virtual TMModem* GetModem() const = 0;
};

// The modal connection dialog: edits the connection settings of one comm module in place.
class IConnectionDialog {
public:
    virtual ~IConnectionDialog() = default;
    // The module whose settings the dialog loads now and writes on OK (not owned).
    virtual void SetConnection(TWYXCommModule* comm) = 0;
    virtual TWYXCommModule* GetConnection() = 0;
    // True when the dialog ended with OK (the module then holds the edited settings).
    virtual bool ShowModal() = 0;
};

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The system the main window holds; null while it holds none.
    virtual TMSystem* GetCurrentSystem() = 0;
    // Runs one of the actions named above.
    virtual void ExecuteAction(const std::string& actionName) = 0;
    // Selects and expands the tree node of the object (for several, the one of the named view),
    // so that the main window shows that view of the object.
    virtual void SelectInTree(const std::string& objectId, const std::string& viewName) = 0;
    virtual ITerminalAddressDialog* GetTerminalAddressDialog() = 0;
    // Null when the program has no such dialog (detection then counts as cancelled).
    virtual IDetectModemDialog* GetDetectModemDialog() { return nullptr; }
    // Null when the program has no connection dialog (editing then counts as cancelled).
    virtual IConnectionDialog* GetConnectionDialog() { return nullptr; }
    // The modem view turns to its first page before it is shown.
    virtual void ShowModemViewFirstPage() = 0;
    // The design view makes the modem's icon the active icon.
    virtual void SelectModemInDesignView(const std::string& modemId) = 0;
};

// The over-the-air operations on a network's modems.
class INetworkOperations {
public:
    virtual ~INetworkOperations() = default;
    // Adds the modem connected to the network's port; null when cancelled or nothing was added.
    // skipPrompt: the person has already chosen to add it (no "connect your modem" question).
    virtual TMModem* AddModemUsingHardware(TMNetwork* network, bool skipPrompt) = 0;
    // Reads, merges and writes the modem's values; reports its own failures, raises nothing.
    virtual void SynchronizeModem(TMModem* modem) = 0;
    // Whether the modem's hardware answers on the connection the modem uses, offering the
    // connection dialog when it does not; reports its own failures. Without a check of its own
    // a program lets the operation that follows report what fails.
    virtual bool CheckModemConnection(TMModem* modem) { return modem != nullptr; }
    // The connection dialog on the connection the modem uses; true on OK.
    virtual bool EditModemConnection(TMModem*) { return false; }
    // The connection dialog on the network's own connection; true on OK. Without a dialog the
    // connection is taken as it stands.
    virtual bool EditNetworkConnection(TMNetwork* network) { return network != nullptr; }
};

struct TMServices {
    IMainWindow* MainWindow = nullptr;
    INetworkOperations* Operations = nullptr;
};

// Installs the process-wide implementations (the caller keeps ownership).
void SetServices(const TMServices& services);
const TMServices& GetServices();

class TScopedServices {
public:
    explicit TScopedServices(const TMServices& services);
    ~TScopedServices();
    TScopedServices(const TScopedServices&) = delete;
    TScopedServices& operator=(const TScopedServices&) = delete;

private:
    TMServices previous_;
};

// The main window's current system; null without a main window or a system.
TMSystem* GetCurrentSystem();
// The requests above, each dropped when nothing is installed.
void ExecuteMainWindowAction(const std::string& actionName);
void SelectInTree(const std::string& objectId, const std::string& viewName);

}  // namespace wyx
