// Elements and attributes of the line-oriented XML tree.

#include "foundation/QVXMLNode.h"

#include <vector>

#include "foundation/XMLLines.h"
#include "platform/Convert.h"

namespace wyx {

// Builds a tree of named elements from a list of lines and writes it back. Reading turns leaf
// lines into attributes of the innermost open element and open tags into children; writing puts
// out an element's attributes, then its children, then its close tag. Reading, writing and
// destruction each keep their own stack of nodes instead of recursing, so nesting depth does not
// use up the call stack. Lookups by name scan in list order and can add what they do not find.
void TXMLAttribute::Parse(const std::string& line)
{
    Name = XMLTagName(line);
    Value = XMLTagValue(line);
}

std::string TXMLAttribute::ToText() const
{
    return "<" + Name + ">" + Value + "</" + Name + ">";
}

TQVXMLNode::TQVXMLNode() : Nodes("TQVXMLNode::NodeList") {}

namespace {

// Moves the children a node owns into pending and empties its child list without destroying
// them, so that a deep tree is torn down in a loop rather than by nested destructors.
void DetachChildren(TQVXMLNode& node, std::vector<TQVXMLNode*>& pending)
{
    node.Nodes.Notify = 0;
    node.Attributes.Notify = 0;
    // Children of a non-owning list belong to someone else and must not reach pending, where they
    // would be deleted.
    if (node.Nodes.OwnObjects != 1)
        return;
    for (uint32_t i = 0; i < node.Nodes.Count(); ++i)
        if (TQVXMLNode* child = node.Nodes.GetObject(i))
            pending.push_back(child);
    // Ownership is dropped around Clear so that it does not delete the children just queued in
    // pending.
    node.Nodes.OwnObjects = 0;
    node.Nodes.Clear();
    node.Nodes.OwnObjects = 1;
}

}  // namespace

TQVXMLNode::~TQVXMLNode()
{
    std::vector<TQVXMLNode*> pending;
    DetachChildren(*this, pending);
    while (!pending.empty()) {
        TQVXMLNode* node = pending.back();
        pending.pop_back();
        // Detaching before the delete means the node's own destructor finds no children, so
        // destructor calls nest one level at most.
        DetachChildren(*node, pending);
        delete node;
    }
}

// Does not look for an existing attribute of that name; after a duplicate, lookups by name still
// return the earlier one.
TXMLAttribute* TQVXMLNode::AddAttribute(const std::string& name, const std::string& value)
{
    auto* attribute = new TXMLAttribute(name, value);
    Attributes.Add(attribute);
    return attribute;
}

TXMLAttribute* TQVXMLNode::AddEmptyAttribute(const std::string& name)
{
    return AddAttribute(name, std::string());
}

TQVXMLNode* TQVXMLNode::AddChild(const std::string& name)
{
    auto* child = new TQVXMLNode;
    child->Name = name;
    Nodes.Add(child);
    return child;
}

TQVXMLNode* TQVXMLNode::GetChild(uint32_t index) const
{
    return Nodes.GetObject(index);
}

TQVXMLNode* TQVXMLNode::GetChildByName(const std::string& name, uint8_t create)
{
    for (uint32_t i = 0; i < Nodes.Count(); ++i) {
        TQVXMLNode* child = Nodes.GetObject(i);
        if (child && child->Name == name)
            return child;
    }
    if (create != 1)
        return nullptr;
    auto* child = new TQVXMLNode;
    child->Name = name;
    // The name is also passed to the list as key, which AddChild does not do; the search above
    // compares Name and so finds children added either way.
    Nodes.Add(child, name);
    return child;
}

TXMLAttribute* TQVXMLNode::GetAttributeByName(const std::string& name, uint8_t create)
{
    for (uint32_t i = 0; i < Attributes.Count(); ++i) {
        TXMLAttribute* attribute = Attributes.GetObject(i);
        if (attribute && attribute->Name == name)
            return attribute;
    }
    return create == 1 ? AddEmptyAttribute(name) : nullptr;
}

std::string TQVXMLNode::GetAttributeValue(const std::string& name, const std::string& defaultValue) const
{
    for (uint32_t i = 0; i < Attributes.Count(); ++i) {
        TXMLAttribute* attribute = Attributes.GetObject(i);
        if (attribute && attribute->Name == name)
            return attribute->Value;
    }
    return defaultValue;
}

int32_t TQVXMLNode::GetAttributeInt(const std::string& name, const std::string& defaultValue) const
{
    int32_t value = 0;
    // With default "5", the value "12" gives 12, while "abc" fails here and gives 5 through the
    // line below. A missing attribute already tries the default here, so StrToInt then throws if
    // that is no integer.
    if (TryStrToInt(GetAttributeValue(name, defaultValue), value))
        return value;
    return StrToInt(defaultValue);
}

// Appends to the attributes and children already present, and changes nothing when lineIndex is at
// or past the end. For "<a>", "<x>1</x>", "<b>", "</b>", "</a>" from index 0, x becomes an
// attribute of a, b opens at 2 and closes at 3, and the return comes with lineIndex at 4. A caller
// reading on must step past that line itself.
void TQVXMLNode::ReadFromLines(const TStringList& lines, uint32_t& lineIndex)
{
    const uint32_t count = static_cast<uint32_t>(lines.Count());
    if (lineIndex >= count)
        return;
    Name = StripXMLTag(lines[static_cast<int>(lineIndex)]);
    // The elements open at this point, innermost last; a close tag ends the innermost one.
    std::vector<TQVXMLNode*> open{this};
    for (++lineIndex; lineIndex < count; ++lineIndex) {
        const std::string& line = lines[static_cast<int>(lineIndex)];
        TQVXMLNode* current = open.back();
        switch (ClassifyXMLLine(line)) {
        case TXMLLineKind::Leaf: {
            auto* attribute = new TXMLAttribute;
            attribute->Parse(line);
            current->Attributes.Add(attribute);
            break;
        }
        case TXMLLineKind::OpenTag: {
            auto* child = new TQVXMLNode;
            child->Name = StripXMLTag(line);
            // The child joins the tree before its content is read, so the stack holds only
            // borrowed pointers.
            current->Nodes.Add(child);
            open.push_back(child);
            break;
        }
        case TXMLLineKind::CloseTag:
            // The close tag's name is not compared with the open element; position alone decides
            // which one ends.
            open.pop_back();
            if (open.empty())
                return;
            break;
        case TXMLLineKind::Comment:
        case TXMLLineKind::Other:
            break;
        }
    }
}

namespace {

void WriteOpening(const TQVXMLNode& node, TStringList& lines)
{
    // An element without a name writes no tags of its own, but its attributes and children still
    // appear.
    if (!node.Name.empty())
        lines.Add("<" + node.Name + ">");
    for (uint32_t i = 0; i < node.Attributes.Count(); ++i)
        if (const TXMLAttribute* attribute = node.Attributes.GetObject(i))
            lines.Add(attribute->ToText());
}

}  // namespace

void TQVXMLNode::WriteToLines(TStringList& lines) const
{
    struct Frame {
        const TQVXMLNode* node;
        uint32_t nextChild;
    };
    std::vector<Frame> open{{this, 0}};
    WriteOpening(*this, lines);
    while (!open.empty()) {
        Frame& frame = open.back();
        if (frame.nextChild < frame.node->Nodes.Count()) {
            // nextChild advances before the push, so the parent resumes at the next sibling. The
            // push may move the stack's storage, so frame must not be used after it.
            const TQVXMLNode* child = frame.node->Nodes.GetObject(frame.nextChild++);
            if (!child)
                continue;
            WriteOpening(*child, lines);
            open.push_back({child, 0});
            continue;
        }
        if (!frame.node->Name.empty())
            lines.Add("</" + frame.node->Name + ">");
        open.pop_back();
    }
}

std::string TQVXMLNode::ToText() const
{
    TStringList lines;
    WriteToLines(lines);
    return JoinXMLLines(lines);
}

}  // namespace wyx
