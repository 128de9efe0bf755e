/*
 * Turns a settings object and plain network structs into the XML text of a system file.
 * MonitoringSystemXml builds one document, has WriteSettings fill the settings part, then adds the
 * networks and serialises the whole; WriteMonitoringSystem passes that text on to be written. The
 * node variables are light handles into the same document, so appending through a copy changes the
 * one tree, and they are valid only while the document lives.
 */
#include "MonitorSystem.h"

#include <pugixml.hpp>

#include <sstream>

#include "files/XMLUtility.h"
#include "model/MMonitoringSettings.h"
#include "protocol/WYXConnection.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::test {

namespace {

// Adds a child element holding the text, which pugixml copies and escapes on saving. An empty text
// still leaves the element in place, and a text with a NUL inside is cut there.
void Text(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text().set(text.c_str());
}

// Taking the node by value is enough to fill the caller's element. Numbers are written in decimal,
// flags as "true" or "false", and commands, conditions and action types as their text forms rather
// than their numeric values.
void WriteSettings(pugi::xml_node node, const TMMonitoringSettings& s)
{
    Text(node, "cycleDelay", std::to_string(s.CycleDelay));
    Text(node, "msgDelay", std::to_string(s.MsgDelay));
    Text(node, "retryCount", std::to_string(s.RetryCount));
    Text(node, "dataCacheSize", std::to_string(s.DataCacheSize));
    Text(node, "online", s.Online ? "true" : "false");
    Text(node, "anycast", s.Anycast ? "true" : "false");
    Text(node, "logDir", s.LogDir);
    Text(node, "actionPrefix", s.ActionPrefix);
    Text(node, "alarmPrefix", s.AlarmPrefix);
    Text(node, "commPrefix", s.CommPrefix);
    Text(node, "triggePrefix", s.TriggerPrefix);
    // The list elements here and below are added before their loops, so an empty list leaves an
    // empty element and not a missing one.
    pugi::xml_node ids = node.append_child("polledIds");
    for (WyxId id : s.PolledIDs)
        Text(ids, "polledId", WyxIdToString(id));
    pugi::xml_node polls = node.append_child("pollList");
    for (const TMPollItem& item : s.GetPollList()) {
        pugi::xml_node p = polls.append_child("pollItem");
        // The id element of a poll item takes its NetworkID, unlike triggers and actions, whose id
        // is their own object ID.
        Text(p, "id", item.NetworkID);
        Text(p, "networkName", item.NetworkName);
        Text(p, "masterPort", item.MasterPort);
        Text(p, "targetId", item.TargetID);
        Text(p, "wyxId", WyxIdToString(item.WYXID));
        Text(p, "commandType", TWYXIdentifiers::CommandToText(static_cast<char>(item.CommandType)));
        Text(p, "value", item.Value);
        Text(p, "timeout", std::to_string(item.Timeout));
        Text(p, "retryCount", std::to_string(item.RetryCount));
        Text(p, "directIP", item.DirectIP ? "true" : "false");
    }
    pugi::xml_node triggers = node.append_child("triggerList");
    for (const TMTrigger& t : s.TriggerList) {
        pugi::xml_node p = triggers.append_child("trigger");
        Text(p, "id", t.GetObjectId());
        Text(p, "targetId", t.TargetID);
        Text(p, "threshold", t.Threshold);
        Text(p, "condition", TriggerConditionToText(t.Condition));
        Text(p, "name", t.Name);
        Text(p, "wyxId", WyxIdToString(t.WYXID));
        Text(p, "IsAlarm", t.IsAlarm ? "true" : "false");
    }
    pugi::xml_node actions = node.append_child("actionList");
    for (const auto& a : s.ActionList) {
        pugi::xml_node p = actions.append_child("action");
        Text(p, "id", a->GetObjectId());
        Text(p, "name", a->GetName());
        Text(p, "type", ActionTypeToText(a->GetType()));
        // The list holds actions through a common base, so the fields of one kind are reached by a
        // cast. An action of another kind gets just its id, name and type.
        if (auto* shell = dynamic_cast<const TMShellAction*>(a.get())) {
            Text(p, "command", shell->GetCommand());
            Text(p, "parameters", shell->GetParameters());
        } else if (auto* file = dynamic_cast<const TMWriteToFileAction*>(a.get())) {
            Text(p, "fileName", file->GetFilename());
            Text(p, "output", file->GetOutput());
        }
    }
    pugi::xml_node map = node.append_child("triggerToActionMap");
    // Each pair becomes one mapItem that refers to the id elements written above. Nothing checks
    // that the trigger or the action is in its list, so an unmatched ID goes into the file as
    // given.
    for (const auto& [trigger, action] : s.TriggerToActionMap) {
        pugi::xml_node p = map.append_child("mapItem");
        Text(p, "triggerId", trigger);
        Text(p, "actionId", action);
    }
}

}  // namespace

// IDs and addresses are taken as the caller gives them, with no check for duplicates or
// references, so the result is as consistent as the structs passed in.
std::string MonitoringSystemXml(const TMMonitoringSettings& settings, const std::vector<TMonNetwork>& networks)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("zorvaXml");
    pugi::xml_node system = root.append_child("system");
    Text(system, "systemName", "Test plant");
    WriteSettings(system.append_child("monitoringSettings"), settings);
    pugi::xml_node nets = system.append_child("networks");
    for (const TMonNetwork& n : networks) {
        pugi::xml_node net = nets.append_child("network");
        Text(net, "id", n.id);
        Text(net, "name", n.name);
        Text(net, "netId", n.netId);
        Text(net, "masterId", n.masterId);
        Text(net, "redundantNetId", n.redundantNetId);
        Text(net, "MasterAddress", std::to_string(n.masterAddress));
        // The size depends on the file name: a width of 800 with no picture named is dropped.
        if (!n.backgroundFile.empty()) {
            Text(net, "BackgroundFilename", n.backgroundFile);
            Text(net, "BackgroundWidth", std::to_string(n.backgroundWidth));
            Text(net, "BackgroundHeight", std::to_string(n.backgroundHeight));
        }
        // The description is read into a connection object and written back by its ToText, so the
        // file gets the form that class produces and not the short text of the test.
        if (!n.connection.empty()) {
            TWYXConnection connection;
            connection.SetDescription(n.connection);
            Text(net, "connectionSettings", connection.ToText());
        }
        // Unlike links, this element is written for a network without modems too.
        pugi::xml_node modems = net.append_child("modems");
        for (const TMonModem& m : n.modems) {
            pugi::xml_node modem = modems.append_child("modem");
            Text(modem, "id", m.id);
            Text(modem, "name", m.name);
            Text(modem, "coordX", std::to_string(m.x));
            Text(modem, "coordY", std::to_string(m.y));
            Text(modem, "Address", std::to_string(m.address));
        }
        // Two cases are kept apart here: withLinks with no pairs gives an empty links element,
        // while false gives none and ignores any pairs in n.links.
        if (n.withLinks) {
            pugi::xml_node links = net.append_child("links");
            // Both ends are modem IDs as in the modem elements above. A link to a modem that is
            // not listed is written all the same.
            for (const auto& [a, b] : n.links) {
                pugi::xml_node link = links.append_child("link");
                Text(link, "modem1Id", a);
                Text(link, "modem2Id", b);
            }
        }
    }
    // The document has no declaration node of its own, so pugixml puts a default XML declaration
    // in front. Nested elements are indented by two spaces.
    std::ostringstream out;
    document.save(out, "  ");
    return out.str();
}

std::string WriteMonitoringSystem(const std::string& path, const TMMonitoringSettings& settings,
                                  const std::vector<TMonNetwork>& networks)
{
    // The path is handed back unchanged, so a test can use the call directly as an argument.
    XMLUtility::writeProtectedFile(path, MonitoringSystemXml(settings, networks));
    return path;
}

}  // namespace wyx::test
