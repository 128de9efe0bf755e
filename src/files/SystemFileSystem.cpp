// The system level of the system file: the system element written and read, the preparation
// and completion of a save, and the packed-first load of a file.

#include "files/MXMLHandler.h"
#include "files/SystemFileFormat.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "model/MModem.h"
#include "model/MMonitoringSettings.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;
namespace L = XmlLevel;
using XMLUtility::getSubnode;
using XMLUtility::getSubnodeText;

// A null tracker means that nobody follows the load, and the report is dropped.
void SetPosition(TWYXProgressTracker* progress, int position, const std::string& text)
{
    if (progress)
        progress->SetPosition(position, text);
}

}  // namespace

// The nesting follows the calls: system at level 1, its id, name, settings and networks at level
// 2, each network at level 3. The networks container is written even when the system has none.
void TSystemFileWalker::writeSystem(TMSystem& system)
{
    sink_.Open(L::kSystem, N::system);
    sink_.Scalar(L::kSystemChild, N::id, system.ObjectId);
    sink_.Scalar(L::kSystemChild, N::systemName, system.Name);
    writeMonitoringSettings(*system.MonitoringSettings);
    sink_.Open(L::kSystemChild, N::networks);
    for (const auto& network : system.Networks)
        writeNetwork(*network);
    sink_.Close(L::kSystemChild, N::networks);
    sink_.Close(L::kSystem, N::system);
}

namespace {

void PrepareModem(TMModem& modem)
{
    // Reading these creates the properties when absent; the walk then only finds them.
    modem.GetName();
    modem.GetModel();
    modem.GetSerial();
    modem.Properties.GetProperty(kIdModemAddress);
}

// GetConnection gives null for a modem whose connection mode names none, hence the test.
void MarkModemSaved(TMModem& modem)
{
    if (TWYXConnection* connection = modem.GetConnection())
        connection->Save();
}

}  // namespace

// Run this before writeSystem. The prototype is included because writeNetwork sends it through
// writeModem like an ordinary modem.
void TSystemFileWalker::PrepareSystem(TMSystem& system)
{
    for (const auto& network : system.Networks) {
        PrepareModem(*network->GetPrototype());
        for (const auto& modem : network->Modems)
            PrepareModem(*modem);
    }
}

// Call this only once the file is written; after a failed write, changed settings would wrongly
// count as saved. Modems that use the network's connection lead to it again, so Save can run
// repeatedly on one object: a network with 50 such modems and such a prototype makes 52 calls.
void TSystemFileWalker::MarkConnectionsSaved(TMSystem& system)
{
    for (const auto& network : system.Networks) {
        network->GetComm()->Save();
        MarkModemSaved(*network->GetPrototype());
        for (const auto& modem : network->Modems)
            MarkModemSaved(*modem);
    }
}

std::unique_ptr<TMSystem> MXMLHandler::parseXml(std::string_view text, TWYXProgressTracker* progress)
{
    pugi::xml_document document;
    SetPosition(progress, 0, "Parsing xml.");
    XMLUtility::parseDocument(document, text);
    return parseSystem(document, progress);
}

std::unique_ptr<TMSystem> MXMLHandler::parseFile(const std::string& fileName,
                                                 TWYXProgressTracker* progress)
{
    SetPosition(progress, 0, "Loading file.");
    std::string text = XMLUtility::readPlainFile(fileName);
    pugi::xml_document document;
    // Nodes parsed in place point into the text buffer, so the text must outlive the document.
    // Declaring it first ensures this, as locals are destroyed in reverse order.
    XMLUtility::parseDocumentInPlace(document, text);
    return parseSystem(document, progress);
}

// The parts are parsed into locals and the system is built last, so a failure on the way leaves no
// half-filled system behind. The root element's own name is not checked here, only its system
// child is looked up.
std::unique_ptr<TMSystem> MXMLHandler::parseSystem(const pugi::xml_document& document,
                                                   TWYXProgressTracker* progress)
{
    const pugi::xml_node system = getSubnode(document.document_element(), N::system);
    SetPosition(progress, 0, "Parsing settings.");
    std::unique_ptr<TMMonitoringSettings> settings =
        parseMonitoringSettings(getSubnode(system, N::monitoringSettings));
    const std::string id = getSubnodeText(system, N::id);
    const std::string name = getSubnodeText(system, N::systemName);
    XMLUtility::netlist networks = parseNetworks(getSubnode(system, N::networks), progress);
    auto result = std::make_unique<TMSystem>(id, name, std::move(settings), std::move(networks));
    // The networks were parsed with the same tracker and its range, so the range is set to 1 first
    // to make position 1 the end.
    if (progress) {
        progress->SetMax(1);
        progress->SetPosition(1, "System done.");
    }
    return result;
}

namespace XMLUtility {

// The three steps are handed over unrun: the packed read, the plain read and the test whether the
// file begins as XML. Which of them run, and in what case, is decided in loadPackedFirst.
std::unique_ptr<TMSystem> loadSystemFile(const std::string& fileName, TWYXProgressTracker* progress)
{
    return loadPackedFirst(
        [&] { return MXMLHandler::parseXml(readProtectedFile(fileName), progress); },
        [&] { return MXMLHandler::parseFile(fileName, progress); },
        [&] { return fileBeginsAsXml(fileName); });
}

}  // namespace XMLUtility

}  // namespace wyx
