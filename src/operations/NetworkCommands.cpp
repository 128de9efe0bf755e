// Network-wide commands over the air.

#include "operations/NetworkCommands.h"

#include <exception>
#include <string>

#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProgress.h"
#include "operations/WYXOperations.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXValue.h"

namespace wyx {

// Works through the modems one after another and gathers failures as text, one line each, such as
// "North(Addr: 12) " followed by the error. Only an empty text at the end gives the success box.
void RefreshModemInfos(TMNetwork& network)
{
    if (!ConfirmYesNo("This feature will send WYX requests to all modems of the network\r\nOver-The-Air to "
                      "refresh the Firmware Version info.\r\n\r\nDo you want to start this operation now?"))
        return;
    TWYXCommModule* comm = network.GetComm();
    // Not called again below; it is kept for its lifetime, which spans the session used by the
    // direct calls on comm.
    TWYXOperations operations(comm);
    comm->SetCommandMode(ccmRaw);
    const TdWYXValues requests{TWYXValue(kIdFirmware, "")};

    TMProgress progress(network.GetModemCount(), "Updating values from all modems");
    std::string errors;
    for (const auto& modem : network.GetModems()) {
        progress.Step(modem->GetName());
        TdWYXValues read;
        for (const TWYXValue& request : requests) {
            // The try stands inside both loops, so one silent modem adds a line to errors and the
            // next modem is still asked.
            try {
                read.emplace_back(request.ID, comm->GetValueWithSource(modem->GetAddress(), request.ID).second);
            } catch (const std::exception& e) {
                errors += modem->GetName() + "(Addr: " + std::to_string(modem->GetAddress()) + ") " + e.what() +
                          "\r\n";
            }
        }
        // After a failed read the list is empty, so no made-up firmware value is passed on for
        // that modem.
        modem->SetValues(read, nullptr, nullptr);
    }
    if (!errors.empty())
        progress.ShowInfo("There were some errors during the operation\r\n" + errors);
    else
        ShowInfoBox("Operation succesful");
}

}  // namespace wyx
