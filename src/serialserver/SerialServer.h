#pragma once
// The serial-port server without its window: the TCP server with the command port and the raw IP
// ports, the sessions of every connection, the settings in force, the log queue and the keep-open
// sweep. The window shows and edits; it calls in here and drains the log.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serialserver/PortStatus.h"
#include "serialserver/ServerLog.h"
#include "serialserver/ServerSettings.h"

namespace wyx {

class TCommPortMuxer;
class TTcpConnection;
class TTcpServer;

class TSerialServer : public IServerLog, public IPortStatusSource {
public:
    // The most lines the log queue holds; older lines are dropped when the window falls behind.
    static constexpr size_t kLogQueueLimit = 10000;
    // The longest command line; a longer one ends the session.
    static constexpr size_t kMaxCommandLine = 4096;

    TSerialServer();
    // Stops the TCP server (every session ends and releases its port).
    ~TSerialServer() override;
    TSerialServer(const TSerialServer&) = delete;
    TSerialServer& operator=(const TSerialServer&) = delete;

    // Called (on a session's thread) when the port list tab should show a port anew ("" for all).
    // The window posts it to its own thread; it must never wait for it.
    void SetRefreshPortListHandler(std::function<void(const std::string&)> handler);

    // How a session's thread is started (the standard way unless a test stands in for a machine
    // that has run out of threads). Before Start.
    void SetThreadStarter(std::function<std::thread(std::function<void()>)> starter);

    // The settings in force for the sessions (the window's edits, saved or not); the port devices
    // of the settings are mapped at once. The listening ports change only with Start.
    void SetSettings(const TServerSettings& settings);
    TServerSettings GetSettings() const;

    // Stops the server, then listens on the command port and on every raw IP port of the settings.
    // A raw port that cannot be bound is logged and skipped, its reason (naming the port) added
    // to rawPortErrors; a raw port that is the command port or an earlier row's is logged and
    // skipped. False (with the reason, naming the port) when the command port cannot be bound;
    // the raw ports still serve.
    bool Start(std::string& error, std::vector<std::string>* rawPortErrors = nullptr);
    // Ends every session, stops listening and closes the ports kept open; no session thread is left.
    void Stop();
    // The bound command port (0 when not listening).
    uint16_t CommandPort() const { return commandPort_.load(); }

    // Log lines: the local date and time, a blank and the text. Callable from any thread.
    void Log(const std::string& text) override;
    void LogDetail(const std::string& text) override;
    bool DetailOn() const override { return extraLogs_.load(std::memory_order_relaxed); }
    std::vector<std::string> TakeLogLines();

    // Exchange time-out in ms (the default when the setting is no integer).
    int32_t GetTimeout() const;
    // Sessions served at a time (the default when the setting is no positive integer).
    int32_t GetMaxSessions() const;
    // Keep-open time in s; 0 when ports are not kept open (15 when the setting is no integer).
    int32_t GetKeepOpenTime() const;
    int32_t GetLogSize() const;
    std::string FindSerialPortForIPPort(int port) const;
    // One tick of the keep-open sweep (once a second, window's thread).
    void SweepKeepOpen();

    TPortStatus& PortStatus() { return *portStatus_; }
    std::vector<TPortSettingsRow> GetPortSettingsRows() override;
    bool GetInUseTesting() override;

    // The help of the command port: general ("") or of one command.
    static std::string GetGeneralHelpText();
    static std::string GetHelpText(const std::string& word);

private:
    struct Session;
    void OnConnect(TTcpConnection& connection);
    void OnExecute(TTcpConnection& connection);
    void CommandLoop(Session& session);
    bool Dispatch(Session& session, const std::string& line, const std::vector<std::string>& words);
    bool OpenCommand(Session& session, const std::vector<std::string>& words);
    void RunRawSession(Session& session);
    std::string ReadCommandLine(TTcpConnection& connection);
    void RefreshPortList(const std::string& portText);
    // One line for each port of the settings whose device is not there or not set.
    void LogPortsWithoutDevice(const TServerSettings& settings);

    std::unique_ptr<TTcpServer> tcp_;
    std::unique_ptr<TPortStatus> portStatus_;
    std::atomic<uint16_t> commandPort_{0};  // read by the sessions' port lookup

    mutable std::mutex settingsLock_;  // guards settings_ and refresh_
    TServerSettings settings_;
    std::function<void(const std::string&)> refresh_;

    std::atomic_bool extraLogs_{false};  // settings_.extraLogs, read by every detail line

    std::mutex logLock_;  // guards logQueue_
    std::deque<std::string> logQueue_;
};

}  // namespace wyx
