// Text primitives of the string writer.

#include "files/XmlTextWriter.h"

#include "files/SystemFileWriter.h"

#include <array>
#include <cstdio>

namespace wyx::XmlText {

namespace {

// The bytes that AppendEscaped replaces, by value.
constexpr auto kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<size_t>(c)] = c != '\t' && c != '\r' && c != '\n';
    table['&'] = table['<'] = table['>'] = true;
    return table;
}();

inline bool NeedsEscape(unsigned char c) { return kNeedsEscape[c]; }

void AppendIndent(std::string& out, int level)
{
    out.append(static_cast<size_t>(level > 0 ? level : 0) * 2, ' ');
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(c))
            continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: {
            char ref[8];
            std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(c));
            out += ref;
        }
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
    XmlText::WriteElement(out_, level, name, value);
}

void TXmlStringSink::Open(int level, const char* name) { XmlText::OpenContainer(out_, level, name); }

void TXmlStringSink::Close(int level, const char* name)
{
    XmlText::CloseContainer(out_, level, name);
}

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
