/*
 * Runs one connection test on a worker thread and passes its result lines to an owner. Start
 * claims the comm module in a process-wide set and launches Execute, which runs the test chosen by
 * the type, frees the module, records any failure and then reports the end. Result lines go
 * through Report, which stores the latest text under the lock before calling the owner. The count,
 * address, poll list, IDs and report target are read by the worker without a lock, so they must be
 * set before Start.
 */
#include "operations/MTestThread.h"

#include <chrono>
#include <memory>
#include <set>

#include "foundation/DebugLog.h"
#include "foundation/WellKnownIds.h"
#include "operations/WYXOperations.h"
#include "platform/Exception.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

// The comm modules that test threads hold, one holder each.
std::mutex& HeldLock()
{
    static std::mutex lock;
    return lock;
}
// Read or change this set only while HeldLock() is locked, since Start, ReleaseComm and CommInUse
// can run on different threads.
std::set<const TWYXCommModule*>& Held()
{
    static std::set<const TWYXCommModule*> held;
    return held;
}

}  // namespace

TMTestThread::TMTestThread(int32_t testType, TWYXCommModule* comm) : comm_(comm), testType_(testType)
{
    DebugLog("TMTestThread()");
}

TMTestThread::~TMTestThread()
{
    // Destroying a std::thread that is still joinable terminates the process, and the worker uses
    // this object's members until it ends.
    Stop();
    DebugLog("~TMTestThread()");
}

std::string TMTestThread::GetTestName(int32_t testType)
{
    switch (testType) {
    case ttPing:
        return "Ping test";
    case ttLocalStatus:
        return "Local Status test";
    case ttRadioConnection:
        return "Radio Connection test";
    case ttCustomConnection:
        return "Custom Connection test";
    case ttNotSet:
        return "Test not set";
    default:
        return "";
    }
}

std::string TMTestThread::GetReportText() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return reportText_;
}

std::string TMTestThread::GetFailure() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return failure_;
}

// The answer can be outdated as soon as the lock is released. The insertion in Start is what
// decides who gets the module.
bool TMTestThread::CommInUse(const TWYXCommModule* comm)
{
    std::lock_guard<std::mutex> guard(HeldLock());
    return Held().count(comm) > 0;
}

void TMTestThread::Start()
{
    if (started_)
        throw Exception("The test has already been started");
    if (comm_) {
        std::lock_guard<std::mutex> guard(HeldLock());
        // The insertion checks and claims in one step under the lock, so two threads cannot both
        // win. When it is refused, started_ is still false and Start may be called again later.
        if (!Held().insert(comm_).second)
            throw Exception("The connection is in use by another test");
        holdsComm_ = true;
    }
    started_ = true;
    try {
        thread_ = std::thread([this] { Execute(); });
    } catch (...) {
        // No worker exists to give the module back, so it is freed here. started_ stays true, so
        // this object cannot be started again.
        ReleaseComm();
        finished_ = true;
        throw;
    }
}

void TMTestThread::Stop()
{
    stopRequested_ = true;
    // A thread cannot join itself. When Stop is called from a report callback on the worker, it
    // only sets the flag and returns.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TMTestThread::ReleaseComm()
{
    std::lock_guard<std::mutex> guard(HeldLock());
    // The flag makes a repeated call harmless: after the first release the module may belong to
    // another test, whose claim must not be erased.
    if (holdsComm_) {
        Held().erase(comm_);
        holdsComm_ = false;
    }
}

void TMTestThread::Execute()
{
    std::string failure;
    bool failed = false;
    try {
        RunTest();
    } catch (...) {
        failed = true;
        failure = CurrentExceptionText();
        // An empty failure text means a normal end to the owner, so an exception without a message
        // gets a substitute.
        if (failure.empty())
            failure = "unknown exception";
    }
    // Every TWYXOperations of the test is gone: the module is free for the next test.
    ReleaseComm();
    {
        std::lock_guard<std::mutex> guard(lock_);
        failure_ = failure;
    }
    if (failed)
        DebugLog(GetTestName(testType_) + " ended by an exception: " + failure);
    // Set after the module is freed and the failure stored, so whoever sees Finished() can read
    // GetFailure(). TestEnded is still to come at this point; only Stop, called from another
    // thread, waits for that as well.
    finished_ = true;
    if (report_) {
        try {
            // An exception leaving the thread function would terminate the process, so one thrown
            // by the owner is only logged.
            report_->TestEnded(failure);
        } catch (...) {
            DebugLog("The end of a connection test could not be reported: " + CurrentExceptionText());
        }
    }
}

void TMTestThread::RunTest()
{
    switch (testType_) {
    case ttPing:
        PingTest();
        break;
    case ttLocalStatus:
        LocalStatusTest();
        break;
    case ttRadioConnection:
        RadioConnectionTest();
        break;
    case ttCustomConnection:
        CustomConnectionTest();
        break;
    case ttNotSet:
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        break;
    default:
        throw Exception("src/operations/MTestThread.cpp " + std::to_string(__LINE__) + "Test Type not set");
    }
}

void TMTestThread::Report(const std::string& line)
{
    {
        // The lock covers the assignment alone. It must be free before ReportLine is called,
        // because the owner may call GetReportText() there and the mutex is not recursive.
        std::lock_guard<std::mutex> guard(lock_);
        reportText_ = line;
    }
    if (report_)
        report_->ReportLine(line);
}

// Sends up to count_ requests without a pause between them; a count of 0 sends none. An Exception
// from a request becomes a "No reply" line and the loop goes on, while another exception type ends
// the test.
void TMTestThread::PingTest()
{
    TWYXOperations ops(comm_);
    comm_->SetCommandMode(ccmRaw);
    for (uint16_t i = 0; i < count_ && !stopRequested_; ++i) {
        const auto started = std::chrono::steady_clock::now();
        std::string line;
        try {
            line = "Reply from " + std::to_string(address_) + ": RSSI=" + comm_->GetValue(address_, kIdLocalRssi);
        } catch (const Exception& e) {
            line = "No reply from " + std::to_string(address_) + ": " + e.what();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // The shown time keeps the low 16 bits of the milliseconds, so 65600 ms would appear as
        // 64.
        const auto shown = static_cast<uint16_t>(static_cast<uint64_t>(ms.count()) & 0xFFFF);
        try {
            Report(line + " time=" + std::to_string(shown) + "ms");
        } catch (...) {
            // A line that could not be shown does not stop the pings.
        }
    }
}

void TMTestThread::LocalStatusTest()
{
    TWYXOperations ops(comm_);
    comm_->SetCommandMode(ccmRaw);
    // The list only names the IDs to read, with blank values; the results come back from
    // GetValues.
    const TdWYXValues ids{{ops.GetSerialNumberID(), ""}, {kIdModemName, ""},    {kIdTemperature, ""},
                          {kIdInputVoltage, ""},         {kIdModemAddress, ""}};
    TWYXDummyProgress progress;
    for (const TWYXValue& value : ops.GetValues(0, ids, progress))
        Report(TWYXIdentifiers::GetName(value.ID) + ": " + value.Value);
}

void TMTestThread::RadioConnectionTest()
{
    if (pollList_.empty()) {
        Report("Poll list is empty");
        return;
    }
    Report("Polling modems through radio");
    PollModems(pollList_);
}

void TMTestThread::CustomConnectionTest()
{
    if (pollList_.empty()) {
        Report("Poll list is empty");
        return;
    }
    Report("Polling custom connection modems");
    PollCustomConnections(pollList_);
}

void TMTestThread::PollModems(TdModemConnectionInfoVector list)
{
    std::string failures;
    std::string summary;
    TWYXOperations ops(comm_);
    comm_->SetCommandMode(ccmRaw);
    for (const TdModemConnectionInfo& entry : list) {
        if (stopRequested_)
            break;
        try {
            Report("Polling modem " + entry.Name + ": ");
            unsigned tries = 0;
            // Without chosen IDs the serial number is polled. The entry stays in polledIds_, so
            // later modems in the list use it too.
            if (polledIds_.empty())
                polledIds_.push_back(ops.GetSerialNumberID());
            for (uint16_t id : polledIds_) {
                // A stop also ends the retries of the modem being polled: a silent modem with
                // many retries would otherwise keep the thread for minutes.
                while (tries <= count_ && !stopRequested_) {
                    const std::string prefix = tries == 0 ? "" : "Retry n." + std::to_string(tries) + ": ";
                    try {
                        const std::string value = comm_->GetValue(entry.Address, id);
                        Report("Response from " + entry.Name + ": " + value + "\r\n");
                        break;
                    } catch (const Exception& e) {
                        Report(prefix + e.what() + " polling modem " + entry.Name + "\r\n");
                        ++tries;
                    }
                }
                // Checked before the failure test, so a modem whose polling was interrupted is not
                // listed as failed.
                if (stopRequested_)
                    break;
                if (tries > count_) {
                    Report("Modem " + entry.Name + " failed to respond." + "\r\n");
                    failures += entry.Name + "(addr: " + std::to_string(entry.Address) + ") FAILED" + "\r\n";
                    summary = "One or more modems failed to respond";
                }
            }
        } catch (const Exception& e) {
            Report(e.what());
        }
    }
    if (summary.empty())
        summary = "All modems responded";
    Report("Radio Connection Test results: \r\n" + summary + "\r\n" + failures);
}

// Polls each entry through its own connection and leaves comm_ unused. Only the serial number is
// asked for, once per entry and without retries.
void TMTestThread::PollCustomConnections(TdModemConnectionInfoVector list)
{
    std::string summary;
    const std::string failures;  // this test lists no failures by name
    for (const TdModemConnectionInfo& entry : list) {
        try {
            // The module is declared before the operations object that points to it, so it is
            // destroyed after that object.
            auto comm = std::make_unique<TWYXCommModule>();
            comm->SetConnection(entry.Connection);
            TWYXOperations ops(comm.get());
            comm->SetCommandMode(ccmRaw);
            try {
                const uint16_t id = ops.GetSerialNumberID();
                Report("Response from " + entry.Name + ": Serial number is " + comm->GetValue(entry.Address, id) +
                       "\r\n");
            } catch (const Exception& e) {
                Report(std::string(e.what()) + " polling modem " + entry.Name + "\r\n");
                summary = "One or more modems failed to respond";
            }
        } catch (const Exception& e) {
            Report(e.what());
        }
    }
    if (summary.empty())
        summary = "All modems responded";
    Report("Radio Connection Test results: \r\n" + summary + "\r\n" + failures);
}

}  // namespace wyx
