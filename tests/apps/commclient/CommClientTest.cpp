// The comm module, its raw and text transports and the modem operations against the real
// wyxserial, which serves a simulated modem network on a pseudo-terminal mapped to COM1.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "SerialServerFixture.h"
#include "ModemTimeouts.h"
#include "SimNetwork.h"
#include "foundation/Processes.h"
#include "operations/WYXOperations.h"

namespace wyx {
namespace {

namespace fs = std::filesystem;

// The second simulated modem, reached over the network through the attached one at address 1. In
// the text commands it appears as -d7, with -s1 as the source.
constexpr uint16_t kRemote = 7;

// Asks the process to end, polls for up to 15 seconds, then kills it. It must be a child of this
// process, because waitpid both detects the end and reaps it.
void StopProcess(int pid)
{
    // The fixture's -1 means that no server was started. Passed on to kill, 0 or -1 would signal a
    // whole group of processes instead of one.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        // WNOHANG returns 0 while the child still runs, so the loop keeps control of the deadline.
        // A return of pid means it has ended and is already reaped.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// Holds the simulated modems and a server that is configured but not yet running. Each test calls
// StartServer itself, since some need the port empty, a server of their own, or modem values set
// beforehand.
class CommClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A server the comm module starts itself reads the same settings.
        ::setenv("XDG_CONFIG_HOME", server_.ConfigHome().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

        sim_.SetValue(1, kIdModel, "ZORVAMAX VQ");
        sim_.SetValue(1, kIdFirmware, "5.1.1.0");
        // The attached modem keeps its serial number under kIdVqSerialNumber and the remote one
        // under kIdSerialNumber, so reading both shows that the ID follows the model.
        sim_.SetValue(1, kIdVqSerialNumber, "SN-ATTACHED");
        sim_.SetValue(kRemote, kIdModel, "ZORVALINK M4Q WYX");
        sim_.SetValue(kRemote, kIdFirmware, "2.3.4.5");
        sim_.SetValue(kRemote, kIdSerialNumber, "SN-SEVEN");
        // GetsAllValuesOfAModem expects this 4 back as its count.
        sim_.SetValue(kRemote, kIdValueCount, sim::SimUInt16(4));
        sim_.SetValue(kRemote, kIdMasterAddress, sim::SimUInt16(10));
    }
    // Runs after a failed assertion too, so a server started by the comm module does not outlive
    // its test.
    void TearDown() override { StopProcess(startedPid_); }
    void StartServer() { ASSERT_TRUE(server_.Start()) << "wyxserial does not answer"; }
    // A module for the running server; style 1 so that nothing is started on its behalf.
    std::unique_ptr<TWYXCommModule> Module(TdCommCommandMode mode)
    {
        auto m = std::make_unique<TWYXCommModule>();
        m->ConnectionStyle = csRemoteServer;
        m->Address = "127.0.0.1";
        m->IPPort = server_.Port();
        m->Timeout = sim::kServerAnswerMs;
        m->CommandMode = mode;
        return m;
    }

    // Declared before server_, whose initializer takes the pseudo-terminal's path from it.
    // Destruction runs in reverse, so the server fixture goes while the terminal still exists.
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, sim::AnsweringServerSettings()};
    // A server the comm module started.
    int startedPid_ = -1;
};

struct ModeCase {
    TdCommCommandMode mode;
    const char* name;
};
// Tests loop over both modes with the same expectations, so the two transports have to agree. The
// name goes into SCOPED_TRACE to tell which one failed.
const ModeCase kModes[] = {{ccmRaw, "raw"}, {ccmText, "text"}};

TEST_F(CommClient, ReadsSerialNumberModelAndFirmwareHereAndAtAnotherAddress)
{
    StartServer();
    for (const ModeCase& k : kModes) {
        SCOPED_TRACE(k.name);
        auto comm = Module(k.mode);
        // The constructor opens the connection and throws when it cannot; the end of its scope
        // closes it. It is declared after comm so that it is destroyed first, while the module it
        // points to still exists.
        TWYXOperations ops(comm.get());
        EXPECT_EQ(comm->GetTransportKind(), k.mode);
        EXPECT_EQ(ops.GetSerialNumberID(), kIdVqSerialNumber);
        EXPECT_EQ(ops.GetSerialNumber(), TWYXValue(kIdVqSerialNumber, "SN-ATTACHED"));
        // Address 0 means the attached modem, which the simulator holds as address 1.
        EXPECT_EQ(ops.GetValue(0, kIdModel).Value, "ZORVAMAX VQ");
        EXPECT_EQ(ops.GetValue(kRemote, kIdModel).Value, "ZORVALINK M4Q WYX");
        EXPECT_EQ(ops.GetValue(kRemote, kIdFirmware).Value, "2.3.4.5");
        EXPECT_EQ(ops.GetValue(kRemote, kIdSerialNumber).Value, "SN-SEVEN");
    }
    // The remote requests carried the destination and our own source address.
    bool sawRemote = false;
    for (const sim::TSimRequest& r : sim_.Requests())
        if (r.dAddr == kRemote) {
            sawRemote = true;
            EXPECT_EQ(r.sAddr, 1);
        }
    // Without this the loop would pass even if no request had reached the remote modem.
    EXPECT_TRUE(sawRemote);
}

TEST_F(CommClient, SetsAValueAndReadsItBack)
{
    StartServer();
    // Raw mode writes 21 and text mode 22, so the second round cannot pass on a value left by the
    // first.
    int n = 20;
    for (const ModeCase& k : kModes) {
        SCOPED_TRACE(k.name);
        auto comm = Module(k.mode);
        TWYXOperations ops(comm.get());
        const std::string value = std::to_string(++n);
        EXPECT_EQ(comm->SetValue(kRemote, kIdMasterAddress, value), value);
        EXPECT_EQ(ops.GetValue(kRemote, kIdMasterAddress).Value, value);
        // Looks into the simulator itself, so an answer that merely repeats the sent text is not
        // enough.
        EXPECT_EQ(sim_.GetValue(kRemote, kIdMasterAddress), sim::SimUInt16(static_cast<uint16_t>(n)));
        EXPECT_TRUE(comm->SetValueAndVerify(kRemote, kIdMasterAddress, "33"));
        // The verification compares texts: 034 is read as the number 34 and comes back as "34",
        // which differs from what was given.
        EXPECT_FALSE(comm->SetValueAndVerify(kRemote, kIdMasterAddress, "034"));  // echoed as 34
    }
}

TEST_F(CommClient, GetsAllValuesOfAModem)
{
    StartServer();
    for (const ModeCase& k : kModes) {
        SCOPED_TRACE(k.name);
        auto comm = Module(k.mode);
        TWYXOperations ops(comm.get());
        TWYXDummyProgress progress;
        int count = 0;
        const TdWYXValues all = ops.GetAllValues(kRemote, progress, count);
        EXPECT_EQ(count, 4);
        ASSERT_FALSE(all.empty());
        // The end marker stays in the list as its last entry, so callers that walk the list meet
        // it after the values.
        EXPECT_EQ(all.back().ID, kIdListEnd);
        auto has = [&all](uint16_t id, const std::string& v) {
            for (const TWYXValue& x : all)
                if (x.ID == id && x.Value == v)
                    return true;
            return false;
        };
        EXPECT_TRUE(has(kIdModel, "ZORVALINK M4Q WYX"));
        EXPECT_TRUE(has(kIdFirmware, "2.3.4.5"));
        EXPECT_TRUE(has(kIdSerialNumber, "SN-SEVEN"));
        EXPECT_TRUE(has(kIdMasterAddress, "10"));
    }
}

// Raw mode reports the client's own time-out, while in text mode the server sends an error line
// that becomes an ErrorResponseException.
TEST_F(CommClient, SilentModemGivesTheTransportsException)
{
    StartServer();
    sim::TSimModemConfig silent;
    silent.silent = true;
    sim_.Configure(kRemote, silent);
    {
        auto comm = Module(ccmRaw);
        TWYXOperations ops(comm.get());
        try {
            ops.GetValue(kRemote, kIdModel);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Timeout");
        }
        EXPECT_TRUE(comm->IsConnected());  // a time-out leaves the session open
    }
    {
        auto comm = Module(ccmText);
        TWYXOperations ops(comm.get());
        try {
            ops.GetValue(kRemote, kIdModel);
            ADD_FAILURE() << "no exception";
        } catch (const ErrorResponseException& e) {
            // Only the beginning is compared; rfind from position 0 matches there or not at all.
            EXPECT_EQ(std::string(e.what()).rfind(kErrorResponseText + std::string("error"), 0), 0u) << e.what();
        }
        TWYXDummyProgress progress;
        // Reading several values does not throw as the single read does: each requested ID comes
        // back in order with "[unsupported]" as its value.
        const TdWYXValues values = ops.GetValues(kRemote, {TWYXValue(kIdModel, ""), TWYXValue(kIdSerialNumber, "")}, progress);
        EXPECT_EQ(values, (TdWYXValues{TWYXValue(kIdModel, "[unsupported]"), TWYXValue(kIdSerialNumber, "[unsupported]")}));
    }
}

// The modem answers a request only after the client has given up on it (the server, with its
// longer time-out, still relays the answer): in both modes no later request may take that answer,
// or the answer to a request it gave up on, for its own.
TEST_F(CommClient, AnswerThatComesLateIsNeverTakenForALaterRequestsAnswer)
{
    // The fixture's own server stays stopped, so this one has the pseudo-terminal to itself. Its
    // 20 second wait far exceeds the client's 600 ms, so it still relays the late answer.
    sim::TSerialServerFixture server{{{"COM1", sim_.SlavePath()}}, "Timeout=20000\r\nKeepOpen=0\r\n"};
    ASSERT_TRUE(server.Start());
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(m.name);
        auto comm = Module(m.mode);
        // Module() filled in the port of the fixture's server, which is not running here.
        comm->IPPort = server.Port();
        comm->Timeout = 600;
        ASSERT_TRUE(comm->Open(m.mode));
        sim::TSimFault late;
        // With waits of 600 ms the first request ends at 600, the second at about 1200 and the
        // third at about 1800, so the answer due at 1500 arrives during the third.
        late.extraDelayMs = 1500;  // after the next request's wait, within the one after it
        sim_.InjectFault(late);
        EXPECT_THROW(comm->GetValue(1, kIdFirmware), Exception);
        std::string serial;
        // Failed tries are allowed while the late answers drain; the loop stops at the first
        // non-empty value.
        for (int i = 0; i < 10 && serial.empty(); ++i) {
            try {
                serial = comm->GetValue(1, kIdVqSerialNumber);
            } catch (const Exception& e) {
                // Nothing came for this request in time; an answer to another request must not be
                // what came.
                EXPECT_EQ(std::string(e.what()).find(kNotExpectedPacketText), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(serial, "SN-ATTACHED");
        comm->Close();
    }
}

TEST_F(CommClient, TextValueCannotInjectASecondCommand)
{
    StartServer();
    auto comm = Module(ccmText);
    TWYXOperations ops(comm.get());
    // Counted after the session is open, so requests made while connecting do not matter.
    const size_t before = sim_.RequestCount();
    // The value travels between quotes on one command line. The first text would end that line and
    // add a set of 99, the second would close the quotes and add a switch, and the third holds a
    // bare line feed.
    for (const char* value : {"1\r\nwyx set -d7 -s1 1.777 \"99\"", "1\" -d0 \"", "a\nb"}) {
        EXPECT_THROW(comm->SetValue(kRemote, kIdMasterAddress, value), Exception) << value;
        EXPECT_THROW(comm->SendValue(kRemote, kIdMasterAddress, value), Exception) << value;
    }
    EXPECT_EQ(sim_.RequestCount(), before);
    EXPECT_EQ(sim_.GetValue(kRemote, kIdMasterAddress), sim::SimUInt16(10));
    EXPECT_EQ(ops.GetValue(kRemote, kIdMasterAddress).Value, "10");  // the session still works
}

TEST_F(CommClient, ValueThatDoesNotConvertIsRefusedBeforeSendingInBothModes)
{
    // Messages print this ID as 1.270: the 1 comes from 0x1000 and 270 is the rest.
    constexpr uint16_t kBandwidthId = 0x1000 | 270;  // UINT8 with static choices
    sim_.SetValue(kRemote, kBandwidthId, sim::SimUInt8(2));
    sim_.SetValue(kRemote, kIdModemName, "Node");
    StartServer();
    // 256 is one above the largest UINT8, "on" is neither a number nor one of the choices, and -3
    // does not fit an unsigned value.
    const struct {
        uint16_t id;
        const char* value;
        const char* message;  // the same from both transports and from the server
    } cases[] = {
        {kBandwidthId, "256", "Invalid value \"256\" for 1.270: Invalid Value"},
        {kBandwidthId, "on", "Invalid value \"on\" for 1.270: Incorrect Length"},
        {kIdMasterAddress, "-3", "Invalid value \"-3\" for 1.777: Invalid Value"},
    };
    for (const ModeCase& k : kModes) {
        SCOPED_TRACE(k.name);
        auto comm = Module(k.mode);
        TWYXOperations ops(comm.get());
        const size_t before = sim_.RequestCount();
        for (const auto& c : cases) {
            try {
                comm->SetValue(kRemote, c.id, c.value);
                ADD_FAILURE() << c.value << " was sent";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_THROW(comm->SendValue(kRemote, c.id, c.value), Exception) << c.value;
        }
        EXPECT_EQ(sim_.RequestCount(), before);
        // The text of a static choice is accepted in place of a number and comes back as the same
        // text.
        EXPECT_EQ(comm->SetValue(kRemote, kBandwidthId, "25 kHz"), "25 kHz");
    }
    // Text mode: a value the server would take for a switch is refused with a message of its own;
    // raw mode carries it.
    auto text = Module(ccmText);
    TWYXOperations textOps(text.get());
    const size_t before = sim_.RequestCount();
    try {
        text->SetValue(kRemote, kIdModemName, "-north");
        ADD_FAILURE() << "sent";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("switch"), std::string::npos) << e.what();
    }
    EXPECT_EQ(sim_.RequestCount(), before);
    auto raw = Module(ccmRaw);
    TWYXOperations rawOps(raw.get());
    // The text session is still open, so the server handles two clients at this point.
    EXPECT_EQ(raw->SetValue(kRemote, kIdModemName, "-north"), "-north");
}

TEST_F(CommClient, TextModeNeverShowsAKeyInTheTrafficLogOrOnStandardError)
{
    constexpr uint16_t kKeyId = 0x1000 | 426;
    const std::string keyBytes = "KEY-SECRET-0123!";
    // The same bytes as keyBytes in the form the module uses for text, a backslash and two
    // hexadecimal digits for each byte: \4B is K.
    const std::string keyText = "\\4B\\45\\59\\2D\\53\\45\\43\\52\\45\\54\\2D\\30\\31\\32\\33\\21";
    sim_.SetValue(kRemote, kKeyId, "old key bytes");
    StartServer();
    ::testing::internal::CaptureStderr();
    // Lives outside the block because the traffic log goes away with the module.
    std::string log;
    {
        auto comm = Module(ccmText);
        TWYXOperations ops(comm.get());
        EXPECT_EQ(comm->SetValue(kRemote, kKeyId, keyText), keyText);
        comm->SendValue(kRemote, kKeyId, keyText);
        EXPECT_EQ(comm->GetValue(kRemote, kKeyId), keyText);
        bool end = false;
        comm->GetAllValues(kRemote, true);
        bool sawKey = false;
        while (!end) {
            const TWYXValue v = comm->GetNextValue(end);
            sawKey = sawKey || (v.ID == kKeyId && v.Value == keyText);
        }
        // Proves that the listing really carried the key; otherwise its absence from the log would
        // mean nothing.
        EXPECT_TRUE(sawKey);
        for (const std::string& line : comm->TrafficLog)
            log += line + "\n";
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sim_.GetValue(kRemote, kKeyId), keyBytes);
    // Both the hexadecimal form and the plain bytes are searched for, in the log and in the
    // captured error output.
    for (const std::string* text : std::initializer_list<const std::string*>{&log, &err}) {
        EXPECT_EQ(text->find("4B\\45\\59"), std::string::npos) << *text;
        EXPECT_EQ(text->find(keyBytes), std::string::npos) << *text;
    }
    // The masked lines must be present for the set command, the single read and the listing, so an
    // empty log cannot pass.
    EXPECT_NE(log.find("wyx set -d7 -s1 1.426 \"********\""), std::string::npos) << log;
    EXPECT_NE(log.find("Received text: value ********"), std::string::npos) << log;
    EXPECT_NE(log.find("Received text: 1.426 ********"), std::string::npos) << log;
}

TEST_F(CommClient, LocalConnectionStartsTheServerWhenNoneRuns)
{
    // A copy of the server under a name of its own, so that servers of other tests do not count.
    const fs::path programs = fs::path(server_.ConfigHome()) / "programs";
    fs::create_directories(programs);
    std::mt19937 gen(std::random_device{}());
    // The random suffix also keeps parallel runs of this test apart.
    const std::string name = "wyxserial-" + std::to_string(gen());
    fs::copy_file(fs::path(WYX_PROGRAM_DIR) / "wyxserial", programs / name);
    fs::copy_file(fs::path(WYX_PROGRAM_DIR) / "ZorvaWYX.ID", programs / "ZorvaWYX.ID");
    ASSERT_FALSE(IsProcessRunning(name));

    TWYXCommModule comm;
    comm.ConnectionStyle = csLocalServer;
    comm.Address = "localhost";
    comm.IPPort = server_.Port();
    comm.Timeout = 20000;  // a sanitizer build of the server takes its time to come up
    comm.ServerProgram = name;
    comm.ProgramFolder = programs.string() + "/";
    comm.CommandMode = ccmText;
    {
        TWYXOperations ops(&comm);
        // Stored before the checks, so TearDown stops the server even when a later step throws.
        startedPid_ = comm.StartedServerPid;
        EXPECT_GT(startedPid_, 0);
        EXPECT_TRUE(IsProcessRunning(name));
        EXPECT_EQ(ops.GetValue(kRemote, kIdModel).Value, "ZORVALINK M4Q WYX");
    }
    EXPECT_FALSE(comm.IsConnected());
    EXPECT_EQ(comm.CommandMode, ccmText);
}

TEST_F(CommClient, NothingOnThePortGivesTheConnectError)
{
    // The test's own program name is certain to be found among the running processes, which leads
    // the local style to its "seems to be running" message.
    const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
    struct Case {
        TdConnectionStyle style;
        const char* text;
    } cases[] = {
        {csLocalServer, "wyxserial seems to be running in the machine\r\nbut ZORVA WYX SETUP cannot communicate with it. "
            "\r\nYour local firewall may be blocking the communication."},
        {csRemoteServer, "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections to the "
            "selected address and port \r\nand that wyxserial is running in the host machine"},
        {csRawPort, "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections "
            "to\r\nthe selected address and port."},
    };
    for (const Case& k : cases) {
        TWYXCommModule comm;
        comm.ConnectionStyle = k.style;
        comm.Address = "127.0.0.1";
        comm.IPPort = server_.Port();
        comm.ServerProgram = self;  // "already running": nothing is started
        const std::string before = comm.ToText();
        try {
            TWYXOperations ops(&comm);
            ADD_FAILURE() << "connected to an empty port";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), k.text);
        }
        EXPECT_FALSE(comm.IsConnected());
        EXPECT_EQ(comm.ConnectionStyle, k.style);
        EXPECT_EQ(comm.StartedServerPid, -1);
    }
}

TEST_F(CommClient, FailedOperationRestoresTheModulesSettings)
{
    StartServer();
    auto comm = Module(ccmRaw);
    // Copies only the connection settings. The operation gets them in place of the module's own,
    // and they must not remain in the module when the open fails.
    TWYXConnection own = *comm;
    own.ConnectionMode = cmOwn;
    own.SerialPort = "COM9";  // not served: the open fails
    try {
        TWYXOperations ops(comm.get(), &own);
        ADD_FAILURE() << "opened an unknown port";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("error", 0), 0u) << e.what();
    }
    EXPECT_FALSE(comm->IsConnected());
    // Module() does not set the port, so COM1 is the module's default.
    EXPECT_EQ(comm->SerialPort, "COM1");
    EXPECT_EQ(comm->ConnectionMode, cmThroughNetwork);
}

}  // namespace
}  // namespace wyx
