#pragma once
// A line-oriented XML document: its top-level elements and the lines last read or written.

#include <cstdint>
#include <string>

#include "foundation/QVXMLNode.h"
#include "platform/StringList.h"

namespace wyx {

class TXMLFile {
public:
    TXMLFile();
    TXMLFile(const TXMLFile&) = delete;
    TXMLFile& operator=(const TXMLFile&) = delete;
    ~TXMLFile();

    // Null when the index is not below the number of top-level nodes.
    TQVXMLNode* GetNode(uint32_t index) const { return Nodes.GetObject(index); }
    uint32_t GetNodeCount() const { return Nodes.Count(); }
    // Destroys every top-level node; Lines stay.
    void Clear();
    TQVXMLNode* AddNode(const std::string& name);
    // For each top-level node in order: the node itself when its name equals, else its first
    // direct child with the name. When there is no hit and create is 1, a new top-level node.
    TQVXMLNode* GetNodeByName(const std::string& name, uint8_t create = 0);

    // Clear, then reads the file (a UTF-8 or UTF-16 byte-order mark selects that encoding, any
    // other file is ANSI) and parses it. False when the file cannot be read.
    bool LoadFromFile(const std::string& path);
    // A non-empty text replaces Lines; an empty text parses the Lines already there.
    void LoadFromText(const std::string& text);
    // Builds the top-level nodes from Lines; lines it does not understand are skipped.
    void Parse();
    // Lines become the unindented lines of every top-level node.
    void WriteLines();
    // The document text: indented lines, each followed by CR LF. Lines keep the indented lines.
    std::string SaveToText();

    TQVXMLNodes Nodes;
    TStringList Lines;
    uint32_t LineIndex = 0;
};

}  // namespace wyx
