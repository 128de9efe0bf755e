#pragma once
// Runs the wyxsim program for a test: starts it with arguments, reads the pseudo-terminal path
// from its first line of output, stops it with a signal and collects its exit status.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wyx::sim {

class TSimProcess {
public:
    // program: path of wyxsim (normally WYX_PROGRAM_DIR "/wyxsim").
    TSimProcess(const std::string& program, const std::vector<std::string>& args);
    // Stops the program (SIGTERM) if it still runs.
    ~TSimProcess();
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;

    // The first line of output (the slave path); empty when the program ended without one.
    const std::string& SlavePath() const { return slavePath_; }
    pid_t Pid() const { return pid_; }
    // Sends the signal and waits for the end; the exit status, or 128 + signal when a signal
    // ended it, or -1 when it did not end within the time-out (it is then killed).
    int Stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end by itself; the status as Stop gives it.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string slavePath_;
};

}  // namespace wyx::sim
