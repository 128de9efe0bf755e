#pragma once
// The simulated modem network: serves WYX packets on the master side of a pseudo-terminal, so
// that the serial-port server (or anything else that opens the slave side) talks to modems that
// answer GETVAL and SETVAL from stored values, with faults that each test scripts.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/WellKnownIds.h"

namespace wyx {
class TWYXProtocol;
}

namespace wyx::sim {

// WYX error codes the modems answer with.
constexpr uint16_t kErrorAccessDenied = 2;
constexpr uint16_t kErrorNoRoute = 3;
constexpr uint16_t kErrorUnsupportedId = 4;

// When a modem sends an ACK before its answer.
enum class TSimAckMode { Never, WaitOnly, Always };

// How one modem answers. Every field may be changed while the network runs.
struct TSimModemConfig {
    TSimAckMode ack = TSimAckMode::Never;  // WaitOnly: only for requests with the wait flag
    uint8_t ackKind = 1;                   // 1 OK, 2 SENT, 3 ACK
    int ackDelayMs = 0;                    // from the request to the ACK
    int replyDelayMs = 0;                  // from the request to the answer
    int streamGapMs = 0;                   // between the VALUE packets of the all-values stream
    bool silent = false;                   // records requests, answers nothing
    std::optional<uint16_t> sourceAddress; // answers claim this source address (a wrong one)
    bool damageCrc = false;                // every answer with a broken CRC
    std::string garbage;                   // bytes sent before every answer
};

struct TSimModem {
    uint16_t address = 0;
    TSimModemConfig config;
    std::map<uint16_t, std::string> values;  // WYX ID -> value bytes, as they travel
    std::map<uint16_t, uint16_t> refusedSets; // WYX ID -> error code answered to every SETVAL of it
    // IDs a SETVAL may write but a GETVAL cannot read and the all-values stream leaves out
    // (commands such as the NVM save, and the keys); their values are kept in values.
    std::set<uint16_t> writeOnly;
    // 0.1 (value count), 0.2 (supported-ID list count) and the lists from 0.3 on are answered
    // from the stored values (unless stored themselves).
    bool describesValues = false;
    // What the last save (1.3072 = Yes) put into non-volatile memory; a reset (1.3090 = Yes)
    // brings it back.
    std::map<uint16_t, std::string> nvm;
    int saves = 0;
    int resets = 0;
    // The radio settings the modem transmits and listens with (see SetRadioIds). A SETVAL of a
    // radio ID only changes values (pending); InitRadio (1.3089 = Yes) makes them active, and
    // unless a save follows within the automatic reset time (1.782, ms) the modem resets.
    std::map<uint16_t, std::string> active;
    std::optional<int64_t> autoResetDueMs;  // on the network's virtual clock
    bool losesBroadcasts = false;
};

// SETVALs to this address go to every modem on the air and nobody answers them; a GETVAL is
// answered by the first remote modem that hears it (fault rules of that modem apply).
constexpr uint16_t kSimBroadcastAddress = 0xFFFF;

// What a fault rule does to the requests it matches.
enum class TSimFaultKind {
    NoReply,      // nothing is answered
    Error,        // ERROR with code
    OtherId,      // a VALUE of the ID id (its stored bytes, else the request's)
    WrongSource,  // the answer claims the source address source
    AlteredEcho,  // a SETVAL stores bytes instead of the value sent, and echoes them
    FailedSave,   // a save (1.3072) saves nothing and echoes No
};

// A fault for the requests that match: to one modem, of one ID, of one command, from the
// fromRequest-th match on, times times (-1: every one). "Answers only at the Nth try" is NoReply
// with times N - 1.
struct TSimFaultRule {
    TSimFaultKind kind = TSimFaultKind::NoReply;
    std::optional<uint16_t> address;  // the modem's own address (0 names no modem here)
    std::optional<uint16_t> id;
    std::optional<uint8_t> command;   // 0x3A GETVAL, 0x45 SETVAL
    int fromRequest = 1;
    int times = -1;
    uint16_t code = 4;       // Error
    uint16_t otherId = 0;    // OtherId
    uint16_t source = 0;     // WrongSource
    std::string bytes;       // AlteredEcho
    int matched = 0;         // bookkeeping: matching requests so far
    int applied = 0;
};

// The modem families a profile gives: model name, firmware and where the serial number sits
// (1.650 up to 5.1.1.0 of the VQ family: 9.1960; otherwise 9.652).
struct TSimProfile {
    std::string model = "ZORVALINK M4Q WYX";
    std::string firmware = "3.4.0.1";
    std::string serial;  // empty: "SN-" + the address
    std::string name;    // empty: "Modem " + the address
    std::optional<uint8_t> programmingMode;  // 1.783 (M4Q family): 0 OFF, 1 ON
};
// "m4q", "m4q-prog" (programming mode on), "vq" (newer firmware), "vq-old" (firmware 5.1.1.0);
// false for another name.
bool SimProfileByName(const std::string& name, TSimProfile& profile);
// The serial number's ID for a model and firmware, as the modems place it.
uint16_t SimSerialNumberId(const std::string& model, const std::string& firmware);
// The key checksum (1.429) a modem computes from its radio and aux keys (1.426, 1.427).
std::string SimKeyChecksum(const std::string& radioKey, const std::string& auxKey);

// One request as the network received it.
struct TSimRequest {
    std::chrono::steady_clock::time_point at;
    std::string bytes;      // the packet's wire bytes
    uint8_t command = 0;    // 0x3A GETVAL, 0x45 SETVAL, ...
    uint8_t ftype = 0;      // 0 IMMEDIATE, otherwise WAIT
    uint16_t reqId = 0;
    uint16_t dAddr = 0;
    uint16_t sAddr = 0;
    uint16_t id = 0xFFFF;   // the GETVAL ID or the parameter's ID
    std::string value;      // SETVAL value bytes
};

// One packet (or any bytes) to send, delayMs after the request that caused it.
struct TSimReply {
    std::string bytes;
    int delayMs = 0;
};

// A fault applied to the next answer packets (each ACK, VALUE or ERROR sent counts as one).
struct TSimFault {
    bool drop = false;                      // the packet is not sent
    bool damageCrc = false;
    std::string garbageBefore;
    std::optional<uint16_t> sourceAddress;  // the packet claims this source address
    int extraDelayMs = 0;                   // sent this much later (a late reply)
};

// Runs first for every request; true when it has answered (the modems' own handling is skipped).
// target is the modem the request is addressed to (null when there is none). Called on the
// network's thread with the network's lock held: it must not call the network back.
using TSimRequestHandler = std::function<bool(const TSimRequest& request, TSimModem* target,
                                              std::vector<TSimReply>& replies)>;

class TSimNetwork {
public:
    // Opens the pseudo-terminal and starts serving. The network starts with one modem, address 1,
    // which is the attached modem (requests to address 0 go to it).
    TSimNetwork();
    // Stops serving and closes the pseudo-terminal.
    ~TSimNetwork();
    TSimNetwork(const TSimNetwork&) = delete;
    TSimNetwork& operator=(const TSimNetwork&) = delete;

    // The slave side: what the serial-port server opens.
    const std::string& SlavePath() const { return slavePath_; }
    // Points a symbolic link at the slave side, replacing what is there. False on failure.
    bool MakeLink(const std::string& linkPath);

    // Modems. AddModem keeps an existing modem as it is.
    void AddModem(uint16_t address);
    void RemoveModem(uint16_t address);
    void SetAttached(uint16_t address);
    uint16_t GetAttached() const;
    // What happens to a request for an address that has no modem: silence (the default, as over
    // the air) or an ERROR "No route to destination" from the attached modem.
    void SetNoRouteError(bool answer);
    void Configure(uint16_t address, const TSimModemConfig& config);
    TSimModemConfig GetConfig(uint16_t address) const;
    // The same configuration for every modem, present and added later.
    void ConfigureAll(const TSimModemConfig& config);

    // Radio links: a modem asked to measure its link to a partner (a SETVAL of kIdSetAnswer with
    // the partner's address, UINT16) answers with a VALUE of kIdRssi: the partner's address and
    // this received level (dBm); without a link it answers ERROR "No route". Both directions are set.
    void SetLink(uint16_t a, uint16_t b, int8_t rssi);
    void RemoveLink(uint16_t a, uint16_t b);
    // The modem that answers requests to the anycast address, with its own source address
    // (default: the attached modem).
    void SetAnycastResponder(uint16_t address);

    // Stored values (the modem is added when missing).
    void SetValue(uint16_t address, uint16_t id, std::string bytes);
    void RemoveValue(uint16_t address, uint16_t id);
    // Every SETVAL of the ID is answered with an ERROR of the code and changes nothing; GETVAL
    // still answers the stored value (a value the modem does not accept).
    void RefuseSet(uint16_t address, uint16_t id, uint16_t errorCode = kErrorAccessDenied);
    std::optional<std::string> GetValue(uint16_t address, uint16_t id) const;

    // Gives the modem (added when missing) a whole set of values as its family has them:
    // identity, address, frequencies, both ports, keys and checksum, filter slots, the commands
    // (save, init radio, reset, all values) and the supported-ID lists.
    void ApplyProfile(uint16_t address, const TSimProfile& profile);
    TSimModem GetModem(uint16_t address) const;
    // The modem's NVM save and reset counts.
    int SaveCount(uint16_t address) const;
    int ResetCount(uint16_t address) const;

    // Radio state. With radio IDs named, every modem keeps active, pending (its values) and
    // saved (its NVM) radio settings; a modem hears the attached modem only while its active
    // settings equal the attached modem's and it is not in programming mode (1.783 not 0), and
    // a request it does not hear gets no answer. Naming them takes every modem's values as
    // active, and as saved where nothing was saved yet; SetValue then sets all three.
    void SetRadioIds(std::set<uint16_t> ids);
    std::map<uint16_t, std::string> ActiveRadio(uint16_t address) const;
    std::map<uint16_t, std::string> PendingRadio(uint16_t address) const;
    std::map<uint16_t, std::string> SavedRadio(uint16_t address) const;
    // SETVALs to kSimBroadcastAddress never reach this modem.
    void LoseBroadcasts(uint16_t address, bool lose);
    // The virtual clock the automatic resets run on: it moves only here, and the modems whose
    // reset falls due meanwhile reset.
    void AdvanceClock(std::chrono::milliseconds span);
    std::chrono::milliseconds VirtualNow() const;

    // Fault rules, checked in order for every request; the first that applies decides.
    void AddFaultRule(const TSimFaultRule& rule);
    void ClearFaultRules();

    // The whole network stops answering (requests are still recorded).
    void SetSilent(bool silent);
    // Applies the fault to the next count answer packets.
    void InjectFault(const TSimFault& fault, int count = 1);
    void SetRequestHandler(TSimRequestHandler handler);

    // Sends bytes now (or later): garbage, unsolicited or hand-made packets.
    void Send(std::string bytes, int delayMs = 0);

    // Recorded requests, oldest first.
    std::vector<TSimRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    // Waits until at least count requests were received; false at the time-out.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // The line as the device is set now: speed, data bits, parity letter and stop bits, such as
    // "19200,8N1" (a speed that has no standard number reads 0); empty once the network vanished.
    // A pseudo-terminal keeps the speed and the stop bits it is given but always runs eight data
    // bits without parity: it refuses every other setting, as a device that takes only 8N1 does.
    std::string LineSettings() const;
    // The attached modem listens at this speed only (none: at any): bytes that arrive while the
    // line runs at another speed are noise to it, neither answered nor recorded, as a modem
    // hears a port opened at the wrong speed.
    void SetLineSpeed(std::optional<uint32_t> bps);
    // Bytes taken as noise because the line ran at another speed.
    size_t NoiseBytes() const;

    // The network goes away as an unplugged adapter would: the pseudo-terminal is closed and
    // the other side's reads and writes fail. Nothing more is served.
    void Vanish();
    bool IsRunning() const;

private:
    struct Scheduled {
        std::chrono::steady_clock::time_point due;
        uint64_t order;
        std::string bytes;
    };

    void Serve();
    void TakeBytes(const char* data, size_t size);
    void Handle(const TSimRequest& request);
    void Answer(const TSimRequest& request, TSimModem& modem, std::vector<TSimReply>& replies);
    // Builds one answer packet as the modem's configuration and the next fault say.
    void Emit(const TSimRequest& request, const TSimModem& modem, uint8_t command, uint16_t id,
              std::string_view value, uint16_t errorCode, int delayMs, std::vector<TSimReply>& replies);
    void Schedule(std::string bytes, int delayMs);
    void MoveDueToOutgoing();
    int MillisecondsToNextDue() const;
    bool WriteOutgoing();
    TSimModem* FindModem(uint16_t address);
    // The modem a request goes to: address 0 is the attached modem, the anycast address its
    // responder.
    TSimModem* Addressee(uint16_t dAddr);
    // The rule that applies to this request (its counts advanced), or null.
    TSimFaultRule* MatchRule(const TSimRequest& request, const TSimModem& modem);
    // Answers for the values the modem describes itself with; false when the ID is none of them.
    bool DescribeValue(const TSimModem& modem, uint16_t id, std::string& bytes) const;
    std::vector<uint16_t> StreamedIds(const TSimModem& modem) const;
    bool MeasureLink(const TSimRequest& request, TSimModem& modem, std::vector<TSimReply>& replies);
    TSimModem& ModemAt(uint16_t address);
    // Radio state; lock_ held.
    std::map<uint16_t, std::string> RadioOf(const std::map<uint16_t, std::string>& values) const;
    bool OnTheAir(const TSimModem& modem);
    void ResetModem(TSimModem& modem);
    // A request to the broadcast address: a SETVAL reaches every modem on the air (the attached
    // one too), commands included; a GETVAL is answered by the first remote modem on the air.
    void TakeBroadcast(const TSimRequest& request, std::vector<TSimReply>& replies);
    void InitRadio(TSimModem& modem);
    void Save(TSimModem& modem);
    void StopThread();
    void Wake();

    int master_ = -1;
    int slave_ = -1;      // held open so the master never sees a hang-up between users
    int wake_[2] = {-1, -1};
    std::string slavePath_;
    std::thread thread_;

    mutable std::mutex lock_;  // guards everything below
    mutable std::condition_variable requestArrived_;
    bool stopping_ = false;
    bool running_ = false;
    std::map<uint16_t, TSimModem> modems_;
    uint16_t attached_ = 1;
    std::optional<uint16_t> anycastResponder_;
    std::map<std::pair<uint16_t, uint16_t>, int8_t> links_;  // (measuring modem, partner) -> dBm
    std::set<uint16_t> radioIds_;
    int64_t virtualNowMs_ = 0;
    bool noRouteError_ = false;
    bool silent_ = false;
    std::optional<uint32_t> lineSpeed_;
    size_t noiseBytes_ = 0;
    std::optional<TSimModemConfig> allConfig_;
    std::vector<TSimFault> faults_;  // one per coming answer packet
    std::vector<TSimFaultRule> rules_;
    // Set while one request is answered under a rule.
    std::optional<uint16_t> answerSource_;
    TSimRequestHandler handler_;
    std::vector<TSimRequest> requests_;
    std::vector<Scheduled> scheduled_;
    uint64_t order_ = 0;
    std::string outgoing_;  // due bytes not yet written (network thread only)
    std::unique_ptr<TWYXProtocol> reassembler_;  // network thread only
};

// True when this system's pseudo-terminals refuse parity and fewer than eight data bits (Linux
// does), so that a simulated network's device takes only 8N1 and 8N2, whatever speed.
bool SimDeviceRefusesParity();

// Value bytes of the common value types, high byte first.
std::string SimUInt8(uint8_t v);
std::string SimUInt16(uint16_t v);
std::string SimUInt32(uint32_t v);
// The value bytes of the combined diagnostics: RSSI and noise (dBm), supply voltage in tenths of
// a volt, temperature (C) and TX power (mW).
std::string SimCombinedDiagnostics(int8_t rssi, int8_t noise, uint16_t voltageTenths, uint16_t temperature,
                                   uint16_t powerMw);

}  // namespace wyx::sim
