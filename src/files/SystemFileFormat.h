/*
 * Holds compile-time text only, shared by both halves of the element walk and by the load. The
 * walk passes a name from Names straight to its sink, whose calls take a const char*, and the load
 * hands the same constants to getSubnode and getSubnodeText, so both sides change spelling
 * together. Files already stored keep the old spelling, so a changed name no longer finds their
 * elements. A name does not identify an element by itself: id, name and value occur under several
 * parents, and the place in the tree tells what they belong to.
 */
#pragma once
// The vocabulary of the current system file: the container's key and tag, the element and
// attribute names, the two format versions. Readers and writers take every name from here.

#include <string_view>

namespace wyx::SystemFileFormat {

// Key and tag of every container of the system-file family: current and older system files,
// single network and modem files. Files written with other values cannot be read, and the
// reverse, so these never change.
inline constexpr std::string_view kKey = "zWyx7Sf2";
inline constexpr std::string_view kTag = "ZWYXSYSF";
// Level of the zlib stream inside the container.
inline constexpr int kCompressionLevel = 8;

// The fileInfo element: the version each writer marks its files with. Readers ignore it.
inline constexpr std::string_view kDocumentFormatVersion = "2.0.2";
// Fixed text that belongs to the version above it, not the time of a save.
inline constexpr std::string_view kDocumentFormatModTime = "2012-08-22 14:23:44";
// The string writer has a pair of its own, so the mark in a file tells which of the two writers
// made it.
inline constexpr std::string_view kStringFormatVersion = "2.0.3";
inline constexpr std::string_view kStringFormatModTime = "2016-05-02 15:08:59";
inline constexpr std::string_view kContentVersion = "N/A";

// The text of a boolean value, in lower case as stored files hold it.
inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";

namespace Names {
// Document and file information.
inline constexpr const char* zorvaXml = "zorvaXml";
inline constexpr const char* fileInfo = "fileInfo";
// XML names are case-sensitive, so the capitals here, and in IsAlarm, MasterAddress, Address and
// the Background names, must stay although their neighbours begin in lower case.
inline constexpr const char* FormatVersion = "FormatVersion";
inline constexpr const char* FormatModTime = "FormatModTime";
inline constexpr const char* ContentVersion = "ContentVersion";
inline constexpr const char* ContentModTime = "ContentModTime";
// Shared by several elements.
inline constexpr const char* id = "id";
inline constexpr const char* name = "name";
inline constexpr const char* value = "value";
// Text of an identifier in poll items, triggers and properties. In a trigger or a property it
// stands beside id, which is the object's own id, so the two must not be swapped.
inline constexpr const char* wyxId = "wyxId";
inline constexpr const char* targetId = "targetId";
// Occurs in two places with separate values: directly under the monitoring settings and in a poll
// item.
inline constexpr const char* retryCount = "retryCount";
inline constexpr const char* online = "online";
inline constexpr const char* needsSync = "needsSync";
inline constexpr const char* filterSet = "filterSet";
// Networks and modems use this name, while the monitoring settings use settingsShown; the one
// letter between them keeps them two different elements.
inline constexpr const char* settingShown = "settingShown";
inline constexpr const char* connectionSettings = "connectionSettings";
// System.
inline constexpr const char* system = "system";
inline constexpr const char* systemName = "systemName";
inline constexpr const char* networks = "networks";
// Monitoring settings.
inline constexpr const char* monitoringSettings = "monitoringSettings";
inline constexpr const char* cycleDelay = "cycleDelay";
inline constexpr const char* msgDelay = "msgDelay";
inline constexpr const char* dataCacheSize = "dataCacheSize";
inline constexpr const char* advanced = "advanced";
inline constexpr const char* logDir = "logDir";
inline constexpr const char* anycast = "anycast";
inline constexpr const char* preferredCommandMode = "preferredCommandMode";
inline constexpr const char* useCustomConnections = "useCustomConnections";
inline constexpr const char* actionPrefix = "actionPrefix";
inline constexpr const char* alarmPrefix = "alarmPrefix";
inline constexpr const char* commPrefix = "commPrefix";
inline constexpr const char* triggePrefix = "triggePrefix";  // spelt so in every stored file
inline constexpr const char* settingsShown = "settingsShown";
// The list and its item differ by one letter: polledIds is the container of the polledId elements.
inline constexpr const char* polledIds = "polledIds";
inline constexpr const char* polledId = "polledId";
inline constexpr const char* pollList = "pollList";
inline constexpr const char* pollItem = "pollItem";
inline constexpr const char* triggerList = "triggerList";
inline constexpr const char* trigger = "trigger";
inline constexpr const char* actionList = "actionList";
inline constexpr const char* action = "action";
inline constexpr const char* triggerToActionMap = "triggerToActionMap";
inline constexpr const char* mapItem = "mapItem";
// triggerId and actionId refer to entries of triggerList and actionList, so a mapItem joins the
// two lists without repeating their content.
inline constexpr const char* triggerId = "triggerId";
inline constexpr const char* actionId = "actionId";
// Poll item.
inline constexpr const char* networkName = "networkName";
inline constexpr const char* masterPort = "masterPort";
inline constexpr const char* commandType = "commandType";
inline constexpr const char* timeout = "timeout";
inline constexpr const char* directIP = "directIP";
// Trigger.
inline constexpr const char* threshold = "threshold";
inline constexpr const char* condition = "condition";
inline constexpr const char* IsAlarm = "IsAlarm";
// Action.
inline constexpr const char* type = "type";
// Which of these elements an action has depends on its kind: command and parameters for a shell
// action, recipient, subject and body for an email, fileName, output and description for one that
// writes to a file.
inline constexpr const char* command = "command";
inline constexpr const char* parameters = "parameters";
inline constexpr const char* recipient = "recipient";
inline constexpr const char* subject = "subject";
inline constexpr const char* body = "body";
// Written by two kinds of action, the operation and the OVent one; the type element before it
// tells them apart.
inline constexpr const char* data = "data";
inline constexpr const char* fileName = "fileName";
inline constexpr const char* output = "output";
inline constexpr const char* description = "description";
// Network.
inline constexpr const char* network = "network";
inline constexpr const char* netId = "netId";
inline constexpr const char* settingsImported = "settingsImported";
inline constexpr const char* netIdSelected = "netIdSelected";
inline constexpr const char* modemNumber = "modemNumber";
inline constexpr const char* iconSize = "iconSize";
inline constexpr const char* frequency = "frequency";
inline constexpr const char* redundantNetId = "redundantNetId";
inline constexpr const char* commAddress = "commAddress";
inline constexpr const char* BackgroundFilename = "BackgroundFilename";
inline constexpr const char* BackgroundWidth = "BackgroundWidth";
inline constexpr const char* BackgroundHeight = "BackgroundHeight";
inline constexpr const char* BackgroundAspectRatio = "BackgroundAspectRatio";
inline constexpr const char* topology = "topology";
inline constexpr const char* topologySettings = "topologySettings";
// Empty when the network has no master; MasterAddress is then 0.
inline constexpr const char* masterId = "masterId";
inline constexpr const char* MasterAddress = "MasterAddress";
// Wraps a single modem element of the same form as those under modems, since one method writes
// both.
inline constexpr const char* prototypeModem = "prototypeModem";
inline constexpr const char* modems = "modems";
inline constexpr const char* links = "links";
// Modem.
inline constexpr const char* modem = "modem";
inline constexpr const char* model = "model";
inline constexpr const char* role = "role";
inline constexpr const char* serial = "serial";
inline constexpr const char* coordX = "coordX";
inline constexpr const char* coordY = "coordY";
inline constexpr const char* syncState = "syncState";
inline constexpr const char* lastSync = "lastSync";
inline constexpr const char* broadcastTerminalAddress = "broadcastTerminalAddress";
inline constexpr const char* broadcastRoute = "broadcastRoute";
inline constexpr const char* Address = "Address";
// The one container that goes through the sink's OpenMaybeEmpty; the other lists are opened and
// closed in the ordinary way even with no items.
inline constexpr const char* terminalList = "terminalList";
inline constexpr const char* terminal = "terminal";
inline constexpr const char* propertyList = "propertyList";
// Property.
inline constexpr const char* property = "property";
inline constexpr const char* lastSeen = "lastSeen";
// All in lower case, unlike its neighbours lastSeen and receivedCount.
inline constexpr const char* undovalue = "undovalue";
inline constexpr const char* receivedCount = "receivedCount";
// Link.
inline constexpr const char* link = "link";
inline constexpr const char* modem1Id = "modem1Id";
inline constexpr const char* modem2Id = "modem2Id";
inline constexpr const char* labelPropertyId = "labelPropertyId";
}  // namespace Names

}  // namespace wyx::SystemFileFormat
