/*
 * Sorts the poll items into primary and secondary groups under a shared key and runs one polling
 * thread per key. Start needs a successful Prepare, and Stop goes back to Idle, so each new start
 * is prepared again. A failing strategy calls ErrorLimitReached in its own thread, which just
 * queues the port; TimerStep later replaces that thread by one for the other group of the key.
 * While threads are joined busy_ is set, and the calls that change the state turn back. The
 * threads hold plain pointers to the handler and its owner, so they must end first.
 */
#include "monitoring/MPollHandler.h"

#include <chrono>

#include "foundation/DebugLog.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MPollOwner.h"
#include "protocol/WYXPacket.h"

namespace wyx {

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(100);

// Sets a flag for the length of a scope.
class TBusy {
public:
    explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag on an exception too, for instance one from the wait hook; otherwise the
    // handler would refuse every later call.
    ~TBusy() { flag_ = false; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    bool& flag_;
};

}  // namespace

MPollHandler::MPollHandler(IMPollOwner* owner) : Owner(owner) {}

MPollHandler::~MPollHandler()
{
    waitHook_ = nullptr;  // the program may be half gone: nothing is called back any more
    Reset();
}

std::string MPollHandler::GetPrimaryMasterPort(const std::string& port)
{
    const std::map<std::string, std::string>& partners = Owner->GetRedundantMasterPorts();
    const auto it = partners.find(port);
    // A network that names itself counts as one without a partner.
    if (it == partners.end() || it->second == port)
        return port;
    const std::string& partner = it->second;
    // A network whose redundant network is missing, or two networks that name each other, would
    // never be polled: the first is polled on its own, of the two the one whose description
    // sorts first is the primary.
    if (partner.empty()) {
        Warn("The redundant network of " + port + " is missing: it is polled on its own");
        return port;
    }
    const auto back = partners.find(partner);
    if (back != partners.end() && back->second == port) {
        // Both ports get the same answer whichever is asked: COM1 and COM2 naming each other both
        // give COM1, so their items share one key.
        const std::string& primary = std::min(port, partner);
        const std::string& secondary = std::max(port, partner);
        Warn("The networks of " + primary + " and " + secondary + " name each other as redundant network: " +
             primary + " is polled first");
        return primary;
    }
    return partner;
}

void MPollHandler::Warn(const std::string& text)
{
    // The port lookup runs for each poll item and again at each switch, so a text already reported
    // since the last build is dropped.
    if (!warnedPorts_.insert(text).second)
        return;
    Warnings.push_back(text);
    DebugLog("MPollHandler: " + text);
}

bool MPollHandler::Prepare()
{
    if (busy_)
        return false;
    // Starting is still set here when an exception broke off StartThreads; the threads already
    // running are ended and the groups built anew.
    if (State == Starting) {
        Reset();
        return Prepare();
    }
    if (State == Idle) {
        Warnings.clear();
        warnedPorts_.clear();
        for (const TMPollItem& item : Owner->GetSettings().GetPollList())
            AddPollItem(item);
        State = Prepared;
    }
    // A second call when Prepared keeps the groups and gives true; when Running it changes nothing
    // and gives false.
    return State == Prepared;
}

void MPollHandler::AddPollItem(TMPollItem item)
{
    const std::string key = GetPrimaryMasterPort(item.MasterPort);
    const bool secondary = key != item.MasterPort;
    const TMMTinyModem modem = Owner->GetModem(item.TargetID);
    auto pollable = std::make_shared<const TMPollable>(item, modem);
    std::map<std::string, Group>& groups = secondary ? SecondaryGroups : PrimaryGroups;
    auto it = groups.find(key);
    // The first item of a group fixes its parameters; the retry count and connection type of later
    // items have no effect.
    if (it == groups.end()) {
        Group group;
        group.Params = std::make_shared<pollParams>();
        group.Params->Owner = Owner;
        // The item's own port, not the key: if B names A as its redundant network, items of B lie
        // under key A but are sent over B.
        group.Params->MasterPort = item.MasterPort;
        group.Params->DirectIP = item.DirectIP != 0;
        group.Params->MasterAddress = modem.MasterAddress;
        group.Params->RetryLimit = item.RetryCount;
        group.Params->ErrorLimit = kPollErrorLimit;
        group.Params->Callback = this;
        group.Items = std::make_shared<pollList>();
        it = groups.emplace(key, std::move(group)).first;
    }
    it->second.Items->push_back(std::move(pollable));
}

void MPollHandler::Start()
{
    if (busy_ || State != Prepared)
        return;
    StartThreads();
}

void MPollHandler::StartThreads()
{
    State = Starting;
    for (const auto& [key, group] : PrimaryGroups)
        StartNetwork(key, group);
    State = Running;
}

void MPollHandler::StartNetwork(const std::string& key, const Group& group)
{
    // A key has at most one thread, so a switch must stop the old one before it calls this.
    if (Threads.count(key))
        return;
    auto strategy = std::make_unique<MAnycastPollStrategy>(group.Params, group.Items);
    Threads[key] = std::make_shared<PollingThread>(std::move(strategy), Owner->GetClock());
}

void MPollHandler::Stop()
{
    if (busy_ || State != Running)
        return;
    Reset();
}

void MPollHandler::Reset()
{
    if (busy_)
        return;
    {
        TBusy busy(busy_);
        // All threads are told first, so that they end side by side.
        for (auto& [key, thread] : Threads)
            thread->Terminate();
        for (auto& [key, thread] : Threads)
            WaitForThread(*thread);
    }
    Threads.clear();
    PrimaryGroups.clear();
    SecondaryGroups.clear();
    State = Idle;
}

void MPollHandler::WaitForThread(PollingThread& thread)
{
    // Without a hook the wait simply blocks; with one, the thread is looked at every 100 ms and
    // the hook runs in between.
    if (waitHook_) {
        while (!thread.IsFinished()) {
            std::this_thread::sleep_for(kWaitStep);
            waitHook_();
        }
    }
    thread.WaitFor();
}

void MPollHandler::ErrorLimitReached(const std::string& masterPort)
{
    // Nothing is stopped here: this runs in the failing thread, which would then wait for its own
    // end.
    std::lock_guard<std::mutex> guard(Lock);
    PendingSwitches.push_back(masterPort);
}

void MPollHandler::TimerStep()
{
    if (busy_)
        return;
    std::string failed;
    {
        // The lock is held just for the queue. If it were kept during StopNetwork, a thread
        // calling ErrorLimitReached could never end.
        std::lock_guard<std::mutex> guard(Lock);
        if (PendingSwitches.empty())
            return;
        failed = PendingSwitches.front();
        PendingSwitches.pop_front();
    }
    // With B grouped under A, a failure of A gives key A and starts the secondary group; a failure
    // of B also gives key A but goes back to the primary.
    const std::string key = GetPrimaryMasterPort(failed);
    const bool toSecondary = key == failed;
    std::map<std::string, Group>& groups = toSecondary ? SecondaryGroups : PrimaryGroups;
    const auto it = groups.find(key);
    // Without a group on the other side the present thread goes on polling and no switch is
    // logged.
    if (it == groups.end())
        return;

    TMMLogEntry entry;
    entry.Time = Owner->GetClock().Now();
    entry.CommandType = kWyxCmdError;
    entry.WYXID = 0;
    entry.Connection = failed;
    entry.Value = std::string("Error count reached: starting to poll ") + (toSecondary ? "secondary" : "primary") +
                  " network";
    Owner->AddPendingResult(entry);

    const Group group = it->second;
    StopNetwork(key);
    StartNetwork(key, group);
}

void MPollHandler::StopNetwork(const std::string& key)
{
    const auto it = Threads.find(key);
    if (it == Threads.end())
        return;
    {
        TBusy busy(busy_);
        it->second->Terminate();
        WaitForThread(*it->second);
    }
    // The iterator outlasts the wait because busy_ keeps a Reset called from the hook from
    // clearing Threads.
    Threads.erase(it);
}

std::vector<std::pair<std::string, std::string>> MPollHandler::GetRunningGroups() const
{
    std::vector<std::pair<std::string, std::string>> running;
    // After a switch the key stays and the port differs, as in key A with port B.
    for (const auto& [key, thread] : Threads)
        running.emplace_back(key, thread->GetStrategy().GetParams().MasterPort);
    return running;
}

}  // namespace wyx
