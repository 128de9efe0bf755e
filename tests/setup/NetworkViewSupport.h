/*
 * Gives the tests of the network pages a working model without the real main window. Holder
 * answers the main window's calls with one system and records the actions and tree selections
 * asked of it. The fixture offers it through the services, finds networks and modems by id in that
 * system, and catches dialogs as scripted ones. Its SetUp builds the network, so a derived fixture
 * calls it before giving its view a subject.
 */
#pragma once
// The network pages' tests: a main window stand-in holding one system, and a network of a
// master and two substations placed apart on the plane.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSubjectLookup.h"
#include "model/MSystem.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::test {

class Holder : public IMainWindow {
public:
    TMSystem* GetCurrentSystem() override { return &system; }
    void ExecuteAction(const std::string& name) override { actions.push_back(name); }
    void SelectInTree(const std::string& id, const std::string& view) override { selected.push_back(id + "|" + view); }
    ITerminalAddressDialog* GetTerminalAddressDialog() override { return nullptr; }
    void ShowModemViewFirstPage() override {}
    void SelectModemInDesignView(const std::string&) override {}

    TMSystem system;
    std::vector<std::string> actions;
    std::vector<std::string> selected;
};

class NetworkViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The identifier definitions are loaded before the first modem is created; if that fails,
        // the set-up stops here.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        network_ = holder_.system.AddNetwork(false);
        network_->SetName("Field");
        master_ = AddModem("Master", 1, 60, 60);
        network_->SetMaster(master_);
        master_->SetRole(roleMasterStation);
        a_ = AddModem("A", 2, 200, 60);
        b_ = AddModem("B", 3, 200, 200);
        // Building the network may have marked it as modified, so tests start from a cleared flag.
        network_->SetModified(false);
    }
    TMModem* AddModem(const std::string& name, uint16_t address, int x, int y)
    {
        TMModem* modem = network_->CreateModem(false);
        modem->SetName(name);
        modem->SetAddress(address);
        modem->X = x;
        modem->Y = y;
        return modem;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TShownDialog& shown : dialogs_.Shown())
            texts.push_back(shown.text);
        return texts;
    }

    // Members are built in the order of declaration, so App() runs before the other members and
    // before the widgets of derived fixtures.
    bool app_ = (App(), true);
    Holder holder_;
    TScopedServices services_{TMServices{&holder_, nullptr}};
    // Networks are tried first, then modems; an unknown id gives null.
    TScopedSubjectFinder finder_{[this](const std::string& id) -> TMSubject* {
        if (TMNetwork* network = holder_.system.FindNetwork(id))
            return network;
        return holder_.system.FindModem(id);
    }};
    TScriptedDialogs dialogs_;
    TMNetwork* network_ = nullptr;
    TMModem* master_ = nullptr;
    TMModem* a_ = nullptr;
    TMModem* b_ = nullptr;
};

}  // namespace wyx::test
