// The values an older XML file cannot hold: found in the tree about to be written, named for the
// person by object and field, and emptied only when the person agrees.

#include <set>
#include <string>
#include <vector>

#include "files/OlderSystemFiles.h"
#include "foundation/Dialogs.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WYXIds.h"
#include "foundation/XMLFile.h"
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

void Collect(TQVXMLNode& node, uint32_t index, const std::string& path, std::vector<TUncarriedValue>& found)
{
    const std::string label = Label(node, index);
    const std::string here = label.empty() ? path : path.empty() ? label : path + ", " + label;
    for (uint32_t i = 0; i < node.GetAttributeCount(); ++i) {
        TXMLAttribute* attribute = node.GetAttribute(i);
        if (attribute && !CarriesValue(attribute->Value))
            found.push_back({attribute, (here.empty() ? std::string() : here + ": ") + attribute->Name});
    }
    for (uint32_t i = 0; i < node.GetChildCount(); ++i)
        if (TQVXMLNode* child = node.GetChild(i))
            Collect(*child, i, here, found);
}

}  // namespace

std::vector<TUncarriedValue> FindUncarriedValues(TXMLFile& file)
{
    std::vector<TUncarriedValue> found;
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i)
        if (TQVXMLNode* node = file.GetNode(i))
            Collect(*node, i, {}, found);
    return found;
}

bool ConfirmUncarriedValues(TXMLFile& file)
{
    const std::vector<TUncarriedValue> found = FindUncarriedValues(file);
    if (found.empty())
        return true;
    std::string text = std::string("The old-style WQX file cannot hold these values (they contain \"<\", "
                                   "\">\" or a line break):") +
                       kCrLf;
    for (const TUncarriedValue& value : found)
        text += "  " + value.Name + kCrLf;
    text += std::string("A WQXD file keeps them.") + kCrLf +
            "Click Yes to save the WQX file with these values left empty, or No to save nothing.";
    if (!ConfirmYesNo(text, 1))
        return false;
    for (const TUncarriedValue& value : found)
        value.Attribute->Value.clear();
    return true;
}

}  // namespace wyx::OlderSystemFiles
