#include "SimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "LoopbackPort.h"

extern char** environ;

namespace wyx::sim {

namespace fs = std::filesystem;

TSimServer::TSimServer(const std::string& program, const std::vector<TSimServedPort>& ports,
                       const std::string& settings)
{
    std::string pattern = (fs::temp_directory_path() / "wyxsimserver-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    configHome_ = pattern;

    std::string names, sections;
    for (const TSimServedPort& port : ports) {
        names += (names.empty() ? "" : ",") + port.name;
        sections += "[" + port.name + "]\r\nDevice=" + port.device + "\r\n";
        if (port.rawPort) {
            const uint16_t raw = FreeLoopbackPort();
            rawPorts_.emplace_back(port.name, raw);
            sections += "IPPort=" + std::to_string(raw) + "\r\n";
        }
    }
    const fs::path folder = fs::path(configHome_) / "Zorva/wyxserial/1.0";
    fs::create_directories(folder);
    // Ports are closed when their last session ends, unless the test asks otherwise.
    const std::string keepOpen = settings.find("KeepOpen=") == std::string::npos ? "KeepOpen=0\r\n" : "";
    std::ofstream(folder / "wyxserial.ini") << "[Settings]\r\nPorts=" << names << "\r\n"
                                            << keepOpen << settings << sections;

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("XDG_CONFIG_HOME=", 0) != 0 && var.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(var);
    }
    env.push_back("XDG_CONFIG_HOME=" + configHome_);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& var : env)
        envp.push_back(var.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program, "--minimized", "--port", "0"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        pid_ = -1;
        throw std::system_error(rc, std::generic_category(), "spawn " + program);
    }
    // The first line is the command port; a generous deadline for a loaded machine.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[64];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    commandPort_ = static_cast<uint16_t>(std::atoi(line.c_str()));
    if (commandPort_ == 0) {
        Stop();
        throw std::runtime_error("wyxserial did not start");
    }
}

TSimServer::~TSimServer()
{
    Stop();
    std::error_code ec;
    fs::remove_all(configHome_, ec);
}

uint16_t TSimServer::RawPort(const std::string& name) const
{
    for (const auto& [port, raw] : rawPorts_)
        if (port == name)
            return raw;
    return 0;
}

int TSimServer::Stop(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

}  // namespace wyx::sim
