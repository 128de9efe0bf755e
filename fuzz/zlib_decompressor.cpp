// deps: wyx_foundation wyx_platform
// Decompresses arbitrary bytes as a zlib stream, as a text and in place.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Compressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    wyx::TCompressor c;
    c.MaxOutputSize = 64 * 1024 * 1024;
    const std::string out = c.DecompressString(bytes);
    if (c.Result != 0 && !out.empty())
        __builtin_trap();

    wyx::TMemoryStream stream(bytes);
    if (c.DecompressStream(stream) != 0 && stream.Size() != 0)
        __builtin_trap();
    if (c.Result == 0 && stream.Bytes() != out)
        __builtin_trap();
    return 0;
}
