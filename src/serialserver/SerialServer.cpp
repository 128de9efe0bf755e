/*
 * Runs the listening side of the server and keeps the state its sessions share. SetSettings stores
 * the settings and refills the port map; Start then works from a copy of them, binds the command
 * port first and the raw ports after it, and hands connections to the session callbacks set in the
 * constructor. Stop undoes this in the opposite direction: connections end first, then unused
 * serial ports are closed. Settings and log have separate mutexes, so Log may be called while the
 * settings are locked, but a getter that locks the settings may not.
 */
#include "serialserver/SerialServer.h"

#include <ctime>

#include "platform/Convert.h"
#include "platform/TcpServer.h"
#include "protocol/WYXIdentifiers.h"
#include "serialserver/CommPortHolder.h"
#include "serialserver/SerialPortMap.h"

namespace wyx {

TSerialServer::TSerialServer()
    : tcp_(std::make_unique<TTcpServer>()), portStatus_(std::make_unique<TPortStatus>(SerialPortMap(), *this))
{
    // The callbacks hold this, so the object must stay where it is and outlive the sessions: the
    // class cannot be copied, and the destructor stops the server first.
    tcp_->SetOnConnect([this](TTcpConnection& c) { OnConnect(c); });
    tcp_->SetOnExecute([this](TTcpConnection& c) { OnExecute(c); });
    tcp_->SetOnLog([this](const std::string& text) { Log(text); });
}

TSerialServer::~TSerialServer()
{
    // Runs before the members are destroyed, so a session that is just ending can still log and
    // read settings.
    Stop();
}

void TSerialServer::SetThreadStarter(std::function<std::thread(std::function<void()>)> starter)
{
    tcp_->SetThreadStarter(std::move(starter));
}

void TSerialServer::SetRefreshPortListHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    refresh_ = std::move(handler);
}

void TSerialServer::RefreshPortList(const std::string& portText)
{
    // The handler is copied under the lock and called outside it, so it may itself call a method
    // that locks the settings. Without a handler the call does nothing.
    std::function<void(const std::string&)> refresh;
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        refresh = refresh_;
    }
    if (refresh)
        refresh(portText);
}

void TSerialServer::SetSettings(const TServerSettings& settings)
{
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        settings_ = settings;
        // Keeps the atomic copy in step with settings_, so that DetailOn needs no lock.
        extraLogs_.store(settings.extraLogs);
    }
    TSerialPortMap& map = SerialPortMap();
    // The table is rebuilt from nothing, so a port dropped from the settings loses its mapping.
    // Rows are added under the trimmed, upper-cased name: " com1" becomes COM1.
    map.ClearConfigured();
    for (const TServerPortSettings& p : settings.ports) {
        const std::string name = UpperCase(Trim(p.name));
        if (name.empty())
            continue;
        // A port without a device of its own is still a port: listed, and said to have none.
        if (p.device.empty())
            map.AddPortWithoutDevice(name);
        else if (!map.SetDevice(name, p.device)) {
            Log("Invalid device " + p.device + " for serial port " + name);
            map.AddPortWithoutDevice(name);
        }
    }
}

namespace {

// The reason of a listening port that could not be bound, naming the port and its use.
std::string BindFailure(uint16_t port, const std::string& use, const std::string& error)
{
    const std::string what = "Could not bind socket to IP port " + std::to_string(port) + " (" + use + ")";
    if (error == TTcpServer::kAddressInUse)
        return what + ": another program (or another wyxserial) holds it";
    return what + ": " + error;
}

}  // namespace

TServerSettings TSerialServer::GetSettings() const
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_;
}

bool TSerialServer::Start(std::string& error, std::vector<std::string>* rawPortErrors)
{
    // Releases the ports of an earlier run, which would otherwise still be held when they are
    // bound again below.
    Stop();
    const TServerSettings s = GetSettings();
    error.clear();
    // Beyond the limit a client costs no thread: one line from the accepting thread, then the close.
    const int32_t limit = GetMaxSessions();
    // The limit is captured by value: a changed maxSessions takes effect at the next Start, and
    // the refusal text names the limit that was applied.
    tcp_->SetConnectionLimit(static_cast<size_t>(limit), [limit](TTcpConnection& c) {
        // Bounds the write, so a refused client that does not read cannot hold up the accepting
        // thread.
        c.SetWriteTimeout(1000);
        c.WriteLn("error8: Too many sessions (at most " + std::to_string(limit) + " at a time)");
    });
    // Nor does one that cannot get a thread go without a word.
    tcp_->SetNoThreadRefusal([](TTcpConnection& c) {
        c.SetWriteTimeout(1000);
        c.WriteLn("error9: Cannot serve the connection now (no thread could be started for it)");
    });
    const uint16_t port = s.CommandPort();
    std::string bindError;
    commandPort_ = tcp_->Listen(s.listenAddress, port, bindError);
    // A failed bind does not return here. The raw ports are still tried, and the result is
    // reported at the end.
    if (commandPort_ == 0)
        error = BindFailure(port, "command port", bindError);
    Log(TWYXIdentifiers::GetFileInfoText());
    LogPortsWithoutDevice(s);
    // Holds only ports that were really bound, so a row that failed does not block a later row
    // with the same number.
    std::vector<std::pair<uint16_t, std::string>> served;  // raw port, its serial port
    for (const TServerPortSettings& p : s.ports) {
        if (p.ipPort.empty())
            continue;
        const std::string name = UpperCase(Trim(p.name));
        int32_t raw = 0;
        // The range is checked before the cast to 16 bits, which would turn 65537 into port 1.
        if (!TryStrToInt(p.ipPort, raw) || raw <= 0 || raw > 65535) {
            Log("Could not start listening to IP port " + p.ipPort);
            continue;
        }
        const auto rawPort = static_cast<uint16_t>(raw);
        std::string clash;
        // The first test keeps the command port's number reserved even when its bind failed and
        // commandPort_ is 0.
        if (rawPort == port || (commandPort_ != 0 && rawPort == commandPort_))
            clash = "it is the command port";
        // With COM1 and COM2 both set to 5001, COM1 gets the port and COM2 is logged with COM1 as
        // the owner.
        for (const auto& [taken, owner] : served)
            if (taken == rawPort)
                clash = "it is the raw IP port of " + owner;
        if (!clash.empty()) {
            Log("Could not start listening to IP port " + p.ipPort + " for " + name + ": " + clash);
            continue;
        }
        std::string rawError;
        if (tcp_->Listen(s.listenAddress, rawPort, rawError) == 0) {
            const std::string failure = BindFailure(rawPort, "raw IP port of " + name, rawError);
            Log("Could not start listening to IP port " + p.ipPort + " (" + failure + ")");
            // Only failed binds reach the caller's list; bad numbers and clashes are just logged.
            // The pointer may be null.
            if (rawPortErrors)
                rawPortErrors->push_back(failure);
            continue;
        }
        served.emplace_back(rawPort, name);
        Log("Accepting Raw WYX connections for " + name + " on IP port " + std::to_string(raw));
    }
    if (commandPort_ == 0) {
        Log(error);
        Log("Could not start server, is another instance already running?");
        Log("Server inactive. Please close all instances and retry.");
        return false;
    }
    Log("Accepting Command connections on IP port " + std::to_string(commandPort_.load()));
    return true;
}

void TSerialServer::LogPortsWithoutDevice(const TServerSettings& s)
{
    const TSerialPortMap& map = SerialPortMap();
    for (const TServerPortSettings& p : s.ports) {
        const std::string name = UpperCase(Trim(p.name));
        std::string device;
        // A row without a name is treated as Present and so logs nothing, just as SetSettings
        // skips it.
        switch (name.empty() ? TPortDevice::Present : map.GetDeviceState(name, device)) {
        case TPortDevice::Missing:
            Log("Serial port " + name + " has no device: " + device + " does not exist");
            break;
        case TPortDevice::NoneSet:
        case TPortDevice::NoSuchPort:
            Log("Serial port " + name + " has no device: none is set in its settings");
            break;
        default:
            break;
        }
    }
}

void TSerialServer::Stop()
{
    // Must come first: ending the sessions lets them release their ports, and the loop below takes
    // only holders without references.
    tcp_->Stop();
    commandPort_ = 0;
    // No session is left: the ports kept open for a while are closed now as well.
    std::vector<std::unique_ptr<TCommPortHolder>> unused;
    {
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        auto& holders = CommPortHolders();
        for (auto it = holders.begin(); it != holders.end();) {
            if ((*it)->GetReferences() <= 0) {
                // Lock order is registry first, then holder. Moving the holder into unused keeps
                // it alive until this guard has unlocked; destroying it here would destroy a
                // locked mutex.
                std::lock_guard<std::recursive_mutex> holderGuard((*it)->GetLock());
                unused.push_back(std::move(*it));
                it = holders.erase(it);
            } else {
                ++it;
            }
        }
    }
    unused.clear();  // closes the ports outside the registry lock
}

void TSerialServer::Log(const std::string& text)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Log runs on several threads, and localtime_r fills a local buffer where localtime would
    // share one.
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::lock_guard<std::mutex> guard(logLock_);
    // At the limit each new line pushes out the oldest, so the queue stays bounded when nobody
    // drains it.
    if (logQueue_.size() >= kLogQueueLimit)
        logQueue_.pop_front();
    logQueue_.push_back(std::string(stamp) + " " + text);
}

void TSerialServer::LogDetail(const std::string& text)
{
    if (DetailOn())
        Log(text);
}

std::vector<std::string> TSerialServer::TakeLogLines()
{
    std::lock_guard<std::mutex> guard(logLock_);
    // Copied and cleared under one lock, so a line is handed out once and none is lost in between.
    std::vector<std::string> lines(logQueue_.begin(), logQueue_.end());
    logQueue_.clear();
    return lines;
}

int32_t TSerialServer::GetTimeout() const
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.timeout;
}

int32_t TSerialServer::GetMaxSessions() const
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    const int32_t limit = settings_.maxSessions;
    // Zero and negative settings give the default.
    return limit > 0 ? limit : kDefaultMaxSessions;
}

int32_t TSerialServer::GetKeepOpenTime() const
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    if (!settings_.keepOpen)
        return 0;
    return settings_.keepOpenTime;
}

int32_t TSerialServer::GetLogSize() const
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.logSize;
}

std::string TSerialServer::FindSerialPortForIPPort(int port) const
{
    // The command port always serves the command line, whatever a row of the table says.
    if (port <= 0 || port == commandPort_.load())
        return {};
    std::lock_guard<std::mutex> guard(settingsLock_);
    for (const TServerPortSettings& p : settings_.ports)
        if (StrToIntDef(p.ipPort, -1) == port)
            return p.name;
    return {};
}

void TSerialServer::SweepKeepOpen()
{
    // The flag is read in a scope of its own, because GetKeepOpenTime locks settingsLock_ again.
    // With keep-open off, no sweep is made.
    bool keepOpen = false;
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        keepOpen = settings_.keepOpen;
    }
    if (keepOpen)
        SweepCommPortHolders(GetKeepOpenTime());
}

std::vector<TPortSettingsRow> TSerialServer::GetPortSettingsRows()
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.Rows();
}

bool TSerialServer::GetInUseTesting()
{
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.inUseTesting;
}

}  // namespace wyx
