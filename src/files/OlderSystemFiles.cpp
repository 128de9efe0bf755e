// Reading the older system files and version-1.0 files, and saving one network or one modem.

#include "files/OlderSystemFiles.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "files/SystemFileFormat.h"
#include "files/WQSFileLoader.h"
#include "files/XMLUtility.h"
#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/Files.h"
#include "foundation/Paths.h"
#include "foundation/Protector.h"
#include "foundation/ProtectorFormat.h"
#include "foundation/XMLFile.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MOlderForms.h"
#include "model/MProgress.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/MemoryStream.h"

namespace wyx::OlderSystemFiles {

namespace {

constexpr const char* kSystemNode = "System";
constexpr const char* kNetworkNode = "Network";
constexpr const char* kModemNode = "Modem";
constexpr const char* kIniSystemSection = "SYSTEM";

// Shared by reading and writing, so that a single object saved here can be read back.
// SingleObjectNode uses the payload as text without inflating it, which relies on Compress being
// 0.
void SetUpContainer(TProtector& container, std::string_view tag)
{
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = std::string(tag);
    container.UseTag = 1;
    container.LearnTag = 0;
    container.Compress = 0;
}

// The payload of a container with that tag; nothing when the bytes are no such container
// (failure then tells why when they are no container at all).
std::optional<std::string> ContainerText(const std::string& bytes, std::string_view tag,
                                         std::string* failure = nullptr)
{
    TProtector container;
    SetUpContainer(container, tag);
    try {
        // There are two ways to get nothing, and callers tell them apart by failure: it is filled
        // when LoadFromBytes raises, and stays empty when the bytes load but Loaded is not 1, as
        // with another tag.
        container.LoadFromBytes(bytes);
    } catch (const Exception& e) {
        if (failure)
            *failure = e.what();
        return std::nullopt;
    }
    if (container.Loaded != 1)
        return std::nullopt;
    return std::move(container.Data);
}

// The whole file; raises when it cannot be read or is larger than any container we read.
std::string ReadWholeFile(const std::string& fileName)
{
    // With the error code, file_size reports through ec instead of throwing a filesystem_error, so
    // callers get the platform's Exception with a readable message.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (ec)
        throw Exception("Loading from file failed.\r\nCannot open file " + fileName);
    // Checked before reading, so an oversized file is never brought into memory.
    if (size > kProtectorMaxFileSize)
        throw Exception("Loading from file failed.\r\nInvalid file size!");
    std::string bytes;
    if (!ReadFileBytes(fileName, bytes))
        throw Exception("Loading from file failed.\r\nCannot read file " + fileName);
    return bytes;
}

// A network or a modem that this program saved on its own: the older XML text in the
// container with the system-file tag, or plain.
TQVXMLNode* SingleObjectNode(TXMLFile& file, const std::string& bytes, const char* nodeName)
{
    // Bytes that are not a container with this tag are parsed as plain text. The returned node
    // belongs to file, so the caller must keep file alive while using it.
    const std::optional<std::string> packed = ContainerText(bytes, SystemFileFormat::kTag);
    file.LoadFromText(packed ? *packed : bytes);
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i)
        if (file.GetNode(i)->Name == nodeName)
            return file.GetNode(i);
    return nullptr;
}

void ShowPlainMessage(const std::string& text)
{
    TMessageBox box;
    box.text = text;
    box.type = TMsgDlgType::mtInformation;
    // Installed dialogs take precedence; the plain info box serves when there are none.
    if (IUserDialogs* dialogs = GetUserDialogs()) {
        dialogs->MessageDlg(box);
        return;
    }
    ShowInfoBox(text);
}

void LoadModemFile(TMSystem& system, const std::string& bytes, TMProgress& progress)
{
    TIniFile ini;
    std::string failure;
    // The section name doubles as the container's tag. Bytes that do not open with it are read as
    // ini text directly, which covers a plain file.
    const std::optional<std::string> v10 = ContainerText(bytes, kIniModemSection, &failure);
    ini.SetText(v10 ? *v10 : bytes);
    progress.Step();
    if (ini.SectionExists(kIniModemSection)) {
        // The network is added only once the section is found, so an unrecognised file leaves no
        // empty network behind.
        TMNetwork* network = system.AddNetwork();
        network->CreateModem(true)->LoadFromIni(ini, kIniModemSection);
        return;
    }
    TXMLFile file;
    if (TQVXMLNode* node = SingleObjectNode(file, bytes, kModemNode)) {
        TMNetwork* network = system.AddNetwork();
        network->CreateModem(true)->LoadFromWQX(node);
        return;
    }
    // Neither a container nor a text of ours: the container's failure ends the load.
    if (!failure.empty())
        throw Exception("Loading from file failed.\r\n" + failure);
    // Reached only with failure empty: the bytes did open as a container, but held no modem or
    // carried another tag.
    ShowPlainMessage("File is not a valid Zorva modem file");
}

void LoadNetworkFile(TMSystem& system, const std::string& bytes, TMProgress& progress)
{
    TIniFile ini;
    std::string failure;
    // Follows the same order as LoadModemFile: container or plain ini first, then the XML text.
    // Here the added network itself takes the data, with no modem created by this function.
    const std::optional<std::string> v10 = ContainerText(bytes, kIniNetworkSection, &failure);
    ini.SetText(v10 ? *v10 : bytes);
    progress.Step();
    if (ini.SectionExists(kIniNetworkSection)) {
        system.AddNetwork(false)->LoadFromIni(ini, kIniNetworkSection);
        return;
    }
    TXMLFile file;
    if (TQVXMLNode* node = SingleObjectNode(file, bytes, kNetworkNode)) {
        system.AddNetwork(false)->LoadFromWQX(node);
        return;
    }
    // Neither a container nor a text of ours: the container's failure ends the load.
    if (!failure.empty())
        throw Exception("Loading from file failed.\r\n" + failure);
    ShowPlainMessage("File is not a valid Zorva network file");
}

void LoadSystemV10File(TMSystem& system, const std::string& fileName, TMProgress& progress)
{
    // Replaces the system's content, unlike the modem and network files, which add to it.
    system.Clear();
    progress.Step();
    TMWQSFileLoader loader;
    loader.ExpectedHeader = kIniSystemSection;
    loader.LoadFromBytes(ReadWholeFile(fileName));
    progress.Step();
    // Opened on the file itself, so a file that is already plain ini text works when the loader
    // finds nothing valid. A valid decoded text replaces that content.
    TIniFile ini(fileName);
    if (loader.Valid)
        ini.SetText(PrepareSystemText(loader.Text));
    if (!ini.SectionExists(kIniSystemSection)) {
        ShowPlainMessage("File is not a valid Zorva system file");
        return;
    }
    system.LoadFromIni(ini);
    progress.Step();
    progress.ShowInfo("You have imported an older system file. \r\nTo complete the import You need to go "
                      "through the To do-list and then\r\nsave the system in the new .wqx file format.");
    // GetNetwork(0) needs at least one network, and an ini file may bring none.
    if (system.GetNetworkCount() > 0)
        system.GetNetwork(0)->Changed();
}

// Writes the one-node text as the single-object container or plain.
bool WriteSingleObjectFile(TXMLFile& file, const std::string& fileName, bool plain, TMProgress& progress)
{
    const std::string text = file.SaveToText();
    // Only the plain form can return false, passing on the result of SaveTextFileSafely. The
    // container form returns true whenever SaveToFile comes back without raising.
    if (plain)
        return SaveTextFileSafely(fileName, text);
    progress.Step("Protecting...");
    TProtector container;
    SetUpContainer(container, SystemFileFormat::kTag);
    container.SaveToFile(fileName, text);
    return true;
}

}  // namespace

std::string PrepareSystemText(std::string text)
{
    static constexpr std::string_view header = "[SYSTEM]";
    const size_t at = text.find(header);
    // Puts the header on a line of its own, so that a first key directly behind it is not lost to
    // the ini reader: "[SYSTEM]A=1" becomes "[SYSTEM]", a line break and "A=1". Only the first
    // occurrence is changed; a text without the header is returned as it is.
    if (at != std::string::npos)
        text.insert(at + header.size(), "\r\n");
    return text;
}

// At most one node is imported. A system replaces the current content, while a network or a modem
// is added to it. Nodes of other names are passed over, and a file with none of the three changes
// nothing.
void ImportNodes(TMSystem& system, TXMLFile& file, const std::string& fileName)
{
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i) {
        TQVXMLNode* node = file.GetNode(i);
        if (node->Name == kSystemNode) {
            DebugLog("System Node found");
            // Notifications stay off from before the clearing until the load is done, so that
            // listeners do not react to a half-filled system.
            system.SetNotifyEnabled(false);
            system.Clear();
            system.SetNotifyEnabled(false);
            system.SetFileName(fileName);
            DebugLog("Calling System->LoadFromWQX()");
            // Gets the whole file rather than this node, unlike the network and modem branches.
            system.LoadFromWQX(file);
            system.SetNotifyEnabled(true);
            return;
        }
        if (node->Name == kNetworkNode) {
            // Declining moves on to the next node, so a later one can still be offered or
            // imported.
            if (!ConfirmYesNo("The file contains a Network. \r\nDo you wish to import it into the current system?"))
                continue;
            system.AddNetwork(false)->LoadFromWQX(node);
            return;
        }
        if (node->Name == kModemNode) {
            ShowInfoBox("A new network will be created and the modem will be imported into it");
            TMNetwork* network = system.AddNetwork();
            network->CreateModem(true)->LoadFromWQX(node);
            return;
        }
    }
}

void LoadFromWQX(TMSystem& system, const std::string& fileName)
{
    DebugLog("LoadFromWQX started");
    TMProgress progress(3, "Opening file");
    progress.Step();
    // Reading and parsing come before ImportNodes, so a file that cannot be read leaves the system
    // untouched.
    const std::string text = XMLUtility::readProtectedFile(fileName);
    progress.Step();
    TXMLFile file;
    file.LoadFromText(text);
    progress.Step();
    ImportNodes(system, file, fileName);
    system.SetNotifyEnabled(true);
}

void LoadV10File(TMSystem& system, const std::string& fileName)
{
    // Modem and network loaders get the bytes, while the system loader gets the name because it
    // also opens an ini file on it.
    const std::string extension = GetExtensionWithoutDot(fileName);
    TMProgress progress(5, "Loading");
    if (extension == "wqm" || extension == "wqd")
        LoadModemFile(system, ReadWholeFile(fileName), progress);
    else if (extension == kNetworkExtension)
        LoadNetworkFile(system, ReadWholeFile(fileName), progress);
    else if (extension == "wqs")
        LoadSystemV10File(system, fileName, progress);
    else
        ShowPlainMessage("Unknown file type: " + extension);
    // Sent once after the chosen loader returns, even when it only showed a message; an exception
    // skips it.
    system.Notify();
}

bool SaveNetworkFile(TMNetwork& network, const std::string& fileName, bool plain)
{
    TXMLFile file;
    // The tree is built before the question because ConfirmUncarriedValues examines, and on
    // agreement empties, the values in the tree. The network in memory keeps its own.
    network.WriteWQX(file.AddNode(kNetworkNode));
    // The network is passed along because its background picture is not in the tree and could not
    // be found there. On No, neither the file nor the network's file name changes.
    if (!ConfirmUncarriedValues(file, {&network}))
        return false;
    network.SetFileName(fileName);
    TMProgress progress(1, "Saving " + network.GetNetID());
    const bool written = WriteSingleObjectFile(file, fileName, plain, progress);
    progress.Step();
    return written;
}

bool SaveModemFile(TMModem& modem, const std::string& fileName, bool plain)
{
    TXMLFile file;
    modem.WriteWQX(file.AddNode(kModemNode));
    // No networks are passed, since only a network has a background picture to report; the check
    // covers the modem's tree alone.
    if (!ConfirmUncarriedValues(file))
        return false;
    TMProgress progress(1, "Saving...");
    const bool written = WriteSingleObjectFile(file, fileName, plain, progress);
    progress.Step();
    return written;
}

}  // namespace wyx::OlderSystemFiles
