// Filter files: their text, reading from disk with a report per bad file, atomic saving, and
// the collection of a folder's filter files.

#include "filter/WYXFilterFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <pugixml.hpp>

#include "filter/FilterXmlText.h"
#include "foundation/Dialogs.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/MemoryStream.h"
#include "platform/TextEncoding.h"

namespace wyx {

using namespace filterxml;

namespace {

// Turns XML filter files into lists of filter sets and back. Reading from disk runs through a size
// check, a bounded read, the parse and a walk from the document over its root element to the sets;
// the text loader joins at the parse. Failures travel as a reason text or an exception until
// LoadFromFile shows them in one box. Loading appends to what the object already holds. SavedText
// is the text the object itself writes, so a later comparison with ToXMLText tells whether
// anything was edited. The folder collection makes one file object for each matching name and
// keeps those that load.
const char* const kRootName = "PacketFilterFile";

void ReportBadFile(const std::string& path, const std::string& reason)
{
    ShowErrorBox("Something wrong with the XML file: " + path + "\r\n" + reason);
}

// Reads at most limit + 1 bytes, so a file that grew after its size was checked stays bounded.
bool ReadBounded(const std::string& path, uintmax_t limit, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // One byte more than the limit is asked for, so the caller can tell a full-size file from a
    // larger one: with 16777216 allowed, a size of 16777217 after the read means too large.
    out.resize(static_cast<size_t>(limit) + 1);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    // A file shorter than the buffer sets the end-of-file and fail bits, which is the normal case
    // here; only the bad bit means a real read error.
    if (in.bad())
        return false;
    // Cuts the buffer down to what was read; an empty file gives an empty string and still counts
    // as read.
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

std::string ParseErrorText(const pugi::xml_parse_result& r)
{
    return std::string("The file is not well-formed XML: ") + r.description() + " (at byte " +
           std::to_string(r.offset) + ")";
}

}  // namespace

// ---- TWYXFilterFile

TWYXFilterFile::~TWYXFilterFile()
{
    // Deletes the sets from the last to the first, an order the vector's own destructor does not
    // promise.
    while (!sets_.empty())
        sets_.pop_back();
}

TWYXFilterSet* TWYXFilterFile::GetFilterSet(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return sets_[static_cast<size_t>(index)].get();
}

TWYXFilterSet* TWYXFilterFile::AddFilterSet(std::unique_ptr<TWYXFilterSet> set)
{
    // The set must not be null, because ToXMLText calls into each entry without a check. The
    // returned pointer survives later additions, since the vector moves only the owning pointers
    // and not the sets.
    sets_.push_back(std::move(set));
    return sets_.back().get();
}

bool TWYXFilterFile::DeleteFilterSet(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The sets behind the deleted one move down by one index: after deleting index 1 of three, the
    // former index 2 is index 1. Pointers to the other sets stay valid.
    sets_.erase(sets_.begin() + index);
    return true;
}

std::string TWYXFilterFile::XMLHeaderText() const
{
    // Only the comment is escaped here; whatever is placed between header and footer must already
    // be XML. TWYXFilterSet::LoadFromXML uses this pair to wrap a bare set text.
    return "\r\n<PacketFilterFile>\r\n<Comment>" + EscapeText(Comment) + "</Comment>\r\n";
}

std::string TWYXFilterFile::XMLFooterText()
{
    return "\r\n</PacketFilterFile>";
}

std::string TWYXFilterFile::ToXMLText() const
{
    std::string t = XMLHeaderText();
    for (const auto& set : sets_)
        t += set->ToXMLText();
    t += XMLFooterText();
    return t;
}

bool TWYXFilterFile::LoadFromFile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overloads keep file system errors from throwing out of this function, which
    // reports by its return value.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status) || fs::is_directory(status))
        return false;
    // A pipe or device would block or never end.
    if (!fs::is_regular_file(status)) {
        ReportBadFile(path, "It is not a regular file.");
        return false;
    }
    const std::string tooLarge = "The file is larger than " + std::to_string(kMaxFileSize / (1024 * 1024)) + " MiB.";
    const uintmax_t size = fs::file_size(path, ec);
    // This check avoids reading a file already known to be too large. When the size cannot be
    // found it is skipped, and the check after the bounded read decides.
    if (!ec && size > kMaxFileSize) {
        ReportBadFile(path, tooLarge);
        return false;
    }
    std::string bytes;
    if (!ReadBounded(path, kMaxFileSize, bytes)) {
        ReportBadFile(path, "The file cannot be read.");
        return false;
    }
    // Catches a file that grew between the size query and the read, or whose size was unknown.
    if (bytes.size() > kMaxFileSize) {
        ReportBadFile(path, tooLarge);
        return false;
    }

    std::string reason;
    if (!LoadFromFileBytes(bytes, reason)) {
        ReportBadFile(path, reason);
        return false;
    }
    // Set only after a full success, so a failed load leaves the former Path in place.
    Path = path;
    return true;
}

bool TWYXFilterFile::LoadFromFileBytes(std::string_view bytes, std::string& reason)
{
    pugi::xml_document doc;
    // The default options read no document type declaration into the tree and never load
    // anything it names.
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
    if (!parsed) {
        reason = ParseErrorText(parsed);
        return false;
    }
    // Value errors are thrown from deep inside the set and filter readers; they are caught here
    // and become the reason text, so LoadFromFile has a single way to report.
    try {
        if (LoadFromDocument(doc))
            return true;
        reason = "It is not a packet filter file: its document element is not \"PacketFilterFile\".";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return false;
}

bool TWYXFilterFile::LoadFromXML(const std::string& text)
{
    const std::string utf8 = AnsiToUtf8(text);
    pugi::xml_document doc;
    // The encoding is named outright because the buffer is UTF-8 after the conversion, even if a
    // declaration in the text names another.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw Exception(ParseErrorText(parsed));
    return LoadFromDocument(doc);
}

bool TWYXFilterFile::LoadFromDocument(const pugi::xml_document& document)
{
    bool found = false;
    // Goes through all top-level nodes, because the parser accepts more than one root element.
    // Sets of several matching roots add up, while a later comment replaces an earlier one.
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || std::string_view(node.name()) != kRootName)
            continue;
        LoadFromNode(node);
        found = true;
    }
    return found;
}

void TWYXFilterFile::LoadFromNode(const pugi::xml_node& element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        if (name == "Comment") {
            Comment = ElementText(child);
        } else if (name == "PacketFilterSet") {
            // The set is added before it is filled, so when its reading throws, the part read so
            // far stays in the file object.
            TWYXFilterSet* set = AddFilterSet(std::make_unique<TWYXFilterSet>());
            set->LoadFromNode(child);
        }
    }
    // Taken from the object rather than from the input, so differences in spacing or unknown
    // elements do not make a fresh file look modified. An exception above skips this line and
    // leaves the former SavedText.
    SavedText = ToXMLText();
}

bool TWYXFilterFile::SaveToFile(const std::string& path)
{
    // The text is built once, so the text written and the text remembered as saved are the same.
    const std::string text = ToXMLText();
    if (!WriteFileBytesAtomic(path, AnsiToUtf8(text)))
        return false;
    // Both members change only after the write succeeded; a failed save under a new name keeps the
    // old Path and the modified state.
    Path = path;
    SavedText = text;
    return true;
}

// ---- TWYXFilterFileCollection

void TWYXFilterFileCollection::Clear()
{
    while (!files_.empty())
        files_.pop_back();
}

void TWYXFilterFileCollection::LoadFromFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;

    // The mask is the folder text followed by "*.xml": the part after the last "/" is a prefix
    // of the names, so a folder text without its final "/" looks in the parent folder.
    const size_t slash = folder.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? folder : folder.substr(slash + 1);

    std::vector<std::string> names;
    // A listing error ends the loop without an exception, and the names found up to then are still
    // used.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test keeps prefix and extension from overlapping and makes the substr below
        // valid. With an empty prefix, four characters are the least.
        if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!SameText(std::string_view(name).substr(name.size() - 4), ".xml"))
            continue;
        names.push_back(name);
    }
    if (names.empty())
        return;
    // The folder's own order is arbitrary here; list the files by name so the sets always
    // appear in the same order.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) {
                  // Names that CompareText treats as equal fall back to plain string order, so two
                  // different names never tie and the result does not depend on the listing.
                  const int c = CompareText(a, b);
                  return c != 0 ? c < 0 : a < b;
              });

    // The old list goes only once there are names to load. Pointers from GetFile are invalid from
    // here on.
    Clear();
    for (const std::string& name : names) {
        auto file = std::make_unique<TWYXFilterFile>();
        // LoadFromFile has already shown its box on failure; the rejected object is deleted at the
        // end of this pass.
        if (file->LoadFromFile(folder + name))
            files_.push_back(std::move(file));
    }
}

}  // namespace wyx
