#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace wyx::sim {

namespace {

std::string NameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

}  // namespace

std::chrono::milliseconds ProcessCpuTime(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the program's name, which may hold blanks, in its parentheses.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return std::chrono::milliseconds((utime + stime) * 1000 / static_cast<unsigned long long>(::sysconf(_SC_CLK_TCK)));
}

TSimProcess::TSimProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, std::chrono::milliseconds firstLineWait,
                         const std::string& errorFile)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& own : environment)
            replaced = replaced || NameOf(own) == NameOf(entry);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Without a first line to read the output goes nowhere rather than into a pipe closed at once,
    // where a later line would end the program.
    const bool readLine = firstLineWait.count() > 0;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Everything the child needs is made before the fork: it only places descriptors and starts
    // the program, or reports through the status pipe why it could not.
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int errors = errorFile.empty()
                           ? -1
                           : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {out[0], out[1], nowhere, errors})
            if (fd >= 0)
                ::close(fd);
        throw std::system_error(error, std::generic_category(), "pipe");
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The program ends with the test that started it: a test that dies (a crash, a time-out)
        // leaves no server or monitor behind that goes on opening a device path which another
        // test's simulated network has by then.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(readLine ? out[1] : nowhere, STDOUT_FILENO);
        if (errors >= 0)
            ::dup2(errors, STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        const int error = errno;
        (void)!::write(status[1], &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    for (int fd : {status[1], out[1], nowhere, errors})
        if (fd >= 0)
            ::close(fd);
    int execError = 0;
    ssize_t got = -1;
    if (pid_ > 0) {
        do
            got = ::read(status[0], &execError, sizeof execError);
        while (got < 0 && errno == EINTR);
    }
    ::close(status[0]);
    if (pid_ < 0 || got == static_cast<ssize_t>(sizeof execError)) {
        const int error = pid_ < 0 ? forkError : execError;
        ::close(out[0]);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::system_error(error, std::generic_category(), "spawn " + program);
    }
    // The first line, within a deadline so that a broken program fails the test soon.
    const auto deadline = std::chrono::steady_clock::now() + firstLineWait;
    std::string line;
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        if (::read(out[0], &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    ::close(out[0]);
    firstLine_ = c == '\n' ? line : std::string();
}

TSimProcess::~TSimProcess()
{
    if (pid_ > 0 && status_ < 0)
        Stop(SIGTERM);
}

int TSimProcess::Wait(std::chrono::milliseconds timeout)
{
    if (status_ >= 0 || pid_ <= 0)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int raw = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return status_;
        }
        if (r < 0 || std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int TSimProcess::Stop(int signal, std::chrono::milliseconds timeout)
{
    if (status_ >= 0 || pid_ <= 0)
        return status_;
    ::kill(pid_, signal);
    const int status = Wait(timeout);
    if (status < 0) {
        ::kill(pid_, SIGKILL);
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        status_ = 128 + SIGKILL;
        return -1;
    }
    return status;
}

}  // namespace wyx::sim
