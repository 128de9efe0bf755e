// The "MonitoringSettings" element. Stored files spell three names as they were first written:
// "ActionPrefix " ends with a blank, "TriggePrefix" misses an r, and the map items' "Trigger ID"
// and "Action ID" hold a blank. They are kept so.

#include <algorithm>

#include "foundation/QVXMLNode.h"
#include "model/MMonitoringSettings.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

// Turns the monitoring settings into their XML element and back, and checks the log folder and
// prefixes that a file gives. WriteXML alone lays out the element; ToXMLText and SaveToXML both go
// through it, so the compared and the saved text have the same form. LoadFromXML clears the
// settings, reads the attributes, then the lists, and takes the snapshot last. A refused folder or
// prefix does not stop the load but leaves a message in LoadWarnings.
constexpr const char* kElementName = "MonitoringSettings";
constexpr const char* kActionPrefixName = "ActionPrefix ";
constexpr const char* kTriggerPrefixName = "TriggePrefix";

// A negative value is written in its 32-bit unsigned form, for example -1 as 4294967295.
std::string Unsigned(int64_t value)
{
    return std::to_string(static_cast<uint32_t>(value));
}

std::string Signed(int32_t value)
{
    return std::to_string(value);
}

// A flag is set only by the text 1; anything else, a text that is no number included, clears it.
bool FlagFromText(const std::string& text)
{
    return StrToIntDef(text, 0) == 1;
}

}  // namespace

// Looks at each step between slashes of either kind: "logs/../x" is refused at its second step,
// while "logs/a..b/" passes because the dots are only part of a name. An empty path passes.
bool TMMonitoringSettings::IsSafeLogFolder(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? path.size() : end;
        if (path.compare(start, stop - start, "..") == 0 && stop - start == 2)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// Stricter than the folder check: two dots are refused anywhere in the text, so "a..b" fails here.
bool TMMonitoringSettings::IsSafeLogPrefix(const std::string& prefix)
{
    return prefix.find_first_of("/\\") == std::string::npos && prefix.find("..") == std::string::npos;
}

std::string TMMonitoringSettings::ToXMLText() const
{
    TQVXMLNode node;
    WriteXML(&node);
    node.Name = kElementName;
    return node.ToText();
}

// A setting left out here would be neither saved nor noticed by IsModified, which compares the
// texts built from these calls.
void TMMonitoringSettings::WriteXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    node->AddAttribute("CycleDelay", Unsigned(CycleDelay));
    node->AddAttribute("MsgDelay", Unsigned(MsgDelay));
    node->AddAttribute("RetryCount", Unsigned(RetryCount));
    node->AddAttribute("DataCacheSize", Unsigned(DataCacheSize));
    node->AddAttribute("Advanced", Signed(Advanced));
    node->AddAttribute("LogDir", LogDir);
    node->AddAttribute("Online", Signed(Online));
    node->AddAttribute("Anycast", Signed(Anycast));
    node->AddAttribute("PreferredCommandMode", Signed(PreferredCommandMode));
    node->AddAttribute("UseCustomConnections", Signed(UseCustomConnections));
    node->AddAttribute(kActionPrefixName, ActionPrefix);
    node->AddAttribute("AlarmPrefix", AlarmPrefix);
    node->AddAttribute("CommPrefix", CommPrefix);
    node->AddAttribute(kTriggerPrefixName, TriggerPrefix);

    // The IDs become attributes of one shared name on a single node, which is why ReadLists goes
    // through them by position.
    TQVXMLNode* polled = node->AddChild("PolledIDs");
    for (const WyxId id : PolledIDs)
        polled->AddAttribute("PolledID", WyxIdToString(id));
    TQVXMLNode* pollList = node->AddChild("PollList");
    for (const TMPollItem& item : PollList)
        item.SaveToXML(pollList->AddChild("PollItem"));
    TQVXMLNode* triggers = node->AddChild("TriggerList");
    for (const TMTrigger& trigger : TriggerList)
        trigger.SaveToXML(triggers->AddChild("Trigger"));
    TQVXMLNode* actions = node->AddChild("ActionList");
    for (const auto& action : ActionList)
        action->SaveToXML(actions->AddChild("Action"));
    // Pairs come out by trigger ID and, within a trigger, in the order they were added. Reading
    // them back in this order keeps the order in which a trigger's actions run.
    TQVXMLNode* map = node->AddChild("TriggerToActionMap");
    for (const auto& [triggerId, actionId] : TriggerToActionMap) {
        TQVXMLNode* item = map->AddChild("MapItem");
        item->AddAttribute("Trigger ID", triggerId);
        item->AddAttribute("Action ID", actionId);
    }
}

void TMMonitoringSettings::SaveToXML(TQVXMLNode* node)
{
    if (!node)
        return;
    TQVXMLNode* target = node->Name == kElementName ? node : node->AddChild(kElementName);
    WriteXML(target);
    // The target should be empty before the write: WriteXML appends, so older content would enter
    // the snapshot but not the text IsModified builds.
    Snapshot = target->ToText();
}

void TMMonitoringSettings::LoadFromXML(TQVXMLNode* node)
{
    Clear();
    LoadWarnings.clear();
    if (!node)
        return;
    ReadAttributes(*node);
    ReadLists(*node);
    // Taken from the fields and not from the node, so corrected or refused values do not count as
    // a change. If ReadLists throws, the snapshot from Clear stays.
    Snapshot = ToXMLText();
}

void TMMonitoringSettings::ReadAttributes(const TQVXMLNode& node)
{
    // The current value stands in for an absent attribute, while the default given to StrToIntDef
    // covers a text that is no number. With a current RetryCount of 8, no attribute keeps 8 and
    // "x" gives 5.
    auto read = [&](const char* name, const std::string& current) {
        return node.GetAttributeValue(name, current);
    };
    const int32_t cycle = StrToIntDef(read("CycleDelay", Unsigned(CycleDelay)), 1);
    // A stored 0 is raised to 1 second, as is a message delay of 0 below.
    SetCycleDelay(cycle == 0 ? 1 : cycle);
    const int32_t message = StrToIntDef(read("MsgDelay", Unsigned(MsgDelay)), 3);
    SetMsgDelay(message == 0 ? 1 : message);
    SetRetryCount(static_cast<uint16_t>(StrToIntDef(read("RetryCount", Unsigned(RetryCount)), 5)));
    SetDataCacheSize(StrToIntDef(read("DataCacheSize", Unsigned(DataCacheSize)), 600));
    SetAdvanced(FlagFromText(read("Advanced", Signed(Advanced))));

    // Clear has already emptied LogDir, so a refused folder leaves none, not the one from before
    // the load.
    const std::string folder = read("LogDir", LogDir);
    if (!IsSafeLogFolder(folder))
        NoteRefusedLogFolder(folder);
    else
        SetLogDir(folder);

    SetOnline(FlagFromText(read("Online", Signed(Online))));
    SetAnycast(FlagFromText(read("Anycast", Signed(Anycast))));
    SetPreferredCommandMode(StrToIntDef(read("PreferredCommandMode", Signed(PreferredCommandMode)), 0));
    SetUseCustomConnections(FlagFromText(read("UseCustomConnections", Signed(UseCustomConnections))));

    const std::pair<const char*, std::string*> prefixes[] = {
        {kActionPrefixName, &ActionPrefix},
        {"AlarmPrefix", &AlarmPrefix},
        {"CommPrefix", &CommPrefix},
        {kTriggerPrefixName, &TriggerPrefix},
    };
    // Writes the fields directly because SetLogPrefix could open a message box in the middle of a
    // load; refusals are collected as warnings instead.
    for (const auto& [name, field] : prefixes) {
        const std::string prefix = read(name, *field);
        if (IsSafeLogPrefix(prefix))
            *field = prefix;
        else
            NoteRefusedLogPrefix(prefix);
    }
}

void TMMonitoringSettings::NoteRefusedLogFolder(const std::string& folder)
{
    LoadWarnings.push_back("The log folder \"" + folder +
                           "\" of the monitoring settings was ignored: it must not contain \"..\".");
}

void TMMonitoringSettings::NoteRefusedLogPrefix(const std::string& prefix)
{
    LoadWarnings.push_back("The log file prefix \"" + prefix +
                           "\" of the monitoring settings was ignored: a prefix must not "
                           "name a folder (\"/\", \"\\\" or \"..\").");
}

// A missing list element leaves its list empty, as Clear left it. The polled IDs are read first,
// so one that throws leaves the poll items, triggers, actions and map empty.
void TMMonitoringSettings::ReadLists(TQVXMLNode& node)
{
    if (const TQVXMLNode* polled = node.GetChildByName("PolledIDs")) {
        for (uint32_t i = 0; i < polled->GetAttributeCount(); ++i) {
            const TXMLAttribute* attribute = polled->GetAttribute(i);
            if (!attribute)
                continue;
            const WyxId id = StringToWyxId(attribute->Value);
            // Drops repeats and keeps the first place of each ID: 10, 12, 10 gives 10, 12.
            if (std::find(PolledIDs.begin(), PolledIDs.end(), id) == PolledIDs.end())
                PolledIDs.push_back(id);
        }
    }
    if (const TQVXMLNode* pollList = node.GetChildByName("PollList")) {
        for (uint32_t i = 0; i < pollList->GetChildCount(); ++i) {
            TMPollItem item;
            item.LoadFromXML(pollList->GetChild(i));
            AddPollItem(item);
        }
    }
    if (const TQVXMLNode* triggers = node.GetChildByName("TriggerList")) {
        for (uint32_t i = 0; i < triggers->GetChildCount(); ++i) {
            TMTrigger trigger;
            trigger.LoadFromXML(triggers->GetChild(i));
            AddTrigger(trigger);
        }
    }
    if (const TQVXMLNode* actions = node.GetChildByName("ActionList")) {
        // AddAction ignores null, so a child that yields no action is left out.
        for (uint32_t i = 0; i < actions->GetChildCount(); ++i)
            AddAction(CreateActionFromXML(actions->GetChild(i)));
    }
    // IDs are stored without a check that their trigger or action exists. Pairs take effect only
    // while the loaded objects carry the object IDs they were saved with.
    if (const TQVXMLNode* map = node.GetChildByName("TriggerToActionMap")) {
        for (uint32_t i = 0; i < map->GetChildCount(); ++i) {
            const TQVXMLNode* item = map->GetChild(i);
            if (item)
                AddMapItem(item->GetAttributeValue("Trigger ID", ""), item->GetAttributeValue("Action ID", ""));
        }
    }
}

}  // namespace wyx
