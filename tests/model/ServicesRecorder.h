#pragma once
// A stand-in for the program around the model: records what the model asks of the main window,
// its views, the terminal-address dialog and the network operations, and answers as scripted.

#include <string>
#include <vector>

#include "model/MModem.h"
#include "model/MServices.h"
#include "model/MNetwork.h"

namespace wyx::test {

class ServicesRecorder : public IMainWindow, public INetworkOperations, public ITerminalAddressDialog {
public:
    explicit ServicesRecorder(TMNetwork* network) : network_(network), scope_(TMServices{this, this}) {}

    // ---- main window ----
    TMSystem* GetCurrentSystem() override { return currentSystem; }
    void ExecuteAction(const std::string& name) override { calls.push_back("action " + name); }
    void SelectInTree(const std::string& id, const std::string& view) override
    {
        calls.push_back("select " + Name(id) + " " + view);
    }
    ITerminalAddressDialog* GetTerminalAddressDialog() override { return this; }
    void ShowModemViewFirstPage() override { calls.push_back("first page"); }
    void SelectModemInDesignView(const std::string& id) override { calls.push_back("icon " + Name(id)); }

    // ---- network operations ----
    TMModem* AddModemUsingHardware(TMNetwork*, bool) override { return nullptr; }
    void SynchronizeModem(TMModem* modem) override { calls.push_back("sync " + modem->GetName()); }

    // ---- terminal-address dialog ----
    void SetModem(TMModem* modem) override { calls.push_back("dialog modem " + modem->GetName()); }
    void SetValueText(const std::string& text) override { calls.push_back("dialog text '" + text + "'"); }
    bool ShowModal() override
    {
        calls.push_back("dialog shown");
        return dialogOk;
    }
    int GetAddress() override { return dialogAddress; }
    void SetAddress(int address) override { calls.push_back("dialog next " + std::to_string(address)); }

    // The modem's or the network's name, the ID otherwise.
    std::string Name(const std::string& id) const
    {
        if (id == network_->ObjectId)
            return network_->GetName();
        if (TMModem* modem = network_->FindModem(id))
            return modem->GetName();
        return id;
    }

    std::vector<std::string> calls;
    TMSystem* currentSystem = nullptr;
    bool dialogOk = true;
    int dialogAddress = -1;

private:
    TMNetwork* network_;
    TScopedServices scope_;
};

}  // namespace wyx::test
