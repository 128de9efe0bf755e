/*
 * Polls the items of one group in turn, one exchange per step. Poll passes the item at Current to
 * PollItem, then lets NextItem choose, CheckErrorLimit call back and GetDelay give the pause.
 * PollItem opens a session, waits out the rest of the pause and reports the request, then the
 * answer or error. The reports keep ErrorCount, on which both the repetition of an item and the
 * callback depend. The derived classes replace the choice of the next item and the exchange of
 * anycast items. An exception that leaves Poll is handed to ReportStepFailure.
 */
#include "monitoring/MPollStrategies.h"

#include <algorithm>

#include "foundation/DebugLog.h"
#include "foundation/WellKnownIds.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MPollOwner.h"
#include "platform/Convert.h"
#include "operations/WYXOperations.h"
#include "protocol/WYXPacket.h"

namespace wyx {

const char* const kNoResponseValue = "No Response";

namespace {

const char* const kNoPollItemsText = "No poll items!";
const char* const kAnycastName = "Anycast";

// A session takes about as long to open as the last one did; the thread wakes this much before
// the pause ends, plus a margin, and never more than a second early.
constexpr std::chrono::milliseconds kLeadMargin{2};
constexpr std::chrono::milliseconds kMaxLead{1000};

std::string FailureText(const std::exception& e)
{
    const std::string message = e.what();
    return message.empty() ? kNoResponseValue : message;
}

}  // namespace

// SendValue is filled for SETVAL items alone, so a value left in an item of another type does not
// appear in its request entry.
TMPollable::TMPollable(const TMPollItem& item, const TMMTinyModem& modem)
    : Item(item), Modem(modem), SendValue(item.CommandType == kWyxCmdSetVal ? item.Value : std::string())
{
}

MPollingDefaultStrategy::MPollingDefaultStrategy(pollParamPtr params, plistPtr items)
    : Params(std::move(params)), Items(std::move(items))
{
    // In an empty list this is already the end, so Poll and ReportStepFailure test for an empty
    // list before they use Current.
    Current = Items->begin();
    CommModule.SetOpenWithSettings(false);
    const TMMonitoringSettings& settings = Params->Owner->GetSettings();
    CommModule.Online = settings.Online != 0;
    CommModule.CommandMode = settings.PreferredCommandMode == ccmText ? ccmText : ccmRaw;
    CommModule.SetDescription(Params->MasterPort);
    CommModule.OwnAddress = Params->MasterAddress;
    CommModule.ConnectionStyle = Params->DirectIP ? csRawPort : csLocalServer;
    exchangeEnd_ = Params->Owner->GetClock().Ticks();
}

MPollingDefaultStrategy::~MPollingDefaultStrategy() = default;

int MPollingDefaultStrategy::Poll()
{
    if (Items->empty())
        throw Exception(kNoPollItemsText);
    PollItem(*Current);
    // NextItem must come before CheckErrorLimit, which sets ErrorCount back to 0: the other way
    // round, the third error in a row would look like a success and end the repetition early.
    NextItem();
    CheckErrorLimit();
    return GetDelay();
}

int MPollingDefaultStrategy::ReportStepFailure(const std::string& message)
{
    // The next pause counts from the failure, just as it does after a finished exchange.
    EndExchange();
    try {
        // An empty group has no item to name, so the entry carries just the connection and the
        // text, and no error is counted.
        if (Items->empty()) {
            TMMLogEntry entry;
            entry.Time = Params->Owner->GetClock().Now();
            entry.Connection = Params->MasterPort;
            entry.CommandType = kWyxCmdError;
            entry.Value = message.empty() ? kNoResponseValue : message;
            Params->Owner->AddPendingResult(entry);
        } else {
            ReportResult(psError, *Current, message.empty() ? kNoResponseValue : message);
            NextItem();
            CheckErrorLimit();
        }
        return GetDelay();
    } catch (const std::exception& e) {
        DebugLog(std::string("Polling: a failure could not be reported: ") + e.what());
    } catch (...) {
        DebugLog("Polling: a failure could not be reported");
    }
    return static_cast<int>(kMaxLead.count());  // keeps a thread that cannot report from spinning
}

void MPollingDefaultStrategy::NextItem()
{
    ++Current;
    EndOfCycle = Current == Items->end();
    if (EndOfCycle)
        Current = Items->begin();
}

int MPollingDefaultStrategy::GetDelay()
{
    const TMMonitoringSettings& settings = Params->Owner->GetSettings();
    // A CycleDelay of 60 gives 60000 ms after the last item; otherwise MsgDelay applies, also
    // between repetitions of the last item. Negative delays count as 0.
    const int32_t seconds = EndOfCycle ? settings.CycleDelay : settings.MsgDelay;
    return std::max(seconds, 0) * 1000;
}

// A request leaves the count alone, so errors still count as in a row although a request is
// reported before each one.
void MPollingDefaultStrategy::UpdateErrorCount(int status)
{
    if (status == psAnswer)
        ErrorCount = 0;
    else if (status == psError)
        ++ErrorCount;
}

void MPollingDefaultStrategy::CheckErrorLimit()
{
    if (static_cast<int>(ErrorCount) < Params->ErrorLimit)
        return;
    if (Params->Callback)
        Params->Callback->ErrorLimitReached(Params->MasterPort);
    // Counting starts afresh, so with a limit of 3 the handler is called at the third error and
    // then at the sixth, not at each one after the third.
    ErrorCount = 0;
}

TMMLogEntry MPollingDefaultStrategy::NewEntry(const TdPollablePtr& item) const
{
    TMMLogEntry entry;
    entry.Target = item->Modem;
    entry.WYXID = item->Item.WYXID;
    entry.Connection = Params->MasterPort;
    return entry;
}

void MPollingDefaultStrategy::Hand(TMMLogEntry& entry)
{
    entry.Time = Params->Owner->GetClock().Now();
    Params->Owner->AddPendingResult(entry);
}

void MPollingDefaultStrategy::ReportResult(int status, const TdPollablePtr& item, const std::string& text)
{
    UpdateErrorCount(status);
    TMMLogEntry entry = NewEntry(item);
    if (status == psRequest) {
        entry.Value = item->SendValue;
        entry.CommandType = item->Item.CommandType;
    } else if (status == psAnswer) {
        entry.Value = text;
        entry.CommandType = kWyxCmdValue;
        // The answer to this ID is a measurement of a link, so the entry is moved to the ID of the
        // link level.
        if (item->Item.WYXID == kIdSetAnswer) {
            // A link measurement is filed as the level of the link to the partner it named, the
            // modem of that address in the target's network.
            entry.WYXID = kIdRssi;
            entry.LinkAddress = item->SendValue;
            int32_t address = 0;
            // A value of "300" looks up modem 300 in the target's network; "70000" or a text that
            // is no number leaves Partner empty, while LinkAddress keeps the text as it was.
            if (TryStrToInt(item->SendValue, address) && address >= 0 && address <= 0xFFFF)
                entry.Partner = Params->Owner->ModemByNetworkAddress(item->Modem.NetworkID, static_cast<uint16_t>(address));
        }
    } else {
        entry.Value = text;
        entry.CommandType = kWyxCmdError;
    }
    Hand(entry);
}

void MPollingDefaultStrategy::UseTimeout(const TdPollablePtr& item)
{
    CommModule.Timeout = static_cast<int32_t>(item->Item.Timeout);
    CommModule.OnlineTimeout = static_cast<int32_t>(item->Item.Timeout);
}

void MPollingDefaultStrategy::EndExchange()
{
    exchangeEnd_ = Params->Owner->GetClock().Ticks();
}

bool MPollingDefaultStrategy::OpenPaced(std::unique_ptr<TWYXOperations>& session)
{
    IMClock& clock = Params->Owner->GetClock();
    const TMTicks start = clock.Ticks();
    session = std::make_unique<TWYXOperations>(&CommModule);
    // Rounded up so that the lead is not too short: an opening of 14.2 ms counts as 15 and gives a
    // lead of 17 ms.
    const auto took = std::chrono::ceil<std::chrono::milliseconds>(clock.Ticks() - start);
    setupLead_ = std::min(took + kLeadMargin, kMaxLead);
    // Without a stop signal, or with the pause already over, there is no wait; a stop that came
    // while the session was opening still holds the request back.
    if (!stop_ || sendNotBefore_ <= clock.Ticks())
        return !stop_ || !stop_->IsStopped();
    return clock.SleepUntil(sendNotBefore_, *stop_);
}

void MPollingDefaultStrategy::PollItem(const TdPollablePtr& item)
{
    UseTimeout(item);
    bool requested = false;
    try {
        // Declared inside the try block, so the session is closed before a handler below reports
        // the failure.
        std::unique_ptr<TWYXOperations> session;
        if (!OpenPaced(session))
            return;  // polling stopped before the request went out
        ReportResult(psRequest, item, {});
        requested = true;
        const std::string answer = item->Item.CommandType == kWyxCmdGetVal
                                       ? CommModule.GetValue(item->Modem.Address, item->Item.WYXID)
                                       : CommModule.SetValue(item->Modem.Address, item->Item.WYXID, item->SendValue);
        // Taken before the report, so that the time spent on handing over the result does not
        // lengthen the pause.
        EndExchange();
        ReportResult(psAnswer, item, answer);
    } catch (const std::exception& e) {
        EndExchange();
        // If the session could not be opened, no request was reported yet; it is added now, so
        // that the error still follows its request in the results.
        if (!requested)
            ReportResult(psRequest, item, {});
        ReportResult(psError, item, FailureText(e));
    }
}

MPersistentPollStrategy::MPersistentPollStrategy(pollParamPtr params, plistPtr items)
    : MPollingDefaultStrategy(std::move(params), std::move(items))
{
    RetryLimit = Params->RetryLimit;
    Retries = 0;
}

MPersistentPollStrategy::~MPersistentPollStrategy() = default;

void MPersistentPollStrategy::NextItem()
{
    // With a RetryLimit of 5 a failing item is polled five times: Retries goes from 1 to 5 and the
    // fifth failure moves on. An answer moves on at once and clears Retries. Limits of 0 and 1
    // both give a single poll.
    bool advance = true;
    if (ErrorCount != 0) {
        ++Retries;
        advance = Retries >= RetryLimit;
    }
    if (advance) {
        ++Current;
        Retries = 0;
    }
    // During a repetition Current has not moved, so the cycle does not end until the last item is
    // answered or given up.
    EndOfCycle = Current == Items->end();
    if (EndOfCycle)
        Current = Items->begin();
}

MAnycastPollStrategy::MAnycastPollStrategy(pollParamPtr params, plistPtr items)
    : MPersistentPollStrategy(std::move(params), std::move(items))
{
    // Replaces the mode the base constructor took from the settings.
    CommModule.CommandMode = ccmRaw;
}

MAnycastPollStrategy::~MAnycastPollStrategy() = default;

void MAnycastPollStrategy::PollItem(const TdPollablePtr& item)
{
    // Items of other types share the group and take the ordinary exchange.
    if (item->Item.CommandType != kWyxCmdAnycast) {
        MPollingDefaultStrategy::PollItem(item);
        return;
    }
    UseTimeout(item);
    bool requested = false;
    try {
        std::unique_ptr<TWYXOperations> session;
        if (!OpenPaced(session))
            return;
        // No modem has answered yet, so the anycast address stands in for the source in the
        // request entry.
        ReportAnycastResult(psRequest, item, {kWyxAnycastAddress, {}});
        requested = true;
        const TWYXSourcedValue reply = CommModule.GetValueWithSource(kWyxAnycastAddress, item->Item.WYXID);
        EndExchange();
        ReportAnycastResult(psAnswer, item, reply);
    } catch (const std::exception& e) {
        EndExchange();
        if (!requested)
            ReportAnycastResult(psRequest, item, {kWyxAnycastAddress, {}});
        // Errors take the ordinary report, so the entry names the item's configured modem as
        // target and not the anycast address.
        ReportResult(psError, item, FailureText(e));
    }
}

void MAnycastPollStrategy::ReportAnycastResult(int status, const TdPollablePtr& item,
                                               const std::pair<uint16_t, std::string>& reply)
{
    // A reply from an unknown modem clears the error count as well, since it arrives as psAnswer,
    // even though its entry below is an ERROR.
    UpdateErrorCount(status);
    TMMLogEntry entry = NewEntry(item);
    if (status == psRequest) {
        entry.Value = item->SendValue;
        // The request is logged as the GETVAL that it is on the air.
        entry.CommandType = item->Item.CommandType == kWyxCmdAnycast ? kWyxCmdGetVal : item->Item.CommandType;
        entry.Target.Name = kAnycastName;
        entry.Target.Address = reply.first;
    } else if (status == psAnswer) {
        TMMTinyModem modem;
        // The target becomes the modem that replied, looked up by its address in the network of
        // the item's configured modem.
        const bool found = Params->Owner->FindModemByAddress(reply.first, item->Modem.NetworkID, modem);
        entry.Target = found ? modem : TMMTinyModem();
        if (found) {
            entry.Value = reply.second;
            entry.CommandType = kWyxCmdValue;
        } else {
            entry.CommandType = kWyxCmdError;
            entry.Value = "FATAL ERROR: Reply from unknown modem! ID :" + item->Modem.NetID + " address : " +
                          std::to_string(reply.first) + " value: " + reply.second;
        }
    } else {
        entry.Value = reply.second;
        entry.CommandType = kWyxCmdError;
    }
    Hand(entry);
}

}  // namespace wyx
