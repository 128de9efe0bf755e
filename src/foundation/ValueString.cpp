// Byte-string values kept as a list of single bytes.

#include "foundation/ValueString.h"

#include <cstring>
#include <vector>

namespace wyx {

// Holds a byte string as a list of separately allocated bytes. Every constructor goes through
// Create first, because the other methods use Bytes without a null test. Text enters through
// AppendText, which the constructors that take data and the replacing methods share, and leaves as
// one string through GetBytes. Copying uses that same pair, so a copy gets bytes of its own.
void TValueString::Create(const char* listName)
{
    Bytes = std::make_unique<TDynamicList<unsigned char>>(listName);
    Bytes->UniqueKeys = 0;
}

TValueString::TValueString()
{
    Create("TValueString::TValueString( )");
}

TValueString::TValueString(const char* chars)
{
    Create("TValueString::TValueString( char* pi8_data )");
    if (chars)
        AppendText(std::string(chars, std::strlen(chars)));
}

TValueString::TValueString(const std::string& text)
{
    Create("TValueString::TValueString( AnsiString str_data )");
    AppendText(text);
}

TValueString::TValueString(const TValueString& other)
{
    Create("TValueString::TValueString( const TValueString &vstr_data )");
    AppendText(other.GetBytes());
}

TValueString& TValueString::operator=(const TValueString& other)
{
    Assign(other);
    return *this;
}

TValueString::~TValueString()
{
    Bytes->Notify = 0;
    Bytes->Clear();
}

void TValueString::SetText(const std::string& text)
{
    Bytes->Clear();
    AppendText(text);
}

void TValueString::SetChars(const char* chars)
{
    Bytes->Clear();
    if (chars)
        AppendText(std::string(chars, std::strlen(chars)));
}

void TValueString::AppendText(const std::string& text)
{
    if (text.empty())
        return;
    // The bytes stay owned here until all allocations have succeeded, so an exception halfway
    // frees them and leaves the list as it was.
    std::vector<std::unique_ptr<unsigned char>> made;
    made.reserve(text.size());
    for (char c : text)
        made.push_back(std::make_unique<unsigned char>(static_cast<unsigned char>(c)));
    std::vector<unsigned char*> bytes;
    bytes.reserve(made.size());
    for (auto& byte : made)
        bytes.push_back(byte.release());
    Bytes->AddBatch(bytes);
}

// Taking the argument by value makes self-assignment work: the source is already a separate copy
// when Clear empties this list.
void TValueString::Assign(TValueString other)
{
    Bytes->Clear();
    AppendText(other.GetBytes());
}

std::string TValueString::GetBytes() const
{
    std::string text(Length(), '\0');
    // A null entry keeps its zero byte, so later bytes do not shift.
    for (uint32_t i = 0; i < Length(); ++i)
        if (const unsigned char* byte = Bytes->GetObject(i))
            text[i] = static_cast<char>(*byte);
    return text;
}

unsigned char* TValueString::At(uint32_t position) const
{
    // Without the test for 0, position - 1 would wrap to the largest uint32_t.
    if (position == 0 || position > Length())
        return nullptr;
    return Bytes->GetObject(position - 1);
}

}  // namespace wyx
