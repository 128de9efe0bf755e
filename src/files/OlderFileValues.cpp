// What an older XML file cannot hold: values found in the tree about to be written, and objects
// the older layout has no place for or its reader leaves out. Each is named for the person by
// object and field; values are emptied and objects left out only when the person agrees.

#include <set>
#include <string>
#include <vector>

#include "files/OlderSystemFiles.h"
#include "foundation/Dialogs.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WYXIds.h"
#include "foundation/XMLFile.h"
#include "model/MAction.h"
#include "model/MNetwork.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::OlderSystemFiles {

namespace {

constexpr const char* kCrLf = "\r\n";

// The line form keeps every value on one line between its two tags: a "<" or ">" makes the line
// another kind of line, a line break splits it, and a NUL ends the text that is read.
bool CarriesValue(const std::string& value)
{
    return value.find_first_of(std::string("<>\r\n\0", 5)) == std::string::npos;
}

// A name as one line of the question.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return text;
}

std::string Quoted(const TQVXMLNode& node, const char* attribute)
{
    return "\"" + OneLine(node.GetAttributeValue(attribute, "")) + "\"";
}

// How the question names an element; empty for the lists that only hold other elements.
std::string Label(const TQVXMLNode& node, uint32_t index)
{
    const std::string& name = node.Name;
    if (name == "Network")
        return "network " + Quoted(node, "Name");
    if (name == "Prototype")
        return "default modem";
    if (name == "Modem")
        return "modem " + Quoted(node, "Name");
    if (name == "Link")
        return "link";
    if (name == "Property") {
        const std::string id = node.GetAttributeValue("WYXID", "");
        return "property " + id + " (" + TWYXIdentifiers::GetName(StringToWyxId(id)) + ")";
    }
    if (name == "MonitoringSettings")
        return "monitoring settings";
    if (name == "PollItem")
        return "poll item " + std::to_string(index + 1);
    if (name == "Trigger")
        return "trigger " + Quoted(node, "Name");
    if (name == "Action")
        return "action " + Quoted(node, "Name");
    if (name == "MapItem")
        return "trigger to action link";
    // Lists add nothing to the name of what they hold, and a file holds one system.
    static const std::set<std::string> kUnnamed = {"System",   "Properties",  "Terminals",  "PolledIDs",
                                                   "PollList", "TriggerList", "ActionList", "TriggerToActionMap"};
    if (kUnnamed.count(name) > 0)
        return {};
    return name;
}

// An element the older reader makes nothing of: an action whose type names no kind of action.
bool ReaderLeavesOut(const TQVXMLNode& node)
{
    return node.Name == "Action" && !CreateAction(TextToActionType(node.GetAttributeValue("Type", "")));
}

struct TFound {
    std::vector<TUncarriedValue> values;
    std::vector<std::string> objects;
};

void Collect(TQVXMLNode& node, uint32_t index, const std::string& path, TFound& found)
{
    const std::string label = Label(node, index);
    const std::string here = label.empty() ? path : path.empty() ? label : path + ", " + label;
    if (ReaderLeavesOut(node))
        found.objects.push_back(here + " (an action of no type)");
    for (uint32_t i = 0; i < node.GetAttributeCount(); ++i) {
        TXMLAttribute* attribute = node.GetAttribute(i);
        if (attribute && !CarriesValue(attribute->Value))
            found.values.push_back({attribute, (here.empty() ? std::string() : here + ": ") + attribute->Name});
    }
    for (uint32_t i = 0; i < node.GetChildCount(); ++i)
        if (TQVXMLNode* child = node.GetChild(i))
            Collect(*child, i, here, found);
}

TFound CollectAll(TXMLFile& file, const std::vector<const TMNetwork*>& networks)
{
    TFound found;
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i)
        if (TQVXMLNode* node = file.GetNode(i))
            Collect(*node, i, {}, found);
    // The older network element has no place for the background; the networks follow the
    // monitoring settings in the file, so this keeps the document's order.
    for (const TMNetwork* network : networks)
        if (network && !network->BackgroundFilename.empty())
            found.objects.push_back("network \"" + OneLine(network->GetName()) + "\": background picture \"" +
                                    OneLine(network->BackgroundFilename) + "\" and its size " +
                                    std::to_string(network->BackgroundWidth) + " x " +
                                    std::to_string(network->BackgroundHeight));
    return found;
}

}  // namespace

std::vector<TUncarriedValue> FindUncarriedValues(TXMLFile& file)
{
    return CollectAll(file, {}).values;
}

bool ConfirmUncarriedValues(TXMLFile& file, const std::vector<const TMNetwork*>& networks)
{
    const TFound found = CollectAll(file, networks);
    if (found.values.empty() && found.objects.empty())
        return true;
    std::string text;
    if (!found.values.empty()) {
        text += std::string("The old-style WQX file cannot hold these values (they contain \"<\", \">\" or a line "
                            "break):") +
                kCrLf;
        for (const TUncarriedValue& value : found.values)
            text += "  " + value.Name + kCrLf;
    }
    if (!found.objects.empty()) {
        text += std::string("The old-style WQX file cannot hold these objects:") + kCrLf;
        for (const std::string& object : found.objects)
            text += "  " + object + kCrLf;
    }
    const std::string without = found.values.empty()    ? "without these objects"
                                : found.objects.empty() ? "with these values left empty"
                                                        : "with these values left empty and without these objects";
    text += std::string("A WQXD file keeps them.") + kCrLf + "Click Yes to save the WQX file " + without +
            ", or No to save nothing.";
    if (!ConfirmYesNo(text, 1))
        return false;
    for (const TUncarriedValue& value : found.values)
        value.Attribute->Value.clear();
    return true;
}

}  // namespace wyx::OlderSystemFiles
