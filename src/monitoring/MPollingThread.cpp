#include "monitoring/MPollingThread.h"

#include "foundation/DebugLog.h"

namespace wyx {

PollingThread::PollingThread(TdPollStrategyPtr strategy, IMClock& clock)
    : Strategy(std::move(strategy)), clock_(clock)
{
    Strategy->SetStopSignal(&stop_);
    thread_ = std::thread(&PollingThread::Execute, this);
}

PollingThread::~PollingThread()
{
    Terminate();
    WaitFor();
}

void PollingThread::Terminate()
{
    stop_.Stop();
}

void PollingThread::WaitFor()
{
    if (thread_.joinable())
        thread_.join();
}

void PollingThread::Execute()
{
    while (!stop_.IsStopped()) {
        int delay = 0;
        // Polling must outlive every failure: whatever a poll throws is reported as an ERROR
        // result of the item and the next poll follows after the usual pause.
        try {
            delay = Strategy->Poll();
        } catch (const std::exception& e) {
            delay = Strategy->ReportStepFailure(e.what());
        } catch (...) {
            DebugLog("PollingThread: a poll failed with an exception of unknown type");
            delay = Strategy->ReportStepFailure("Unknown error");
        }
        if (stop_.IsStopped())
            break;
        const TMTicks due = Strategy->GetExchangeEnd() + std::chrono::milliseconds(delay);
        Strategy->SetSendNotBefore(due);
        clock_.SleepUntil(due - Strategy->GetSetupLead(), stop_);
    }
    finished_.store(true);
}

}  // namespace wyx
