// Saves a large system file again and again, alternating two contents, and prints one line
// after each completed save: the child that the interrupted-save test kills.

#include <cstdio>
#include <string>

#include "files/XMLUtility.h"
#include "platform/Exception.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wyx_save_loop FILE SIZE\n");
        return 2;
    }
    const std::string path = argv[1];
    const size_t size = std::stoul(argv[2]);
    std::string texts[2];
    for (int v = 0; v < 2; ++v) {
        std::string& t = texts[v];
        t = "<zorvaXml version=\"" + std::to_string(v) + "\">\r\n";
        // Varied content so that compression does not make the file tiny.
        for (size_t i = 0; t.size() < size; ++i)
            t += "  <value>" + std::to_string(i * 2654435761u + static_cast<size_t>(v)) + "</value>\r\n";
        t += "</zorvaXml>\r\n";
    }
    for (unsigned long n = 0;; ++n) {
        try {
            wyx::XMLUtility::writeProtectedFile(path, texts[n % 2]);
        } catch (const wyx::Exception& e) {
            std::fprintf(stderr, "save failed: %s\n", e.what());
            return 1;
        }
        std::printf("%lu\n", n);
        std::fflush(stdout);
    }
}
