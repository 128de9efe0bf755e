#include "serialserver/CommPortMuxer.h"

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "foundation/DebugLog.h"
#include "foundation/HexEscape.h"
#include "foundation/WellKnownIds.h"
#include "foundation/TextHelpers.h"
#include "foundation/WYXIds.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/TcpServer.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXProtocol.h"
#include "serialserver/CommPortHolder.h"
#include "serialserver/SerialDevice.h"
#include "serialserver/SerialLineSettings.h"
#include "serialserver/SerialPortMap.h"
#include "serialserver/ServerLog.h"

namespace wyx {

namespace {

constexpr int kOpenTries = 5;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(500);
// Longest wait for the port of a session that has just ended to be closed before an open.
constexpr auto kClosingWait = std::chrono::seconds(10);
// Longest wait for port data in one round, so that a client that left is noticed soon.
constexpr int kRoundWaitMs = 20;

// Waits for port data at most the rest of the time-out (and at most one round). Negative when the
// port's device is gone and nothing is left to read.
int32_t WaitForPort(TSerialPort& port, int64_t since, int32_t timeoutMs)
{
    const int64_t left = since + timeoutMs - static_cast<int64_t>(GetTickCount64());
    const int64_t wait = std::max<int64_t>(1, std::min<int64_t>(left + 1, kRoundWaitMs));
    return port.WaitForData(std::chrono::milliseconds(wait));
}

// ERROR code "No route to destination": what a raw client is answered while the port has no device.
constexpr uint16_t kNoRouteError = 3;

// Why the device could not be opened, for the client's error line.
std::string OpenFailureText(TDevOpenFailure failure, const std::string& device)
{
    switch (failure) {
    case TDevOpenFailure::NoDevice:
        return "no such device " + device;
    case TDevOpenFailure::Busy:
        return "device busy: " + device + " is open in another program";
    case TDevOpenFailure::NotSerial:
        return device + " is no serial device";
    case TDevOpenFailure::NoAccess:
        return "no access to " + device + " (permission denied)";
    case TDevOpenFailure::SettingsRefused:
        return "settings refused by the device";
    default:
        return "the device " + device + " could not be opened";
    }
}

bool SettingsFieldIsSafe(const std::string& field)
{
    for (const char c : field)
        if (static_cast<unsigned char>(c) <= 0x20 || c == ';' || c == '=' || c == 0x7F)
            return false;
    return true;
}

}  // namespace

uint16_t NewTextRequestId()
{
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    std::uniform_int_distribution<int> pick(0, 32766);
    return static_cast<uint16_t>(2 * pick(generator));
}

std::string PacketBytesForLog(const TWYXPacket& packet, int escapeMode)
{
    const TWYXParameter* parameter = packet.GetParameter();
    const bool carriesValue = packet.Command == kWyxCmdSetVal || packet.Command == kWyxCmdValue;
    if (carriesValue && parameter && IsCryptoKeyId(parameter->GetID()))
        return "(encryption key packet, bytes not shown)";
    return EscapeBytes(packet.GetData(), escapeMode);
}

TCommPortMuxer::TCommPortMuxer(std::string_view portName, TTcpConnection* connection, int32_t timeoutMs,
                               int32_t keepOpenSeconds)
    : holder_(portName, keepOpenSeconds), connection_(connection), reassembler_(std::make_unique<TWYXProtocol>())
{
    SetPortSettings(std::string(portName) + ",9600,8N1");
    reassembler_->SetTimeout(timeoutMs);
}

TCommPortMuxer::~TCommPortMuxer()
{
    if (TrafficDebugEnabled()) {
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        DebugLog("~TCommPortMuxer() : holder Refcount:" + std::to_string(holder_->GetReferences()));
    }
    // holder_ drops its reference now; the last one without keep-open time closes the port.
}

void TCommPortMuxer::SetPortSettings(std::string_view text)
{
    const std::vector<std::string> fields = SplitTextToVector(text, ",");
    if (fields.size() < 3)
        throw Exception("Invalid nbr of port settings");
    const std::string& settings = fields[2];
    const std::string data = settings.substr(0, std::min<size_t>(1, settings.size()));
    const std::string parity = LowerCase(settings.size() > 1 ? settings.substr(1, 1) : std::string());
    const std::string stop = settings.size() > 2 ? settings.substr(2, 1) : std::string();
    portName_ = fields[0];
    bps_ = fields[1];
    format_ = data + UpperCase(parity) + stop;
    deviceText_ = "device=serialport:" + fields[0] + ";baud=" + fields[1] + ";data=" + data +
                  ";parity=" + parity + ";stop=" + stop +
                  ";octs=disabled;odsr=disabled;idsr=disabled;dtr=enabled;rts=enabled;";
}

std::string TCommPortMuxer::GetPortText() const
{
    return portName_ + "," + bps_ + "," + format_;
}

bool TCommPortMuxer::Open()
{
    openFailure_.clear();
    // A session that has just ended may still be closing the device: its lock would fail the
    // tries below.
    WaitForPortClosed(holder_->GetPort()->GetPortName(), kClosingWait);
    const auto lock = holder_.Lock();
    TSerialPort* port = holder_->GetPort();
    if (!port)
        return false;
    // What no try can change is refused at once, and the port is not touched for the sessions
    // that use it: a name that is no port (a name with a comma names another port than the one
    // this session's holder serves), a port without a device, settings the driver cannot use (a
    // field that could add options of its own to the device text among them: ";", "=", blanks
    // or control characters, all typed by the client).
    std::string device;
    const TPortDevice state = SerialPortMap().GetDeviceState(portName_, device);
    if (state == TPortDevice::NoSuchPort || port->GetPortName() != portName_ || !SettingsFieldIsSafe(portName_)) {
        openFailure_ = "no such port";
        return false;
    }
    if (state == TPortDevice::NoneSet) {
        openFailure_ = "no device is set for the port";
        return false;
    }
    if (std::string problem = CheckPortLineSettings(bps_, format_); !problem.empty()) {
        openFailure_ = problem;
        return false;
    }
    if (state == TPortDevice::Missing) {
        openFailure_ = "no such device " + device;
        return false;
    }
    try {
        const bool wasOpen = port->IsOpen();
        if (port->IsOpen()) {
            // A port whose device went away is reopened rather than shared dead.
            if (port->IsLineLost())
                LoseDevice(*port);
            else if (port->GetDeviceText() == deviceText_)
                return true;
            else
                port->Close();
        }
        for (int n = 1; n <= kOpenTries; ++n) {
            const bool opened = port->Open(deviceText_) == kDevOk;
            const TDevOpenFailure failure = port->OpenFailure();
            if (opened && failure == TDevOpenFailure::None)
                return true;
            if (failure == TDevOpenFailure::SettingsRefused) {
                // The port went back to the settings it had (when it could); it stays as it was
                // for the sessions that use it, and closed when it was closed.
                openFailure_ = "settings refused by the device";
                if (opened && wasOpen)
                    openFailure_ += "; the port stays at " + port->GetSettingsText();
                else if (opened)
                    port->Close();
                return false;
            }
            if (opened)
                port->Close();  // not the settings asked for; not expected after other failures
            openFailure_ = OpenFailureText(failure, device);
            // Only a device that another program holds may be free at the next try.
            if (failure != TDevOpenFailure::Busy && failure != TDevOpenFailure::Other)
                return false;
            connection_->WriteLn("opening... try " + std::to_string(n) + " of " + std::to_string(kOpenTries));
            std::this_thread::sleep_for(kOpenRetryPause);
        }
    } catch (...) {
        ServerLogDetail(portName_ + " open failed: " + CurrentExceptionText());
    }
    return false;
}

void TCommPortMuxer::Dump()
{
    connection_->SetReadTimeout(5);
    const auto lock = holder_.Lock();
    TSerialPort& port = *holder_->GetPort();
    try {
        ServerLog(portName_ + ": Dumping port traffic");
        connection_->WriteLn("Dump started. No further commands possible. Exit your terminal to stop.");
        while (connection_->Connected()) {
            const std::string bytes = port.Read(0);
            if (!bytes.empty())
                reassembler_->AddData(bytes.data(), bytes.size());
            if (reassembler_->GetPacketCount() > 0 && bytes.size() <= 512) {
                bool timedOut = false;
                std::unique_ptr<TWYXPacket> packet = reassembler_->GetPacket(timedOut);
                if (packet) {
                    connection_->WriteLn(portName_ + " GOT WYX DATA: " + PacketBytesForLog(*packet, emAllBytes));
                    connection_->WriteLn("Got WYX packet: " + packet->ToString());
                    ServerLog("Got WYX Packet: " + packet->ToString());
                    ServerLogDetail("WYX Packet hex: " + PacketBytesForLog(*packet, emHighBytes));
                }
            } else if (bytes.empty() && port.WaitForData(std::chrono::milliseconds(kRoundWaitMs)) < 0 &&
                       !PortReady(port)) {
                std::this_thread::sleep_for(kOpenRetryPause);  // the device is gone: try again now and then
            }
        }
    } catch (...) {
        ServerLogDetail(portName_ + " dump ended: " + CurrentExceptionText());
    }
}

std::unique_ptr<TWYXPacket> TCommPortMuxer::AwaitAnswers(TSerialPort& port, const TAnswerRule& rule)
{
    const int32_t timeoutMs = reassembler_->GetTimeout();
    int64_t since = static_cast<int64_t>(GetTickCount64());
    bool timedOut = false;
    int matched = 0;
    for (;;) {
        const std::string got = port.Read(0);
        if (!got.empty()) {
            const int result = reassembler_->AddData(got.data(), got.size());
            if (rule.read)
                rule.read(got.size(), result);
        } else if (reassembler_->GetPacketCount() == 0) {
            // Nothing to handle: a client that has gone is not waited for (asked only here, once a
            // round, not for every batch of bytes). One that has only stopped sending (a
            // half-close) still gets its answers.
            if (!connection_->CanAnswer())
                return nullptr;
            connection_->Flush();  // lines held back are not kept waiting for the port
            if (WaitForPort(port, since, timeoutMs) < 0) {
                // No answer can come: the device is gone.
                if (rule.lost)
                    rule.lost();
                return nullptr;
            }
        }
        if (!timedOut && static_cast<int64_t>(GetTickCount64()) - since > timeoutMs) {
            switch (rule.timedOut(reassembler_->GetPacketCount() > 0)) {
            case TTimeoutAction::Ignore:
                break;
            case TTimeoutAction::HandleThenEnd:
                timedOut = true;
                break;
            case TTimeoutAction::EndNow:
                return nullptr;
            }
        }
        while (reassembler_->GetPacketCount() > 0) {
            since = static_cast<int64_t>(GetTickCount64());
            bool packetTimedOut = false;
            std::unique_ptr<TWYXPacket> packet = reassembler_->GetPacket(packetTimedOut);
            if (!packet)
                break;
            if (packet->GetReqID() != rule.answerId) {
                // A late answer to an earlier request (perhaps another session's): not this
                // exchange's, and it never ends it.
                rule.other(*packet, timedOut, matched);
                continue;
            }
            ++matched;
            if (!rule.deliver(*packet, reassembler_->GetPacketCount() > 0))
                return nullptr;
            if (rule.ends(*packet))
                return packet;
        }
        if (timedOut)
            return nullptr;
    }
}

bool TCommPortMuxer::PortReady(TSerialPort& port)
{
    if (port.IsOpen() && !port.IsLineLost())
        return true;
    LoseDevice(port);
    if (port.Open(port.GetDeviceText()) != kDevOk)
        return false;
    ServerLog(portName_ + ": the serial device is back, port opened again");
    return true;
}

void TCommPortMuxer::LoseDevice(TSerialPort& port)
{
    if (!port.IsOpen())
        return;
    ServerLog(portName_ + ": the serial device is gone; the port is opened again at the next request");
    port.Close();
}

std::string TCommPortMuxer::NoDeviceLine() const
{
    return "error Port " + portName_ + " has no serial device (it is gone)";
}

void TCommPortMuxer::AnswerWithoutDevice(const TWYXPacket& request)
{
    TWYXPacket answer;
    answer.SetCommand(kWyxCmdError);
    answer.SetReqID(static_cast<uint16_t>(request.GetReqID() + 1));
    answer.SetDAddr(request.GetSAddr());
    answer.SetSAddr(request.GetDAddr());
    answer.FType = request.FType;
    answer.SetErrorCode(kNoRouteError);
    connection_->Write(answer.GetData());
    if (ServerLogDetailOn())
        ServerLogDetail(portName_ + " has no serial device, answered: " + answer.ToString());
}

void TCommPortMuxer::ForwardPacket(const TWYXPacket& request)
{
    const std::string bytes = request.GetData();
    auto lock = holder_.Lock();
    TSerialPort& port = *holder_->GetPort();
    try {
        bool lost = !PortReady(port);
        if (!lost) {
            port.Read(0);
            lost = port.Write(bytes) != kDevOk;
            if (lost)
                LoseDevice(port);
        }
        if (lost) {
            lock.unlock();
            AnswerWithoutDevice(request);
            return;
        }
        ServerLog("Sent WYX Packet: " + request.ToString());
        if (ServerLogDetailOn())
            ServerLogDetail(portName_ + " Sent WYX DATA: " + PacketBytesForLog(request, emAllBytes));

        const auto logAnswer = [&](const TWYXPacket& answer) {
            ServerLog(portName_ + " Got WYX Packet: " + answer.ToString());
            if (ServerLogDetailOn())
                ServerLogDetail(portName_ + " DATA: " + PacketBytesForLog(answer, emAllBytes));
        };
        const WyxId r = request.GetParameter()->GetID();
        TAnswerRule rule;
        rule.answerId = static_cast<uint16_t>(request.GetReqID() + 1);
        // Answers that came together (an ACK and its VALUE) go to the client together, in one
        // write: a client that reads until it has a whole answer then wakes once.
        const auto send = [&](const std::string& data, bool more) {
            try {
                if (more)
                    connection_->WriteLater(data);
                else
                    connection_->Write(data);
            } catch (const std::exception& e) {
                ServerLog(portName_ + " Exception: " + e.what() + " while sending packet to client");
                return false;
            }
            return true;
        };
        rule.deliver = [&](TWYXPacket& answer, bool more) { return send(answer.GetData(), more); };
        // A single GET or SET ends with its VALUE or ERROR; the all-values request's stream of VALUE
        // packets ends with the list end (an ERROR in between does not end it).
        rule.ends = [&](const TWYXPacket& answer) {
            const WyxId a = answer.GetParameter()->GetID();
            bool end = false;
            if (answer.Command == kWyxCmdValue)
                end = r != kIdAllValues || a == kIdListEnd || (request.Command == kWyxCmdGetVal && a == request.GetID());
            else if (answer.Command == kWyxCmdError)
                end = r != kIdAllValues;
            if (!end) {
                logAnswer(answer);
                if (ServerLogDetailOn())
                    ServerLogDetail(portName_ + " Waiting for more packets");
            }
            return end;
        };
        rule.other = [&](const TWYXPacket& packet, bool, int) {
            if (ServerLogDetailOn())
                ServerLogDetail(portName_ + " Dropped WYX Packet of another request: " + packet.ToString());
        };
        // Nothing is written to the client: a raw client has a time-out of its own.
        rule.timedOut = [&](bool queued) {
            if (queued)
                return TTimeoutAction::Ignore;
            ServerLog(portName_ + " Timeout");
            return TTimeoutAction::EndNow;
        };
        rule.lost = [&] {
            LoseDevice(port);
            lost = true;
        };
        std::unique_ptr<TWYXPacket> last = AwaitAnswers(port, rule);
        // What is still held back (the last answer came with a packet of another request behind it)
        // goes now.
        if (!send({}, false))
            last.reset();
        // The exchange is over: the next session may use the port while this one writes its log.
        lock.unlock();
        if (last)
            logAnswer(*last);
        if (lost)
            AnswerWithoutDevice(request);
    } catch (const Exception& e) {
        ServerLogDetail(portName_ + " Exception: " + e.what());
    } catch (...) {
        ServerLogDetail(portName_ + " generic Exception: " + CurrentExceptionText());
    }
}

}  // namespace wyx
