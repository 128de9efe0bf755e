#pragma once
// A network for the window tests: its first modem is the master, every further modem stands
// behind the one before it.

#include <initializer_list>
#include <string>

#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"

namespace wyx::test {

inline TMNetwork* AddChainNetwork(TMSystem& system, const std::string& name,
                                  std::initializer_list<const char*> modems)
{
    TMNetwork* network = system.AddNetwork();
    network->SetName(name);
    TMModem* previous = nullptr;
    for (const char* modemName : modems) {
        TMModem* modem = network->CreateModem(false);
        modem->SetName(modemName);
        if (!previous) {
            modem->SetRole(roleMasterStation);
            network->SetMasterQuiet(modem);
        } else {
            TMLink* link = network->CreateLink();
            link->SetModem1(previous);
            link->SetModem2(modem);
        }
        previous = modem;
    }
    return network;
}

}  // namespace wyx::test
