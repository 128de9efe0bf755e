#pragma once
// Runs a program of the suite for a test (wyxsim, wyxserial): starts it with arguments, reads its
// first line of output (wyxsim's pseudo-terminal path, wyxserial's command port), stops it with a
// signal and collects its exit status. The program is killed when the thread that started it
// ends, so that a test that dies leaves nothing running behind.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wyx::sim {

// User and system processor time a running process has used so far; zero when it cannot be read.
std::chrono::milliseconds ProcessCpuTime(pid_t pid);

class TSimProcess {
public:
    // program: path of the program (such as WYX_PROGRAM_DIR "/wyxsim"). environment: "NAME=value"
    // entries that replace or add to this process's environment. firstLineWait: how long the
    // first line may take; with none, no line is read and the output goes nowhere. errorFile:
    // when given, the file that takes the program's standard error.
    TSimProcess(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& environment = {},
                std::chrono::milliseconds firstLineWait = std::chrono::seconds(10),
                const std::string& errorFile = {});
    // Stops the program (SIGTERM) if it still runs.
    ~TSimProcess();
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;

    // The first line of output (wyxsim's slave path); empty when the program ended without one.
    const std::string& SlavePath() const { return firstLine_; }
    const std::string& FirstLine() const { return firstLine_; }
    pid_t Pid() const { return pid_; }
    // Sends the signal and waits for the end; the exit status, or 128 + signal when a signal
    // ended it, or -1 when it did not end within the time-out (it is then killed).
    int Stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end by itself; the status as Stop gives it.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string firstLine_;
};

}  // namespace wyx::sim
