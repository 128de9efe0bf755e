/*
 * Runs wyxserial on a configuration made for one test. The constructor creates a temporary folder,
 * writes an INI file with one section for each served port, starts the program with
 * XDG_CONFIG_HOME set to that folder and takes the command port from its first output line. The
 * destructor stops the process and then deletes the folder.
 */
#include "SimServer.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "LoopbackPort.h"
#include "SimProcess.h"

namespace wyx::sim {

namespace fs = std::filesystem;

TSimServer::TSimServer(const std::string& program, const std::vector<TSimServedPort>& ports,
                       const std::string& settings)
{
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string that
    // then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "wyxsimserver-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    configHome_ = pattern;

    std::string names, sections;
    for (const TSimServedPort& port : ports) {
        names += (names.empty() ? "" : ",") + port.name;
        sections += "[" + port.name + "]\r\nDevice=" + port.device + "\r\n";
        if (port.rawPort) {
            const uint16_t raw = PortOutsideTheEphemeralRange();
            rawPorts_.emplace_back(port.name, raw);
            sections += "IPPort=" + std::to_string(raw) + "\r\n";
        }
    }
    const fs::path folder = fs::path(configHome_) / "Zorva/wyxserial/1.0";
    fs::create_directories(folder);
    // Ports are closed when their last session ends, unless the test asks otherwise.
    const std::string keepOpen = settings.find("KeepOpen=") == std::string::npos ? "KeepOpen=0\r\n" : "";
    // The caller's settings come before the port sections, since a line after a section header
    // would belong to that port. The unnamed stream closes the file at the end of this statement,
    // before the server starts.
    std::ofstream(folder / "wyxserial.ini") << "[Settings]\r\nPorts=" << names << "\r\n"
                                            << keepOpen << settings << sections;

    // The first line is the command port; a generous wait for a loaded machine.
    process_ = std::make_unique<TSimProcess>(
        program, std::vector<std::string>{"--minimized", "--port", "0"},
        std::vector<std::string>{"XDG_CONFIG_HOME=" + configHome_, "QT_QPA_PLATFORM=offscreen"}, std::chrono::seconds(60));
    // atoi gives 0 for an empty or non-numeric line, so a server that printed no port in time is
    // caught below.
    commandPort_ = static_cast<uint16_t>(std::atoi(process_->FirstLine().c_str()));
    if (commandPort_ == 0) {
        Stop();
        throw std::runtime_error("wyxserial did not start");
    }
}

TSimServer::~TSimServer()
{
    // The server ends first so that it no longer uses the folder being removed; the error_code
    // form keeps a file system error from throwing out of the destructor.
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
    return process_ ? process_->Stop(SIGTERM, timeout) : -1;
}

}  // namespace wyx::sim
