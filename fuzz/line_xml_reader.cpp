// deps: wyx_foundation wyx_platform
// Reads arbitrary bytes as a line-oriented XML document, as a file load does (byte-order mark
// first), writes the tree back and reads that text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/XMLFile.h"
#include "platform/AnsiText.h"

using namespace wyx;

namespace {

bool HasLineBreakOrNul(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Lines the writer gives for the tree, checked against what it wrote; names and values read
// from lines can never hold a line break or a NUL.
size_t CheckTree(const TXMLFile& file)
{
    size_t lines = 0;
    std::vector<const TQVXMLNode*> pending;
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i)
        pending.push_back(file.GetNode(i));
    while (!pending.empty()) {
        const TQVXMLNode* node = pending.back();
        pending.pop_back();
        if (HasLineBreakOrNul(node->Name))
            std::abort();
        lines += (node->Name.empty() ? 0 : 2) + node->GetAttributeCount();
        for (uint32_t i = 0; i < node->GetAttributeCount(); ++i) {
            const TXMLAttribute* attribute = node->GetAttribute(i);
            if (HasLineBreakOrNul(attribute->Name) || HasLineBreakOrNul(attribute->Value))
                std::abort();
        }
        for (uint32_t i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    TXMLFile file;
    file.LoadFromText(BomTextToAnsi(bytes));
    for (const std::string& line : file.Lines.Items())
        if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.back() == ' ' || line.back() == '\t')
            std::abort();
    const size_t expected = CheckTree(file);

    const std::string text = file.SaveToText();
    if (static_cast<size_t>(file.Lines.Count()) != expected)
        std::abort();
    if (!text.empty() && text.substr(text.size() - 2) != "\r\n")
        std::abort();

    if (TQVXMLNode* node = file.GetNodeByName("a")) {
        node->GetAttributeInt("a", "0");
        node->GetChildByName("a", 1);
    }

    TXMLFile again;
    again.LoadFromText(text);
    CheckTree(again);
    return 0;
}
