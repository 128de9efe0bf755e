// The monitoring settings' part of the element walk: the settings, polled IDs, poll items,
// triggers, actions and the trigger-to-action map.

#include <charconv>

#include "files/SystemFileFormat.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "foundation/WYXIds.h"
#include "model/MAction.h"
#include "model/MMonitoringSettings.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;
namespace L = XmlLevel;

// Has internal linkage, so it does not clash with the function of the same name in the other half
// of the walk. Zero gives "0", not an empty text, and the 24 characters are enough for any 64-bit
// integer.
template <typename T>
std::string Number(T value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Single values come first, then the five lists. The element itself is at level 2, its values and
// list containers at level 3, the list items at level 4 and the children of an item at level 5. A
// list without items still gets its container, so the set of children does not depend on the
// content.
void TSystemFileWalker::writeMonitoringSettings(TMMonitoringSettings& s)
{
    const int c = L::kSettingsChild;
    sink_.Open(L::kSystemChild, N::monitoringSettings);
    sink_.Scalar(c, N::cycleDelay, Number(static_cast<uint32_t>(s.CycleDelay)));
    sink_.Scalar(c, N::msgDelay, Number(static_cast<uint32_t>(s.MsgDelay)));
    sink_.Scalar(c, N::retryCount, Number(static_cast<uint16_t>(s.RetryCount)));
    sink_.Scalar(c, N::dataCacheSize, Number(static_cast<uint32_t>(s.DataCacheSize)));
    sink_.Scalar(c, N::advanced, XMLUtility::boolToText(s.Advanced));
    sink_.Scalar(c, N::logDir, s.LogDir);
    sink_.Scalar(c, N::online, XMLUtility::boolToText(s.Online));
    sink_.Scalar(c, N::anycast, XMLUtility::boolToText(s.Anycast));
    // Stored as a number, unlike a poll item's commandType, which is stored as text. Renumbering
    // the modes would therefore change what existing files mean.
    sink_.Scalar(c, N::preferredCommandMode, Number(static_cast<int32_t>(s.PreferredCommandMode)));
    sink_.Scalar(c, N::useCustomConnections, XMLUtility::boolToText(s.UseCustomConnections));
    sink_.Scalar(c, N::actionPrefix, s.ActionPrefix);
    sink_.Scalar(c, N::alarmPrefix, s.AlarmPrefix);
    sink_.Scalar(c, N::commPrefix, s.CommPrefix);
    sink_.Scalar(c, N::triggePrefix, s.TriggerPrefix);
    sink_.Scalar(c, N::settingsShown, XMLUtility::boolToText(s.SettingsShown));

    sink_.Open(c, N::polledIds);
    for (uint16_t id : s.PolledIDs)
        writePolledId(id);
    sink_.Close(c, N::polledIds);
    sink_.Open(c, N::pollList);
    for (const TMPollItem& item : s.PollList)
        writePollItem(item);
    sink_.Close(c, N::pollList);
    sink_.Open(c, N::triggerList);
    for (const TMTrigger& trigger : s.TriggerList)
        writeTrigger(trigger);
    sink_.Close(c, N::triggerList);
    // Actions are reached through pointers because they are of different classes; writeAction
    // finds out which.
    sink_.Open(c, N::actionList);
    for (const auto& action : s.ActionList)
        writeAction(*action);
    sink_.Close(c, N::actionList);
    // Comes after the two lists it joins. Each pair of the map becomes a mapItem of its own.
    sink_.Open(c, N::triggerToActionMap);
    for (const auto& [triggerId, actionId] : s.TriggerToActionMap)
        writeMapItem(triggerId, actionId);
    sink_.Close(c, N::triggerToActionMap);
    sink_.Close(L::kSystemChild, N::monitoringSettings);
}

// The id goes through WyxIdToString and not Number, so it has the same text form as the wyxId of
// poll items and triggers.
void TSystemFileWalker::writePolledId(uint16_t id)
{
    sink_.Scalar(L::kListItem, N::polledId, WyxIdToString(id));
}

// The id element holds the network's id, not one of the poll item itself, and networkName stands
// beside it as text.
void TSystemFileWalker::writePollItem(const TMPollItem& item)
{
    const int c = L::kItemChild;
    sink_.Open(L::kListItem, N::pollItem);
    sink_.Scalar(c, N::id, item.NetworkID);
    sink_.Scalar(c, N::networkName, item.NetworkName);
    sink_.Scalar(c, N::masterPort, item.MasterPort);
    sink_.Scalar(c, N::targetId, item.TargetID);
    sink_.Scalar(c, N::wyxId, WyxIdToString(item.WYXID));
    sink_.Scalar(c, N::commandType, TWYXIdentifiers::CommandToText(item.CommandType));
    sink_.Scalar(c, N::value, item.Value);
    sink_.Scalar(c, N::timeout, Number(static_cast<uint32_t>(item.Timeout)));
    // The item's own retry count, apart from the one in the general settings.
    sink_.Scalar(c, N::retryCount, Number(static_cast<uint16_t>(item.RetryCount)));
    sink_.Scalar(c, N::directIP, XMLUtility::boolToText(item.DirectIP));
    sink_.Close(L::kListItem, N::pollItem);
}

// The condition is stored as text, so the order of its enumeration can change without touching the
// files, as long as the texts stay the same.
void TSystemFileWalker::writeTrigger(const TMTrigger& trigger)
{
    const int c = L::kItemChild;
    sink_.Open(L::kListItem, N::trigger);
    sink_.Scalar(c, N::id, trigger.ObjectId);
    sink_.Scalar(c, N::targetId, trigger.TargetID);
    sink_.Scalar(c, N::threshold, trigger.Threshold);
    sink_.Scalar(c, N::condition, TriggerConditionToText(trigger.Condition));
    sink_.Scalar(c, N::name, trigger.Name);
    sink_.Scalar(c, N::wyxId, WyxIdToString(trigger.WYXID));
    sink_.Scalar(c, N::IsAlarm, XMLUtility::boolToText(trigger.IsAlarm));
    sink_.Close(L::kListItem, N::trigger);
}

// Writes id, name and type for any action, then the children of its kind. An email action gets six
// in all: id, name, type, recipient, subject and body. An action of none of the tested classes
// ends after the first three.
void TSystemFileWalker::writeAction(TMAction& action)
{
    const int c = L::kItemChild;
    sink_.Open(L::kListItem, N::action);
    sink_.Scalar(c, N::id, action.ObjectId);
    sink_.Scalar(c, N::name, action.GetName());
    sink_.Scalar(c, N::type, ActionTypeToText(action.GetType()));
    // A pointer dynamic_cast gives null when the class does not fit, and the next one is tried.
    // The first fit wins, so a class derived from one of these would have to be tested before its
    // base. The type text comes from GetType, not from this choice, so the two must agree.
    if (auto* shell = dynamic_cast<TMShellAction*>(&action)) {
        sink_.Scalar(c, N::command, shell->GetCommand());
        sink_.Scalar(c, N::parameters, shell->GetParameters());
    } else if (auto* email = dynamic_cast<TMEmailAction*>(&action)) {
        sink_.Scalar(c, N::recipient, email->GetRecipient());
        sink_.Scalar(c, N::subject, email->GetSubject());
        sink_.Scalar(c, N::body, email->GetBody());
    } else if (auto* operation = dynamic_cast<TMOperationAction*>(&action)) {
        sink_.Scalar(c, N::data, operation->GetOperationData());
    } else if (auto* file = dynamic_cast<TMWriteToFileAction*>(&action)) {
        sink_.Scalar(c, N::fileName, file->GetFilename());
        sink_.Scalar(c, N::output, file->GetOutput());
        sink_.Scalar(c, N::description, file->GetDescription());
    } else if (auto* ovent = dynamic_cast<TMOVentAction*>(&action)) {
        // The same element name as for an operation action; only the type text separates the two
        // in the file.
        sink_.Scalar(c, N::data, ovent->GetPacketData());
    }
    sink_.Close(L::kListItem, N::action);
}

// Writes the two ids as given, without checking that the lists contain such a trigger or action.
void TSystemFileWalker::writeMapItem(const std::string& triggerId, const std::string& actionId)
{
    sink_.Open(L::kListItem, N::mapItem);
    sink_.Scalar(L::kItemChild, N::triggerId, triggerId);
    sink_.Scalar(L::kItemChild, N::actionId, actionId);
    sink_.Close(L::kListItem, N::mapItem);
}

}  // namespace wyx
