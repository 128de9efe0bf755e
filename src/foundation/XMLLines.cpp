// The line layout of the line-oriented XML text.

#include "foundation/XMLLines.h"

#include <algorithm>
#include <vector>

namespace wyx {

// Classifies, trims, indents and takes apart lines of XML text that carry one tag or leaf each.
// The decisions rest on characters found within a single line; only the indentation carries a
// level from one line to the next. Lines must be cleaned before they are classified, because a
// blank in front of a tag makes it Other.
int CountChar(std::string_view text, std::string_view chars)
{
    if (chars.empty())
        return 0;
    return static_cast<int>(std::count(text.begin(), text.end(), chars.front()));
}

// The search for close starts after open, so "<a>5</a>" read from '>' to '<' gives "5" and not the
// first tag.
static std::string Between(std::string_view line, char open, char close)
{
    size_t start = line.find(open);
    if (start == std::string_view::npos)
        return {};
    size_t end = line.find(close, start + 1);
    if (end == std::string_view::npos)
        return {};
    return std::string(line.substr(start + 1, end - start - 1));
}

std::string XMLTagName(std::string_view line)
{
    return Between(line, '<', '>');
}

std::string XMLTagValue(std::string_view line)
{
    return Between(line, '>', '<');
}

std::string StripXMLTag(std::string_view line)
{
    std::string_view s = line;
    if (s.substr(0, 2) == "</")
        s.remove_prefix(2);
    if (s.substr(0, 1) == "<")
        s.remove_prefix(1);
    // The size test is essential: for a single character, size() - 2 wraps to npos and would equal
    // the result of a failed find. The test for an empty text below has the same purpose.
    if (s.size() >= 2 && s.find("/>") == s.size() - 2)
        s.remove_suffix(2);
    if (!s.empty() && s.find('>') == s.size() - 1)
        s.remove_suffix(1);
    return std::string(s);
}

TXMLLineKind ClassifyXMLLine(std::string_view line)
{
    if (line.empty() || line.front() != '<' || line.back() != '>')
        return TXMLLineKind::Other;
    if (line.find("<?") != std::string_view::npos)
        return TXMLLineKind::Other;
    // Comments are tested before leaves, since "<!-- </a> -->" also has two of each bracket and a
    // "</".
    if (line.substr(0, 4) == "<!--" && line.find("-->") != std::string_view::npos)
        return TXMLLineKind::Comment;
    if (CountChar(line, "<") == 2 && CountChar(line, ">") == 2 && line.find("</") != std::string_view::npos)
        return TXMLLineKind::Leaf;
    if (line.size() > 1 && line[1] == '/')
        return TXMLLineKind::CloseTag;
    return TXMLLineKind::OpenTag;
}

static bool IsPadding(char c)
{
    return c == ' ' || c == '\t';
}

void CleanXMLLines(TStringList& lines)
{
    std::vector<std::string>& items = lines.Items();
    std::vector<std::string> kept;
    kept.reserve(items.size());
    for (std::string& line : items) {
        size_t start = 0;
        size_t end = line.size();
        while (start < end && IsPadding(line[start]))
            ++start;
        while (end > start && IsPadding(line[end - 1]))
            --end;
        // A line of blanks and TABs only ends with both marks equal and is dropped.
        if (start == end)
            continue;
        kept.push_back(line.substr(start, end - start));
    }
    items.swap(kept);
}

void IndentXMLLines(TStringList& lines)
{
    size_t level = 0;
    for (std::string& line : lines.Items()) {
        if (line.empty())
            continue;
        TXMLLineKind kind = ClassifyXMLLine(line);
        // A closing tag lowers the level before its own indentation and an opening tag raises it
        // afterwards, so both stand at the same depth: <a>, <b>1</b>, </a> get 0, 1 and 0 TABs.
        // The test above 0 keeps a surplus closing tag from wrapping the unsigned level.
        if (kind == TXMLLineKind::CloseTag && level > 0)
            --level;
        line.insert(0, level, '\t');
        if (kind == TXMLLineKind::OpenTag)
            ++level;
    }
}

void SplitXMLText(std::string_view text, TStringList& lines)
{
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    lines.SetText(text);
}

std::string JoinXMLLines(const TStringList& lines)
{
    return lines.Text();
}

}  // namespace wyx
