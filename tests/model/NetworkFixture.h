#pragma once
// Networks of modems for the model's tests, with the shipped ID definitions, counters of change
// requests and notifications, and scripted dialogs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/DebugLog.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSubject.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::test {

// Counts the updates of the subjects it is attached to.
class CountingFrame : public TMViewFrame {
public:
    void ViewUpdate() override { ++updates; }
    int updates = 0;
};

inline void UseShippedIds()
{
    ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
}

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseShippedIds();
        network = std::make_unique<TMNetwork>();
        network->SetOnChange([this] { ++changes; });
        network->Attach(&networkFrame);
    }

    // A modem of the network with a name and an address, settings already looked at.
    TMModem* AddModem(const std::string& name, uint16_t address)
    {
        TMModem* modem = network->AddModem(std::make_unique<TMModem>(network.get()));
        modem->SetName(name);
        modem->SetAddress(address);
        modem->SetSettingsUnchanged(false);
        return modem;
    }

    TMLink* Connect(TMModem* from, TMModem* to)
    {
        TMLink* link = nullptr;
        EXPECT_EQ(network->ConnectModems(from, to, &link), crConnected);
        return link;
    }

    // "A>B" per link, in the network's order.
    std::string LinksText() const
    {
        std::string text;
        for (auto& link : network->GetLinks()) {
            if (!text.empty())
                text += " ";
            TMModem* m1 = link->GetModem1();
            TMModem* m2 = link->GetModem2();
            text += (m1 ? m1->GetName() : "?") + ">" + (m2 ? m2->GetName() : "?");
        }
        return text;
    }

    void ResetCounts()
    {
        changes = 0;
        networkFrame.updates = 0;
    }

    TScriptedDialogs dialogs;
    CountingFrame networkFrame;
    std::unique_ptr<TMNetwork> network;
    int changes = 0;
};

}  // namespace wyx::test
