// The document writer: the shared element walk built into a pugixml document, which then
// serialises itself with indentation and escaping of its own.

#include <vector>

#include "files/MXMLHandler.h"
#include "files/SystemFileFormat.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;

// Turns the walk's calls into tree nodes. The top of the stack is the element being filled: Open
// adds a child and makes it the top, Close returns to its parent. Opens and closes must therefore
// pair up, and the parent given at the start stays at the bottom. The level arguments go unused,
// since pugixml works out the indentation from the tree.
class TDocumentSink final : public IXmlElementSink {
public:
    explicit TDocumentSink(pugi::xml_node parent) { stack_.push_back(parent); }

    void Scalar(int, const char* name, std::string_view value) override
    {
        XMLUtility::addTextNode(stack_.back(), name, value);
    }
    void Open(int, const char* name) override { stack_.push_back(stack_.back().append_child(name)); }
    void Close(int, const char*) override { stack_.pop_back(); }
    // The flag is ignored, because an element without children is simply a node without children,
    // and the serialiser picks its written form.
    void OpenMaybeEmpty(int level, const char* name, bool) override { Open(level, name); }
    void CloseMaybeEmpty(int level, const char* name, bool) override { Close(level, name); }

private:
    // Node handles, which own nothing: the document must outlive the sink.
    std::vector<pugi::xml_node> stack_;
};

// pugixml may deliver the text in several pieces, each with its length and no closing null, so
// every call appends exactly size bytes.
class TStringWriter final : public pugi::xml_writer {
public:
    explicit TStringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override
    {
        out_.append(static_cast<const char*>(data), size);
    }

private:
    std::string& out_;
};

}  // namespace

std::string MXMLHandler::writeDocument(TMSystem& system, TWYXProgressTracker* progress,
                                       TDateTime contentTime)
{
    pugi::xml_document document;
    // Must be the document's first child. As the tree has a declaration of its own, save does not
    // add its default one, which would lack the encoding.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(N::zorvaXml);

    pugi::xml_node fileInfo = root.append_child(N::fileInfo);
    // pugixml reads a C string here, so these constants must end in a null, as string literals do.
    fileInfo.append_attribute(N::FormatVersion) = SystemFileFormat::kDocumentFormatVersion.data();
    fileInfo.append_attribute(N::FormatModTime) = SystemFileFormat::kDocumentFormatModTime.data();
    fileInfo.append_attribute(N::ContentVersion) = SystemFileFormat::kContentVersion.data();
    // The temporary string lives to the end of this statement, which is enough because pugixml
    // copies the value.
    fileInfo.append_attribute(N::ContentModTime) =
        XMLUtility::formatContentTime(contentTime).c_str();

    TDocumentSink sink(root);
    TSystemFileWalker(sink, progress).writeSystem(system);
    if (progress) {
        progress->SetMax(1);
        progress->SetPosition(1, "Document created.");
    }
    std::string text;
    TStringWriter writer(text);
    // Text appears only now, from the finished tree, so tree and text are in memory together. The
    // indent is two blanks per level.
    document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    return text;
}

std::string MXMLHandler::saveSystem(TMSystem& system, TWYXProgressTracker* progress,
                                    TDateTime contentTime)
{
    // Same order as in the string writer: prepare, write from the then unchanged model, and mark
    // the connections only once the text exists.
    TSystemFileWalker::PrepareSystem(system);
    std::string text = writeDocument(system, progress, contentTime);
    TSystemFileWalker::MarkConnectionsSaved(system);
    return text;
}

std::string MXMLHandler::saveSystem(TMSystem& system, TWYXProgressTracker* progress)
{
    return saveSystem(system, progress, Now());
}

}  // namespace wyx
