#pragma once
// Byte-string value with value semantics: any bytes, zero bytes included, 1-based positions.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/DynamicList.h"

namespace wyx {

class TValueString {
public:
    TValueString();
    // The characters up to the terminating zero (a null pointer gives the empty value).
    explicit TValueString(const char* chars);
    // Every byte of the text, zero bytes included.
    explicit TValueString(const std::string& text);
    TValueString(const TValueString& other);
    TValueString& operator=(const TValueString& other);
    ~TValueString();

    void SetText(const std::string& text);
    void SetChars(const char* chars);
    void AppendText(const std::string& text);
    void Assign(TValueString other);

    std::string GetBytes() const;
    std::string ToString() const { return GetBytes(); }
    uint32_t Length() const { return Bytes->Count(); }
    // The byte at a 1-based position; null for 0 and for positions above Length.
    unsigned char* At(uint32_t position) const;

    std::unique_ptr<TDynamicList<unsigned char>> Bytes;

private:
    void Create(const char* listName);
};

}  // namespace wyx
