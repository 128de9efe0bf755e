// The "PollItem" element of a poll item.

#include "model/MPollItem.h"

#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

// What a "Timeout" that is no number reads as.
constexpr uint32_t kTimeoutFallback = 5000;
// What a "RetryCount" that is no number reads as.
constexpr uint16_t kRetryFallback = 5;

std::string CommandName(int32_t command)
{
    if (command < 0 || command > 0xFF)
        return TWYXIdentifiers::CommandToText(0);
    return TWYXIdentifiers::CommandToText(static_cast<char>(command));
}

// The whole unsigned 32-bit range reads back as written; anything else is no time-out.
uint32_t TimeoutFromText(const std::string& text)
{
    int64_t value = 0;
    if (!TryStrToInt64(text, value) || value < 0 || value > UINT32_MAX)
        return kTimeoutFallback;
    return static_cast<uint32_t>(value);
}

}  // namespace

void TMPollItem::SaveToXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    node->AddAttribute("NetworkID", NetworkID);
    node->AddAttribute("NetworkName", NetworkName);
    node->AddAttribute("MasterPort", MasterPort);
    node->AddAttribute("TargetType", ObjectTypeName(GetObjectIdType(TargetID)));
    node->AddAttribute("TargetID", TargetID);
    node->AddAttribute("WYXID", WyxIdToString(WYXID));
    node->AddAttribute("CommandType", CommandName(CommandType));
    node->AddAttribute("Value", Value);
    node->AddAttribute("Timeout", std::to_string(Timeout));
    node->AddAttribute("DirectIP", std::to_string(static_cast<int>(DirectIP)));
    node->AddAttribute("RetryCount", std::to_string(RetryCount));
}

void TMPollItem::LoadFromXML(TQVXMLNode* node)
{
    if (!node)
        return;
    NetworkID = node->GetAttributeValue("NetworkID", NetworkID);
    NetworkName = node->GetAttributeValue("NetworkName", NetworkName);
    MasterPort = node->GetAttributeValue("MasterPort", MasterPort);
    TargetID = node->GetAttributeValue("TargetID", TargetID);
    // A missing name keeps the code as it is, also one that has no name.
    if (const TXMLAttribute* command = node->GetAttributeByName("CommandType"))
        CommandType = static_cast<unsigned char>(TWYXIdentifiers::TextToCommand(command->Value));
    WYXID = StringToWyxId(node->GetAttributeValue("WYXID", WyxIdToString(WYXID)));
    Value = node->GetAttributeValue("Value", Value);
    Timeout = TimeoutFromText(node->GetAttributeValue("Timeout", std::to_string(Timeout)));
    DirectIP = StrToIntDef(node->GetAttributeValue("DirectIP", std::to_string(static_cast<int>(DirectIP))), 0) == 1
                   ? 1
                   : 0;
    RetryCount = static_cast<uint16_t>(
        StrToIntDef(node->GetAttributeValue("RetryCount", std::to_string(RetryCount)), kRetryFallback));
}

}  // namespace wyx
