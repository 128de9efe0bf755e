#pragma once
// Elements and attributes of the line-oriented XML tree in which model objects save and load
// themselves.

#include <cstdint>
#include <string>

#include "foundation/DynamicList.h"
#include "platform/StringList.h"

namespace wyx {

class TQVXMLNode;

// One named text attribute.
class TXMLAttribute {
public:
    TXMLAttribute() = default;
    TXMLAttribute(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}

    // Takes the name and value from a leaf line "<name>value</name>".
    void Parse(const std::string& line);
    std::string ToText() const;

    std::string Name;
    std::string Value;
};

using TQVXMLNodes = TDynamicList<TQVXMLNode>;
using TXMLAttributes = TDynamicList<TXMLAttribute>;

// A named element: attributes and child elements in document order. A node owns its whole
// subtree.
class TQVXMLNode {
public:
    TQVXMLNode();
    TQVXMLNode(const TQVXMLNode&) = delete;
    TQVXMLNode& operator=(const TQVXMLNode&) = delete;
    ~TQVXMLNode();

    TXMLAttribute* AddAttribute(const std::string& name, const std::string& value);
    TXMLAttribute* AddEmptyAttribute(const std::string& name);
    TQVXMLNode* AddChild(const std::string& name);

    // Null when the index is not below the number of children.
    TQVXMLNode* GetChild(uint32_t index) const;
    uint32_t GetChildCount() const { return Nodes.Count(); }
    // The first child with the name; when there is none and create is 1, a new child of that
    // name (keyed by the name); else null.
    TQVXMLNode* GetChildByName(const std::string& name, uint8_t create = 0);

    TXMLAttribute* GetAttribute(uint32_t index) const { return Attributes.GetObject(index); }
    uint32_t GetAttributeCount() const { return Attributes.Count(); }
    // The first attribute with the name; when there is none and create is 1, a new empty one.
    TXMLAttribute* GetAttributeByName(const std::string& name, uint8_t create = 0);
    std::string GetAttributeValue(const std::string& name, const std::string& defaultValue) const;
    // The attribute's value (or the default when it is missing) as an integer; when that is no
    // integer, the default as an integer. Throws EConvertError when the default is none either.
    int32_t GetAttributeInt(const std::string& name, const std::string& defaultValue) const;

    // Reads this element from the open-tag line at lineIndex up to its close tag (lineIndex
    // then stands on that line) or the end of the lines. Never recurses, so any depth reads.
    void ReadFromLines(const TStringList& lines, uint32_t& lineIndex);
    // Appends the element's lines without indentation.
    void WriteToLines(TStringList& lines) const;
    // The element's lines, each followed by CR LF.
    std::string ToText() const;

    TQVXMLNodes Nodes;
    TXMLAttributes Attributes;
    std::string Name;
};

}  // namespace wyx
