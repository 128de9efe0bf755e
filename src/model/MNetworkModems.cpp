// New modems of a network with their default identities and places on the design plane, and the
// network's common settings spread over its modems or taken from one of them.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProperty.h"

namespace wyx {

namespace {

// Creates modems, gives them their default name, role, address and place, and moves common
// settings between the prototype and the modems. A modem must be in the list before its defaults
// are asked for: a list size of one then means that it is the network's first. Prototype also
// remembers the last place given, from which the next one is reckoned.
constexpr int32_t kPlaceMinX = 32;
constexpr int32_t kPlaceMinY = 8;
constexpr int32_t kPlaceStep = 16;
constexpr const char* kFirstModemName = "Master Station";

int32_t NextPlace(int32_t last, int32_t minimum)
{
    // Added in 64 bits, so a place near INT32_MAX stops there instead of overflowing. With a
    // minimum of 32, a last place of 0 gives 48 and the next call 64.
    const int64_t next = static_cast<int64_t>(std::max(last, minimum)) + kPlaceStep;
    return static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
}

}  // namespace

TMModem* TMNetwork::CreateModem(bool notify)
{
    // Without notify the modem is only added: no master is chosen and no role set, which is left
    // to the caller.
    TMModem* modem = AddModem(std::make_unique<TMModem>());
    if (!notify)
        return modem;
    if (!GetMaster()) {
        if (Modems.size() == 1)
            SetMasterQuiet(modem);
        else
            SetMaster(modem);
        modem->SetRole(roleMasterStation);
    }
    Notify();
    Changed();
    return modem;
}

TMModem* TMNetwork::AddNewModem() { return AddModem(std::make_unique<TMModem>()); }

TMModem* TMNetwork::CreateModemFromPrototype()
{
    ++ModemNumber;
    TMModem* modem = CreateModem(false);
    modem->SetNotifyEnabled(false);
    modem->SetProperties(Prototype->Properties);
    // Follows the copying of the prototype's properties, so that no serial taken over from them
    // remains.
    modem->SetSerial(kUnknownSerial);
    PlaceNewModem(modem);
    InitNewModem(modem);
    if (Modems.size() == 1)
        SetMaster(modem);
    modem->SetNotifyEnabled(true);
    return modem;
}

void TMNetwork::InitNewModem(TMModem* modem)
{
    if (!modem)
        return;
    modem->SetName(GetDefaultModemName());
    modem->SetRole(GetDefaultModemRole());
    modem->SetAddress(GetDefaultModemAddress());
    PlaceNewModem(modem);
}

std::string TMNetwork::GetDefaultModemName() const
{
    if (Modems.size() == 1)
        return kFirstModemName;
    return "Modem " + std::to_string(static_cast<uint32_t>(ModemNumber));
}

TdModemRole TMNetwork::GetDefaultModemRole() const
{
    return Modems.size() == 1 ? roleMasterStation : roleSubstation;
}

uint16_t TMNetwork::GetDefaultModemAddress() const
{
    return Modems.size() == 1 ? 1 : static_cast<uint16_t>(ModemNumber);
}

void TMNetwork::PlaceNewModem(TMModem* modem)
{
    if (!modem)
        return;
    const int32_t x = NextPlace(Prototype->X, kPlaceMinX);
    const int32_t y = NextPlace(Prototype->Y, kPlaceMinY);
    modem->SetX(x);
    modem->SetY(y);
    // The prototype moves along, so the next call starts from this place: from 100, 50 the modem
    // goes to 116, 66.
    Prototype->SetX(x);
    Prototype->SetY(y);
}

void TMNetwork::ApplyCommonValues()
{
    if (!Topology)
        return;
    for (const TWYXValue& entry : Topology->GetCommonIds()) {
        TMProperty* own = Prototype->GetProperty(entry.ID);
        if (!own)
            continue;
        // An empty common value stands for the prototype's own value of that ID.
        const std::string text = entry.Value.empty() ? own->GetValue() : entry.Value;
        SetValueOnAll(entry.ID, text);
    }
    for (auto& modem : Modems)
        modem->Properties.DeleteUnsupported();
}

void TMNetwork::ImportSettings(TMModem* modem)
{
    if (!Topology || !modem)
        return;
    // A copy, since the values are overwritten below while the topology's list must stay as it is.
    TdWYXValues values = Topology->GetCommonIds();
    for (TWYXValue& entry : values) {
        TMProperty* property = modem->GetProperty(entry.ID);
        // An ID that the modem lacks is passed on with an empty text.
        entry.Value = property ? property->GetValue() : std::string();
    }
    Prototype->Properties.LoadUnchangedValues(values);
    SettingsImported = true;
}

}  // namespace wyx
