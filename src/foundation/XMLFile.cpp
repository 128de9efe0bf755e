// A line-oriented XML document.

#include "foundation/XMLFile.h"

#include "foundation/XMLLines.h"
#include "platform/AnsiText.h"
#include "platform/MemoryStream.h"

namespace wyx {

// Keeps an XML document in two forms, text lines and top-level nodes, and converts between them.
// Loading splits the text into Lines, cleans them and builds the nodes; saving goes from the nodes
// back to lines, which are then indented and joined. Both directions share Lines, so saving
// overwrites the loaded lines, and a changed node shows there only after the next write.
TXMLFile::TXMLFile() : Nodes("TXMLFile::NodeList") {}

TXMLFile::~TXMLFile()
{
    Nodes.Notify = 0;
}

void TXMLFile::Clear()
{
    Nodes.Clear();
}

TQVXMLNode* TXMLFile::AddNode(const std::string& name)
{
    auto* node = new TQVXMLNode;
    node->Name = name;
    Nodes.Add(node);
    return node;
}

TQVXMLNode* TXMLFile::GetNodeByName(const std::string& name, uint8_t create)
{
    for (uint32_t i = 0; i < Nodes.Count(); ++i) {
        TQVXMLNode* node = Nodes.GetObject(i);
        if (!node)
            continue;
        if (node->Name == name)
            return node;
        if (TQVXMLNode* child = node->GetChildByName(name, 0))
            return child;
    }
    return create == 1 ? AddNode(name) : nullptr;
}

bool TXMLFile::LoadFromFile(const std::string& path)
{
    Clear();
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    SplitXMLText(BomTextToAnsi(bytes), Lines);
    // The empty text makes LoadFromText parse the lines just split.
    LoadFromText(std::string());
    return true;
}

void TXMLFile::LoadFromText(const std::string& text)
{
    if (!text.empty())
        SplitXMLText(text, Lines);
    CleanXMLLines(Lines);
    Parse();
}

void TXMLFile::Parse()
{
    Nodes.Clear();
    const uint32_t count = static_cast<uint32_t>(Lines.Count());
    for (LineIndex = 0; LineIndex < count; ++LineIndex) {
        if (ClassifyXMLLine(Lines[static_cast<int>(LineIndex)]) != TXMLLineKind::OpenTag)
            continue;
        auto* node = new TQVXMLNode;
        // The node joins the list before it is read, so the list already holds it if reading
        // throws.
        Nodes.Add(node);
        node->ReadFromLines(Lines, LineIndex);
    }
}

void TXMLFile::WriteLines()
{
    Lines.Clear();
    for (uint32_t i = 0; i < Nodes.Count(); ++i)
        if (const TQVXMLNode* node = Nodes.GetObject(i))
            node->WriteToLines(Lines);
}

std::string TXMLFile::SaveToText()
{
    WriteLines();
    // This needs the fresh lines from WriteLines: a line already starting with a TAB would be
    // classified as Other and no longer change the level.
    IndentXMLLines(Lines);
    return JoinXMLLines(Lines);
}

}  // namespace wyx
