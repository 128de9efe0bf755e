// Reading, confirming and adding imported triggers and actions.

#include "files/MonitoringImport.h"

#include "files/SystemFileFormat.h"
#include "files/XMLUtility.h"
#include "foundation/Compressor.h"
#include "foundation/Protector.h"
#include "foundation/XMLFile.h"
#include "model/MMonitoringSettings.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

// The older file's element names.
constexpr const char* kSystemNode = "System";
constexpr const char* kSettingsNode = "MonitoringSettings";
constexpr const char* kTriggerListNode = "TriggerList";
constexpr const char* kActionListNode = "ActionList";

void Step(TWYXProgressTracker* progress)
{
    if (progress)
        progress->Step();
}

TQVXMLNode* FirstTopLevelNode(const TXMLFile& file, const std::string& name)
{
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i)
        if (TQVXMLNode* node = file.GetNode(i); node->Name == name)
            return node;
    return nullptr;
}

// One line of the list: a control character would start a line of its own or hide text.
std::string Shown(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return shown;
}

std::string WhatActionDoes(const TMAction& action)
{
    const std::string kind = ActionTypeToText(action.GetType());
    if (const auto* shell = dynamic_cast<const TMShellAction*>(&action))
        return kind + ": runs \"" + Shown(shell->GetCommand()) + "\" with parameters \"" +
               Shown(shell->GetParameters()) + "\"";
    if (const auto* file = dynamic_cast<const TMWriteToFileAction*>(&action))
        return kind + ": writes \"" + Shown(file->GetOutput()) + "\" to \"" + Shown(file->GetFilename()) + "\"";
    if (const auto* email = dynamic_cast<const TMEmailAction*>(&action))
        return kind + ": to \"" + Shown(email->GetRecipient()) + "\"";
    return kind;
}

}  // namespace

TMMonitoringImport ReadMonitoringImportText(const std::string& text)
{
    TMMonitoringImport import;
    if (text.empty())
        return import;
    TXMLFile file;
    file.LoadFromText(text);
    TQVXMLNode* system = FirstTopLevelNode(file, kSystemNode);
    TQVXMLNode* settings = system ? system->GetChildByName(kSettingsNode) : nullptr;
    if (!settings)
        return import;
    if (TQVXMLNode* triggers = settings->GetChildByName(kTriggerListNode)) {
        for (uint32_t i = 0; i < triggers->GetChildCount(); ++i) {
            TMTrigger trigger;
            trigger.LoadFromXML(triggers->GetChild(i));
            import.Triggers.push_back(std::move(trigger));
        }
    }
    if (TQVXMLNode* actions = settings->GetChildByName(kActionListNode)) {
        for (uint32_t i = 0; i < actions->GetChildCount(); ++i)
            if (std::unique_ptr<TMAction> action = CreateActionFromXML(actions->GetChild(i)))
                import.Actions.push_back(std::move(action));
    }
    return import;
}

TMMonitoringImport ReadMonitoringImportFile(const std::string& fileName, TWYXProgressTracker* progress)
{
    TProtector container;
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = std::string(SystemFileFormat::kTag);
    container.UseTag = 1;
    Step(progress);
    container.LoadFromFile(fileName);
    Step(progress);
    std::string text;
    if (container.Loaded == 1) {
        TCompressor compressor;
        compressor.MaxOutputSize = XMLUtility::kMaxXmlTextSize;
        text = compressor.DecompressString(container.Data);
        if (compressor.Result != 0)
            text = std::move(container.Data);
    }
    Step(progress);
    return ReadMonitoringImportText(text);
}

std::string MonitoringImportListText(const TMMonitoringImport& import)
{
    std::string list;
    for (const TMTrigger& trigger : import.Triggers)
        list += "Trigger " + Shown(trigger.Name) + "\r\n";
    for (const auto& action : import.Actions)
        list += "Action " + Shown(action->GetName()) + " (" + WhatActionDoes(*action) + ")\r\n";
    return list;
}

void AddMonitoringImport(TMMonitoringSettings& settings, const TMMonitoringImport& import)
{
    for (const TMTrigger& trigger : import.Triggers)
        settings.AddTrigger(trigger.Clone());
    for (const auto& action : import.Actions)
        settings.CloneAction(action.get());
}

}  // namespace wyx
