// Packing and unpacking of system files, and the reading rules shared by every element.

#include "files/XMLUtility.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "files/SystemFileFormat.h"
#include "files/XmlTextWriter.h"
#include "foundation/Compressor.h"
#include "foundation/DateStamp.h"
#include "foundation/HexEscape.h"
#include "foundation/Protector.h"
#include "foundation/WYXIds.h"
#include "platform/Convert.h"
#include "platform/FileError.h"
#include "platform/MemoryStream.h"

namespace wyx::XMLUtility {

namespace {

// Turns system files into XML text and back, and converts values between element text and C++
// types. Unpacking goes through a container set up with the format's key and tag, then the
// decompressor; packing compresses first and wraps the result. Number readers come in two manners:
// the read functions fall back to a default on bad text, the strict ones throw. Each call builds
// its own container and compressor, so no state passes from one call to the next.
void SetUpContainer(TProtector& container)
{
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = std::string(SystemFileFormat::kTag);
    container.UseTag = 1;
    container.LearnTag = 0;
    container.Compress = 0;
}

std::string Decompress(const TProtector& container)
{
    // Data goes to the decompressor only when the container reports success.
    if (container.Loaded != 1)
        throw Exception("Invalid file.");
    TCompressor compressor;
    // The limit must be set before decompressing, since a small packed file can expand to an
    // enormous text.
    compressor.MaxOutputSize = kMaxXmlTextSize;
    std::string text = compressor.DecompressString(container.Data);
    if (compressor.Result != 0)
        throw Exception("Decompression error");
    return text;
}

[[noreturn]] void ThrowNotAnInteger(const std::string& text, std::string_view element)
{
    throw EConvertError("'" + text + "' is not a valid integer value (element " + std::string(element) + ")");
}

bool ReadRanged(const pugi::xml_node& parent, const char* name, int64_t low, int64_t high,
                int64_t& out)
{
    const pugi::xml_node child = parent.child(name);
    if (!child)
        return false;
    int64_t v = 0;
    // The range is tested on the 64-bit value before any narrowing, so 4294967296 read as a 32-bit
    // unsigned is refused instead of wrapping to 0. On failure out keeps its old value.
    if (!TryStrToInt64(child.text().get(), v) || v < low || v > high)
        return false;
    out = v;
    return true;
}

}  // namespace

std::string readProtectedFile(const std::string& fileName)
{
    TProtector container;
    SetUpContainer(container);
    container.LoadFromFile(fileName);
    return Decompress(container);
}

std::string unpackBytes(const std::string& bytes)
{
    TProtector container;
    SetUpContainer(container);
    container.LoadFromBytes(bytes);
    return Decompress(container);
}

void writeProtectedFile(const std::string& fileName, const std::string& text)
{
    TCompressor compressor;
    compressor.Level = SystemFileFormat::kCompressionLevel;
    const std::string packed = compressor.CompressString(text);
    if (compressor.Result != 0)
        throw Exception("Compression failed.");
    TProtector container;
    SetUpContainer(container);
    container.SaveToFile(fileName, packed);
}

void writePlainFile(const std::string& fileName, std::string_view text)
{
    // errno is read right after the failed write, before another library call can change it.
    if (!WriteFileBytesAtomic(fileName, text))
        throw Exception(FileNotWrittenText(fileName, errno));
}

std::string readPlainFile(const std::string& fileName)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(fileName, ec);
    // When the size cannot be queried this check is skipped, and the read below decides whether
    // the file is usable.
    if (!ec && size > static_cast<uintmax_t>(kMaxXmlTextSize))
        throw Exception("The file \"" + fileName + "\" is too large.");
    std::string bytes;
    if (!ReadFileBytes(fileName, bytes))
        throw Exception("Cannot open file \"" + fileName + "\".");
    // Checked again on what was really read: the file may have grown since the query, or the query
    // may have failed.
    if (bytes.size() > static_cast<size_t>(kMaxXmlTextSize))
        throw Exception("The file \"" + fileName + "\" is too large.");
    return bytes;
}

bool beginsAsXml(std::string_view bytes)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // substr stops at the end of the text, so input shorter than the mark compares unequal and
    // does not throw. The mark counts only at the very start: EF BB BF, a blank and "<" give true,
    // a blank before the mark gives false.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    // Empty or all-blank input has no first character, so npos must be ruled out before indexing.
    return first != std::string_view::npos && bytes[first] == '<';
}

bool fileBeginsAsXml(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    char head[256];
    in.read(head, sizeof head);
    // gcount is the number of bytes really read, so a short file is judged by its own bytes and a
    // file that cannot be opened gives an empty view, hence false. A file with more than 256
    // leading blanks also gives false.
    return beginsAsXml(std::string_view(head, static_cast<size_t>(in.gcount())));
}

namespace {

// Line ends stay as written so that values holding CR LF come back unchanged; pugixml never
// reads a DTD or an external entity.
constexpr unsigned kParseOptions =
    (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single | pugi::parse_comments;

void CheckParsed(const pugi::xml_document& document, const pugi::xml_parse_result& result)
{
    if (!result)
        throw Exception(std::string("XML parse error: ") + result.description() + " at offset " +
                        std::to_string(result.offset));
    if (!document.document_element())
        throw Exception("XML parse error: No document element found");
}

}  // namespace

void parseDocument(pugi::xml_document& document, std::string_view text)
{
    CheckParsed(document,
                document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8));
}

void parseDocumentInPlace(pugi::xml_document& document, std::string& text)
{
    // The parser decodes entities by overwriting the buffer, so text no longer holds the original
    // XML afterwards. Resizing or reassigning the string while the document is in use would leave
    // its values dangling.
    CheckParsed(document,
                document.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8));
}

pugi::xml_node getSubnode(const pugi::xml_node& parent, const char* name)
{
    pugi::xml_node child = parent.child(name);
    if (!child)
        throw Exception(std::string("XMLUtility::getSubnode() - Missing node ") + name);
    return child;
}

std::string getSubnodeText(const pugi::xml_node& parent, const char* name)
{
    // pugixml returns a null node for a missing child and an empty string for its text, so no
    // check is needed. A missing element and an empty one look alike here; getSubnode tells them
    // apart.
    return XmlText::DecodeValue(parent.child(name).text().get());
}

bool textToBool(std::string_view text) { return SameText(text, SystemFileFormat::kTrue); }

const char* boolToText(bool value)
{
    // The result is used as a C string, so both constants must be null-terminated, which a
    // string_view by itself does not promise.
    return value ? SystemFileFormat::kTrue.data() : SystemFileFormat::kFalse.data();
}

uint32_t readUnsigned(const pugi::xml_node& parent, const char* name, uint32_t defaultValue)
{
    int64_t v = 0;
    return ReadRanged(parent, name, 0, UINT32_MAX, v) ? static_cast<uint32_t>(v) : defaultValue;
}

uint16_t readUnsigned16(const pugi::xml_node& parent, const char* name, uint16_t defaultValue)
{
    int64_t v = 0;
    return ReadRanged(parent, name, 0, UINT16_MAX, v) ? static_cast<uint16_t>(v) : defaultValue;
}

int32_t readSigned(const pugi::xml_node& parent, const char* name, int32_t defaultValue)
{
    int64_t v = 0;
    return ReadRanged(parent, name, INT32_MIN, INT32_MAX, v) ? static_cast<int32_t>(v)
                                                              : defaultValue;
}

bool readBool(const pugi::xml_node& parent, const char* name)
{
    // Anything other than the true word gives false, including "1", an empty text and a missing
    // element.
    return textToBool(parent.child(name).text().get());
}

uint16_t readWyxId(const pugi::xml_node& parent, const char* name)
{
    return wyxIdOrZero(parent.child(name).text().get());
}

uint16_t wyxIdOrZero(const std::string& text)
{
    // Only a conversion error becomes 0; other exceptions pass through to the caller.
    try {
        return StringToWyxId(text);
    } catch (const EConvertError&) {
        return 0;
    }
}

TDateTime readStamp(const pugi::xml_node& parent, const char* name)
{
    return ParseDateTimeStamp(parent.child(name).text().get());
}

std::string readEscaped(const pugi::xml_node& parent, const char* name)
{
    return UnescapeHexString(parent.child(name).text().get());
}

uint32_t strictUnsigned(const std::string& text, std::string_view element)
{
    int64_t v = 0;
    // The sign and range must be tested before the cast, which would turn -1 into 4294967295.
    if (!TryStrToInt64(text, v) || v < 0 || v > UINT32_MAX)
        ThrowNotAnInteger(text, element);
    return static_cast<uint32_t>(v);
}

int32_t strictSigned(const std::string& text, std::string_view element)
{
    int32_t v = 0;
    if (!TryStrToInt(text, v))
        ThrowNotAnInteger(text, element);
    return v;
}

std::string formatContentTime(TDateTime time)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(time, y, mo, d, h, mi, s, ms);
    char buffer[32];
    // Milliseconds are dropped, not rounded: 12:00:59.999 is written as 12:00:59.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buffer;
}

pugi::xml_node addTextNode(pugi::xml_node parent, const char* name, std::string_view text)
{
    pugi::xml_node child = parent.append_child(name);
    if (!text.empty()) {
        // AppendEscaped would be wrong here: pugixml escapes markup itself when it saves, so "&"
        // would end up as "&amp;amp;".
        const std::string value = XmlText::EncodeValue(text);
        child.append_child(pugi::node_pcdata).set_value(value.data(), value.size());
    }
    return child;
}

}  // namespace wyx::XMLUtility
