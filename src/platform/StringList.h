#pragma once
// Ordered list of byte strings with the platform's comma-text, delimited-text, name=value and line forms.

#include <string>
#include <string_view>
#include <vector>

namespace wyx {

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(std::vector<std::string> items) : items_(std::move(items)) {}

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const std::string& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
    std::string& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
    const std::vector<std::string>& Items() const { return items_; }
    std::vector<std::string>& Items() { return items_; }

    int Add(std::string s);
    void Insert(int index, std::string s);
    void Delete(int index);
    void Clear() { items_.clear(); }
    // Case-insensitive (ASCII) search, as the platform's list does; -1 when absent.
    int IndexOf(std::string_view s) const;
    void Sort();  // case-insensitive (ASCII) order

    // Comma text: items separated by commas or blanks; an item holding a blank, a control
    // character, a comma or a quote is written in double quotes with quotes doubled.
    std::string CommaText() const { return DelimitedText(',', '"'); }
    void SetCommaText(std::string_view text) { SetDelimitedText(text, ',', '"'); }
    std::string DelimitedText(char delimiter, char quote) const;
    void SetDelimitedText(std::string_view text, char delimiter, char quote);

    // Line text: every item followed by CR LF. Setting splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view text);

    // name=value items.
    int IndexOfName(std::string_view name) const;  // case-insensitive
    std::string Name(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Value(std::string_view name) const;  // "" when absent
    // Sets name=value; an empty value deletes the item, as the platform does.
    void SetValue(std::string_view name, std::string_view value);

    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path) const;

    bool operator==(const TStringList&) const = default;

private:
    std::vector<std::string> items_;
};

// The platform's quoting helpers behind comma text.
std::string QuotedStr(std::string_view s, char quote);
// Reads a quoted item starting at text[pos] == quote; advances pos past it. Doubled quotes
// become one; an unterminated item takes the rest of the text.
std::string ExtractQuotedStr(std::string_view text, size_t& pos, char quote);

}  // namespace wyx
