// deps: wyx_operations wyx_platform
// Splits arbitrary bytes as one line of the serial-port server's "portstatus -q" answer, as the
// connection dialog's port detection does: no crash, and the cells written back as comma text
// split into the same cells.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "operations/PortDetection.h"
#include "platform/StringList.h"

using namespace wyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> cells = ParsePortStatusLine(line);
    TStringList list{std::vector<std::string>(cells)};
    if (ParsePortStatusLine(list.CommaText()) != cells)
        std::abort();
    return 0;
}
