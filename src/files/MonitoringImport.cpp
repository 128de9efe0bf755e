// Reading, confirming and adding imported triggers and actions.

#include "files/MonitoringImport.h"

#include <set>

#include <pugixml.hpp>

#include "files/MXMLHandler.h"
#include "files/SystemFileFormat.h"
#include "files/XMLUtility.h"
#include "foundation/Compressor.h"
#include "foundation/Protector.h"
#include "foundation/XMLFile.h"
#include "model/MMonitoringSettings.h"
#include "platform/Exception.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;

// The older layout's element names.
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
    // Takes the first match in file order; later nodes of the same name are ignored.
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i)
        if (TQVXMLNode* node = file.GetNode(i); node->Name == name)
            return node;
    return nullptr;
}

// Children of a list container that are items: elements of exactly that name.
template <typename Fn>
void ForEachItem(const pugi::xml_node& container, const char* itemName, Fn&& fn)
{
    // A null container has no first child, so a missing list simply runs no callback.
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::string_view(child.name()) == itemName)
            fn(child);
}

// The current format's lists, read by the system file's own element readers.
TMMonitoringImport ReadCurrentFormat(const pugi::xml_node& system)
{
    TMMonitoringImport import;
    // pugixml returns a null node for a missing child, and asking that for a child gives null
    // again. A file without settings or without one of the lists therefore needs no test here.
    const pugi::xml_node settings = system.child(N::monitoringSettings);
    ForEachItem(settings.child(N::triggerList), N::trigger,
                [&](const pugi::xml_node& item) { import.Triggers.push_back(MXMLHandler::parseTrigger(item)); });
    ForEachItem(settings.child(N::actionList), N::action, [&](const pugi::xml_node& item) {
        std::unique_ptr<TMAction> action = MXMLHandler::parseAction(item);
        // The parser hands back an object even for an unknown kind, so the type is tested. The
        // older layout's CreateActionFromXML is tested for null instead.
        if (action->GetType() != atNone)
            import.Actions.push_back(std::move(action));
    });
    return import;
}

// The older layout's lists; false when the text holds no top-level "System".
bool ReadOlderLayout(const std::string& text, TMMonitoringImport& import)
{
    TXMLFile file;
    file.LoadFromText(text);
    TQVXMLNode* system = FirstTopLevelNode(file, kSystemNode);
    if (!system)
        return false;
    TQVXMLNode* settings = system->GetChildByName(kSettingsNode);
    // Still true: the tree was recognised and merely holds nothing. Returning false would let
    // ReadMonitoringImportText raise an earlier parse failure for it.
    if (!settings)
        return true;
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
    return true;
}

// The container's text: inflated, or as it stands when it is no zlib stream; empty for a
// container of another tag.
std::string ReadContainer(const std::string& fileName, TWYXProgressTracker* progress)
{
    TProtector container;
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = std::string(SystemFileFormat::kTag);
    container.UseTag = 1;
    Step(progress);
    container.LoadFromFile(fileName);
    Step(progress);
    // Another tag is no error here. The empty text becomes an empty import in
    // ReadMonitoringImportText.
    if (container.Loaded != 1)
        return {};
    TCompressor compressor;
    // Bounds the memory that inflating a small container can take.
    compressor.MaxOutputSize = XMLUtility::kMaxXmlTextSize;
    std::string text = compressor.DecompressString(container.Data);
    // A non-zero Result means that nothing usable was inflated, so the payload itself is the text.
    // It may be moved from only now, after the decompressor has read it.
    if (compressor.Result != 0)
        text = std::move(container.Data);
    return text;
}

// One line of the list: a control character would start a line of its own or hide text.
std::string Shown(const std::string& text)
{
    std::string shown = text;
    // The cast keeps bytes of non-ASCII text out of the control range where char is signed: 0xC3
    // compares as 195, while as a signed char it would be -61 and turn into a blank.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return shown;
}

// The casts pick out the kinds whose effect a person should see before agreeing; other kinds show
// their type name alone. Every text from the file goes through Shown, and a field added here needs
// the same.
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
    // The older layout is line-oriented and seldom a well-formed document; a document of the
    // current format holds "system" below its root.
    std::string parseFailure;
    // A parse failure is kept rather than raised at once, because the older layout can also begin
    // like XML without being well-formed. An Exception from the element readers in
    // ReadCurrentFormat lands in the same catch. The names differ in case, "system" here and
    // "System" in the older tree, so one form is not taken for the other.
    if (XMLUtility::beginsAsXml(text)) {
        pugi::xml_document document;
        try {
            XMLUtility::parseDocument(document, text);
            if (const pugi::xml_node system = document.document_element().child(N::system))
                return ReadCurrentFormat(system);
        } catch (const Exception& e) {
            parseFailure = e.what();
        }
    }
    // Three outcomes: an older tree gives its lists, no tree and no parse failure gives an empty
    // import, and no tree after a parse failure raises the parser's message.
    if (ReadOlderLayout(text, import) || parseFailure.empty())
        return import;
    throw Exception(parseFailure);
}

TMMonitoringImport ReadMonitoringImportFile(const std::string& fileName, TWYXProgressTracker* progress)
{
    std::string text;
    // The content decides the form, not the file's extension. Both branches step twice and the
    // step below is the third, so the progress advances equally for either form.
    if (XMLUtility::fileBeginsAsXml(fileName)) {
        Step(progress);
        text = XMLUtility::readPlainFile(fileName);
        Step(progress);
    } else {
        text = ReadContainer(fileName, progress);
    }
    Step(progress);
    return ReadMonitoringImportText(text);
}

std::vector<bool> TriggersKeepingTheirIds(const TMMonitoringSettings& settings, const TMMonitoringImport& import)
{
    // Starts with the settings' IDs and grows with each ID granted, so the first of several equal
    // imported IDs wins. With A in the settings and A, B, B and an empty ID in the import, the
    // result is false, true, false, false.
    std::set<std::string> taken;
    for (const TMTrigger& trigger : settings.TriggerList)
        taken.insert(trigger.ObjectId);
    std::vector<bool> keep;
    // The empty test comes first so that an empty ID is never put into the set.
    for (const TMTrigger& trigger : import.Triggers)
        keep.push_back(!trigger.ObjectId.empty() && taken.insert(trigger.ObjectId).second);
    return keep;
}

std::string MonitoringImportListText(const TMMonitoringImport& import, const TMMonitoringSettings& settings)
{
    // Uses the same decision as AddMonitoringImport, so the notes match what is added as long as
    // the settings' triggers do not change in between.
    const std::vector<bool> keep = TriggersKeepingTheirIds(settings, import);
    std::string list;
    for (size_t i = 0; i < import.Triggers.size(); ++i)
        list += "Trigger " + Shown(import.Triggers[i].Name) + (keep[i] ? "" : " (its ID is taken: it gets a new one)") +
                "\r\n";
    for (const auto& action : import.Actions)
        list += "Action " + Shown(action->GetName()) + " (" + WhatActionDoes(*action) + ")\r\n";
    return list;
}

void AddMonitoringImport(TMMonitoringSettings& settings, const TMMonitoringImport& import)
{
    // Worked out for the whole import before the first trigger is added. The result is indexed
    // like import.Triggers, so both must keep the same order.
    const std::vector<bool> keep = TriggersKeepingTheirIds(settings, import);
    for (size_t i = 0; i < import.Triggers.size(); ++i)
        settings.AddTrigger(keep[i] ? import.Triggers[i] : import.Triggers[i].Clone());
    // The settings make their own copies; the import still owns its actions afterwards.
    for (const auto& action : import.Actions)
        settings.CloneAction(action.get());
}

}  // namespace wyx
