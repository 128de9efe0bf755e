#pragma once
// Systems for the system-file tests and the benchmark: small ones that use every element and
// value form, and large generated ones.

#include <map>
#include <memory>
#include <string>

#include "files/SystemFileWriter.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "platform/DateTime.h"
#include "protocol/WYXIdentifiers.h"
#include "SettingsFixture.h"

namespace wyx::test {

inline bool UseShippedIdDefinitions()
{
    return TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID");
}

// 1.652 is a plain text of the shipped definitions: any bytes fit.
constexpr WyxId kTextId = 0x128C;

// A network of count modems (at least 3 for the special cases): a master with terminals, a
// modem with its own connection, texts that need escaping, links and a labelled link.
inline void FillNetwork(TMNetwork& net, int count, bool special = true)
{
    net.SetName(special ? "North & South <1>" : "Generated");
    net.SetNetID("N1");
    net.SetFrequency("458000000");
    net.SetNetIDSelected(true);
    net.SetSettingsImported(true);
    net.SetModemNumber(count + 1);
    net.SetIconSize(2);
    net.SetRedundantNetID("N2");
    net.SetSettingsShown(false);
    net.BackgroundFilename = "maps/north.png";
    net.BackgroundWidth = 2000;
    net.BackgroundHeight = 1500;
    net.BackgroundAspectRatio = false;
    TWYXCommModule& comm = *net.GetComm();
    comm.ConnectionStyle = csRemoteServer;
    comm.Address = "10.1.2.3";
    comm.IPPort = 4001;
    comm.SerialPort = "COM3";
    if (TMNetworkTopology* topology = net.GetTopology())
        topology->Settings["RoutingProtocol"] = "Tree";
    net.GetPrototype()->GetProperty(kTextId)->SetValue("prototype text");

    std::vector<TMModem*> modems;
    for (int i = 0; i < count; ++i) {
        TMModem* m = net.AddModem(std::make_unique<TMModem>(&net));
        m->SetName("Modem " + std::to_string(i + 1));
        m->SetAddress(static_cast<uint16_t>(i + 1));
        m->SetModel("WYX-400");
        m->SetSerial("SN-" + std::to_string(100000 + i));
        m->SetX(10 * i);
        m->SetY(-5 * i);
        m->SyncState = i % 3;
        m->SetLastSync(i % 2 ? EncodeDateTime(2026, 12, 1, 8, 30, 15, 250) : 0.0);
        m->SetSettingsUnchanged(i % 2 == 0);
        m->SetBroadcastTerminalAddress(static_cast<uint32_t>(i));
        m->SetBroadcastRoute(i % 2 == 1);
        TMProperty* text = m->GetProperty(kTextId);
        text->SetValue("value " + std::to_string(i));
        text->LastSeen = EncodeDateTime(2026, 11, 30, 23, 59, 59, 999);
        text->ReceivedCount = i * 7;
        modems.push_back(m);
    }
    if (count == 0)
        return;
    net.SetMaster(modems[0]);
    modems[0]->AddTerminal(5);
    modems[0]->AddTerminal(4294967295u);
    // A chain away from the master, made directly: the link rules' checks cost time for
    // large networks and have nothing to do with files.
    for (int i = 1; i < count; ++i) {
        auto link = std::make_unique<TMLink>(&net);
        link->Modem1 = modems[static_cast<size_t>(i - 1)]->ObjectId;
        link->Modem2 = modems[static_cast<size_t>(i)]->ObjectId;
        net.AddLink(std::move(link));
    }
    if (!special || count < 3)
        return;
    modems[1]->SetConnectionMode(cmOwn);
    modems[1]->Connection.Address = "own-host";
    modems[1]->Connection.IPPort = 4100;
    modems[1]->Connection.ConnectionMode = cmOwn;
    modems[2]->GetProperty(kTextId)->SetValue("two\r\nlines &amp; <tags>\tand tab");
    if (!net.Links.empty())
        net.Links.front()->LabelProperty = modems[2]->GetProperty(kTextId)->ObjectId;
}

// Every property of the network as the file reads it back: the undo value is the value.
inline void SettleProperties(TMNetwork& net)
{
    net.GetPrototype()->Properties.ClearSaveNeeded();
    for (const auto& m : net.Modems)
        m->Properties.ClearSaveNeeded();
}

// Gives every object of the network a fixed object ID (the network's number, the kind and a
// counter), keeping the links' ends and labels pointing at the same objects.
inline void RenumberNetwork(TMNetwork& net, int number)
{
    std::map<std::string, std::string> renamed;
    int counter = 0;
    auto next = [&](const std::string& kind) {
        return "N" + std::to_string(number) + "-" + kind + "-" + std::to_string(++counter);
    };
    auto renumber = [&](std::string& id, const std::string& kind) {
        const std::string old = id;
        id = next(kind);
        renamed[old] = id;
    };
    auto renumberModem = [&](TMModem& m) {
        renumber(m.ObjectId, "MODEM");
        for (auto& entry : m.Properties.Properties)
            renumber(entry.second->ObjectId, "PROPERTY");
    };
    net.ObjectId = next("NETWORK");
    renumberModem(*net.GetPrototype());
    for (const auto& m : net.Modems)
        renumberModem(*m);
    for (const auto& link : net.Links) {
        link->ObjectId = next("LINK");
        link->Modem1 = renamed[link->Modem1];
        link->Modem2 = renamed[link->Modem2];
        if (!link->LabelProperty.empty())
            link->LabelProperty = renamed[link->LabelProperty];
    }
}

// A system of networks networks of modems modems each, with monitoring settings that use every
// element; the first network holds the special cases. Not modified.
inline std::unique_ptr<TMSystem> BuildSystem(int networks, int modems)
{
    auto system = std::make_unique<TMSystem>();
    system->SetName("Plant & yard");
    FillSettings(*system->MonitoringSettings);
    for (int n = 0; n < networks; ++n) {
        TMNetwork* net = system->AddNetwork(false);
        FillNetwork(*net, modems, n == 0);
        SettleProperties(*net);
    }
    system->ResetModified();
    return system;
}

// The system of the golden file: fixed object IDs throughout; a network with the special cases
// and one without modems.
inline std::unique_ptr<TMSystem> BuildGoldenSystem()
{
    std::unique_ptr<TMSystem> system = BuildSystem(1, 3);
    system->ObjectId = "SYSTEM-1";
    TMNetwork& empty = *system->AddNetwork(false);
    FillNetwork(empty, 0, false);
    empty.SetName("Empty");
    SettleProperties(empty);
    // The properties a save adds are made now, so that they get fixed IDs as well.
    TSystemFileWalker::PrepareSystem(*system);
    for (size_t n = 0; n < system->Networks.size(); ++n)
        RenumberNetwork(*system->Networks[n], static_cast<int>(n + 1));
    system->ResetModified();
    return system;
}

// After a load the prototypes carry object IDs of their own: given the saved system's, so that
// the loaded system can be compared with the saved one as a whole.
inline void TakePrototypeIds(TMSystem& loaded, const TMSystem& saved)
{
    for (size_t n = 0; n < loaded.Networks.size() && n < saved.Networks.size(); ++n)
        loaded.Networks[n]->GetPrototype()->ObjectId = saved.Networks[n]->GetPrototype()->ObjectId;
}

// Empty when the texts are equal, else the first line where they differ (whole texts are long).
inline std::string FirstDifferentLine(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "";
    const size_t start = a.rfind('\n', i == 0 ? 0 : i - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return "expected \"" + a.substr(from, a.find('\n', i) - from) + "\" but got \"" +
           b.substr(from, b.find('\n', i) - from) + "\"";
}

}  // namespace wyx::test
