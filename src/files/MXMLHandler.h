#pragma once
// The document reader and the document writer of the current system file (the writer marks
// its files with format version "2.0.2"). The reader builds a new system from a document,
// element by element; anything read so far is freed when a later element fails.

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/DateTime.h"

namespace wyx {

class TMSystem;
class TMMonitoringSettings;
class TMNetwork;
class TMModem;
class TMProperty;
class TMLink;
class TMAction;
class TMTrigger;
struct TMPollItem;
class TWYXProgressTracker;

namespace XMLUtility {
// The networks read so far; they pass to the new system's constructor.
using netlist = std::deque<std::unique_ptr<TMNetwork>>;
}  // namespace XMLUtility

class MXMLHandler {
public:
    // Document writer: the system's XML text with the local time now as ContentModTime. Marks
    // the connections written as saved; a modem without an address property gains an empty one.
    static std::string saveSystem(TMSystem& system, TWYXProgressTracker* progress);
    static std::string saveSystem(TMSystem& system, TWYXProgressTracker* progress,
                                  TDateTime contentTime);
    // The text alone, for a worker thread (see MStrSaveHandler::writeDocument).
    static std::string writeDocument(TMSystem& system, TWYXProgressTracker* progress,
                                     TDateTime contentTime);

    // Reader. Every failure raises Exception (or EConvertError) with its text.
    static std::unique_ptr<TMSystem> parseXml(std::string_view text, TWYXProgressTracker* progress);
    static std::unique_ptr<TMSystem> parseFile(const std::string& fileName,
                                               TWYXProgressTracker* progress);
    static std::unique_ptr<TMSystem> parseSystem(const pugi::xml_document& document,
                                                 TWYXProgressTracker* progress);
    static std::unique_ptr<TMMonitoringSettings> parseMonitoringSettings(const pugi::xml_node& node);
    static XMLUtility::netlist parseNetworks(const pugi::xml_node& node,
                                             TWYXProgressTracker* progress);
    static std::unique_ptr<TMNetwork> parseNetwork(const pugi::xml_node& node,
                                                   TWYXProgressTracker* progress);
    static std::unique_ptr<TMModem> parseModem(const pugi::xml_node& node, TMNetwork* network);
    static TMPollItem parsePollItem(const pugi::xml_node& node);
    static TMTrigger parseTrigger(const pugi::xml_node& node);
    static std::unique_ptr<TMAction> parseAction(const pugi::xml_node& node);
    static std::unique_ptr<TMProperty> parseProperty(const pugi::xml_node& node);
    static std::unique_ptr<TMLink> parseLink(const pugi::xml_node& node, TMNetwork* network);
};

}  // namespace wyx
