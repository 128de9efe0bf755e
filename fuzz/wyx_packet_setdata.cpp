// deps: wyx_protocol wyx_foundation wyx_platform
// Parses arbitrary bytes as a WYX packet; a packet that parses must serialise to bytes that parse
// to the same packet again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "FuzzDefinitions.h"
#include "protocol/WYXPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool installed = wyx::InstallFuzzDefinitions();
    (void)installed;
    std::string s(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string original = s;
    wyx::TWYXPacket p;
    p.SetLengthLimit(data[0] & 1 ? 512 : 0xFFFF);
    const int result = p.SetData(s);
    if (result < 0 || result > 6)
        std::abort();
    if (s.size() > original.size() || original.compare(original.size() - s.size(), s.size(), s) != 0)
        std::abort();  // only bytes from the front may be removed
    (void)p.ToString();
    if (result != wyx::WYX_SETDATA_OK)
        return 0;
    std::string again = p.GetData();
    wyx::TWYXPacket q;
    if (q.SetData(again) != wyx::WYX_SETDATA_OK || !again.empty())
        std::abort();
    if (q.GetData() != p.GetData() || q.ToString() != p.ToString())
        std::abort();
    return 0;
}
