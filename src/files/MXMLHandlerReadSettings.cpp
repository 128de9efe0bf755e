// The monitoring settings' part of the document reader: settings, polled IDs, poll items,
// triggers, actions and the trigger-to-action map.

#include "files/MXMLHandler.h"
#include "files/SystemFileFormat.h"
#include "files/XMLUtility.h"
#include "model/MAction.h"
#include "model/MMonitoringSettings.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;
using XMLUtility::getSubnode;
using XMLUtility::getSubnodeText;
using XMLUtility::readBool;

// Children of a list container that are items: elements of exactly that name.
template <typename Fn>
void ForEachItem(const pugi::xml_node& container, const char* itemName, Fn&& fn)
{
    // Comments, white space and elements of other names are passed over, and a container without
    // children gives no calls. Only direct children count, not deeper descendants of the same
    // name.
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::string_view(child.name()) == itemName)
            fn(child);
}

}  // namespace

// Fills a new object element by element. An exception from any read frees the half-filled settings
// through the unique_ptr, so a caller gets either the complete settings or none.
std::unique_ptr<TMMonitoringSettings> MXMLHandler::parseMonitoringSettings(const pugi::xml_node& node)
{
    auto s = std::make_unique<TMMonitoringSettings>();
    s->SetCycleDelay(XMLUtility::readUnsigned(node, N::cycleDelay, 1));
    s->SetMsgDelay(XMLUtility::readUnsigned(node, N::msgDelay, 3));
    s->SetRetryCount(XMLUtility::readUnsigned16(node, N::retryCount, 5));
    s->SetDataCacheSize(XMLUtility::readUnsigned(node, N::dataCacheSize, 600));
    s->SetAdvanced(readBool(node, N::advanced));
    s->SetOnline(readBool(node, N::online));
    s->SetAnycast(readBool(node, N::anycast));
    s->SetSettingsShown(readBool(node, N::settingsShown));
    s->SetUseCustomConnections(readBool(node, N::useCustomConnections));
    s->SetPreferredCommandMode(XMLUtility::readSigned(node, N::preferredCommandMode, 0));
    // A log folder or prefix that could lead out of the log folder is not taken: the
    // constructor's value stays.
    const std::string folder = getSubnodeText(node, N::logDir);
    // The refused name is handed to the settings object and reading goes on, so a bad folder does
    // not make the whole file unreadable.
    if (TMMonitoringSettings::IsSafeLogFolder(folder))
        s->SetLogDir(folder);
    else
        s->NoteRefusedLogFolder(folder);
    // Pairs each element name with the field it fills, so that one loop applies the same test to
    // all four. The pointers lead into the object held by s, which outlives the loop. Each prefix
    // is judged alone: a refused alarm prefix leaves the other three to be taken.
    const std::pair<const char*, std::string*> prefixes[] = {
        {N::actionPrefix, &s->ActionPrefix},
        {N::alarmPrefix, &s->AlarmPrefix},
        {N::commPrefix, &s->CommPrefix},
        {N::triggePrefix, &s->TriggerPrefix},
    };
    for (const auto& [name, field] : prefixes) {
        const std::string prefix = getSubnodeText(node, name);
        if (TMMonitoringSettings::IsSafeLogPrefix(prefix))
            *field = prefix;
        else
            s->NoteRefusedLogPrefix(prefix);
    }

    // Each polledId element adds one entry in file order, even when its text yields ID 0 or
    // repeats an earlier ID.
    ForEachItem(getSubnode(node, N::polledIds), N::polledId, [&](const pugi::xml_node& item) {
        s->PolledIDs.push_back(XMLUtility::wyxIdOrZero(item.text().get()));
    });
    ForEachItem(getSubnode(node, N::pollList), N::pollItem,
                [&](const pugi::xml_node& item) { s->AddPollItem(parsePollItem(item)); });
    ForEachItem(getSubnode(node, N::triggerList), N::trigger,
                [&](const pugi::xml_node& item) { s->AddTrigger(parseTrigger(item)); });
    // parseAction returns an owning pointer, which passes straight on to the settings; poll items
    // and triggers are handed over as plain values.
    ForEachItem(getSubnode(node, N::actionList), N::action,
                [&](const pugi::xml_node& item) { s->AddAction(parseAction(item)); });
    // The map ties triggers to actions by their ID texts, not by position. Both lists are filled
    // by now, so an ID can already be matched to its object.
    ForEachItem(getSubnode(node, N::triggerToActionMap), N::mapItem, [&](const pugi::xml_node& item) {
        s->AddMapItem(getSubnodeText(item, N::triggerId), getSubnodeText(item, N::actionId));
    });
    // Has to stay the last step: a snapshot taken earlier would lack whatever is read after it.
    s->TakeSnapshot();
    return s;
}

TMPollItem MXMLHandler::parsePollItem(const pugi::xml_node& node)
{
    TMPollItem item;
    // The element named id holds the network's ID here, not an ID of the poll item itself.
    item.NetworkID = getSubnodeText(node, N::id);
    item.NetworkName = getSubnodeText(node, N::networkName);
    item.MasterPort = getSubnodeText(node, N::masterPort);
    item.TargetID = getSubnodeText(node, N::targetId);
    item.CommandType = TWYXIdentifiers::TextToCommand(getSubnodeText(node, N::commandType));
    item.WYXID = XMLUtility::readWyxId(node, N::wyxId);
    item.Value = getSubnodeText(node, N::value);
    item.Timeout = XMLUtility::readUnsigned(node, N::timeout, 5000);
    // Read with the 16-bit reader, like the retry count of the settings, while the timeout uses
    // the wider one.
    item.RetryCount = XMLUtility::readUnsigned16(node, N::retryCount, 5);
    item.DirectIP = readBool(node, N::directIP);
    return item;
}

// The threshold stays text as in the file; only the condition is converted. ObjectId is what the
// trigger-to-action map refers to, so it must be taken over unchanged.
TMTrigger MXMLHandler::parseTrigger(const pugi::xml_node& node)
{
    TMTrigger trigger;
    trigger.ObjectId = getSubnodeText(node, N::id);
    trigger.TargetID = getSubnodeText(node, N::targetId);
    trigger.Threshold = getSubnodeText(node, N::threshold);
    trigger.Condition = TextToTriggerCondition(getSubnodeText(node, N::condition));
    trigger.Name = getSubnodeText(node, N::name);
    trigger.WYXID = XMLUtility::readWyxId(node, N::wyxId);
    trigger.IsAlarm = readBool(node, N::IsAlarm);
    return trigger;
}

// The type decides which class is built and which elements are read. Type 1, for example, gives an
// e-mail action and reads recipient, subject and body; a command element in the same node would be
// ignored. The fields of the class are set through the concrete pointer before it moves into the
// base pointer, and what all actions share is set once after the switch.
std::unique_ptr<TMAction> MXMLHandler::parseAction(const pugi::xml_node& node)
{
    const int type = TextToActionType(getSubnodeText(node, N::type));
    std::unique_ptr<TMAction> action;
    switch (type) {
    case 0: {
        auto shell = std::make_unique<TMShellAction>();
        shell->SetCommand(getSubnodeText(node, N::command));
        shell->SetParameters(getSubnodeText(node, N::parameters));
        action = std::move(shell);
        break;
    }
    case 1: {
        auto email = std::make_unique<TMEmailAction>();
        email->SetRecipient(getSubnodeText(node, N::recipient));
        email->SetSubject(getSubnodeText(node, N::subject));
        email->SetBody(getSubnodeText(node, N::body));
        action = std::move(email);
        break;
    }
    case 2: {
        // Types 2 and 4 both read the element named data, but into different classes and fields,
        // so the type alone tells how that text is used.
        auto operation = std::make_unique<TMOperationAction>();
        operation->SetOperationData(getSubnodeText(node, N::data));
        action = std::move(operation);
        break;
    }
    case 3: {
        auto file = std::make_unique<TMWriteToFileAction>();
        file->SetFilename(getSubnodeText(node, N::fileName));
        file->SetOutput(getSubnodeText(node, N::output));
        action = std::move(file);
        break;
    }
    case 4: {
        auto ovent = std::make_unique<TMOVentAction>();
        ovent->SetPacketData(getSubnodeText(node, N::data));
        action = std::move(ovent);
        break;
    }
    default:
        // A type outside 0 to 4 still gives an action, a plain one with name, ID and type. It is
        // not dropped, so map entries naming its ID keep their counterpart.
        action = std::make_unique<TMAction>();
    }
    action->SetName(getSubnodeText(node, N::name));
    action->ObjectId = getSubnodeText(node, N::id);
    // Stores the number that chose the class, so the two agree; in the default case the unmatched
    // number itself is kept.
    action->SetType(type);
    return action;
}

}  // namespace wyx
