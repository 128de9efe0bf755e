#pragma once
// The worker thread behind the connection tests: runs one test (ping, local status, radio or
// custom connection) once, outside the GUI thread, and hands every result line to its owner the
// moment the line is complete.
//
// One owner per comm module: while a test thread holds a comm module no other test thread can
// start on it, and stopping a thread joins it, so a stopped thread is done with its module
// before a new one is started on it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/WYXCommModule.h"
#include "protocol/WYXConnection.h"

namespace wyx {

// One entry of a poll list: where the modem is reached (used by the custom connection test
// only), its address on the radio network and its name.
struct TdModemConnectionInfo {
    TWYXConnection Connection;
    uint16_t Address = 0;
    std::string Name;
};
using TdModemConnectionInfoVector = std::vector<TdModemConnectionInfo>;

enum TdTestType : int32_t {
    ttPing = 0,
    ttLocalStatus = 1,
    ttRadioConnection = 2,
    ttCustomConnection = 3,
    ttNotSet = 4,
};

// Where a test thread's lines and its end go. Both calls come from the worker thread; an owner
// with a GUI hands them over to its GUI thread. An owner that hands them over synchronously must
// not wait for the thread's join in the GUI thread without serving those hand-overs.
class ITestThreadReport {
public:
    virtual ~ITestThreadReport() = default;
    // One complete line; GetReportText() gives the same text during the call.
    virtual void ReportLine(const std::string& line) = 0;
    // The test is over. failure is empty after a normal end, otherwise the message of the
    // exception that ended the test.
    virtual void TestEnded(const std::string& failure) = 0;
};

class TMTestThread {
public:
    // The thread is not running until Start.
    TMTestThread(int32_t testType, TWYXCommModule* comm);
    // Stops and joins the thread.
    ~TMTestThread();
    TMTestThread(const TMTestThread&) = delete;
    TMTestThread& operator=(const TMTestThread&) = delete;

    // "Ping test", "Local Status test", "Radio Connection test", "Custom Connection test",
    // "Test not set"; the empty text for any other type.
    static std::string GetTestName(int32_t testType);

    void SetCount(uint16_t count) { count_ = count; }
    void SetAddress(uint16_t address) { address_ = address; }
    void SetPollList(const TdModemConnectionInfoVector& list) { pollList_ = list; }
    void SetPolledIDs(const std::vector<uint16_t>& ids) { polledIds_ = ids; }
    void SetReport(ITestThreadReport* report) { report_ = report; }

    std::string GetReportText() const;

    // Starts the one run of the test. Raises an Exception when the thread was started before or
    // when another test thread holds the comm module.
    void Start();
    // Asks the test to end at its next check; returns at once.
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }
    // Asks the test to end and waits until the thread has ended.
    void Stop();
    bool Finished() const { return finished_; }
    // The message of the exception that ended the test; empty when none did.
    std::string GetFailure() const;

    // True while a test thread holds the comm module.
    static bool CommInUse(const TWYXCommModule* comm);

private:
    void Execute();
    void RunTest();
    void PingTest();
    void LocalStatusTest();
    void RadioConnectionTest();
    void CustomConnectionTest();
    void PollModems(TdModemConnectionInfoVector list);
    void PollCustomConnections(TdModemConnectionInfoVector list);
    void Report(const std::string& line);
    void ReleaseComm();

    TWYXCommModule* comm_;
    TdModemConnectionInfoVector pollList_;
    int32_t testType_;
    std::string reportText_;
    uint16_t count_ = 0;
    uint16_t address_ = 0;
    std::vector<uint16_t> polledIds_;
    ITestThreadReport* report_ = nullptr;

    mutable std::mutex lock_;  // guards reportText_ and failure_
    std::string failure_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> finished_{false};
    bool started_ = false;
    bool holdsComm_ = false;
    std::thread thread_;
};

}  // namespace wyx
