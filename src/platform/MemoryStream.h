#pragma once
// Growable byte buffer with a read/write position (the platform's memory stream).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wyx {

class TMemoryStream {
public:
    enum class Origin { Beginning, Current, End };

    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

    int64_t Size() const { return static_cast<int64_t>(data_.size()); }
    int64_t Position() const { return pos_; }
    // Positions are clamped to 0..Size.
    void SetPosition(int64_t pos);
    int64_t Seek(int64_t offset, Origin origin);
    // Truncates or zero-extends; the position is clamped.
    void SetSize(int64_t size);
    void Clear();

    // Reads up to count bytes at the position; returns how many were read.
    size_t Read(void* buffer, size_t count);
    // Reads up to count bytes into a string.
    std::string ReadString(size_t count);
    // Writes at the position, overwriting and extending; returns count.
    size_t Write(const void* buffer, size_t count);
    size_t Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    const std::string& Bytes() const { return data_; }
    std::string& Bytes() { return data_; }
    // Replaces the content; position goes to 0.
    void Assign(std::string bytes);

    bool LoadFromFile(const std::string& path);
    // As WriteFileBytesAtomic; on failure errno says why.
    bool SaveToFile(const std::string& path) const;

private:
    std::string data_;
    int64_t pos_ = 0;
};

// Reads a whole file as bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out);
// Writes bytes to a temporary file in the same folder, then renames it over the target, so a
// failure leaves any old file intact. On failure errno says why (ENOSPC for a full disk).
bool WriteFileBytesAtomic(const std::string& path, std::string_view bytes);

}  // namespace wyx
