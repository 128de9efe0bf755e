#pragma once
// What one poll of a poll group does: which item comes next, how its request goes through the
// strategy's own comm module (a new session with wyxserial for every request), how requests,
// answers and errors are reported as results, how errors in a row reach the poll handler, and
// how long the polling thread pauses before the next poll. Round robin, repetition of a failing
// item, and anycast requests, each class building on the one before.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/MLogEntry.h"
#include "model/MPollItem.h"
#include "monitoring/MClock.h"
#include "protocol/WYXCommModule.h"

namespace wyx {

class IMPollOwner;
class TWYXOperations;

// One item to poll, built once by the poll handler and never changed.
struct TMPollable {
    TMPollable(const TMPollItem& item, const TMMTinyModem& modem);

    TMPollItem Item;
    TMMTinyModem Modem;     // the target; the empty record when it is unknown
    std::string SendValue;  // the item's value for SETVAL items, else empty
};
using TdPollablePtr = std::shared_ptr<const TMPollable>;
using pollList = std::vector<TdPollablePtr>;
using plistPtr = std::shared_ptr<const pollList>;

// How a strategy reaches the poll handler.
class callBackInterf {
public:
    // Called in the polling thread.
    virtual void ErrorLimitReached(const std::string& masterPort) = 0;

protected:
    ~callBackInterf() = default;
};

// Errors in a row after which a strategy calls back.
constexpr int kPollErrorLimit = 3;

// The parameters of one poll group, taken from its first item.
struct pollParams {
    IMPollOwner* Owner = nullptr;  // receives the results, holds the settings
    std::string MasterPort;        // connection description of the group's network
    bool DirectIP = true;          // reached through a raw TCP port of wyxserial
    uint16_t MasterAddress = 0;    // source address of the requests
    uint16_t RetryLimit = 5;       // polls of one failing item in a row
    int ErrorLimit = kPollErrorLimit;
    callBackInterf* Callback = nullptr;
};
using pollParamPtr = std::shared_ptr<const pollParams>;

// What a report is about.
enum TdPollStatus : int {
    psRequest = 0,  // the request was sent
    psAnswer = 1,   // an answer came
    psError = 2,    // the request failed
};

// The text of a failure that has no message of its own.
extern const char* const kNoResponseValue;  // "No Response"

// Plain round robin.
class MPollingDefaultStrategy {
public:
    MPollingDefaultStrategy(pollParamPtr params, plistPtr items);
    virtual ~MPollingDefaultStrategy();
    MPollingDefaultStrategy(const MPollingDefaultStrategy&) = delete;
    MPollingDefaultStrategy& operator=(const MPollingDefaultStrategy&) = delete;

    // One poll step: polls the current item, moves on, checks the error limit; returns the
    // pause in milliseconds before the next step. Throws "No poll items!" for an empty group.
    int Poll();

    // Pacing. The pause runs from the end of the last exchange; the thread wakes a little early
    // (the time a session takes to open, as last measured) and the request waits, with its
    // session open, until the pause is over. The stop signal ends that wait at once.
    TMTicks GetExchangeEnd() const { return exchangeEnd_; }
    std::chrono::milliseconds GetSetupLead() const { return setupLead_; }
    void SetSendNotBefore(TMTicks when) { sendNotBefore_ = when; }
    void SetStopSignal(TMStopSignal* stop) { stop_ = stop; }

    // An exception that left Poll: reported as an ERROR result of the item being polled (the
    // error count goes on), and the pause before the next step. Never throws.
    int ReportStepFailure(const std::string& message);

    const pollParams& GetParams() const { return *Params; }
    TWYXCommModule& GetCommModule() { return CommModule; }

protected:
    virtual void ReportResult(int status, const TdPollablePtr& item, const std::string& text);
    virtual void PollItem(const TdPollablePtr& item);
    virtual int GetDelay();
    virtual void CheckErrorLimit();
    virtual void UpdateErrorCount(int status);
    virtual void NextItem();

    // A result about the item: target, WYX ID, connection; the caller fills in the rest.
    TMMLogEntry NewEntry(const TdPollablePtr& item) const;
    void Hand(TMMLogEntry& entry);
    // Opens the session, then waits until the pause is over. False when polling stopped meanwhile.
    bool OpenPaced(std::unique_ptr<TWYXOperations>& session);
    void EndExchange();
    // The item's time-out for this request.
    void UseTimeout(const TdPollablePtr& item);

    pollParamPtr Params;
    plistPtr Items;
    pollList::const_iterator Current;
    unsigned ErrorCount = 0;
    bool EndOfCycle = false;
    TWYXCommModule CommModule;

private:
    TMStopSignal* stop_ = nullptr;
    TMTicks exchangeEnd_{};
    TMTicks sendNotBefore_{};
    std::chrono::milliseconds setupLead_{2};
};

// Polls a failing item RetryLimit times in a row before the next.
class MPersistentPollStrategy : public MPollingDefaultStrategy {
public:
    MPersistentPollStrategy(pollParamPtr params, plistPtr items);
    ~MPersistentPollStrategy() override;

protected:
    void NextItem() override;

    unsigned RetryLimit = 0;
    unsigned Retries = 0;
};

// Also sends anycast items: a GETVAL to the anycast address, answered by whichever modem takes
// it, whose address names the modem of the result. Always in raw mode.
class MAnycastPollStrategy : public MPersistentPollStrategy {
public:
    MAnycastPollStrategy(pollParamPtr params, plistPtr items);
    ~MAnycastPollStrategy() override;

protected:
    void PollItem(const TdPollablePtr& item) override;
    virtual void ReportAnycastResult(int status, const TdPollablePtr& item,
                                     const std::pair<uint16_t, std::string>& reply);
};

using TdPollStrategyPtr = std::unique_ptr<MPollingDefaultStrategy>;

}  // namespace wyx
