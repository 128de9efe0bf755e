// Byte text in a memory stream.

#include "foundation/StreamString.h"

#include <cerrno>

#include "platform/Exception.h"
#include "platform/FileError.h"

namespace wyx {

// Keeps a byte text in one memory stream whose single position is shared by reads and writes, so
// appending, GetText and GetByte each move the place where the next Read starts.
void TStreamString::AppendBytes(const void* data, size_t count)
{
    Stream.Seek(0, TMemoryStream::Origin::End);
    Stream.Write(data, count);
}

std::string TStreamString::GetText()
{
    Stream.Seek(0, TMemoryStream::Origin::End);
    return Stream.Bytes();
}

uint8_t TStreamString::GetByte(int64_t position)
{
    // A position outside the content returns before Seek, so the stream's current position stays
    // as it was.
    if (position < 0 || position >= GetSize())
        return 0;
    Seek(position);
    uint8_t b = 0;
    Stream.Read(&b, 1);
    return b;
}

void TStreamString::LoadFromFile(const std::string& path)
{
    if (!Stream.LoadFromFile(path))
        throw Exception("Cannot open file \"" + path + "\".");
}

void TStreamString::SaveToFile(const std::string& path) const
{
    if (!Stream.SaveToFile(path))
        throw Exception(FileNotWrittenText(path, errno));
}

}  // namespace wyx
