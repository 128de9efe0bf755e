// String list forms: comma text, delimited text, line text and name=value items.

#include "platform/StringList.h"

#include <algorithm>

#include "platform/Convert.h"
#include "platform/MemoryStream.h"

namespace wyx {

int TStringList::Add(std::string s)
{
    items_.push_back(std::move(s));
    return Count() - 1;
}

void TStringList::Insert(int index, std::string s)
{
    // An index below 0 inserts at the front and one past the end appends: with 3 items, Insert(9,
    // s) puts s at position 3.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, std::move(s));
}

void TStringList::Delete(int index)
{
    // An index outside the list is ignored. SetValue relies on this when it passes on the -1 of a
    // name that was not found.
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(std::string_view s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[static_cast<size_t>(i)], s))
            return i;
    return -1;
}

void TStringList::Sort()
{
    // The sort is stable, so items that differ only in case keep their relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

std::string QuotedStr(std::string_view s, char quote)
{
    std::string out(1, quote);
    for (char c : s) {
        // Each quote inside the text is written twice, so with a double quote a"b becomes "a""b".
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

std::string ExtractQuotedStr(std::string_view text, size_t& pos, char quote)
{
    std::string out;
    if (pos >= text.size() || text[pos] != quote)
        return out;
    ++pos;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == quote) {
            // pos is already past the quote just read. A second quote right behind it stands for
            // one literal quote; otherwise the item ends here, with pos on the first character
            // after it.
            if (pos < text.size() && text[pos] == quote) {
                out += quote;
                ++pos;
                continue;
            }
            return out;
        }
        out += c;
    }
    return out;
}

static bool IsBlank(char c)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as blanks
    // and split UTF-8 text.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string TStringList::DelimitedText(char delimiter, char quote) const
{
    // A list of one empty item would otherwise come out as an empty text, which SetDelimitedText
    // reads back as no items. Two quotes keep the two cases apart.
    if (items_.size() == 1 && items_[0].empty())
        return std::string(2, quote);
    std::string out;
    for (size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i];
        // Empty items in a longer list need no quotes, as the delimiters mark their place: an
        // empty item and "a" give ",a", which reads back as the same two items.
        bool needsQuote = std::any_of(s.begin(), s.end(),
                                      [&](char c) { return IsBlank(c) || c == quote || c == delimiter; });
        if (i)
            out += delimiter;
        out += needsQuote ? QuotedStr(s, quote) : s;
    }
    return out;
}

void TStringList::SetDelimitedText(std::string_view text, char delimiter, char quote)
{
    items_.clear();
    size_t p = 0;
    auto skipBlanks = [&] {
        while (p < text.size() && IsBlank(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < text.size()) {
        if (text[p] == quote) {
            Add(ExtractQuotedStr(text, p, quote));
        } else {
            size_t start = p;
            while (p < text.size() && !IsBlank(text[p]) && text[p] != delimiter)
                ++p;
            Add(std::string(text.substr(start, p - start)));
        }
        skipBlanks();
        if (p < text.size() && text[p] == delimiter) {
            // A delimiter as the last character means one more, empty item follows: "a," gives "a"
            // and "". It is added here because the loop ends once p steps past the delimiter.
            if (p + 1 == text.size())
                Add("");
            ++p;
            skipBlanks();
        }
    }
}

std::string TStringList::Text() const
{
    std::string out;
    for (const std::string& s : items_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(std::string_view text)
{
    items_.clear();
    size_t p = 0;
    while (p < text.size()) {
        size_t start = p;
        while (p < text.size() && text[p] != '\r' && text[p] != '\n')
            ++p;
        Add(std::string(text.substr(start, p - start)));
        // Testing for CR and then LF takes CR LF as one line end. A line end at the very end adds
        // no empty item, so the output of Text() gives back the same count if no item holds a line
        // break.
        if (p < text.size() && text[p] == '\r')
            ++p;
        if (p < text.size() && text[p] == '\n')
            ++p;
    }
}

int TStringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)];
        size_t eq = s.find('=');
        // An item without "=" has no name and never matches; among equal names the first one wins.
        if (eq != std::string::npos && SameText(std::string_view(s).substr(0, eq), name))
            return i;
    }
    return -1;
}

std::string TStringList::Name(int index) const
{
    const std::string& s = (*this)[index];
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const
{
    // The split is at the first "=", so a value may hold more of them: "a=b=c" has the value
    // "b=c". An index out of range throws, as operator[] uses at().
    const std::string& s = (*this)[index];
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

std::string TStringList::Value(std::string_view name) const
{
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value)
{
    int i = IndexOfName(name);
    if (value.empty()) {
        Delete(i);
        return;
    }
    // The whole item is replaced, so the name also takes on the spelling passed in.
    std::string item = std::string(name) + "=" + std::string(value);
    if (i < 0)
        Add(std::move(item));
    else
        items_[static_cast<size_t>(i)] = std::move(item);
}

bool TStringList::LoadFromFile(const std::string& path)
{
    std::string bytes;
    // The bytes go to a local string first, so a failed read leaves the list as it was.
    if (!ReadFileBytes(path, bytes))
        return false;
    SetText(bytes);
    return true;
}

bool TStringList::SaveToFile(const std::string& path) const
{
    return WriteFileBytesAtomic(path, Text());
}

}  // namespace wyx
