// Building the monitoring poll list from the polled IDs and the system's networks, modems and
// links.

#include "devices/MDeviceModel.h"
#include "foundation/WellKnownIds.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "protocol/WYXPacket.h"

namespace wyx {

namespace {

bool IsPolledPerLink(WyxId id)
{
    // Both IDs lead to the same kIdSetAnswer items, since AddLinkPollItems is not told which of
    // them was polled.
    return id == kIdSetAnswer || id == kIdRssi;
}

bool AnycastApplies(const TMMonitoringSettings& settings, TMNetwork& network)
{
    // Anycast needs both settings and a device model with the feature; a network without a
    // topology or model is polled the ordinary way.
    if (!settings.Anycast || !settings.Online)
        return false;
    TMNetworkTopology* topology = network.GetTopology();
    TMDeviceModel* model = topology ? topology->GetDeviceModel() : nullptr;
    return model && model->HasFeature(mfAnycastPolling);
}

}  // namespace

void TMSystem::RebuildPollList()
{
    TMMonitoringSettings& settings = *MonitoringSettings;
    settings.PollList.clear();
    // The ID is the outer loop, so one value is polled across the whole system before the next.
    // IDs X and Y with networks A and B give X-A, X-B, Y-A, Y-B.
    for (const WyxId id : settings.PolledIDs) {
        for (const auto& network : Networks) {
            if (IsPolledPerLink(id))
                AddLinkPollItems(*network);
            else
                AddModemPollItems(id, *network, AnycastApplies(settings, *network));
        }
    }
}

void TMSystem::AddLinkPollItems(TMNetwork& network)
{
    for (const auto& link : network.GetLinks()) {
        TMModem* a = link->GetModem1();
        TMModem* b = link->GetModem2();
        // A link with an end that is gone measures nothing.
        if (!a || !b)
            continue;
        // Each end is sent the other end's address as the value. With a at address 1 and b at 2, b
        // gets "1" and a gets "2", so the link is measured in both directions.
        CreatePollItem(kIdSetAnswer, kWyxCmdSetVal, std::to_string(static_cast<uint16_t>(a->GetAddress())), network, *b);
        CreatePollItem(kIdSetAnswer, kWyxCmdSetVal, std::to_string(static_cast<uint16_t>(b->GetAddress())), network, *a);
    }
}

void TMSystem::AddModemPollItems(WyxId id, TMNetwork& network, bool anycast)
{
    TMModem* master = network.GetMaster();
    for (const auto& modem : network.GetModems()) {
        const bool isMaster = modem.get() == master;
        // The master gets no item for this ID: a master with three other modems yields three
        // items.
        if (id == kIdLocalRssi && isMaster)
            continue;
        // A modem with terminals gets two anycast items, the others one ordinary item, and the
        // master is never an anycast target. With anycast on, a master, a modem without terminals
        // and one with them give 1 + 1 + 2 = 4 items.
        const bool anycastTarget = !isMaster && anycast && modem->GetTerminalCount() > 0;
        CreatePollItem(id, anycastTarget ? kWyxCmdAnycast : kWyxCmdGetVal, "", network, *modem);
        if (anycastTarget)
            CreatePollItem(id, kWyxCmdAnycast, "", network, *modem);
    }
}

void TMSystem::CreatePollItem(WyxId id, int32_t command, const std::string& value, TMNetwork& network,
                              TMModem& modem)
{
    const TMMonitoringSettings& settings = *MonitoringSettings;
    TMPollItem item;
    item.WYXID = id;
    item.CommandType = command;
    item.Value = value;
    const TWYXConnection* connection = network.GetComm();
    const TWYXConnection* own = modem.GetConnection();
    // The modem's own connection replaces the network's only when the settings allow it and the
    // modem is set to use it. Otherwise the network's connection is used, which must not be null.
    if (settings.UseCustomConnections && own && own->ConnectionMode == cmOwn)
        connection = own;
    // The port and the DirectIP flag both come from the connection chosen above, so the choice has
    // to be made first.
    item.MasterPort = connection->GetDescription();
    item.Timeout = static_cast<uint32_t>(network.GetModemTimeout(modem.ObjectId));
    item.DirectIP = connection->ConnectionStyle == csRawPort ? 1 : 0;
    // Online mode replaces the modem's own timeout with one value for the whole network.
    if (settings.Online)
        item.Timeout = static_cast<uint32_t>(network.GetOnlineModeTimeout());
    item.TargetID = modem.ObjectId;
    item.NetworkName = network.GetName();
    item.NetworkID = network.GetNetID();
    item.RetryCount = settings.RetryCount;
    MonitoringSettings->AddPollItem(item);
}

}  // namespace wyx
