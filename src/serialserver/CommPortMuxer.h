#pragma once
// One session's use of one shared serial port: finds or creates the port's holder, opens it with
// retries, and does every exchange with the port under the holder lock so that the sessions that
// share a port take turns request by request (raw forward, dump, and the wyx text command).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "serialserver/CommPortHolder.h"

namespace wyx {

class TTcpConnection;
class TTextCommandParser;
class TWYXPacket;
class TWYXProtocol;

class TCommPortMuxer {
public:
    // Adds a reference to the holder of portName (created when there is none, with keepOpenSeconds
    // as its countdown). Does not open the port. The default settings are 9600 bit/s, 8N1.
    TCommPortMuxer(std::string_view portName, TTcpConnection* connection, int32_t timeoutMs,
                   int32_t keepOpenSeconds);
    // Drops the reference; the last user of a holder without keep-open time closes the port.
    ~TCommPortMuxer();
    TCommPortMuxer(const TCommPortMuxer&) = delete;
    TCommPortMuxer& operator=(const TCommPortMuxer&) = delete;

    // "COM1,9600,8N1[,more]": port name, bps, data bits + parity + stop bits. Throws Exception
    // "Invalid nbr of port settings" for fewer than three fields (nothing changes then).
    void SetPortSettings(std::string_view text);
    // "COM1,9600,8N1": the settings in force once Open has succeeded.
    std::string GetPortText() const;
    const std::string& GetDeviceText() const { return deviceText_; }
    const std::string& GetPortName() const { return portName_; }

    // Opens the shared port with this session's settings (at once when it is open with them;
    // when it is open with others, it is opened again with these for every session). Five tries
    // 500 ms apart while the device is busy, each failure told to the client as "opening... try
    // N of 5"; what no try can change fails at once: no such port, no device, settings the
    // driver cannot use or the device refuses (the port then stays as it was).
    bool Open();
    // Why the last Open failed, such as "settings refused by the device"; empty after a success.
    const std::string& GetOpenFailure() const { return openFailure_; }
    // Writes every packet the port delivers to the client until it disconnects.
    void Dump();
    // Writes one client packet to the port and relays its answers to the client (raw).
    void ForwardPacket(const TWYXPacket& request);

    // The wyx text command: requests built from the words, answers written as reply lines.
    void ExecuteTextCommand(const std::string& text, bool showAck);
    std::string BuildPackets(std::vector<std::unique_ptr<TWYXPacket>>& requests, const TTextCommandParser& parser);
    std::string FormatResponse(TWYXPacket& answer, const TTextCommandParser& parser);

    // What a time-out does to an exchange.
    enum class TTimeoutAction {
        Ignore,        // not a time-out: packets wait in the queue and are handled first
        HandleThenEnd, // the packets already queued are still handled, then the exchange ends
        EndNow,
    };
    // How the answers of one request are waited for and handled: the only things in which the
    // raw forward and the text command differ. Every answer restarts the time-out.
    struct TAnswerRule {
        uint16_t answerId = 0;  // the request's id + 1: the answers' id
        // A matching answer: pass it on; more tells that further packets wait in the queue (they
        // are handled before the exchange waits again). False ends the exchange at once (the client
        // is gone).
        std::function<bool(TWYXPacket& answer, bool more)> deliver;
        // The end rule: true when this matching answer (delivered already) is the last one.
        std::function<bool(const TWYXPacket& answer)> ends;
        // A packet of another request, the time-out state and the matching answers so far.
        std::function<void(const TWYXPacket& packet, bool timedOut, int matched)> other;
        // The time-out passed; queued tells whether packets wait in the queue.
        std::function<TTimeoutAction(bool queued)> timedOut;
        // Bytes read from the port and what the reassembler made of them (may be empty).
        std::function<void(size_t count, int addResult)> read;
        // The port's device went away with nothing left to read: the exchange ends at once.
        std::function<void()> lost;
    };

private:
    // One request of a text command; false when the port's device went away (the command ends).
    bool Exchange(const TTextCommandParser& parser, const TWYXPacket& request);
    // With the holder lock: true when the port can take a request. A port whose device went away
    // (a read or write failed, the line hung up) or that another session left closed is opened
    // again with the settings it had; false while that fails.
    bool PortReady(TSerialPort& port);
    // With the holder lock: the port's device went away. Logged once, when the port is closed.
    void LoseDevice(TSerialPort& port);
    // The reply line of a text command while the port has no device.
    std::string NoDeviceLine() const;
    // What a raw client gets at once while the port has no device: an ERROR "No route to
    // destination" in answer to its request.
    void AnswerWithoutDevice(const TWYXPacket& request);
    // The one answer loop of raw forwards and text exchanges; the request is written already.
    // Returns the answer that ended the exchange (delivered), or null when none did.
    std::unique_ptr<TWYXPacket> AwaitAnswers(TSerialPort& port, const TAnswerRule& rule);

    TCommPortHolderRef holder_;
    std::string portName_;
    std::string bps_;
    std::string format_;  // data bits, parity (upper case), stop bits: "8N1"
    std::string deviceText_;
    std::string openFailure_;
    TTcpConnection* connection_;
    std::unique_ptr<TWYXProtocol> reassembler_;
};

// A fresh even request id, 0 to 65532, from a generator seeded once per process.
uint16_t NewTextRequestId();

// Packet bytes for a log line: the escape form, or a note in place of an encryption key's value.
std::string PacketBytesForLog(const TWYXPacket& packet, int escapeMode);

}  // namespace wyx
