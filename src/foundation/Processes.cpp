// /proc scan for running programs; posix_spawn with argument vectors for starting them.

#include "foundation/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "foundation/DebugLog.h"
#include "foundation/Paths.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

extern char** environ;

namespace wyx {

namespace {

std::mutex g_startedLock;  // guards g_started
std::vector<pid_t> g_started;

// Collects the exit state of programs we started that have ended, so none stays a zombie.
void ReapStartedPrograms()
{
    std::lock_guard<std::mutex> g(g_startedLock);
    g_started.erase(std::remove_if(g_started.begin(), g_started.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       const pid_t r = ::waitpid(pid, &status, WNOHANG);
                                       return r == pid || r < 0;
                                   }),
                    g_started.end());
}

// Reads a small file of /proc without exceptions: the process may end while it is read.
bool ReadProcFile(const std::string& path, std::string& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0 || out.size() > 65536)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

class TProcDir {
public:
    TProcDir() : dir_(::opendir("/proc")) {}
    ~TProcDir()
    {
        if (dir_)
            ::closedir(dir_);
    }
    TProcDir(const TProcDir&) = delete;
    TProcDir& operator=(const TProcDir&) = delete;
    DIR* Get() const { return dir_; }

private:
    DIR* dir_;
};

std::string BaseName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The executable name of a process: its program file, else its first argument, else its
// short name. Empty for a zombie or a process that is gone.
std::string ProcessExeName(const std::string& dir)
{
    std::string stat;
    if (!ReadProcFile(dir + "/stat", stat))
        return {};
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return {};
    if (stat[close + 2] == 'Z' || stat[close + 2] == 'X')
        return {};
    std::string target(4096, '\0');
    const ssize_t n = ::readlink((dir + "/exe").c_str(), target.data(), target.size());
    if (n > 0 && static_cast<size_t>(n) < target.size()) {
        target.resize(static_cast<size_t>(n));
        // A replaced program file reads as "<path> (deleted)".
        const std::string_view deleted = " (deleted)";
        if (target.size() > deleted.size() &&
            target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
            target.resize(target.size() - deleted.size());
        return BaseName(target);
    }
    std::string cmdline;
    if (ReadProcFile(dir + "/cmdline", cmdline) && !cmdline.empty())
        return BaseName(cmdline.substr(0, cmdline.find('\0')));
    const size_t open = stat.find('(');
    if (open == std::string::npos || open > close)
        return {};
    return stat.substr(open + 1, close - open - 1);
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A bare program name is looked up in PATH, as the shell would find it.
std::string FindInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty())
            continue;
        const std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

// A process found running, held by a process descriptor: it tells whether that process has
// ended without looking at /proc. Without descriptors (an older kernel) it never answers yes.
class TFoundProcess {
public:
    explicit TFoundProcess(pid_t pid) : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~TFoundProcess()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFoundProcess(TFoundProcess&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFoundProcess& operator=(TFoundProcess&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    TFoundProcess(const TFoundProcess&) = delete;
    TFoundProcess& operator=(const TFoundProcess&) = delete;

    // The descriptor becomes readable once the process has ended (a zombie has ended).
    bool StillRuns() const
    {
        pollfd p{fd_, POLLIN, 0};
        return fd_ >= 0 && ::poll(&p, 1, 0) == 0;
    }

private:
    int fd_;
};

}  // namespace

bool IsProcessRunning(std::string_view exeName)
{
    // The process found last time is asked first, through a descriptor of that very process (no
    // other process can take its place): a program that asks before every connection (a monitor
    // opens one per request) then makes one system call instead of reading the process list.
    static std::mutex foundLock;
    static std::map<std::string, TFoundProcess> found;  // by upper-cased name
    try {
        ReapStartedPrograms();
        const std::string wanted = UpperCase(exeName);
        {
            std::lock_guard<std::mutex> guard(foundLock);
            const auto last = found.find(wanted);
            if (last != found.end() && last->second.StillRuns())
                return true;
        }
        TProcDir proc;
        if (!proc.Get())
            return false;
        while (dirent* e = ::readdir(proc.Get())) {
            if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])))
                continue;
            const std::string dir = std::string("/proc/") + e->d_name;
            const auto matches = [&] {
                const std::string name = ProcessExeName(dir);
                return !name.empty() && UpperCase(name).find(wanted) != std::string::npos;
            };
            if (!matches())
                continue;
            // Kept only when the name still matches once the descriptor is held: the number
            // was not handed to another process in between.
            TFoundProcess process(static_cast<pid_t>(std::atoi(e->d_name)));
            if (matches()) {
                std::lock_guard<std::mutex> guard(foundLock);
                found.insert_or_assign(wanted, std::move(process));
            }
            return true;
        }
    } catch (...) {
        DebugLog("IsProcessRunning: " + CurrentExceptionText());
    }
    return false;
}

bool StartProgram(const std::string& path, const std::vector<std::string>& args,
                  const std::string& workDir, int* pid)
{
    ReapStartedPrograms();
    std::vector<std::string> argvText;
    argvText.reserve(args.size() + 1);
    argvText.push_back(path);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    bool ok = true;
    if (!workDir.empty())
        ok = posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str()) == 0;
    pid_t child = 0;
    if (ok)
        ok = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!ok)
        return false;
    {
        std::lock_guard<std::mutex> g(g_startedLock);
        g_started.push_back(child);
    }
    if (pid)
        *pid = child;
    return true;
}

bool StartProgramFile(const std::string& fileName, const std::vector<std::string>& args,
                      TShowMode show, int* pid)
{
    const std::string folder = GetExeDirectory();
    if (folder.empty() || fileName.empty() || fileName.find('/') != std::string::npos)
        return false;
    std::vector<std::string> all;
    if (show == TShowMode::smMinimized)
        all.push_back("--minimized");
    all.insert(all.end(), args.begin(), args.end());
    return StartProgram(folder + fileName, all, folder, pid);
}

bool ShellOpenProgramFile(const std::string& fileName, std::string_view parameters,
                          TShowMode show, int* pid)
{
    return StartProgramFile(fileName, SplitCommandLine(parameters), show, pid);
}

bool OpenWithArguments(const std::string& file, const std::vector<std::string>& args)
{
    if (file.empty())
        return false;
    if (IsExecutableFile(file))
        return StartProgram(file, args, {});
    if (file.find('/') == std::string::npos) {
        const std::string program = FindInPath(file);
        if (!program.empty())
            return StartProgram(program, args, {});
    }
    for (const char* opener : {"/usr/bin/xdg-open", "/bin/xdg-open"}) {
        if (IsExecutableFile(opener))
            return StartProgram(opener, {file}, {});
    }
    return false;
}

bool ShellOpen(const std::string& file, std::string_view parameters)
{
    return OpenWithArguments(file, SplitCommandLine(parameters));
}

std::vector<std::string> SplitCommandLine(std::string_view parameters)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const char c = parameters[i];
        if (c == '"') {
            inArg = true;
            if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg)
                args.push_back(std::move(current));
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

std::string QuoteArguments(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty())
            line += ' ';
        // A line break is quoted too: a log that shows the line on one line keeps the argument one.
        if (!arg.empty() && arg.find_first_of(" \t\"\r\n") == std::string::npos) {
            line += arg;
            continue;
        }
        line += '"';
        for (const char c : arg) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

}  // namespace wyx
