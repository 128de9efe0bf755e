// Placeholders in action texts: "$name$" replaced by a value of the poll result, the trigger or
// the action.

#include <algorithm>

#include "foundation/DateStamp.h"
#include "model/MAction.h"
#include "model/MLogEntry.h"
#include "model/MTrigger.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

constexpr char kMark = '$';
// Named because the one-line expansion has to recognise this placeholder and leave its line break
// alone.
constexpr const char* kLineBreakName = "$n$";

// An Exception raised while the number is fetched or formatted turns into empty text, so the rest
// of the action text is still expanded.
std::string NumValueText(const TMMLogEntry& entry)
{
    try {
        return FloatToStr(entry.GetNumericValue());
    } catch (const Exception&) {
        return {};
    }
}

}  // namespace

// The name is compared exactly, case included, with both of its marks. An unknown name gives empty
// text and so disappears from the result; that also holds for "$$", which means a doubled mark
// does not produce a literal one.
std::string TMAction::GetPlaceholderValue(const TMMLogEntry& entry, const std::string& name,
                                          const TMTrigger& trigger) const
{
    if (name == "$t$")
        return "\t";
    if (name == kLineBreakName)
        return "\r\n";
    if (name == "$ModemName$")
        return entry.Target.Name;
    if (name == "$NetworkName$")
        return entry.Target.NetworkName;
    if (name == "$WyxID$")
        return std::to_string(entry.WYXID);
    if (name == "$WyxName$")
        return TWYXIdentifiers::GetName(entry.WYXID);
    if (name == "$WyxValue$")
        return entry.Value;
    if (name == "$NumValue$")
        return NumValueText(entry);
    if (name == "$LogTime$")
        return FormatTimeOfDay(entry.Time);
    if (name == "$LogDate$")
        return FormatDate("", entry.Time);
    if (name == "$DashedDate$")
        return FormatDate("-", entry.Time);
    if (name == "$TriggerName$")
        return trigger.Name;
    if (name == "$TriggerDescription$")
        return trigger.GetDescription(entry.Target.Name);
    if (name == "$ActionName$")
        return Name;
    if (name == "$ActionDescription$")
        return GetDescription();
    if (name == "$Unit$")
        return TWYXIdentifiers::GetUnit(entry.WYXID);
    if (name == "$OtherModem$")
        return entry.GetOtherModem();
    return {};
}

// Marks are paired strictly from left to right. With the value 21, "T=$WyxValue$ C" becomes "T=21
// C", but in "5$ is $WyxValue$" the first pair encloses " is ", which is no known name, and the
// result is "5WyxValue$". Inserted values go straight to the result and are not searched for
// placeholders.
std::string TMAction::Expand(const std::string& text, const TMMLogEntry& entry,
                             const TMTrigger& trigger, bool oneLine) const
{
    std::string result;
    std::string pending;
    bool inside = false;
    for (const char c : text) {
        if (c != kMark) {
            pending += c;
            continue;
        }
        if (!inside) {
            result += pending;
            // The opening mark is kept with the name, both for the lookup and so that it reappears
            // if no closing mark follows.
            pending = kMark;
            inside = true;
            continue;
        }
        const std::string name = pending + kMark;
        std::string value = GetPlaceholderValue(entry, name, trigger);
        // Each CR and each LF becomes its own space, so a CR LF pair leaves two. Only inserted
        // values are changed; line breaks typed in the text itself remain.
        if (oneLine && name != kLineBreakName)
            std::replace_if(value.begin(), value.end(), [](char v) { return v == '\r' || v == '\n'; }, ' ');
        result += value;
        pending.clear();
        inside = false;
    }
    // What is left is plain text after the last pair, or an unclosed placeholder returned as
    // written: "5$ each" comes back unchanged.
    return result + pending;
}

std::string TMAction::ExpandPlaceholders(const std::string& text, const TMMLogEntry& entry,
                                         const TMTrigger& trigger) const
{
    return Expand(text, entry, trigger, false);
}

std::string TMAction::ExpandPlaceholdersInLine(const std::string& text, const TMMLogEntry& entry,
                                               const TMTrigger& trigger) const
{
    return Expand(text, entry, trigger, true);
}

}  // namespace wyx
