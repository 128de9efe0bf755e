// deps: wyx_protocol wyx_foundation wyx_platform
// Feeds an arbitrary byte stream to the reassembler in chunks whose sizes the input chooses; every
// packet handed out must serialise to bytes that parse again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "FuzzDefinitions.h"
#include "protocol/WYXProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = wyx::InstallFuzzDefinitions();
    (void)installed;
    if (size < 1)
        return 0;
    const size_t chunk = 1 + data[0] % 64;
    wyx::TWYXProtocol reassembler;
    reassembler.SetTimeout(0);
    size_t pos = 1;
    while (pos < size) {
        const size_t n = std::min(chunk, size - pos);
        const int result = reassembler.AddData(data + pos, n);
        if (result < 0 || result > 6)
            std::abort();
        pos += n;
    }
    reassembler.AddData(nullptr, 0);
    bool timedOut = false;
    size_t count = 0;
    while (auto packet = reassembler.GetPacket(timedOut)) {
        ++count;
        std::string bytes = packet->GetData();
        wyx::TWYXPacket copy;
        if (bytes.size() > 517 || copy.SetData(bytes) != wyx::WYX_SETDATA_OK)
            std::abort();
    }
    if (count > size / 14)
        std::abort();  // a packet takes at least 14 bytes of the stream
    return 0;
}
