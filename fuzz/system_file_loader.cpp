// deps: wyx_files wyx_model wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as a system file the way the loader does: unpacked as a packed file
// (once as they are, once with the container's CRC made valid so that the payload is reached)
// and as plain XML; the whole system is read, and every "network" element on its own. Whatever
// was read is written by the string writer and read again: the second text must equal the
// first.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzDefinitions.h"
#include "files/MStrSaveHandler.h"
#include "files/MXMLHandler.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "foundation/Crc16.h"
#include "foundation/ProtectorFormat.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

// A password read from the input is stored protected: its key file goes to a folder of ours.
const bool kConfigFolder = setenv("XDG_CONFIG_HOME", "/tmp/wyx-fuzz-system-file", 1) == 0;
const bool kDefinitions = InstallFuzzDefinitions();
const TDateTime kTime = EncodeDateTime(2026, 12, 17, 9, 8, 7, 0);

// The text without its connection lines: a stored password is sealed anew on every write.
std::string WithoutConnections(const std::string& text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        const std::string_view line(text.data() + start, end - start);
        if (line.find("<connectionSettings>") == std::string_view::npos)
            out.append(line);
        start = end;
    }
    return out;
}

template <typename Write, typename Read>
void CheckRoundTrip(Write&& write, Read&& read)
{
    const std::string first = write();
    pugi::xml_document document;
    XMLUtility::parseDocument(document, first);
    const std::string second = read(document.document_element());
    if (WithoutConnections(first) != WithoutConnections(second))
        __builtin_trap();
}

std::string Written(const std::function<void(TSystemFileWalker&)>& fn)
{
    std::string out;
    TXmlStringSink sink(out);
    TSystemFileWalker walker(sink, nullptr);
    fn(walker);
    return out;
}

void ReadElements(const pugi::xml_node& node, int depth)
{
    if (depth > 8)
        return;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = child.name();
        try {
            if (name == "network") {
                std::unique_ptr<TMNetwork> net = MXMLHandler::parseNetwork(child, nullptr);
                CheckRoundTrip([&] { return Written([&](TSystemFileWalker& w) { w.writeNetwork(*net); }); },
                               [&](const pugi::xml_node& e) {
                                   std::unique_ptr<TMNetwork> again = MXMLHandler::parseNetwork(e, nullptr);
                                   again->GetPrototype()->ObjectId = net->GetPrototype()->ObjectId;
                                   return Written([&](TSystemFileWalker& w) { w.writeNetwork(*again); });
                               });
                continue;
            }
        } catch (const Exception&) {
            continue;
        }
        ReadElements(child, depth + 1);
    }
}

// The whole system as the loader reads it; what was read is written, read and written again.
void ReadSystem(const pugi::xml_document& document)
{
    std::unique_ptr<TMSystem> system;
    try {
        system = MXMLHandler::parseSystem(document, nullptr);
    } catch (const Exception&) {
        return;
    }
    const std::string first = MStrSaveHandler::saveSystem(*system, nullptr, kTime);
    std::unique_ptr<TMSystem> again = MXMLHandler::parseXml(first, nullptr);
    if (again->Networks.size() != system->Networks.size())
        __builtin_trap();
    // A network's prototype keeps an object ID of its own when it is read.
    for (size_t n = 0; n < again->Networks.size(); ++n)
        again->Networks[n]->GetPrototype()->ObjectId = system->Networks[n]->GetPrototype()->ObjectId;
    const std::string second = MStrSaveHandler::saveSystem(*again, nullptr, kTime);
    if (WithoutConnections(first) != WithoutConnections(second))
        __builtin_trap();
}

void LoadText(std::string_view text)
{
    pugi::xml_document document;
    try {
        XMLUtility::parseDocument(document, text);
    } catch (const Exception&) {
        return;
    }
    ReadSystem(document);
    ReadElements(document, 0);
}

void LoadPacked(const std::string& bytes)
{
    std::string text;
    try {
        text = XMLUtility::unpackBytes(bytes);
    } catch (const Exception&) {
        return;
    }
    LoadText(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)kConfigFolder;
    (void)kDefinitions;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    LoadText(bytes);
    LoadPacked(bytes);
    if (bytes.size() > kProtectorMinFileSize) {
        const uint16_t crc = CalcCRC16(bytes.data(), static_cast<uint32_t>(bytes.size() - 2),
                                       kProtectorCrcInitial, 0x1021, 1, 1, kProtectorCrcFinalXor);
        bytes[bytes.size() - 2] = static_cast<char>(crc >> 8);
        bytes[bytes.size() - 1] = static_cast<char>(crc & 0xFF);
        LoadPacked(bytes);
    }
    return 0;
}
