// deps: wyx_foundation wyx_platform
// Texts read from files and peers: the byte escape form, hex numbers, WYX IDs and splitting.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/HexEscape.h"
#include "foundation/TextHelpers.h"
#include "foundation/WYXIds.h"
#include "platform/Exception.h"

using namespace wyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string bytes = UnescapeHexString(text);
    if (bytes.size() > text.size())
        std::abort();
    // The stored form always gives the bytes back.
    if (UnescapeHexString(EscapeBytes(bytes, emAllBytes)) != bytes)
        std::abort();
    // Modes that escape "\" give the bytes back too.
    if (UnescapeHexString(EscapeBytes(text, emAllButAlphanumeric)) != text)
        std::abort();

    try {
        ZorvaBase::StringHexToInt(text);
    } catch (const Exception&) {
    }
    try {
        WyxId id = StringToWyxId(text);
        if (StringToWyxId(WyxIdToString(id)) != id)
            std::abort();
    } catch (const Exception&) {
    }

    TStringList list;
    SplitTextByString(",", text, list);
    SplitTextByChar('.', text, list);
    if (SplitTextToVector(text, "\\").size() > text.size() + 1)
        std::abort();
    return 0;
}
