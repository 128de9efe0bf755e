// Detection of the attached modem by serial number and the binding of modems to hardware.

#include "operations/ModemDetection.h"

#include <memory>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProgress.h"
#include "model/MServices.h"
#include "operations/ModemCommands.h"
#include "operations/WYXOperations.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

constexpr int kDetectSteps = 20;
constexpr const char* kDetectCaption = "Detecting modem";
// Text of the Exception thrown when the person backs out, and also when there is no dialog or no
// modem to go on with. DetectModem catches it and shows it; AssociateModemHardware lets it reach
// its caller.
constexpr const char* kCancelled = "Operation cancelled by user";
constexpr const char* kCrLf = "\r\n";

// The serial number of the modem attached to the module's port, through the connection when it
// is a modem's own. The session is closed again before anyone is asked anything.
std::string AttachedSerial(TWYXCommModule* comm, const TWYXConnection* connection)
{
    TWYXOperations operations(comm, connection);
    return operations.GetSerialNumber().Value;
}

// Returns a modem or throws, so DetectModem uses the pointer without testing it. Without a main
// window or a dialog it ends just as a cancelled dialog does.
TMModem* PickOrAddModem(TMNetwork& network, const std::string& serial)
{
    IMainWindow* window = GetServices().MainWindow;
    IDetectModemDialog* dialog = window ? window->GetDetectModemDialog() : nullptr;
    if (!dialog)
        throw Exception(kCancelled);
    dialog->SetNetwork(&network);
    dialog->SetSerialNumber(serial);
    if (!dialog->ShowModal())
        throw Exception(kCancelled);
    if (dialog->IsAddNew()) {
        INetworkOperations* operations = GetServices().Operations;
        TMModem* added = operations ? operations->AddModemUsingHardware(&network, true) : nullptr;
        if (!added)
            throw Exception(kCancelled);
        return added;
    }
    TMModem* picked = dialog->GetModem();
    if (!picked)
        throw Exception(kCancelled);
    // Replaces the serial the picked modem held before, so that a later FindModemBySerial can
    // match the attached hardware to it. It comes after the last cancel check, so a cancelled
    // dialog changes no modem here.
    picked->SetSerial(serial);
    return picked;
}

// The address the person enters for a remote operation. Anything but a modem address is
// refused: a number cut to 16 bits would reach another modem.
uint16_t AskRemoteAddress(TMModem& modem)
{
    std::string text = std::to_string(static_cast<uint16_t>(modem.GetAddress()));
    if (!InputText("Please enter modem address in DECIMAL format\nNOTE route to modem must be valid.", text))
        throw Exception(kCancelled);
    return ModemAddressFromText(text);
}

// Handles a modem without a known serial while the attached hardware already belongs to another
// modem of the network. The result is the typed address for work over the radio, or 0 once newly
// connected hardware has been bound to this modem.
uint16_t AssociateUnknownWhileAttachedIsKnown(TMNetwork& network, TMModem& modem, const std::string& name)
{
    const int answer = TCustomButtonDlg::Execute(
        "Unknown modem address",
        std::string("The modem hardware's serial number and address are unknown.") + kCrLf +
            "You should connect the modem hardware and click OK to continue." + kCrLf + kCrLf +
            "If you need to connect to the modem remotely (radio connection), and know it's address, " +
            "click the Set Address button.",
        "Set Address...");
    if (answer == kCustomButtonCustom)
        return AskRemoteAddress(modem);
    if (answer != kCustomButtonOk)
        throw Exception(kCancelled);
    // The serial is read again because the dialog asks the person to connect other hardware; the
    // one read by AssociateModemHardware may no longer be the attached one.
    const std::string connected = AttachedSerial(&ModemComm(modem), modem.GetConnection());
    // Checked before the serial is stored: two modems with one serial would make the lookup by
    // serial ambiguous. Clicking OK without changing the hardware ends here, with the owner's name
    // in the message.
    if (TMModem* owner = network.FindModemBySerial(connected))
        throw Exception(std::string("Connected modem is already associated.") + kCrLf + "Modem name: " +
                        owner->GetName() + kCrLf + "Modem Serial Nbr: " + owner->GetSerial() + kCrLf +
                        "Operation cancelled");
    if (!ConfirmYesNo("Detected modem Serial Nbr: " + connected + kCrLf + "Associate this hardware with " + name +
                      " ?"))
        throw Exception(kCancelled);
    modem.SetSerial(connected);
    return 0;
}

}  // namespace

EDefaultSettingsAreNoModem::EDefaultSettingsAreNoModem()
    : Exception(modemtexts::kDefaultSettingsAreNoModem)
{
}

// The prototype test comes first, so default settings raise their own exception type even when
// they have no network or the network has no module.
TWYXCommModule& ModemComm(const TMModem& modem)
{
    if (modem.IsPrototype())
        throw EDefaultSettingsAreNoModem();
    TMNetwork* network = modem.GetNetwork();
    if (!network)
        throw Exception("The modem is not part of a network.");
    TWYXCommModule* comm = network->GetComm();
    if (!comm)
        throw Exception("The network has no connection.");
    return *comm;
}

std::string DetectModem(TMNetwork& network, const std::string& givenSerial)
{
    std::string result;
    try {
        std::string serial = givenSerial;
        {
            // The inner block ends this progress object before PickOrAddModem can open its dialog.
            TMProgress progress(kDetectSteps, kDetectCaption);
            // A given serial is used as it is, without reading the port. The null connection means
            // the network's own one, since it is not yet known which modem is attached.
            if (serial.empty())
                serial = AttachedSerial(network.GetComm(), nullptr);
            progress.Step("Detected modem in port " + network.GetComm()->Address + "." + "Modem Serial Nbr = " +
                          serial);
        }
        TMModem* modem = network.FindModemBySerial(serial);
        if (modem) {
            result = modem->ObjectId;
        } else {
            modem = PickOrAddModem(network, serial);
            // Set before the closing messages, so a failure while showing them still returns the
            // ID of the modem found.
            result = modem->ObjectId;
        }
        TMProgress done(kDetectSteps, kDetectCaption);
        done.Complete("Finished");
        done.ShowInfo("Connected modem is " + modem->GetName() + " (Serial Nbr " + modem->GetSerial() + ")");
    } catch (const std::exception& e) {
        DebugLog(std::string("DetectModem: ") + e.what());
        TMProgress failed(0, "");
        failed.ShowInfo(e.what());
    }
    return result;
}

// Compares the modem's stored serial with the attached one. Unknown serial: offer to bind the
// hardware, then 0. Equal serials: 0, with no question. Different serials: ask about radio and
// return the modem's address. A modem stored as "A" at address 12, with "B" attached, gives 12
// after a yes and an exception after a no.
uint16_t AssociateModemHardware(TMNetwork& network, TMModem* modem)
{
    if (!modem)
        throw Exception("Modem not found. No modem was given to associate with its hardware.");
    // Taken before the serial is read or a question asked, so a prototype is refused with no
    // traffic to the attached modem.
    TWYXCommModule& comm = ModemComm(*modem);
    const std::string name = modem->GetName();
    const std::string connected = AttachedSerial(&comm, modem->GetConnection());
    const std::string serial = modem->GetSerial();
    if (serial == TMNetwork::kUnknownSerial) {
        if (network.FindModemBySerial(connected))
            return AssociateUnknownWhileAttachedIsKnown(network, *modem, name);
        if (!ConfirmYesNo("The serial number of this modem (" + name + ") is unknown. This means a modem" + kCrLf +
                          "hardware is not associated with the modem settings yet. Do you want to associate" +
                          kCrLf + "the connected modem hardware (Serial Nbr: " + connected + ") with this modem (" +
                          name + ")?"))
            throw Exception(kCancelled);
        modem->SetSerial(connected);
        return 0;
    }
    // An empty stored serial does not count as a match, even if the attached modem also reported
    // an empty one; the question about radio follows instead.
    if (!serial.empty() && serial == connected)
        return 0;
    if (!ConfirmYesNo("Modem " + name +
                      " is not locally connected. Do you want to perform the operation remotely (radio connection)?"))
        throw Exception("Connect the modem locally and try again");
    return static_cast<uint16_t>(modem->GetAddress());
}

}  // namespace wyx
