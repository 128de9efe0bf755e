// deps: wyx_ui_common wyx_monitorsupport wyx_testsupport wyx_files wyx_model wyx_protocol
// What a link-map background costs the running wyxmon: two wyxmon programs run side by side, each
// monitoring ten simulated modems behind the real wyxserial, one showing a 4000 x 3000 JPEG
// behind its link map (the page it opens on), the other none. Both run at once, so the load of the
// machine falls on both alike; each program's processor time (user and system) over the same
// timer steps (20 of 2 s) gives its time per step and the ratio of the two.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MonitorSystem.h"
#include "SimNetwork.h"
#include "SimProcess.h"
#include "SimServer.h"
#include "foundation/WellKnownIds.h"
#include "model/MMonitoringSettings.h"
#include "protocol/WYXIdentifiers.h"

// POSIX leaves the declaration of this variable to the program; the child's environment is copied
// from it below.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace wyx;
using Clock = std::chrono::steady_clock;

constexpr int kModems = 10;
// Only the waits and the division into steps use this value. It is not written to the system
// files, so changing it does not change how often wyxmon polls.
constexpr int kStepMs = 2000;
constexpr int kSteps = 20;

// Found through the running executable, not the working directory, so wyxmon, wyxserial and the
// identifier file must lie in the same folder as this benchmark.
std::string ProgramDir()
{
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// A photograph-like picture: smooth shading with fine detail, so that it packs and unpacks as
// a real plan or map does.
bool WritePicture(const std::string& file)
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        // The cast holds because Format_RGB32 stores each pixel as one 32-bit QRgb; another format
        // would need other access.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Red changes slowly while green jumps by 7 per pixel. At x = 160, y = 46 red is 10 + 2 =
        // 12, green is 1258 & 0xFF = 234 and blue is 142 >> 3 = 17.
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x / 16 + y / 23) & 0xFF, (x * 7 + y * 3) & 0xFF, ((x ^ y) >> 3) & 0xFF);
    }
    return picture.save(QString::fromStdString(file), "JPEG", 85);
}

// One wyxmon program over a system file, its output to a file.
class TMonitorProcess {
public:
    // Starts the program at once. A failed spawn does not throw: it leaves the pid at -1, which
    // Running() reports as false and the destructor passes over.
    TMonitorProcess(const std::string& program, const std::string& systemFile, const std::string& home,
                    const std::string& output)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // Inherited values of these two variables are dropped, so that the ones added below
            // are the only entries of their name.
            if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("XDG_CONFIG_HOME=" + home);
        // The pointers lead into the strings of env, so env must not grow or change from here
        // until the spawn.
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{program, systemFile};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The order matters: stdout is opened on the file first and stderr then duplicated from
        // it. The other way round, stderr would go to the benchmark's own stdout. The file's
        // folder must exist already.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Asks the program to end and looks for its exit every 10 ms, up to 1000 times, so for about
    // 10 s. After that it is killed, and the blocking wait collects it so that no zombie stays
    // behind.
    ~TMonitorProcess()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    // A copy would signal and wait for the same child a second time.
    TMonitorProcess(const TMonitorProcess&) = delete;
    TMonitorProcess& operator=(const TMonitorProcess&) = delete;

    // With WNOHANG, waitpid gives 0 only while the child has not exited.
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Whether a log folder holds a log with lines: monitoring runs and its steps write.
bool HasLogLines(const fs::path& folder)
{
    // With the error code, a folder that cannot be opened counts as one without logs instead of
    // throwing.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.file_size() > 0)
            return true;
    return false;
}

void BM_MonitorBackground(benchmark::State& state)
{
    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "monitor_background_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::string programDir = ProgramDir();
    TWYXIdentifiers::UseDefinitionFile(programDir + "/ZorvaWYX.ID");
    // mkdtemp replaces the X characters in place, so the path is taken from the string only after
    // the call.
    std::string pattern = (fs::temp_directory_path() / "wyxmon-bg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temp folder");
        return;
    }
    const fs::path temp = pattern;
    const std::string picture = (temp / "plan.jpg").string();
    if (!WritePicture(picture)) {
        state.SkipWithError("the JPEG was not written (no JPEG support)");
        return;
    }

    // Each program polls a network of its own, through its own port.
    sim::TSimNetwork withNet, withoutNet;
    // Modems 1 to 10 get the addresses 2 to 11. The system files written below use the same m + 1,
    // so both places must change together.
    for (int m = 1; m <= kModems; ++m) {
        withNet.SetValue(static_cast<uint16_t>(m + 1), kIdModemName, "Modem " + std::to_string(m));
        withoutNet.SetValue(static_cast<uint16_t>(m + 1), kIdModemName, "Modem " + std::to_string(m));
    }
    sim::TSimServer server(programDir + "/wyxserial",
                           {{"COM1", withNet.SlavePath(), true}, {"COM2", withoutNet.SlavePath(), true}},
                           "Timeout=800\r\n");
    // Writes one program's system file into a folder of its own, which also serves as its
    // configuration home and takes its output. Apart from port and folder, the two systems differ
    // only in the picture.
    auto writeSystem = [&](const std::string& label, const std::string& port, bool withPicture) {
        const fs::path folder = temp / label;
        fs::create_directories(folder / "logs");
        TMMonitoringSettings s;
        s.LogDir = (folder / "logs").string() + "/";
        s.MsgDelay = 0;
        s.CycleDelay = 1;
        wyx::test::TMonNetwork net{"N1", "North", "11", "M1", "", "127.0.0.1:" + port, 2, {}, {}};
        for (int m = 1; m <= kModems; ++m) {
            const std::string id = "M" + std::to_string(m);
            // Five modems to a row: M7 gets column 1, row 1, which is x = 60 + 120 = 180 and y =
            // 80 + 150 = 230.
            net.modems.push_back({id, "Modem " + std::to_string(m), m + 1, 60 + 120 * ((m - 1) % 5), 80 + 150 * ((m - 1) / 5)});
            // A star: M1 is linked to each of the other nine.
            if (m > 1)
                net.links.emplace_back("M1", id);
            TMPollItem item;
            item.MasterPort = "127.0.0.1:" + port;
            item.TargetID = id;
            item.WYXID = kIdModemName;
            item.Timeout = 800;
            item.DirectIP = 1;
            s.AddPollItem(item);
        }
        if (withPicture) {
            // Shown at half the picture's width and height, which keeps its 4:3 shape.
            net.backgroundFile = picture;
            net.backgroundWidth = 2000;
            net.backgroundHeight = 1500;
        }
        return wyx::test::WriteMonitoringSystem((folder / "plant.wqxd").string(), s, {net});
    };
    const std::string withFile = writeSystem("with", std::to_string(server.RawPort("COM1")), true);
    const std::string withoutFile = writeSystem("without", std::to_string(server.RawPort("COM2")), false);

    double withMs = 0, withoutMs = 0;
    int steps = 0;
    for (auto _ : state) {
        // Both programs live for one pass of the loop; their destructors stop them at its end,
        // before the temporary folder is removed.
        TMonitorProcess with(programDir + "/wyxmon", withFile, (temp / "with").string(),
                             (temp / "with" / "output.txt").string());
        TMonitorProcess without(programDir + "/wyxmon", withoutFile, (temp / "without").string(),
                                (temp / "without" / "output.txt").string());
        // Both have loaded their system (the picture once) and run their first steps.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline && !(HasLogLines(temp / "with" / "logs") && HasLogLines(temp / "without" / "logs")))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Another 6 s, so that start-up work falls before the first reading.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kStepMs));
        if (!with.Running() || !without.Running()) {
            state.SkipWithError("wyxmon did not start monitoring");
            return;
        }
        // Processor time adds up from the start of a process, so the readings taken here are
        // subtracted from the later ones.
        const auto with0 = sim::ProcessCpuTime(with.Pid());
        const auto without0 = sim::ProcessCpuTime(without.Pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(kSteps * kStepMs));
        const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        withMs = static_cast<double>((sim::ProcessCpuTime(with.Pid()) - with0).count());
        withoutMs = static_cast<double>((sim::ProcessCpuTime(without.Pid()) - without0).count());
        // Counted from the time that really passed, in whole steps: 40,003 ms gives 20, an overrun
        // to 42,100 ms gives 21.
        steps = static_cast<int>(elapsedMs / kStepMs);
    }
    // The guards keep the results at 0 instead of dividing by zero when no step or no processor
    // time was measured.
    const double perStepWith = steps > 0 ? withMs / steps : 0;
    const double perStepWithout = steps > 0 ? withoutMs / steps : 0;
    const double ratio = perStepWithout > 0 ? perStepWith / perStepWithout : 0;
    state.counters["cpu_ms_per_step_picture"] = perStepWith;
    state.counters["cpu_ms_per_step_none"] = perStepWithout;
    state.counters["ratio"] = ratio;
    std::printf("background: %d steps of %d ms, wyxmon with a 4000 x 3000 JPEG %.1f ms of processor time per step, "
                "without %.1f ms per step, ratio %.2f\n",
                steps, kStepMs, perStepWith, perStepWithout, ratio);
    // With the error code, a failed removal does not throw and the results stand.
    std::error_code ec;
    fs::remove_all(temp, ec);
}
// One pass already sleeps for 46 s. Real time is reported because the benchmark's own process
// mostly sleeps meanwhile.
BENCHMARK(BM_MonitorBackground)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
