#pragma once
// Turns the poll list of the loaded system into running polling threads: groups the items by
// the connection they are sent over (a network and its redundant partner share a group), runs
// one thread per group, stops them all, and switches a group to the other network of its pair
// when its strategy reports errors in a row.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "monitoring/MPollStrategies.h"
#include "monitoring/MPollingThread.h"

namespace wyx {

class IMPollOwner;

class MPollHandler : public callBackInterf {
public:
    enum TdState : int { Idle = 0, Starting = 1, Prepared = 2, Running = 3 };

    explicit MPollHandler(IMPollOwner* owner);
    // Stops and joins every thread.
    ~MPollHandler();
    MPollHandler(const MPollHandler&) = delete;
    MPollHandler& operator=(const MPollHandler&) = delete;

    // Builds the poll groups from the owner's poll list; true when the handler is Prepared.
    bool Prepare();
    // One thread per primary group, when Prepared.
    void Start();
    // Reset, when Running.
    void Stop();
    // Ends and joins every thread, forgets the groups; Idle.
    void Reset();
    // Handles at most one pending switch. Called by the program's timer.
    void TimerStep();

    void ErrorLimitReached(const std::string& masterPort) override;

    // Called while the handler waits for threads to end, every 100 ms, so that a program can keep
    // its window alive. Calls into the handler from there are refused while it waits.
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

    TdState GetState() const { return State; }
    // Group keys of the running threads, each with the master port its thread polls.
    std::vector<std::pair<std::string, std::string>> GetRunningGroups() const;
    // Redundancy settings that could not be followed, one message each (from the last Prepare).
    const std::vector<std::string>& GetWarnings() const { return Warnings; }

    // The connection description a port is grouped under: its partner's when the port names a
    // redundant network, else its own.
    std::string GetPrimaryMasterPort(const std::string& port);

private:
    // A group's items and parameters, shared with the strategy of its running thread.
    struct Group {
        std::shared_ptr<pollList> Items;
        std::shared_ptr<pollParams> Params;
    };

    void AddPollItem(TMPollItem item);
    void StartThreads();
    void StartNetwork(const std::string& key, const Group& group);
    void StopNetwork(const std::string& key);
    void WaitForThread(PollingThread& thread);
    void Warn(const std::string& text);

    std::mutex Lock;  // guards PendingSwitches
    std::list<std::string> PendingSwitches;
    TdState State = Idle;
    IMPollOwner* Owner;
    std::map<std::string, std::shared_ptr<PollingThread>> Threads;
    std::map<std::string, Group> PrimaryGroups;
    std::map<std::string, Group> SecondaryGroups;
    std::vector<std::string> Warnings;
    std::set<std::string> warnedPorts_;
    std::function<void()> waitHook_;
    bool busy_ = false;  // a wait for threads is in progress
};

}  // namespace wyx
