// In-memory INI file with case-insensitive sections and keys.

#include "platform/IniFile.h"

#include <filesystem>
#include <utility>

#include "platform/Convert.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"

namespace wyx {

// A file that can't be read leaves the object empty but keeps the path, so UpdateFile can create
// it later.
TIniFile::TIniFile(std::string path) : path_(std::move(path))
{
    std::string bytes;
    if (ReadFileBytes(path_, bytes))
        SetText(bytes);
}

// Looks up the upper-cased name in index_, which maps it to a position in sections_. The pointer
// holds only until sections_ is next changed.
const TIniFile::Section* TIniFile::Find(std::string_view section) const
{
    const auto it = index_.find(UpperCase(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

TIniFile::Section& TIniFile::FindOrAdd(std::string_view section)
{
    // The position offered is the one a new section will get. If the name is already known,
    // emplace changes nothing and returns the existing entry, so the section keeps its first
    // spelling.
    const auto [it, added] = index_.emplace(UpperCase(section), sections_.size());
    if (added)
        sections_.push_back(Section{std::string(section), {}, {}, {}});
    return sections_[it->second];
}

void TIniFile::Clear()
{
    sections_.clear();
    index_.clear();
    trailingComments_.clear();
}

// A key that is present with an empty value returns that empty value; def is only for a missing
// section or key.
std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    if (const Section* s = Find(section))
        for (const auto& [k, v] : s->values)
            if (SameText(k, key))
                return v;
    return std::string(def);
}

// Text that is no 32-bit integer, such as "12px", gives def as well.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    return StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    // Any number but 0 is true. Words such as "true" are not numbers and give def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const
{
    return StrToFloatDef(ReadString(section, key, ""), def);
}

namespace {

// Reads exactly `digits` decimal digits at pos.
bool ReadDigits(std::string_view text, size_t& pos, size_t digits, int& out)
{
    // pos moves only when all the digits are there; on failure out may hold a partial number.
    if (pos + digits > text.size())
        return false;
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    pos += digits;
    return true;
}

bool ReadSeparator(std::string_view text, size_t& pos, char separator)
{
    if (pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    return true;
}

bool TryParseDateTime(std::string_view text, TDateTime& out)
{
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (!ReadDigits(text, pos, 4, year) || !ReadSeparator(text, pos, '-') ||
        !ReadDigits(text, pos, 2, month) || !ReadSeparator(text, pos, '-') ||
        !ReadDigits(text, pos, 2, day))
        return false;
    // The time is optional, and so are seconds and then milliseconds, but each needs the part
    // before it. "1900-01-01 06:00" gives 2.25, while "1900-01-01 06" fails.
    if (pos < text.size()) {
        if (!ReadSeparator(text, pos, ' ') || !ReadDigits(text, pos, 2, hour) ||
            !ReadSeparator(text, pos, ':') || !ReadDigits(text, pos, 2, minute))
            return false;
        if (pos < text.size() && (!ReadSeparator(text, pos, ':') || !ReadDigits(text, pos, 2, second)))
            return false;
        if (pos < text.size() && (!ReadSeparator(text, pos, '.') || !ReadDigits(text, pos, 3, msec)))
            return false;
        if (pos != text.size())
            return false;
    }
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
        return false;
    // The same sign rule as in EncodeDateTime: before day 0 the time is subtracted.
    out = date >= 0 ? date + time : date - time;
    return true;
}

}  // namespace

TDateTime TIniFile::ReadDateTime(std::string_view section, std::string_view key, TDateTime def) const
{
    TDateTime value = 0;
    return TryParseDateTime(Trim(ReadString(section, key, "")), value) ? value : def;
}

// Changes memory only; UpdateFile writes the file. An existing key is updated in place, which
// keeps its position, its spelling and its comments.
void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Section& s = FindOrAdd(section);
    for (auto& [k, v] : s.values)
        if (SameText(k, key)) {
            v = std::string(value);
            return;
        }
    s.values.emplace_back(std::string(key), std::string(value));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return Find(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    if (const Section* s = Find(section))
        for (const auto& kv : s->values)
            if (SameText(kv.first, key))
                return true;
    return false;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> out;
    for (const Section& s : sections_)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> out;
    if (const Section* s = Find(section))
        for (const auto& kv : s->values)
            out.push_back(kv.first);
    return out;
}

void TIniFile::EraseSection(std::string_view section)
{
    std::erase_if(sections_, [&](const Section& s) { return SameText(s.name, section); });
    // Erasing moves the later sections down, so their stored positions are stale and the whole
    // index is rebuilt.
    index_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        index_.emplace(UpperCase(sections_[i].name), i);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    if (const Section* found = Find(section)) {
        // Find returns a const pointer, so its offset in the vector is used to reach the same
        // section for writing.
        Section& s = sections_[static_cast<size_t>(found - sections_.data())];
        std::erase_if(s.values, [&](const auto& kv) { return SameText(kv.first, key); });
        // Removed with the key, or its comments would reappear if a key of that name were written
        // later.
        s.keyComments.erase(UpperCase(key));
    }
}

// Writes sections and keys in their stored order, with each comment above what it belongs to.
// Blank lines are not stored, so the layout is made anew, with one blank line between sections.
std::string TIniFile::Text() const
{
    std::string out;
    const auto comments = [&out](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            out += line + "\r\n";
    };
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (i)
            out += "\r\n";
        comments(s.comments);
        out += "[" + s.name + "]\r\n";
        for (const auto& [k, v] : s.values) {
            if (!s.keyComments.empty())
                if (const auto it = s.keyComments.find(UpperCase(k)); it != s.keyComments.end())
                    comments(it->second);
            out += k + "=" + v + "\r\n";
        }
    }
    comments(trailingComments_);
    return out;
}

// Replaces the whole content. Comment lines wait in pending until the next section or newly added
// key takes them; those left at the end become trailingComments_. Entries before the first section
// and lines without "=" are dropped.
void TIniFile::SetText(std::string_view text)
{
    Clear();
    TStringList lines;
    lines.SetText(text);
    Section* current = nullptr;
    std::vector<std::string> pending;  // comment lines not yet placed
    for (const std::string& raw : lines.Items()) {
        std::string line = Trim(raw);
        if (line.empty())
            continue;
        if (line[0] == ';' || line[0] == '#') {
            pending.push_back(std::move(line));
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // A repeated section name returns to the existing section, so its keys and comments
            // are merged there. FindOrAdd may move the sections, which is harmless because current
            // is set anew from its result.
            current = &FindOrAdd(line.substr(1, line.size() - 2));
            current->comments.insert(current->comments.end(), pending.begin(), pending.end());
            pending.clear();
            continue;
        }
        if (!current)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = TrimRight(line.substr(0, eq));
        // The line was trimmed as a whole, so blanks right after "=" stay in the value: "a = 1"
        // gives the key "a" and the value " 1".
        std::string value = line.substr(eq + 1);
        bool dup = false;
        for (const auto& kv : current->values)
            dup = dup || SameText(kv.first, key);
        // The first of several equal keys wins. Comments above a dropped duplicate stay in pending
        // and go to the next key or section that takes them.
        if (!dup) {
            if (!pending.empty())
                current->keyComments[UpperCase(key)] = std::exchange(pending, {});
            current->values.emplace_back(std::move(key), std::move(value));
        }
    }
    trailingComments_ = std::move(pending);
}

bool TIniFile::UpdateFile() const
{
    if (path_.empty())
        return false;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(path_).parent_path();
    // An error in ec is not examined: if the folder is missing after this, the write below fails.
    // A bare file name has no parent folder to create.
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    return WriteFileBytesAtomic(path_, Text());
}

}  // namespace wyx
