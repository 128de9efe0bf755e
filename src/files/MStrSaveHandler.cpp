// The string writer: the shared element walk turned into text as it goes.

#include "files/MStrSaveHandler.h"

#include "files/SystemFileFormat.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "files/XmlTextWriter.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;

// The value goes in as it stands, without escaping, so it must not hold a quote, an ampersand or a
// less-than sign.
void AppendAttribute(std::string& out, const char* name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

// About the length of the system's text, so that it is not copied again and again as it grows.
size_t EstimatedLength(const TMSystem& system)
{
    // Counts the prototype as one more modem. One network with two modems, each of the three with
    // 10 properties, gives 16384 + 4096 + 3 * (2048 + 2560) = 34304 bytes. The figure only sizes
    // the reserve, so a wrong guess costs time or memory but never changes the text.
    size_t length = 16 * 1024;
    auto modem = [&](const TMModem& m) { length += 2048 + 256 * m.Properties.Properties.size(); };
    for (const auto& network : system.Networks) {
        length += 4096;
        modem(*network->GetPrototype());
        for (const auto& m : network->Modems)
            modem(*m);
    }
    return length;
}

}  // namespace

std::string MStrSaveHandler::writeFileInfo(TDateTime contentTime)
{
    std::string line = "  <";
    line += N::fileInfo;
    AppendAttribute(line, N::FormatVersion, SystemFileFormat::kStringFormatVersion);
    AppendAttribute(line, N::FormatModTime, SystemFileFormat::kStringFormatModTime);
    AppendAttribute(line, N::ContentVersion, SystemFileFormat::kContentVersion);
    AppendAttribute(line, N::ContentModTime, XMLUtility::formatContentTime(contentTime));
    line += "/>";
    line += XmlText::kLineEnd;
    return line;
}

std::string MStrSaveHandler::writeDocument(TMSystem& system, TWYXProgressTracker* progress,
                                           TDateTime contentTime)
{
    std::string out;
    out.reserve(EstimatedLength(system));
    out += XmlText::kDeclaration;
    out += XmlText::kLineEnd;
    XmlText::OpenContainer(out, XmlLevel::kRoot, N::zorvaXml);
    out += writeFileInfo(contentTime);
    // The sink appends to this same string, so the fileInfo line has to be in it before the walk
    // starts and the root's end tag has to follow the walk.
    TXmlStringSink sink(out);
    TSystemFileWalker(sink, progress).writeSystem(system);
    XmlText::CloseContainer(out, XmlLevel::kRoot, N::zorvaXml);
    if (progress) {
        // A new range of 1 replaces the one in use during the walk, so position 1 shows as
        // complete.
        progress->SetMax(1);
        progress->SetPosition(1, "Document created.");
    }
    return out;
}

std::string MStrSaveHandler::saveSystem(TMSystem& system, TWYXProgressTracker* progress,
                                        TDateTime contentTime)
{
    // Preparing comes first because writeDocument counts on it. Marking comes last, so that an
    // exception while writing leaves the connections unmarked.
    TSystemFileWalker::PrepareSystem(system);
    std::string text = writeDocument(system, progress, contentTime);
    TSystemFileWalker::MarkConnectionsSaved(system);
    return text;
}

std::string MStrSaveHandler::saveSystem(TMSystem& system, TWYXProgressTracker* progress)
{
    return saveSystem(system, progress, Now());
}

}  // namespace wyx
