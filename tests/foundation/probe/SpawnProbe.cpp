// A program the process tests start: it records its working folder and arguments, then
// stays alive while a hold file exists.
// Usage: wyx_spawn_probe [--minimized] <record file> [arguments...]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--minimized") == 0)
        ++first;
    if (first >= argc)
        return 2;
    const std::string record = argv[first];
    const std::string temp = record + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return 3;
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd))
        return 4;
    std::fputs(cwd, f);
    std::fputc('\n', f);
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\n', f);
    }
    std::fclose(f);
    std::rename(temp.c_str(), record.c_str());
    const std::string hold = record + ".hold";
    // Held while the hold file is there; the bound only keeps a probe whose test ended early
    // from staying behind.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (access(hold.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
