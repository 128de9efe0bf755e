// wyxsim: a simulated WYX modem network on a pseudo-terminal, for tests and for trying the
// serial-port server without modems. Prints the pseudo-terminal's path, serves until SIGTERM or
// SIGINT.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "SimNetwork.h"
#include "SimOptions.h"
#include "protocol/WYXIdentifiers.h"

namespace {

// Removes the link at exit, unless another simulator has taken it over meanwhile.
void RemoveOwnLink(const std::string& link, const std::string& target)
{
    std::error_code ec;
    if (!link.empty() && std::filesystem::read_symlink(link, ec) == target)
        std::filesystem::remove(link, ec);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace wyx::sim;
    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Values are carried as bytes; without the ID file the simulator still serves.
    wyx::TWYXIdentifiers::SetFailureHandler([](int) {});

    try {
        TSimNetwork network;
        TSimProgramOptions program;
        std::string error;
        if (!ApplySimOptions(std::vector<std::string>(argv + 1, argv + argc), network, program, error)) {
            std::fprintf(stderr, "wyxsim: %s (see --help)\n", error.c_str());
            return 2;
        }
        if (program.help) {
            std::fputs(kSimUsage, stdout);
            return 0;
        }
        if (!program.link.empty() && !network.MakeLink(program.link)) {
            std::fprintf(stderr, "wyxsim: cannot make the link %s\n", program.link.c_str());
            return 1;
        }
        if (program.verbose) {
            network.SetRequestHandler([](const TSimRequest& request, TSimModem*, std::vector<TSimReply>&) {
                std::fprintf(stderr, "wyxsim: %s\n", DescribeRequest(request).c_str());
                return false;
            });
        }
        std::printf("%s\n", network.SlavePath().c_str());
        std::fflush(stdout);

        // With radio state the modems' automatic resets run on the real time that passes.
        if (program.radio) {
            auto last = std::chrono::steady_clock::now();
            const timespec tick{0, 100 * 1000 * 1000};
            while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
                const auto now = std::chrono::steady_clock::now();
                network.AdvanceClock(std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
                last += std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
            }
        } else {
            int signal = 0;
            sigwait(&stopSignals, &signal);
        }
        RemoveOwnLink(program.link, network.SlavePath());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wyxsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
