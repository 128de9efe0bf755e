#pragma once
// The current system file's envelope and common reading rules: packing the XML text into the
// protected container and unpacking it, the packed-first load with the plain fallback, element
// lookup and the text forms of the values.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace wyx {

class TMSystem;
class TWYXProgressTracker;

namespace XMLUtility {

// Largest XML text we read, packed (after decompression) or plain; larger ones are refused
// before anything is allocated for them.
inline constexpr int64_t kMaxXmlTextSize = 512ll * 1024 * 1024;

// The system from a system file, packed or plain. The packed form is tried first; when both
// fail, the failure of the form the file is in is raised (Exception or a subclass with its
// text): the plain reading's for a file that begins as XML text, the packed form's otherwise.
std::unique_ptr<TMSystem> loadSystemFile(const std::string& fileName, TWYXProgressTracker* progress);

// The packed file's XML text. Raises the container's "Loading from file failed." text,
// "Invalid file." (the payload is not ours) or "Decompression error".
std::string readProtectedFile(const std::string& fileName);
// The same on a file's bytes already in memory (the container's own texts without the
// "Loading from file failed." line).
std::string unpackBytes(const std::string& bytes);
// Writes text as a packed file through a temporary file in the same folder and a rename, so a
// failed or interrupted save leaves the old file as it was. Raises "Compression failed." or the
// container's failure before the target is touched.
void writeProtectedFile(const std::string& fileName, const std::string& text);
// Writes the XML text as it is (the plain form), safely as above. Raises Exception with the
// reason when the file cannot be written.
void writePlainFile(const std::string& fileName, std::string_view text);
// The plain file's bytes; raises Exception when it cannot be read or is larger than any XML
// text we read.
std::string readPlainFile(const std::string& fileName);

// True when the file's first bytes, after a UTF-8 byte order mark and blanks, are "<": a plain
// file. A packed file never begins so (its container header does not).
bool beginsAsXml(std::string_view bytes);
bool fileBeginsAsXml(const std::string& fileName);

// Runs the packed attempt and, when it raises an Exception, the plain one. When that fails too,
// the plain attempt's failure is raised for a file that is plain (isPlain() asked only then),
// the packed attempt's for any other.
template <typename Packed, typename Plain, typename IsPlain>
auto loadPackedFirst(Packed&& packed, Plain&& plain, IsPlain&& isPlain) -> decltype(packed())
{
    std::exception_ptr first;
    try {
        return packed();
    } catch (const Exception&) {
        first = std::current_exception();
    }
    try {
        return plain();
    } catch (const Exception&) {
        if (isPlain())
            throw;
        std::rethrow_exception(first);
    }
}

// Parses an XML text held in memory. Whitespace-only values are kept, line ends are not
// rewritten, comments are kept (they count as children), no DTD is ever read. Raises
// Exception with the parser's message when the text is not well-formed.
void parseDocument(pugi::xml_document& document, std::string_view text);
// The same, parsing the text where it lies instead of in a copy (a large file's text is not
// held twice): the document's values point into the text, which it changes and which must
// outlive it.
void parseDocumentInPlace(pugi::xml_document& document, std::string& text);

// The first child element of that name; raises "XMLUtility::getSubnode() - Missing node " +
// name when there is none.
pugi::xml_node getSubnode(const pugi::xml_node& parent, const char* name);
// The value of the first child element of that name (XmlText::DecodeValue of its text); empty
// when there is none.
std::string getSubnodeText(const pugi::xml_node& parent, const char* name);

// True when the text equals "true" in any letter case.
bool textToBool(std::string_view text);
const char* boolToText(bool value);

// Value forms of the file, read from the first child of that name. A missing element, an empty
// text or one that is not an integer in the member's range gives the default.
uint32_t readUnsigned(const pugi::xml_node& parent, const char* name, uint32_t defaultValue);
uint16_t readUnsigned16(const pugi::xml_node& parent, const char* name, uint16_t defaultValue);
int32_t readSigned(const pugi::xml_node& parent, const char* name, int32_t defaultValue);
bool readBool(const pugi::xml_node& parent, const char* name);
// A WYX ID in its "group.number" form; 0 when missing or malformed.
uint16_t readWyxId(const pugi::xml_node& parent, const char* name);
uint16_t wyxIdOrZero(const std::string& text);
// A stamp "yyyymmdd hh:mm:ss:zzz"; 0 when missing or unreadable.
TDateTime readStamp(const pugi::xml_node& parent, const char* name);
// A byte-escaped text ("\61\62"), unescaped.
std::string readEscaped(const pugi::xml_node& parent, const char* name);
// Strict conversions of an element's text: a text that is not a decimal integer in range raises
// EConvertError "'<text>' is not a valid integer value (element <element>)".
uint32_t strictUnsigned(const std::string& text, std::string_view element);
int32_t strictSigned(const std::string& text, std::string_view element);

// "yyyy-mm-dd hh:mm:ss", the form of ContentModTime.
std::string formatContentTime(TDateTime time);

// Appends a child element holding the value (the document writer's scalar), encoded as
// XmlText::EncodeValue says.
pugi::xml_node addTextNode(pugi::xml_node parent, const char* name, std::string_view text);

}  // namespace XMLUtility

}  // namespace wyx
