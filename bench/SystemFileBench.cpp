// deps: wyx_files wyx_model wyx_filter wyx_protocol wyx_foundation wyx_platform pugixml::pugixml
// The system file's XML for 10,000 modems (ten networks of 1,000) written by the string writer
// and by the document writer and read back, next to pugixml alone parsing and printing the
// same text in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/files/SystemFixture.h"
#include "files/MXMLHandler.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "files/XmlTextWriter.h"

using namespace wyx;

namespace {

constexpr int kNetworks = 10;
constexpr int kModemsPerNetwork = 1000;

class TPugiSink final : public IXmlElementSink {
public:
    explicit TPugiSink(pugi::xml_node root) { stack_.push_back(root); }
    void Scalar(int, const char* name, std::string_view value) override
    {
        XMLUtility::addTextNode(stack_.back(), name, value);
    }
    void Open(int, const char* name) override { stack_.push_back(stack_.back().append_child(name)); }
    void Close(int, const char*) override { stack_.pop_back(); }
    void OpenMaybeEmpty(int l, const char* name, bool) override { Open(l, name); }
    void CloseMaybeEmpty(int l, const char* name, bool) override { Close(l, name); }

private:
    std::vector<pugi::xml_node> stack_;
};

class TStringWriter final : public pugi::xml_writer {
public:
    std::string out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), size);
    }
};

struct TFixture {
    std::vector<std::unique_ptr<TMNetwork>> networks;
    std::string text;
};

std::string WriteString(const std::vector<std::unique_ptr<TMNetwork>>& networks)
{
    std::string out;
    XmlText::OpenContainer(out, XmlLevel::kSystemChild, "networks");
    TXmlStringSink sink(out);
    TSystemFileWalker walker(sink, nullptr);
    for (const auto& net : networks)
        walker.writeNetwork(*net);
    XmlText::CloseContainer(out, XmlLevel::kSystemChild, "networks");
    return out;
}

TFixture& Fixture()
{
    static TFixture f = [] {
        TFixture made;
        test::UseShippedIdDefinitions();
        for (int n = 0; n < kNetworks; ++n) {
            made.networks.push_back(std::make_unique<TMNetwork>());
            test::FillNetwork(*made.networks.back(), kModemsPerNetwork, n == 0);
        }
        made.text = WriteString(made.networks);
        return made;
    }();
    return f;
}

void BM_StringWriter(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteString(f.networks));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}

void BM_DocumentWriter(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        pugi::xml_document document;
        TPugiSink sink(document.append_child("networks"));
        TSystemFileWalker walker(sink, nullptr);
        for (const auto& net : f.networks)
            walker.writeNetwork(*net);
        TStringWriter writer;
        document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
        benchmark::DoNotOptimize(writer.out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}

void BM_Reader(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        pugi::xml_document document;
        XMLUtility::parseDocument(document, f.text);
        benchmark::DoNotOptimize(MXMLHandler::parseNetworks(document.document_element(), nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}

void BM_PugixmlParse(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        pugi::xml_document document;
        XMLUtility::parseDocument(document, f.text);
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}

void BM_PugixmlPrint(benchmark::State& state)
{
    TFixture& f = Fixture();
    pugi::xml_document document;
    XMLUtility::parseDocument(document, f.text);
    for (auto _ : state) {
        TStringWriter writer;
        document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
        benchmark::DoNotOptimize(writer.out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}

}  // namespace

BENCHMARK(BM_StringWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlPrint)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
