// The "Action" element of every action kind. Command, parameters, file name and output are
// stored hex-escaped ("\61\62"); older elements may hold them plain.

#include "foundation/HexEscape.h"
#include "foundation/QVXMLNode.h"
#include "model/MAction.h"

namespace wyx {

namespace {

// Writes actions to their XML element and reads them back. Each kind first handles the shared ID,
// name and type through the base helpers, then its own attributes, some of them escaped. When the
// kind is not yet known, CreateActionFromXML picks the class from the type text and lets that
// object load itself.
std::string Escaped(const std::string& text)
{
    return EscapeBytes(text, emAllBytes);
}

// The escaped attribute when it gives a text, else the plain one.
std::string ReadEscapedOrPlain(const TQVXMLNode& node, const std::string& escapedName,
                               const std::string& plainName)
{
    std::string text = UnescapeHexString(node.GetAttributeValue(escapedName, ""));
    // An escaped attribute that is present but empty also falls back to the plain one.
    if (text.empty())
        text = node.GetAttributeValue(plainName, "");
    return text;
}

}  // namespace

// Uses the node unchecked, so each caller must rule out null first.
void TMAction::SaveBaseToXML(TQVXMLNode* node) const
{
    node->AddAttribute("ID", ObjectId);
    node->AddAttribute("Name", Name);
    // A code outside the five kinds is stored as an empty text, which reads back as atNone.
    node->AddAttribute("Type", ActionTypeToText(Type));
}

void TMAction::LoadBaseFromXML(TQVXMLNode* node)
{
    // A missing ID keeps the one the object already has, whereas a missing name clears Name.
    ObjectId = node->GetAttributeValue("ID", ObjectId);
    Name = node->GetAttributeValue("Name", "");
    Type = TextToActionType(node->GetAttributeValue("Type", ""));
}

void TMAction::SaveToXML(TQVXMLNode* node) const
{
    if (node)
        SaveBaseToXML(node);
}

void TMAction::LoadFromXML(TQVXMLNode* node)
{
    if (node)
        LoadBaseFromXML(node);
}

void TMShellAction::SaveToXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    SaveBaseToXML(node);
    // Only the escaped names are written, so an action read from plain attributes is saved in the
    // escaped form.
    node->AddAttribute("CommandX", Escaped(Command));
    node->AddAttribute("ParametersX", Escaped(Parameters));
}

void TMShellAction::LoadFromXML(TQVXMLNode* node)
{
    if (!node)
        return;
    LoadBaseFromXML(node);
    // With neither attribute present the field becomes empty; the old value is not kept.
    Command = ReadEscapedOrPlain(*node, "CommandX", "Command");
    Parameters = ReadEscapedOrPlain(*node, "ParametersX", "Parameters");
}

void TMEmailAction::SaveToXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    SaveBaseToXML(node);
    node->AddAttribute("Recipient", Recipient);
    node->AddAttribute("Subject", Subject);
    node->AddAttribute("Body", Body);
}

void TMEmailAction::LoadFromXML(TQVXMLNode* node)
{
    if (!node)
        return;
    LoadBaseFromXML(node);
    // The current value is the default here, so a missing attribute leaves the field unchanged.
    Recipient = node->GetAttributeValue("Recipient", Recipient);
    Subject = node->GetAttributeValue("Subject", Subject);
    Body = node->GetAttributeValue("Body", Body);
}

void TMOperationAction::SaveToXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    SaveBaseToXML(node);
    node->AddAttribute("OperationData", OperationData);
}

void TMOperationAction::LoadFromXML(TQVXMLNode* node)
{
    if (!node)
        return;
    LoadBaseFromXML(node);
    OperationData = node->GetAttributeValue("OperationData", OperationData);
}

void TMWriteToFileAction::SaveToXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    SaveBaseToXML(node);
    node->AddAttribute("FilenameX", Escaped(Filename));
    node->AddAttribute("OutputX", Escaped(Output));
}

void TMWriteToFileAction::LoadFromXML(TQVXMLNode* node)
{
    if (!node)
        return;
    LoadBaseFromXML(node);
    Filename = ReadEscapedOrPlain(*node, "FilenameX", "Filename");
    Output = ReadEscapedOrPlain(*node, "OutputX", "Output");
}

void TMOVentAction::SaveToXML(TQVXMLNode* node) const
{
    if (!node)
        return;
    SaveBaseToXML(node);
    node->AddAttribute("PacketData", PacketData);
}

void TMOVentAction::LoadFromXML(TQVXMLNode* node)
{
    if (!node)
        return;
    LoadBaseFromXML(node);
    PacketData = node->GetAttributeValue("PacketData", PacketData);
}

std::unique_ptr<TMAction> CreateActionFromXML(TQVXMLNode* node)
{
    if (!node)
        return nullptr;
    // A type text of "WriteToFile" gives code 3 and so a TMWriteToFileAction; a missing or
    // unlisted text gives atNone, for which CreateAction returns null.
    std::unique_ptr<TMAction> action = CreateAction(TextToActionType(node->GetAttributeValue("Type", "")));
    if (action)
        action->LoadFromXML(node);
    return action;
}

}  // namespace wyx
