#pragma once
// A packet filter file: a comment and filter sets, stored as UTF-8 XML with the document
// element "PacketFilterFile".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filter/WYXFilterSet.h"

namespace pugi {
class xml_document;
}

namespace wyx {

class TWYXFilterFile {
public:
    // Files larger than this are not read: no filter file comes near it.
    static constexpr uintmax_t kMaxFileSize = 16u * 1024 * 1024;

    TWYXFilterFile() = default;
    TWYXFilterFile(const TWYXFilterFile&) = delete;
    TWYXFilterFile& operator=(const TWYXFilterFile&) = delete;
    ~TWYXFilterFile();

    int GetCount() const { return static_cast<int>(sets_.size()); }
    // None when the index is out of range.
    TWYXFilterSet* GetFilterSet(int index) const;
    // Appends a set and takes ownership; returns it.
    TWYXFilterSet* AddFilterSet(std::unique_ptr<TWYXFilterSet> set);
    // Removes and deletes the set at the index; false when there is none.
    bool DeleteFilterSet(int index);

    std::string XMLHeaderText() const;
    static std::string XMLFooterText();
    // The whole file as 8-bit text; the file on disk holds it in UTF-8.
    std::string ToXMLText() const;

    // Reads the filter file at path. False, with one error box naming the path and the
    // reason, when the file cannot be read, is not well-formed XML, is not a filter file or
    // holds a bad value; no box when nothing exists at the path (or it is a folder). On true
    // Path is set. Sets read before an error stay in the object.
    bool LoadFromFile(const std::string& path);
    // Reads the bytes of a filter file (UTF-8, or what a byte-order mark says) without telling
    // anyone: false with the reason when they are not well-formed, not a filter file or hold a
    // bad value.
    bool LoadFromFileBytes(std::string_view bytes, std::string& reason);
    // Parses an 8-bit text and reads it. A text that is not well-formed throws Exception;
    // reading errors propagate (EConvertError). True when it held a "PacketFilterFile".
    bool LoadFromXML(const std::string& text);
    // Reads every top-level "PacketFilterFile" element; true when there was one.
    bool LoadFromDocument(const pugi::xml_document& document);
    // Reads one "PacketFilterFile" element, appending its sets; SavedText becomes ToXMLText().
    void LoadFromNode(const pugi::xml_node& element);

    // Writes ToXMLText() in UTF-8 to a temporary file beside path and renames it over path,
    // so a failure never leaves a half-written file. On success Path and SavedText follow.
    bool SaveToFile(const std::string& path);
    // True when the text differs from what was last read or saved.
    bool IsModified() const { return ToXMLText() != SavedText; }

    // Editing (the filter editor).
    // The path after its last "/", and the path up to and including it.
    std::string GetFileName() const;
    std::string GetFolder() const;
    // GetFileName(), followed by " *" while the file is modified.
    std::string GetDisplayName() const;
    // Gives the file on disk the new name in the same folder. Nothing happens when the name is
    // the same; an existing file of that name is never replaced. False (Path unchanged) when the
    // name is empty, holds a "/", is taken or the rename fails.
    bool Rename(const std::string& name);
    // Removes and deletes the set; nothing when the file does not hold it.
    void RemoveFilterSet(const TWYXFilterSet* set);
    // Writes the file through a temporary file in its folder that then replaces it in one rename.
    // A write-protected file shows "File is write protected"; any other failure shows an error
    // box naming the file. On failure the file on disk is unchanged, no temporary file is left
    // and the file stays modified.
    bool Save();

    std::string Path;
    std::string SavedText;
    std::string Comment;

private:
    std::vector<std::unique_ptr<TWYXFilterSet>> sets_;
};

// Every filter file of one folder.
class TWYXFilterFileCollection {
public:
    TWYXFilterFileCollection() = default;
    TWYXFilterFileCollection(const TWYXFilterFileCollection&) = delete;
    TWYXFilterFileCollection& operator=(const TWYXFilterFileCollection&) = delete;
    ~TWYXFilterFileCollection() { Clear(); }

    // Deletes every file, the last first.
    void Clear();
    int GetCount() const { return static_cast<int>(files_.size()); }
    // True when any file is modified.
    bool IsModified() const;
    // The caller keeps the index within 0 to GetCount() - 1.
    TWYXFilterFile* GetFile(int index) const { return files_.at(static_cast<size_t>(index)).get(); }

    // Replaces the list by the filter files of the folder: every "*.xml" name in it, in the
    // order the folder lists them. folder is joined to the names as it stands, so it ends with
    // "/". A folder that does not exist, or holds no ".xml" name, leaves the list unchanged.
    // Files that fail to load are reported (one box each) and left out.
    void LoadFromFolder(const std::string& folder);

private:
    std::vector<std::unique_ptr<TWYXFilterFile>> files_;
};

// The text before its last "."; a text without "." whole.
std::string RemoveExtension(const std::string& text);
// The editor's empty filter file: "<PacketFilterFile>" LF "</PacketFilterFile>".
extern const char kNewFilterFileText[];
// Creates the first free folder + "NewFilterFile" + n + ".xml" (n = 1, 2, ...) holding
// kNewFilterFileText; the path, or "" when it could not be created.
std::string CreateNewFilterFile(const std::string& folder);

}  // namespace wyx
