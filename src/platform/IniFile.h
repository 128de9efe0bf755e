#pragma once
// INI file held in memory (the platform's memory INI file): sections and keys compared without
// case, order kept, written back with UpdateFile. Comment lines (";" or "#" first) are kept with
// the key or section header that follows them, so that a file a person annotated keeps its notes
// when a program writes it back.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/DateTime.h"

namespace wyx {

class TIniFile {
public:
    TIniFile() = default;
    // Reads the file if it exists; a missing file is an empty INI.
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    // A date-time written as "yyyy-mm-dd", optionally followed by a blank and "hh:nn", ":ss" and
    // ".zzz"; def for a missing key and for any other text.
    TDateTime ReadDateTime(std::string_view section, std::string_view key, TDateTime def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
    void WriteFloat(std::string_view section, std::string_view key, double value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;  // key names
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);
    void Clear();

    // Text form: "[section]" lines, then "key=value" lines, CR LF line ends.
    std::string Text() const;
    void SetText(std::string_view text);

    // Writes to FileName() atomically (temporary file, then rename); creates the folder.
    bool UpdateFile() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> comments;  // before the header
        // Comment lines before a key, by the key's upper-cased name.
        std::unordered_map<std::string, std::vector<std::string>> keyComments;
    };
    const Section* Find(std::string_view section) const;
    Section& FindOrAdd(std::string_view section);

    std::string path_;
    std::vector<Section> sections_;
    // Position of each section in sections_ by its upper-cased name, so that a file of many
    // sections (a version-1.0 network of a thousand modems) is read in linear time.
    std::unordered_map<std::string, size_t> index_;
    std::vector<std::string> trailingComments_;  // after the last key of the file
};

}  // namespace wyx
