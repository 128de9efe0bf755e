// deps: wyx_files wyx_model wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as the XML of a system file and reads every "monitoringSettings"
// element in it; whatever was read is written by the string writer and read again: the second
// text must equal the first. (The networks of a file have a target of their own.)

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/MXMLHandler.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "model/MMonitoringSettings.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

std::string Written(TMMonitoringSettings& settings)
{
    std::string out;
    TXmlStringSink sink(out);
    TSystemFileWalker(sink, nullptr).writeMonitoringSettings(settings);
    return out;
}

void ReadElements(const pugi::xml_node& node, int depth)
{
    if (depth > 8)
        return;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (std::string_view(child.name()) != "monitoringSettings") {
            ReadElements(child, depth + 1);
            continue;
        }
        std::unique_ptr<TMMonitoringSettings> settings;
        try {
            settings = MXMLHandler::parseMonitoringSettings(child);
        } catch (const Exception&) {
            continue;
        }
        const std::string first = Written(*settings);
        pugi::xml_document document;
        XMLUtility::parseDocument(document, first);
        std::unique_ptr<TMMonitoringSettings> again =
            MXMLHandler::parseMonitoringSettings(document.document_element());
        if (Written(*again) != first)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    try {
        XMLUtility::parseDocument(document, std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        return 0;
    }
    ReadElements(document, 0);
    return 0;
}
