#pragma once
// A byte text held in a memory stream, with a read and write position.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/MemoryStream.h"

namespace wyx {

class TStreamString {
public:
    int64_t GetSize() const { return Stream.Size(); }
    // Empties the content; the position goes to 0.
    void Clear() { Stream.Clear(); }
    // Absolute position from the start, clamped to 0..GetSize().
    void Seek(int64_t position) { Stream.SetPosition(position); }
    // Writes count bytes at the end; the position ends after them.
    void AppendBytes(const void* data, size_t count);
    void AppendText(std::string_view text) { AppendBytes(text.data(), text.size()); }
    // The whole content; the position ends at the end.
    std::string GetText();
    // Reads up to count bytes from the position onwards; returns how many were read.
    size_t Read(void* buffer, size_t count) { return Stream.Read(buffer, count); }
    // The byte at position (the position ends after it); 0 for a position outside the content.
    uint8_t GetByte(int64_t position);
    // Replaces the content by the file's bytes; throws Exception when the file cannot be read.
    void LoadFromFile(const std::string& path);
    // Writes the content to the file, created or replaced as a whole; throws Exception on failure.
    void SaveToFile(const std::string& path) const;

    TMemoryStream Stream;
};

}  // namespace wyx
