// The system level of the older file forms: the "FileInfo" and "System" nodes of the older XML
// file and section "SYSTEM" of a version-1.0 file.

#include <string>

#include "foundation/DebugLog.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "foundation/VersionInfo.h"
#include "foundation/XMLFile.h"
#include "model/MNetwork.h"
#include "model/MOlderForms.h"
#include "model/MProgress.h"
#include "model/MSystem.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

namespace wyx {

namespace {

constexpr const char* kFileInfoNode = "FileInfo";
constexpr const char* kSystemNode = "System";
constexpr const char* kNetworkNode = "Network";
constexpr const char* kMonitoringNode = "MonitoringSettings";
constexpr const char* kFileType = "ZORVA WYX SYSTEM FILE";
constexpr const char* kIniSystemSection = "SYSTEM";
constexpr const char* kOlderUnnamedSystem = "unnamed system";
// The progress maximum of a file that does not tell how many modems it holds.
constexpr int kDefaultModemCount = 10;

}  // namespace

void TMSystem::SaveToWQX(TXMLFile& file)
{
    // If writing throws, MarkWQXSaved is not reached and the changes still count as unsaved.
    WriteWQX(file);
    MarkWQXSaved();
}

void TMSystem::MarkWQXSaved()
{
    for (auto& network : Networks)
        network->MarkWQXSaved();
    ResetModified();
}

void TMSystem::WriteWQX(TXMLFile& file)
{
    TQVXMLNode* info = file.AddNode(kFileInfoNode);
    info->AddAttribute("FileType", kFileType);
    info->AddAttribute("ProgramVersion", GetProgramVersionText());
    info->AddAttribute("FileVersion", "1");

    TQVXMLNode* node = file.AddNode(kSystemNode);
    node->AddAttribute("ID", ObjectId);
    node->AddAttribute("Name", Name);
    // LoadFromWQX does not read this count; it goes by the "Network" child nodes it finds.
    node->AddAttribute("NetworkCount", std::to_string(static_cast<uint16_t>(Networks.size())));
    // Read back only as the maximum of the progress display. Prototypes are left out, so two
    // networks with 3 and 4 modems give "7".
    node->AddAttribute("ModemCount", std::to_string(GetModemCount()));
    node->AddAttribute("SettingsShown", FlagText(IsSettingsShown()));
    MonitoringSettings->WriteXML(node->AddChild(kMonitoringNode));
    for (auto& network : Networks)
        network->WriteWQX(node->AddChild(kNetworkNode));
}

void TMSystem::LoadFromWQX(TXMLFile& file)
{
    DebugLog("inside TMSystem::LoadFromWQX()");
    TQVXMLNode* node = file.GetNodeByName(kSystemNode);
    if (!node)
        return;
    ObjectId = node->GetAttributeValue("ID", "");
    // An older file may lack the ID; a fresh one keeps the system findable, as FindSubject returns
    // null for an empty ID.
    if (ObjectId.empty())
        ObjectId = MakeObjectId(otSystem);
    SetName(node->GetAttributeValue("Name", kOlderUnnamedSystem));
    // A file without the attribute counts as not shown, so BuildTodoList will add the settings
    // page item.
    SetSettingsShown(node->GetAttributeInt("SettingsShown", "0") != 0);

    int32_t modems = kDefaultModemCount;
    // The default is set again on failure, so the maximum does not depend on what a failed read
    // leaves in the variable.
    if (!ReadOlderInt(node->GetAttributeValue("ModemCount", ""), modems))
        modems = kDefaultModemCount;
    TMProgress progress(modems, "Loading system");
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) {
        TQVXMLNode* child = node->GetChild(i);
        // Added without notification, so no view is redrawn from a network that is still empty.
        // Children with other names are passed over here; the settings node is read after the
        // loop.
        if (child->Name == kNetworkNode)
            AddNetwork(false)->LoadFromWQX(child, &progress);
        // The window is fetched anew for each child, because handling messages may change whether
        // there is one.
        if (IProgressWindow* window = GetProgressWindow())
            window->ProcessMessages();
    }
    if (TQVXMLNode* settings = node->GetChildByName(kMonitoringNode))
        MonitoringSettings->LoadFromXML(settings);
    // A system just read is as its file holds it, networks and settings too.
    ResetModified();
    // The mark is already clear; this call is for the network check that SetModified runs and
    // ResetModified does not.
    SetModified(false);
}

void TMSystem::LoadFromIni(const TIniFile& ini)
{
    SetName(ini.ReadString(kIniSystemSection, "Name", ""));
    SetFileName(ini.FileName());
    TStringList networks;
    networks.SetCommaText(ini.ReadString(kIniSystemSection, "Networks", ""));
    // Each listed name is the section of one network, so a list of N1,N2 loads section N1 and then
    // N2, and the networks keep that order.
    for (const std::string& section : networks.Items())
        AddNetwork(false)->LoadFromIni(ini, section);
    // SetName set the mark above. It is cleared directly, not through SetModified, so no check
    // runs here; the single Notify then covers all the networks added silently.
    Modified = false;
    Notify();
}

}  // namespace wyx
