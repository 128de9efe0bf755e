// deps: wyx_files wyx_model wyx_filter wyx_protocol wyx_foundation wyx_platform
// A generated network of 1,000 modems (with links in a chain) written as an older XML element
// and read back, and read from the version-1.0 INI form of the same network.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/files/SystemFixture.h"
#include "foundation/XMLFile.h"
#include "model/MNetwork.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

using namespace wyx;

namespace {

// Generates a network of the wanted size, turns it into one of two older text forms, and times
// writing the XML form and reading both. The INI text is put together here from the network's
// modems, properties and links, and the network's own readers take the texts back. Each read
// starts from text made before the loop, so generating the network is not part of the times.
std::unique_ptr<TMNetwork> Generated(int modems)
{
    test::UseShippedIdDefinitions();
    auto network = std::make_unique<TMNetwork>();
    test::FillNetwork(*network, modems, false);
    return network;
}

std::string OlderXml(TMNetwork& network)
{
    // The text is taken from the whole file object, so the network must first be written into its
    // node. The reader finds that node by the same name, "Network".
    TXMLFile file;
    network.SaveToWQX(file.AddNode("Network"));
    return file.SaveToText();
}

// The version-1.0 form: the network section, one section per modem with its values keyed by
// ID text, one per link.
std::string VersionOneText(TMNetwork& network)
{
    TIniFile ini;
    // Object IDs hold blanks: the lists are comma texts, which quote them.
    TStringList modems, links;
    for (const auto& modem : network.GetModems()) {
        // The object ID is both the section's name and the entry in the modem list, which ties the
        // list to the sections.
        const std::string& section = modem->ObjectId;
        modems.Add(section);
        ini.WriteString(section, "Name", modem->GetName());
        ini.WriteString(section, "Role", modem->GetRoleText());
        ini.WriteString(section, "Serial", modem->GetSerial());
        ini.WriteInteger(section, "X", modem->X);
        ini.WriteInteger(section, "Y", modem->Y);
        std::string parameters;
        for (const auto& [id, property] : modem->Properties.Properties) {
            const std::string idText = property->Parameter.GetIDText();
            // A comma goes before each ID but the first: IDs a, b and c give "a,b,c". The same ID
            // text is the key of the value written next.
            parameters += (parameters.empty() ? "" : ",") + idText;
            ini.WriteString(section, idText, property->GetValue());
        }
        ini.WriteString(section, "Parameters", parameters);
    }
    for (const auto& link : network.GetLinks()) {
        links.Add(link->ObjectId);
        ini.WriteString(link->ObjectId, "Modem1", link->Modem1);
        ini.WriteString(link->ObjectId, "Modem2", link->Modem2);
    }
    // Written after both loops, because the lists are complete only then; the reading benchmark
    // passes this same section name.
    ini.WriteString("NETWORK", "NetID", network.GetNetID());
    ini.WriteString("NETWORK", "Modems", modems.CommaText());
    ini.WriteString("NETWORK", "Links", links.CommaText());
    // A network without a master gets no Master key at all.
    if (TMModem* master = network.GetMaster())
        ini.WriteString("NETWORK", "Master", master->ObjectId);
    return ini.Text();
}

void BM_OlderXmlWrite(benchmark::State& state)
{
    std::unique_ptr<TMNetwork> network = Generated(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = OlderXml(*network);
        // Assigned, not added: it holds the size of one text, which is multiplied by the
        // iterations below.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["modems"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OlderXmlWrite)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OlderXmlRead(benchmark::State& state)
{
    const std::string text = OlderXml(*Generated(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TXMLFile file;
        file.LoadFromText(text);
        // A new network for each iteration, so modems from the last read do not pile up; freeing
        // it is timed too.
        TMNetwork network;
        network.LoadFromWQX(file.GetNodeByName("Network"));
        benchmark::DoNotOptimize(network.GetModemCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OlderXmlRead)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_VersionOneRead(benchmark::State& state)
{
    const std::string text = VersionOneText(*Generated(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Splitting the text into sections is timed along with building the network, as parsing is
        // in the XML benchmark.
        TIniFile ini;
        ini.SetText(text);
        TMNetwork network;
        network.LoadFromIni(ini, "NETWORK");
        benchmark::DoNotOptimize(network.GetModemCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_VersionOneRead)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
