// Text primitives of the string writer.

#include "files/XmlTextWriter.h"

#include "files/SystemFileWriter.h"

#include <array>

namespace wyx::XmlText {

namespace {

// Builds XML by appending to a string, and swaps bytes that XML cannot carry for three-byte
// sequences and back. EncodedAt picks the bytes to replace on writing and CodeAt recognises the
// sequences on reading; the two must agree, or values change on a round trip. TXmlStringSink
// passes its calls on to the element functions with one shared string, out_, so callers must make
// them in document order and close each container with the level and name it was opened with.
constexpr unsigned char kCodeLead = 0xEE;

// The bytes a value stands in for by a private-use character.
constexpr bool IsEncodedByte(unsigned char c)
{
    // 0xEE is only a candidate here; whether it is replaced depends on the bytes after it, which
    // EncodedAt checks.
    return (c >= 0x01 && c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == kCodeLead;
}

// The bytes that AppendEscaped looks at, by value.
constexpr auto kNeedsEscape = [] {
    std::array<bool, 256> table{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int c = 0; c < 0x100; ++c)
        table[static_cast<size_t>(c)] = IsEncodedByte(static_cast<unsigned char>(c));
    table['&'] = table['<'] = table['>'] = true;
    return table;
}();

inline bool NeedsEscape(unsigned char c) { return kNeedsEscape[c]; }

// The byte stood in for by the private-use character at i (U+E000 to U+E0FF in UTF-8); -1 when
// none starts there.
int CodeAt(std::string_view text, size_t i)
{
    if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != kCodeLead)
        return -1;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    const auto third = static_cast<unsigned char>(text[i + 2]);
    if (second < 0x80 || second > 0x83 || third < 0x80 || third > 0xBF)
        return -1;
    // The second byte gives the top two bits and the third the low six: EE 83 AE gives C0 | 2E =
    // EE.
    return ((second & 0x03) << 6) | (third & 0x3F);
}

// Whether the byte at i is written as a private-use character: a control character, or 0xEE when
// it would otherwise read back as the start of one.
bool EncodedAt(std::string_view text, size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    // EE 8A 80 is an ordinary character and stays. EE 80 81 would read back as 01, so its first
    // byte is replaced, giving EE 83 AE 80 81.
    return c == kCodeLead ? CodeAt(text, i) >= 0 : IsEncodedByte(c);
}

void AppendCode(std::string& out, unsigned char c)
{
    out += static_cast<char>(kCodeLead);
    out += static_cast<char>(0x80 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

void AppendIndent(std::string& out, int level)
{
    // A negative level counts as 0; cast to size_t it would ask for an enormous indent.
    out.append(static_cast<size_t>(level > 0 ? level : 0) * 2, ' ');
}

}  // namespace

std::string EncodeValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (EncodedAt(text, i))
            AppendCode(out, static_cast<unsigned char>(text[i]));
        else
            out += text[i];
    }
    return out;
}

std::string DecodeValue(std::string_view text)
{
    if (text.find(static_cast<char>(kCodeLead)) == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int code = CodeAt(text, i);
        // Only codes the encoder can produce are decoded. EE 81 81 stands for 41, which is never
        // encoded, so it stays as it is.
        if (code >= 0 && IsEncodedByte(static_cast<unsigned char>(code))) {
            out += static_cast<char>(code);
            // With the loop's own step this passes the whole sequence, and the decoded byte is not
            // looked at again: EE 83 AE 80 81 becomes EE 80 81, not 01.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void AppendEscaped(std::string& out, std::string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(c) || (c == kCodeLead && !EncodedAt(text, i)))
            continue;
        // Unchanged bytes are copied in runs: "a<b" appends "a", then "&lt;", and the tail "b"
        // after the loop.
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: AppendCode(out, c); break;
        }
    }
    out.append(text.data() + start, text.size() - start);
}

void WriteElement(std::string& out, int level, std::string_view name, std::string_view value,
                  bool emptyAsSelfClosing)
{
    if (value.empty() && emptyAsSelfClosing) {
        WriteEmptySelfClosing(out, level, name);
        return;
    }
    AppendIndent(out, level);
    out += '<';
    out += name;
    out += '>';
    AppendEscaped(out, value);
    out += "</";
    out += name;
    out += '>';
    out += kLineEnd;
}

void OpenContainer(std::string& out, int level, std::string_view name)
{
    AppendIndent(out, level);
    out += '<';
    out += name;
    out += '>';
    out += kLineEnd;
}

void CloseContainer(std::string& out, int level, std::string_view name)
{
    AppendIndent(out, level);
    out += "</";
    out += name;
    out += '>';
    out += kLineEnd;
}

void WriteEmptySelfClosing(std::string& out, int level, std::string_view name)
{
    AppendIndent(out, level);
    out += '<';
    out += name;
    out += "/>";
    out += kLineEnd;
}

}  // namespace wyx::XmlText

namespace wyx {

void TXmlStringSink::Scalar(int level, const char* name, std::string_view value)
{
    // An empty value gives an opening and a closing tag here, since the self-closing form is off
    // by default.
    XmlText::WriteElement(out_, level, name, value);
}

void TXmlStringSink::Open(int level, const char* name) { XmlText::OpenContainer(out_, level, name); }

void TXmlStringSink::Close(int level, const char* name)
{
    XmlText::CloseContainer(out_, level, name);
}

// CloseMaybeEmpty must get the same empty flag, or the tags no longer balance.
void TXmlStringSink::OpenMaybeEmpty(int level, const char* name, bool empty)
{
    if (empty)
        XmlText::WriteEmptySelfClosing(out_, level, name);
    else
        XmlText::OpenContainer(out_, level, name);
}

void TXmlStringSink::CloseMaybeEmpty(int level, const char* name, bool empty)
{
    if (!empty)
        XmlText::CloseContainer(out_, level, name);
}

}  // namespace wyx
