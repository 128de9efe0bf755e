// Saves a large system file again and again, alternating two systems that differ in their
// names, and prints one line after each completed save: the child that the interrupted-save
// test kills.

#include <cstdio>
#include <memory>
#include <string>

#include "../SystemFixture.h"
#include "files/MStrSaveHandler.h"
#include "files/XMLUtility.h"
#include "platform/Exception.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wyx_save_loop FILE MODEMS\n");
        return 2;
    }
    const std::string path = argv[1];
    const int modems = std::stoi(argv[2]);
    if (!wyx::test::UseShippedIdDefinitions()) {
        std::fprintf(stderr, "no ID definitions\n");
        return 1;
    }
    std::unique_ptr<wyx::TMSystem> systems[2];
    for (int v = 0; v < 2; ++v) {
        systems[v] = wyx::test::BuildSystem(1, modems);
        systems[v]->SetName("version " + std::to_string(v));
    }
    for (unsigned long n = 0;; ++n) {
        try {
            wyx::TMSystem& system = *systems[n % 2];
            wyx::XMLUtility::writeProtectedFile(path, wyx::MStrSaveHandler::saveSystem(system, nullptr));
        } catch (const wyx::Exception& e) {
            std::fprintf(stderr, "save failed: %s\n", e.what());
            return 1;
        }
        std::printf("%lu\n", n);
        std::fflush(stdout);
    }
}
