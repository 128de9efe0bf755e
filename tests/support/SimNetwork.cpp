/*
 * Simulates a network of modems behind a pseudo-terminal, so that a program can open the slave
 * side as if it were a serial port. Serve runs on its own thread: bytes read from the master pass
 * through TakeBytes to Handle, which lets a custom handler, the broadcast path, a fault rule or
 * Answer decide the replies. Emit builds the reply packets and Schedule holds them until Serve
 * writes them out. Callers and the thread share the modems, links, rules and logs under lock_.
 * Helpers such as ModemAt, Answer, Emit and Schedule expect lock_ to be held already.
 */
#include "SimNetwork.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "protocol/WYXPacket.h"
#include "protocol/WYXProtocol.h"

namespace wyx::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Sets the descriptor to -1 through the reference, so a second call does nothing. The destructor
// depends on this after Vanish has closed the same descriptors.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Copies what the tests need out of the packet, so the record outlives it. The time is that of
// unpacking, not of the first byte received.
TSimRequest RequestFrom(TWYXPacket& packet)
{
    TSimRequest r;
    r.at = Clock::now();
    r.bytes = packet.GetData();
    r.command = packet.GetCommand();
    r.ftype = packet.FType;
    r.reqId = packet.GetReqID();
    r.dAddr = packet.GetDAddr();
    r.sAddr = packet.GetSAddr();
    // These two commands carry their id inside a parameter together with a value. For other
    // commands the id comes from the packet itself and the value stays empty.
    if (r.command == kWyxCmdSetVal || r.command == kWyxCmdValue) {
        r.id = packet.GetParameter()->GetID();
        r.value = packet.GetParameter()->GetValueBytes();
    } else {
        r.id = packet.GetID();
    }
    return r;
}

constexpr uint16_t kIdSaveSettings = 0x1C00;
constexpr uint16_t kIdInitRadio = 0x1C11;
constexpr uint16_t kIdResetModem = 0x1C12;
constexpr uint16_t kIdRadioKey = 0x11AA;
constexpr uint16_t kIdAuxKey = 0x11AB;
constexpr uint16_t kIdKeyChecksum = 0x11AD;
constexpr uint16_t kIdProgrammingMode = 0x130F;
constexpr size_t kIdsPerList = 100;

constexpr uint16_t kIdAutoReset = 0x130E;

// The automatic reset time (ms, high byte first); 0 when the modem has none.
int64_t AutoResetMs(const std::map<uint16_t, std::string>& values)
{
    const auto it = values.find(kIdAutoReset);
    if (it == values.end())
        return 0;
    int64_t ms = 0;
    // Reads at most four bytes: 00 00 EA 60 gives 60000 and the shorter 03 E8 gives 1000.
    for (size_t i = 0; i < it->second.size() && i < 4; ++i)
        ms = (ms << 8) | static_cast<uint8_t>(it->second[i]);
    return ms;
}

// Any nonzero byte means yes, whatever the length: 01 and 00 01 are both yes, while an empty value
// and 00 00 are no.
bool IsYes(const std::string& bytes)
{
    return !bytes.empty() && bytes.find_first_not_of('\0') != std::string::npos;
}

// "5.1.1.0" as four numbers; missing or unreadable parts count as 0.
std::vector<long> VersionParts(const std::string& text)
{
    std::vector<long> parts;
    size_t start = 0;
    while (parts.size() < 4) {
        const size_t dot = text.find('.', start);
        parts.push_back(std::strtol(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start).c_str(),
                                    nullptr, 10));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Padding to four parts makes short versions comparable: "5.2" becomes {5, 2, 0, 0}. A fifth
    // part is not read, because the loop stops at four.
    parts.resize(4, 0);
    return parts;
}

}  // namespace

// The profile is reset before the name is looked at, so an unknown name returns false and leaves
// defaults, not the caller's old contents. Fields that a branch does not set keep the defaults of
// TSimProfile.
bool SimProfileByName(const std::string& name, TSimProfile& profile)
{
    profile = TSimProfile();
    if (name == "m4q") {
        profile.programmingMode = 0;
    } else if (name == "m4q-prog") {
        profile.programmingMode = 1;
    } else if (name == "vq") {
        profile.model = "ZORVAMAX VQ";
        profile.firmware = "5.2.0.0";
    } else if (name == "vq-old") {
        profile.model = "ZORVAMAX VQ";
        profile.firmware = "5.1.1.0";
    } else {
        return false;
    }
    return true;
}

uint16_t SimSerialNumberId(const std::string& model, const std::string& firmware)
{
    if (model.rfind("ZORVAMAX VQ", 0) != 0)
        return kIdSerialNumber;
    return VersionParts(firmware) <= std::vector<long>{5, 1, 1, 0} ? kIdVqSerialNumber : kIdSerialNumber;
}

// A 32-bit FNV-1a hash printed as eight hex digits. The '|' between the keys keeps "ab" with "c"
// apart from "a" with "bc", which would otherwise join to the same text.
std::string SimKeyChecksum(const std::string& radioKey, const std::string& auxKey)
{
    uint32_t h = 2166136261u;
    for (const char c : radioKey + '|' + auxKey)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(h));
    return text;
}

std::string SimUInt8(uint8_t v)
{
    return std::string(1, static_cast<char>(v));
}

// High byte first, whatever the host's byte order: 0x1C11 becomes 1C 11.
std::string SimUInt16(uint16_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// Two 16-bit halves, the high one first: 450000000 is 0x1AD27480 and becomes 1A D2 74 80.
std::string SimUInt32(uint32_t v)
{
    return SimUInt16(static_cast<uint16_t>(v >> 16)) + SimUInt16(static_cast<uint16_t>(v & 0xFFFF));
}

// Packs eight bytes in a fixed order. The signed levels go out as two's complement, so -70 is sent
// as BA.
std::string SimCombinedDiagnostics(int8_t rssi, int8_t noise, uint16_t voltageTenths, uint16_t temperature,
                                   uint16_t powerMw)
{
    return SimUInt8(static_cast<uint8_t>(rssi)) + SimUInt8(static_cast<uint8_t>(noise)) + SimUInt16(voltageTenths) +
           SimUInt16(temperature) + SimUInt16(powerMw);
}

TSimNetwork::TSimNetwork() : reassembler_(std::make_unique<TWYXProtocol>())
{
    reassembler_->SetTimeout(0);
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::system_error(errno, std::generic_category(), "pseudo-terminal");
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0)
        throw std::system_error(errno, std::generic_category(), "ptsname");
    slavePath_ = name;
    // The slave stays open for the life of the simulation. It lets the terminal settings be read
    // back, and the master sees no hang-up when the program under test closes its own descriptor.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        throw std::system_error(errno, std::generic_category(), "pseudo-terminal slave");
    termios t{};
    // Without raw mode the terminal would echo replies back to the master and translate or hold
    // back bytes of the binary protocol.
    if (::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Both ends are non-blocking: Serve reads the pipe until it is empty, and Wake must not stall
    // when it is full.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    modems_[attached_].address = attached_;
    // Set before the thread starts, because Serve clears it on leaving. Set afterwards, it could
    // overwrite that and report a finished thread as running.
    running_ = true;
    thread_ = std::thread(&TSimNetwork::Serve, this);
}

TSimNetwork::~TSimNetwork()
{
    // The thread uses these descriptors, so it has to be joined before they are closed. After
    // Vanish the join and the terminal closes are no-ops, and just the pipe is left to close.
    StopThread();
    CloseFd(slave_);
    CloseFd(master_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
}

bool TSimNetwork::MakeLink(const std::string& linkPath)
{
    // A new link beside the old one, renamed over it: the path never points nowhere.
    const std::string temp = linkPath + ".new" + std::to_string(::getpid());
    std::error_code ec;
    // Clears a leftover from an earlier run, since create_symlink fails if the name exists. The
    // result is not checked: create_symlink reports into the same ec.
    std::filesystem::remove(temp, ec);
    std::filesystem::create_symlink(slavePath_, temp, ec);
    if (ec)
        return false;
    std::filesystem::rename(temp, linkPath, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void TSimNetwork::AddModem(uint16_t address)
{
    std::lock_guard<std::mutex> guard(lock_);
    ModemAt(address);
}

// The links, rules and attached_ keep the address. Lookups then find no modem there until a call
// such as AddModem or SetAttached creates it again.
void TSimNetwork::RemoveModem(uint16_t address)
{
    std::lock_guard<std::mutex> guard(lock_);
    modems_.erase(address);
}

// Creates the modem if it is new. The attached modem is the one on the serial line: it answers
// address 0 and is reached whatever its radio settings.
void TSimNetwork::SetAttached(uint16_t address)
{
    std::lock_guard<std::mutex> guard(lock_);
    ModemAt(address);
    attached_ = address;
}

uint16_t TSimNetwork::GetAttached() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return attached_;
}

// Stored under both orders of the pair, because MeasureLink looks up the answering modem first and
// its partner second.
void TSimNetwork::SetLink(uint16_t a, uint16_t b, int8_t rssi)
{
    std::lock_guard<std::mutex> guard(lock_);
    links_[{a, b}] = rssi;
    links_[{b, a}] = rssi;
}

void TSimNetwork::RemoveLink(uint16_t a, uint16_t b)
{
    std::lock_guard<std::mutex> guard(lock_);
    links_.erase({a, b});
    links_.erase({b, a});
}

void TSimNetwork::SetAnycastResponder(uint16_t address)
{
    std::lock_guard<std::mutex> guard(lock_);
    ModemAt(address);
    anycastResponder_ = address;
}

void TSimNetwork::SetNoRouteError(bool answer)
{
    std::lock_guard<std::mutex> guard(lock_);
    noRouteError_ = answer;
}

void TSimNetwork::Configure(uint16_t address, const TSimModemConfig& config)
{
    std::lock_guard<std::mutex> guard(lock_);
    ModemAt(address).config = config;
}

TSimModemConfig TSimNetwork::GetConfig(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = modems_.find(address);
    return it == modems_.end() ? TSimModemConfig() : it->second.config;
}

// Overwrites settings made with Configure, and is remembered so that ModemAt gives the same config
// to modems created later.
void TSimNetwork::ConfigureAll(const TSimModemConfig& config)
{
    std::lock_guard<std::mutex> guard(lock_);
    allConfig_ = config;
    for (auto& [address, modem] : modems_)
        modem.config = config;
}

// While no radio ids are set, this changes just the working values. A modem that already has an
// nvm copy, for example from ApplyProfile, then loses the change at its next reset.
void TSimNetwork::SetValue(uint16_t address, uint16_t id, std::string bytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    TSimModem& modem = ModemAt(address);
    if (!radioIds_.empty()) {
        // The modem's state as it was delivered: configured, saved and in use.
        modem.nvm[id] = bytes;
        if (radioIds_.count(id))
            modem.active[id] = bytes;
    }
    modem.values[id] = std::move(bytes);
}

// Turns on the radio model. A modem holds three layers: values as last set, nvm as last saved, and
// active as the radio uses them now. From here on, modems hear each other over the air only if
// their active settings agree. An empty set turns this off.
void TSimNetwork::SetRadioIds(std::set<uint16_t> ids)
{
    std::lock_guard<std::mutex> guard(lock_);
    radioIds_ = std::move(ids);
    for (auto& [address, modem] : modems_) {
        // A modem that has saved nothing yet starts with its current values as saved. An existing
        // nvm copy is left alone.
        if (modem.nvm.empty())
            modem.nvm = modem.values;
        modem.active = RadioOf(modem.values);
    }
}

// Picks out the radio ids and gives a missing one an empty string. The results therefore have the
// same keys and can be compared directly, and two modems that both lack an id agree on it.
std::map<uint16_t, std::string> TSimNetwork::RadioOf(const std::map<uint16_t, std::string>& values) const
{
    std::map<uint16_t, std::string> radio;
    for (uint16_t id : radioIds_) {
        const auto it = values.find(id);
        radio[id] = it == values.end() ? std::string() : it->second;
    }
    return radio;
}

// What the radio uses now. It differs from PendingRadio after a set that no InitRadio has
// followed.
std::map<uint16_t, std::string> TSimNetwork::ActiveRadio(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = modems_.find(address);
    return it == modems_.end() ? std::map<uint16_t, std::string>() : RadioOf(it->second.active);
}

// What InitRadio would put into use. These values may be neither active nor saved yet.
std::map<uint16_t, std::string> TSimNetwork::PendingRadio(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = modems_.find(address);
    return it == modems_.end() ? std::map<uint16_t, std::string>() : RadioOf(it->second.values);
}

// What a reset would bring back. The strings are empty for a modem that has no nvm copy.
std::map<uint16_t, std::string> TSimNetwork::SavedRadio(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = modems_.find(address);
    return it == modems_.end() ? std::map<uint16_t, std::string>() : RadioOf(it->second.nvm);
}

void TSimNetwork::LoseBroadcasts(uint16_t address, bool lose)
{
    std::lock_guard<std::mutex> guard(lock_);
    ModemAt(address).losesBroadcasts = lose;
}

// Moves just the virtual clock that drives automatic resets. Reply delays run on the real steady
// clock, so a test can skip a minute of reset time without waiting.
void TSimNetwork::AdvanceClock(std::chrono::milliseconds span)
{
    std::lock_guard<std::mutex> guard(lock_);
    virtualNowMs_ += span.count();
    for (auto& [address, modem] : modems_) {
        if (modem.autoResetDueMs && *modem.autoResetDueMs <= virtualNowMs_)
            ResetModem(modem);
    }
}

std::chrono::milliseconds TSimNetwork::VirtualNow() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return std::chrono::milliseconds(virtualNowMs_);
}

// Returns to the saved values, dropping what was set since the last save, and puts their radio
// part into use. With an empty nvm the current values stay, so a modem set up by hand is not
// wiped.
void TSimNetwork::ResetModem(TSimModem& modem)
{
    if (!modem.nvm.empty())
        modem.values = modem.nvm;
    if (!radioIds_.empty())
        modem.active = RadioOf(modem.values);
    modem.autoResetDueMs.reset();
    ++modem.resets;
}

// Tells whether a packet from the serial line reaches this modem. The attached modem is on the
// wire and so is always reached; others need the same active radio settings as the attached one.
// If the attached modem has been removed, no other is reachable.
bool TSimNetwork::OnTheAir(const TSimModem& modem)
{
    if (radioIds_.empty() || modem.address == attached_)
        return true;
    // Programming mode is read from values, not from active, so setting it takes a modem off the
    // air at once, without InitRadio.
    const auto mode = modem.values.find(kIdProgrammingMode);
    if (mode != modem.values.end() && !mode->second.empty() && mode->second.front() != 0)
        return false;
    const TSimModem* attached = FindModem(attached_);
    return attached && RadioOf(attached->active) == RadioOf(modem.active);
}

void TSimNetwork::TakeBroadcast(const TSimRequest& request, std::vector<TSimReply>& replies)
{
    // Who hears it is settled before anyone acts on it: a modem that restarts its radio does not
    // take the others off the air for the same packet.
    std::vector<TSimModem*> hearing;
    for (auto& [address, modem] : modems_)
        if (!modem.losesBroadcasts && !modem.config.silent && OnTheAir(modem))
            hearing.push_back(&modem);
    if (request.command == kWyxCmdGetVal) {
        // Every remote modem would answer; the first answer is the one that counts.
        for (TSimModem* modem : hearing) {
            if (modem->address == attached_)
                continue;
            const TSimFaultRule* rule = MatchRule(request, *modem);
            if (!rule)
                Answer(request, *modem, replies);
            else if (rule->kind != TSimFaultKind::NoReply)
                Emit(request, *modem, kWyxCmdError, 0, {}, rule->code, modem->config.replyDelayMs, replies);
            return;
        }
        return;
    }
    if (request.command != kWyxCmdSetVal)
        return;
    // A broadcast set is carried out without a reply. As with an addressed set, an id missing from
    // values is not created, and write-only ids other than the two handled first are left
    // unchanged.
    for (TSimModem* modem : hearing) {
        if (request.id == kIdInitRadio && IsYes(request.value)) {
            InitRadio(*modem);
        } else if (request.id == kIdSaveSettings && IsYes(request.value)) {
            Save(*modem);
        } else if (!modem->writeOnly.count(request.id) && modem->values.count(request.id)) {
            modem->values[request.id] = request.value;
        }
    }
}

// Puts the pending radio values into use and, if the modem has an automatic reset time, arms the
// fallback. With 60000 ms and the virtual clock at 5000, the modem resets once the clock reaches
// 65000, unless Save comes first. This is how a modem cut off by bad settings comes back.
void TSimNetwork::InitRadio(TSimModem& modem)
{
    if (radioIds_.empty())
        return;
    modem.active = RadioOf(modem.values);
    const int64_t wait = AutoResetMs(modem.values);
    if (wait > 0)
        modem.autoResetDueMs = virtualNowMs_ + wait;
}

// Saving confirms the new settings, so the pending automatic reset is cancelled. Otherwise a later
// AdvanceClock would still restart the modem and count a reset.
void TSimNetwork::Save(TSimModem& modem)
{
    modem.nvm = modem.values;
    modem.autoResetDueMs.reset();
    ++modem.saves;
}

// Acts on addressed sets handled by Answer. A link measurement and a request for all values are
// dealt with before the refusals are looked up, and broadcasts do not consult them.
void TSimNetwork::RefuseSet(uint16_t address, uint16_t id, uint16_t errorCode)
{
    std::lock_guard<std::mutex> guard(lock_);
    ModemAt(address).refusedSets[id] = errorCode;
}

void TSimNetwork::RemoveValue(uint16_t address, uint16_t id)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (TSimModem* modem = FindModem(address))
        modem->values.erase(id);
}

std::optional<std::string> TSimNetwork::GetValue(uint16_t address, uint16_t id) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = modems_.find(address);
    if (it == modems_.end())
        return std::nullopt;
    const auto value = it->second.values.find(id);
    if (value == it->second.values.end())
        return std::nullopt;
    return value->second;
}

// Fills the working and the saved values but not the active radio settings. When the radio model
// is used, call SetRadioIds afterwards, or let the modem reset or restart its radio, to put the
// profile's settings into use.
void TSimNetwork::ApplyProfile(uint16_t address, const TSimProfile& profile)
{
    std::lock_guard<std::mutex> guard(lock_);
    TSimModem& modem = ModemAt(address);
    auto& v = modem.values;
    v[kIdModel] = profile.model;
    v[kIdFirmware] = profile.firmware;
    v[SimSerialNumberId(profile.model, profile.firmware)] =
        profile.serial.empty() ? "SN-" + std::to_string(address) : profile.serial;
    v[kIdModemName] = profile.name.empty() ? "Modem " + std::to_string(address) : profile.name;
    v[kIdModemAddress] = SimUInt16(address);
    v[kIdFrequency] = SimUInt32(450000000);
    v[kIdSecondFrequency] = SimUInt32(450000000);
    // Port 1 carries data at 9600 8N1, port 2 the management protocol.
    const uint8_t port[6] = {2, 0, 5, 1, 0, 0};
    // The two ports have the same layout at 0x1200 and 0x1208. They differ in their first setting,
    // which is 2 for port 1 and 3 for port 2.
    for (uint16_t i = 0; i < 6; ++i) {
        v[static_cast<uint16_t>(0x1200 + i)] = SimUInt8(port[i]);
        v[static_cast<uint16_t>(0x1208 + i)] = SimUInt8(i == 0 ? 3 : port[i]);
    }
    // Left out when the profile has no such mode, so a modem without an earlier value for it
    // answers the id as unsupported.
    if (profile.programmingMode)
        v[kIdProgrammingMode] = SimUInt8(*profile.programmingMode);
    for (uint16_t slot = 0; slot < kFilterSlotCount; ++slot) {
        v[static_cast<uint16_t>(kIdFilterHeaderBase + slot)] = std::string(14, '\0');
        v[static_cast<uint16_t>(kIdFilterExtensionBase + slot)] = std::string(10, '\0');
    }
    v[kIdRadioKey] = std::string(16, '\0');
    v[kIdAuxKey] = std::string(16, '\0');
    v[kIdKeyChecksum] = SimKeyChecksum(v[kIdRadioKey], v[kIdAuxKey]);
    // These commands need a stored value, because Answer rejects ids it cannot find. Being
    // write-only, they can be set but a get is refused.
    for (uint16_t id : {kIdSaveSettings, kIdInitRadio, kIdResetModem, kIdAllValues}) {
        v[id] = SimUInt8(0);
        modem.writeOnly.insert(id);
    }
    // The keys cannot be read back either. A reader can tell a change of key by the checksum
    // alone.
    modem.writeOnly.insert(kIdRadioKey);
    modem.writeOnly.insert(kIdAuxKey);
    modem.describesValues = true;
    // Has to come last, so that a reset restores the whole profile and not a half-filled one.
    modem.nvm = v;
}

// Returns a copy, so the caller can look at it while the thread goes on changing the modem. An
// unknown address gives a default modem, and SaveCount and ResetCount then report its counters.
TSimModem TSimNetwork::GetModem(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = modems_.find(address);
    return it == modems_.end() ? TSimModem() : it->second;
}

int TSimNetwork::SaveCount(uint16_t address) const { return GetModem(address).saves; }

int TSimNetwork::ResetCount(uint16_t address) const { return GetModem(address).resets; }

void TSimNetwork::AddFaultRule(const TSimFaultRule& rule)
{
    std::lock_guard<std::mutex> guard(lock_);
    rules_.push_back(rule);
}

void TSimNetwork::ClearFaultRules()
{
    std::lock_guard<std::mutex> guard(lock_);
    rules_.clear();
}

void TSimNetwork::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> guard(lock_);
    silent_ = silent;
}

// Queues count copies; Emit takes one per packet it is asked for. An ack is a packet too: for a
// modem that acks, one fault hits the ack and the value after it goes out intact.
void TSimNetwork::InjectFault(const TSimFault& fault, int count)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < count; ++i)
        faults_.push_back(fault);
}

// The handler runs on the network's thread with lock_ held. It must work through its arguments,
// because calling back into a method that takes lock_ would deadlock.
void TSimNetwork::SetRequestHandler(TSimRequestHandler handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(handler);
}

void TSimNetwork::Send(std::string bytes, int delayMs)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        Schedule(std::move(bytes), delayMs);
    }
    Wake();
}

std::vector<TSimRequest> TSimNetwork::Requests() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

size_t TSimNetwork::RequestCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_.size();
}

void TSimNetwork::ClearRequests()
{
    std::lock_guard<std::mutex> guard(lock_);
    requests_.clear();
}

// The count is the total since the last ClearRequests, not the number of new requests: with three
// logged, wait for the next one with 4. Handle keeps lock_ until it is done, so on success the
// counted requests have had their effect on the modems.
bool TSimNetwork::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return requestArrived_.wait_for(guard, timeout, [&] { return requests_.size() >= count; });
}

// Closing the master hangs up the terminal for a program that has it open, as if the device were
// unplugged. The wake pipe stays open, because the destructor stops the thread through it again.
void TSimNetwork::Vanish()
{
    StopThread();
    CloseFd(slave_);
    CloseFd(master_);
}

namespace {

// On Linux the speed codes are not the speeds themselves, so they are looked up. A code not in the
// table gives 0.
uint32_t SpeedOf(speed_t code)
{
    static const std::pair<speed_t, uint32_t> speeds[] = {
        {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const auto& [c, bps] : speeds)
        if (c == code)
            return bps;
    return 0;
}

}  // namespace

// Tries 7 data bits with parity on a pseudo-terminal of its own and reports whether the system
// turned that into 8 bits without parity. Returns false as well when the terminal cannot be set
// up.
bool SimDeviceRefusesParity()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    bool refuses = false;
    char name[128] = {};
    if (::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0) {
        const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (slave >= 0 && ::tcgetattr(slave, &t) == 0) {
            t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB;
            ::tcsetattr(slave, TCSANOW, &t);
            // The result is read back because tcsetattr reports success as soon as part of the
            // request was carried out.
            termios kept{};
            refuses = ::tcgetattr(slave, &kept) == 0 && !(kept.c_cflag & PARENB) && (kept.c_cflag & CSIZE) == CS8;
        }
        if (slave >= 0)
            ::close(slave);
    }
    ::close(master);
    return refuses;
}

// Reads the settings the program under test has made, since both share one terminal: 19200 baud, 7
// bits, even parity and one stop bit give "19200,7E1". After Vanish the text is empty.
std::string TSimNetwork::LineSettings() const
{
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0)
        return {};
    const tcflag_t size = t.c_cflag & CSIZE;
    const char data = size == CS5 ? '5' : size == CS6 ? '6' : size == CS7 ? '7' : '8';
    char parity = 'N';
    if (t.c_cflag & PARENB)
        parity = (t.c_cflag & CMSPAR) ? ((t.c_cflag & PARODD) ? 'M' : 'S') : ((t.c_cflag & PARODD) ? 'O' : 'E');
    const char stop = (t.c_cflag & CSTOPB) ? '2' : '1';
    return std::to_string(SpeedOf(cfgetospeed(&t))) + "," + data + parity + stop;
}

// With a speed set, bytes that arrive while the terminal runs at another speed are counted as
// noise and not parsed. No value accepts any speed.
void TSimNetwork::SetLineSpeed(std::optional<uint32_t> bps)
{
    std::lock_guard<std::mutex> guard(lock_);
    lineSpeed_ = bps;
}

size_t TSimNetwork::NoiseBytes() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return noiseBytes_;
}

bool TSimNetwork::IsRunning() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

// --- The network's thread --------------------------------------------------------------------

void TSimNetwork::Serve()
{
    char buffer[4096];
    // The lock is held for the bookkeeping at the top and not while polling or writing, so callers
    // are not blocked meanwhile. A reply scheduled between the two is not missed: Wake leaves a
    // byte in the pipe and poll returns at once.
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_)
                break;
            MoveDueToOutgoing();
            timeout = MillisecondsToNextDue();
        }
        // outgoing_ is used by this thread alone, so it needs no lock here.
        if (!outgoing_.empty() && !WriteOutgoing())
            break;
        // Room for writing is asked for just when something is waiting. An idle terminal is nearly
        // always writable, and poll would return without pause.
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, static_cast<short>(POLLIN | (outgoing_.empty() ? 0 : POLLOUT)), 0}};
        // With bytes left over the wait is capped at 20 ms, so the write is tried again even if no
        // event comes.
        if (!outgoing_.empty() && (timeout < 0 || timeout > 20))
            timeout = 20;
        if (::poll(fds, 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            // Several wake-ups may have piled up. They are all drained, or the next poll would
            // return at once for stale bytes.
            while (::read(wake_[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            // An empty read and the listed errors are waited out; on Linux a master read gives EIO
            // while nobody holds the slave open. Any other error ends the thread.
            if (n > 0)
                TakeBytes(buffer, static_cast<size_t>(n));
            else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
                break;
        }
    }
    std::lock_guard<std::mutex> guard(lock_);
    running_ = false;
}

void TSimNetwork::TakeBytes(const char* data, size_t size)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (lineSpeed_) {
            termios t{};
            if (::tcgetattr(slave_, &t) != 0 || SpeedOf(cfgetospeed(&t)) != *lineSpeed_) {
                noiseBytes_ += size;
                return;
            }
        }
    }
    // The lock has been released by now, because Handle takes it for itself. Bytes of an
    // unfinished packet stay in the reassembler until more arrive.
    reassembler_->AddData(data, size);
    bool timedOut = false;
    while (reassembler_->GetPacketCount() > 0) {
        std::unique_ptr<TWYXPacket> packet = reassembler_->GetPacket(timedOut);
        if (!packet)
            break;
        Handle(RequestFrom(*packet));
    }
}

// Runs on the network's thread, so the replies it schedules need no Wake: Serve works out its next
// timeout afterwards. The order matters: a handler comes before the silent flag, and both come
// before broadcasts, radio reach and fault rules.
void TSimNetwork::Handle(const TSimRequest& request)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Logged before any decision, so requests that get no answer are counted too.
    requests_.push_back(request);
    requestArrived_.notify_all();

    TSimModem* target = Addressee(request.dAddr);
    std::vector<TSimReply> replies;
    // Replies from a handler that returns true are sent as they are. They do not pass through
    // Emit, so they use up no injected fault and get none of the modem's configured damage.
    if (handler_ && handler_(request, target, replies)) {
        for (auto& reply : replies)
            Schedule(std::move(reply.bytes), reply.delayMs);
        return;
    }
    if (silent_)
        return;
    if (request.dAddr == kSimBroadcastAddress) {
        TakeBroadcast(request, replies);
        for (auto& reply : replies)
            Schedule(std::move(reply.bytes), reply.delayMs);
        return;
    }
    // Over the air a modem on other radio settings hears nothing.
    if (target && !OnTheAir(*target))
        return;
    // A matched rule replaces the normal answer. Unless its case calls Answer, the request is not
    // carried out: after NoReply or Error the modem's values are unchanged.
    TSimFaultRule* rule = target ? MatchRule(request, *target) : nullptr;
    if (rule) {
        const int delay = target->config.replyDelayMs;
        switch (rule->kind) {
        case TSimFaultKind::NoReply:
            return;
        case TSimFaultKind::Error:
            Emit(request, *target, kWyxCmdError, 0, {}, rule->code, delay, replies);
            break;
        case TSimFaultKind::OtherId: {
            const auto other = target->values.find(rule->otherId);
            Emit(request, *target, kWyxCmdValue, rule->otherId,
                 other == target->values.end() ? request.value : other->second, 0, delay, replies);
            break;
        }
        case TSimFaultKind::WrongSource:
            // Answer may emit several packets, such as an ack and a value. The source is therefore
            // overridden for the whole call and must be cleared afterwards, or later answers would
            // carry it too.
            answerSource_ = rule->source;
            Answer(request, *target, replies);
            answerSource_.reset();
            break;
        case TSimFaultKind::AlteredEcho:
            // The altered bytes are stored as well as echoed, so a later get shows the same wrong
            // value.
            if (request.command == kWyxCmdSetVal && !target->writeOnly.count(request.id))
                target->values[request.id] = rule->bytes;
            Emit(request, *target, kWyxCmdValue, request.id, rule->bytes, 0, delay, replies);
            break;
        case TSimFaultKind::FailedSave:
            // Reports 0 for the save and leaves nvm and the save counter untouched. A rule of this
            // kind that matches another request still uses up one of its times, though the answer
            // is normal.
            if (request.command == kWyxCmdSetVal && request.id == kIdSaveSettings)
                Emit(request, *target, kWyxCmdValue, request.id, SimUInt8(0), 0, delay, replies);
            else
                Answer(request, *target, replies);
            break;
        }
    } else if (!target) {
        TSimModem* attached = FindModem(attached_);
        // The error comes from the attached modem, as it is the one that finds no way to the
        // address. A known modem that is off the air has already been met with silence above.
        if (noRouteError_ && attached && (request.command == kWyxCmdGetVal || request.command == kWyxCmdSetVal))
            Emit(request, *attached, kWyxCmdError, 0, {}, kErrorNoRoute, attached->config.replyDelayMs, replies);
    } else {
        Answer(request, *target, replies);
    }
    for (auto& reply : replies)
        Schedule(std::move(reply.bytes), reply.delayMs);
}

void TSimNetwork::Answer(const TSimRequest& request, TSimModem& modem, std::vector<TSimReply>& replies)
{
    const TSimModemConfig& config = modem.config;
    if (config.silent || (request.command != kWyxCmdGetVal && request.command != kWyxCmdSetVal))
        return;
    // The ack has its own delay, and replies are sent by due time. An ackDelayMs above
    // replyDelayMs therefore puts the ack after the value.
    if (config.ack == TSimAckMode::Always || (config.ack == TSimAckMode::WaitOnly && request.ftype != 0))
        Emit(request, modem, kWyxCmdAck, 0, {}, 0, config.ackDelayMs, replies);

    const int delay = config.replyDelayMs;
    if (request.command == kWyxCmdSetVal && request.id == kIdSetAnswer && MeasureLink(request, modem, replies))
        return;
    // Echoes the request and then streams the values one gap apart. With a delay of 50 ms, a gap
    // of 10 and two values, the echo goes at 50, the values at 60 and 70, and the end marker at
    // 80.
    if (request.command == kWyxCmdSetVal && request.id == kIdAllValues) {
        Emit(request, modem, kWyxCmdValue, kIdAllValues, request.value, 0, delay, replies);
        int at = delay;
        for (const uint16_t id : StreamedIds(modem)) {
            std::string value;
            // In the stream a computed description wins over a stored value. StreamedIds returns
            // just ids that are stored or can be described, so at() finds the rest.
            if (!DescribeValue(modem, id, value))
                value = modem.values.at(id);
            at += config.streamGapMs;
            Emit(request, modem, kWyxCmdValue, id, value, 0, at, replies);
        }
        const auto end = modem.values.find(kIdListEnd);
        Emit(request, modem, kWyxCmdValue, kIdListEnd, end == modem.values.end() ? std::string() : end->second, 0,
             at + config.streamGapMs, replies);
        return;
    }
    if (request.command == kWyxCmdSetVal) {
        const auto refused = modem.refusedSets.find(request.id);
        if (refused != modem.refusedSets.end()) {
            Emit(request, modem, kWyxCmdError, 0, {}, refused->second, delay, replies);
            return;
        }
    }
    const auto stored = modem.values.find(request.id);
    std::string described;
    // For a single get it is the other way round: a stored value wins, and the description is used
    // when there is none.
    if (request.command == kWyxCmdGetVal && stored == modem.values.end() && DescribeValue(modem, request.id, described)) {
        Emit(request, modem, kWyxCmdValue, request.id, described, 0, delay, replies);
        return;
    }
    // A modem supports the ids it has values for. A set does not create a new one but gets the
    // same error as an unreadable value.
    if (stored == modem.values.end() || (request.command == kWyxCmdGetVal && modem.writeOnly.count(request.id))) {
        Emit(request, modem, kWyxCmdError, 0, {}, kErrorUnsupportedId, delay, replies);
        return;
    }
    if (request.command == kWyxCmdSetVal) {
        // Stored first, because the actions below work on the values: Save copies them and the key
        // checksum is computed from them.
        stored->second = request.value;
        if (request.id == kIdSaveSettings && IsYes(request.value)) {
            Save(modem);
        } else if (request.id == kIdResetModem && IsYes(request.value)) {
            ResetModem(modem);
        } else if (request.id == kIdInitRadio && IsYes(request.value)) {
            // The answer is on its way with the old settings; then the radio switches.
            InitRadio(modem);
        } else if (request.id == kIdRadioKey || request.id == kIdAuxKey) {
            modem.values[kIdKeyChecksum] = SimKeyChecksum(modem.values[kIdRadioKey], modem.values[kIdAuxKey]);
        } else if (request.id >= kIdFilterExtensionBase && request.id < kIdFilterExtensionBase + kFilterSlotCount) {
            // The modem rebuilds the filter's header from the whole record: its last byte follows.
            auto header = modem.values.find(static_cast<uint16_t>(kIdFilterHeaderBase + (request.id - kIdFilterExtensionBase)));
            // The byte wraps from FF to 00. A missing or empty header is skipped, as back() needs
            // at least one byte.
            if (header != modem.values.end() && !header->second.empty())
                header->second.back() = static_cast<char>(header->second.back() + 1);
        }
    }
    // A set echoes the request and not the stored value: ResetModem may have replaced the whole
    // map, and the iterator would then no longer be valid.
    Emit(request, modem, kWyxCmdValue, request.id, request.command == kWyxCmdSetVal ? request.value : stored->second, 0,
         delay, replies);
}

// Builds one packet and adds it to the replies with its delay; nothing is sent here. At most one
// injected fault is used per call, in the order they were queued, and a dropped packet uses one up
// too.
void TSimNetwork::Emit(const TSimRequest& request, const TSimModem& modem, uint8_t command, uint16_t id,
                       std::string_view value, uint16_t errorCode, int delayMs, std::vector<TSimReply>& replies)
{
    TSimFault fault;
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.erase(faults_.begin());
    }
    if (fault.drop)
        return;
    const TSimModemConfig& config = modem.config;

    TWYXPacket packet;
    packet.SetCommand(command);
    // A reply carries the request's number plus one: 0x0041 is answered with 0x0042, and 0xFFFF
    // wraps to 0.
    packet.SetReqID(static_cast<uint16_t>(request.reqId + 1));
    packet.SetDAddr(request.sAddr);
    // The narrowest override wins: the injected fault, then a WrongSource rule, then the modem's
    // config, and last its own address.
    packet.SetSAddr(fault.sourceAddress.value_or(answerSource_.value_or(config.sourceAddress.value_or(modem.address))));
    packet.FType = request.ftype;
    if (command == kWyxCmdAck) {
        packet.SetAckKind(config.ackKind);
    } else if (command == kWyxCmdError) {
        packet.SetErrorCode(errorCode);
    } else if (command == kWyxCmdValue) {
        packet.SetID(id);
        packet.GetParameter()->SetValueBytes(value);
    }
    std::string bytes = packet.GetData();
    // Flipping bits with a nonzero mask is sure to change the last byte. It is done once even if
    // both flags are set, as a second XOR would undo the first.
    if (config.damageCrc || fault.damageCrc)
        bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
    replies.push_back({config.garbage + fault.garbageBefore + bytes, delayMs + fault.extraDelayMs});
}

// Keeps the queue sorted by due time, which MoveDueToOutgoing and MillisecondsToNextDue rely on.
// The running order number keeps replies with equal due times in the order they were scheduled.
// Negative delays count as 0.
void TSimNetwork::Schedule(std::string bytes, int delayMs)
{
    const auto due = Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0));
    scheduled_.push_back({due, order_++, std::move(bytes)});
    std::stable_sort(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
}

// Whole replies are appended one after another, so packets do not mix even when a write takes just
// part of the buffer.
void TSimNetwork::MoveDueToOutgoing()
{
    const auto now = Clock::now();
    auto it = scheduled_.begin();
    for (; it != scheduled_.end() && it->due <= now; ++it)
        outgoing_ += it->bytes;
    scheduled_.erase(scheduled_.begin(), it);
}

int TSimNetwork::MillisecondsToNextDue() const
{
    if (scheduled_.empty())
        return -1;
    // Rounded up: with 0.4 ms left, rounding down would give 0 and poll would spin until the reply
    // is due. An overdue reply gives 0, and -1 for an empty queue lets poll wait without limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(scheduled_.front().due - Clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

// Writes as much as the terminal takes and keeps the rest for the next round. False means a
// lasting error, which ends the thread.
bool TSimNetwork::WriteOutgoing()
{
    while (!outgoing_.empty()) {
        const ssize_t n = ::write(master_, outgoing_.data(), outgoing_.size());
        if (n > 0) {
            outgoing_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;  // the other side is not reading yet: poll for room
        return false;
    }
    return true;
}

// Returns the first rule that applies, with its counters already updated, so call it once per
// request. Unset fields match anything. Rules after the one returned do not count the request.
TSimFaultRule* TSimNetwork::MatchRule(const TSimRequest& request, const TSimModem& modem)
{
    for (TSimFaultRule& rule : rules_) {
        if (rule.address && *rule.address != modem.address)
            continue;
        if (rule.id && *rule.id != request.id)
            continue;
        if (rule.command && *rule.command != request.command)
            continue;
        if (request.command != kWyxCmdGetVal && request.command != kWyxCmdSetVal)
            continue;
        ++rule.matched;
        // fromRequest counts from 1, because matched is raised first. From fresh counters,
        // fromRequest 3 with times 1 lets two requests pass, hits the third and leaves later ones
        // alone. A negative times means no limit.
        if (rule.matched < rule.fromRequest || (rule.times >= 0 && rule.applied >= rule.times))
            continue;
        ++rule.applied;
        return &rule;
    }
    return nullptr;
}

// The set merges stored and described ids without duplicates and in ascending order, which is the
// order they are streamed in.
std::vector<uint16_t> TSimNetwork::StreamedIds(const TSimModem& modem) const
{
    std::set<uint16_t> ids;
    for (const auto& [id, value] : modem.values)
        if (id != kIdAllValues && id != kIdListEnd && !modem.writeOnly.count(id))
            ids.insert(id);
    if (modem.describesValues) {
        std::string unused;
        for (uint16_t id = kIdValueCount; id <= kIdSupportedLastBlock; ++id)
            if (!modem.values.count(id) && DescribeValue(modem, id, unused))
                ids.insert(id);
    }
    return {ids.begin(), ids.end()};
}

// Computes the ids that describe the modem's own values, so they follow what is stored now.
// Returns false if the modem does not describe itself or the id is not one it can compute.
bool TSimNetwork::DescribeValue(const TSimModem& modem, uint16_t id, std::string& bytes) const
{
    if (!modem.describesValues || id < kIdValueCount || id > kIdSupportedLastBlock)
        return false;
    // The settings the lists name: every stored value but the bookkeeping and the write-only.
    std::vector<uint16_t> listed;
    for (const auto& [stored, value] : modem.values)
        if (stored > kIdSupportedLastBlock && stored != kIdListEnd && !modem.writeOnly.count(stored))
            listed.push_back(stored);
    // Rounded up to whole lists of kIdsPerList: 250 settings need 3 lists. The value count is then
    // 250 + 2 + 3 = 255, and block 2 names the settings with index 200 to 249.
    const size_t lists = (listed.size() + kIdsPerList - 1) / kIdsPerList;
    if (id == kIdValueCount) {
        // Every value of the stream: the settings, 0.1, 0.2 and the lists.
        bytes = SimUInt16(static_cast<uint16_t>(listed.size() + 2 + lists));
        return true;
    }
    if (id == kIdSupportedBlockCount) {
        bytes = SimUInt8(static_cast<uint8_t>(lists));
        return true;
    }
    // An id below the first block would wrap to a huge number here, and the same check turns it
    // away.
    const size_t block = id - kIdSupportedFirstBlock;
    if (block >= lists)
        return false;
    bytes.clear();
    for (size_t i = block * kIdsPerList; i < std::min(listed.size(), (block + 1) * kIdsPerList); ++i)
        bytes += SimUInt16(listed[i]);
    return true;
}

// Handles a set that names a partner modem. True means it has been answered, with a level or with
// an error; false leaves the request to the normal path.
bool TSimNetwork::MeasureLink(const TSimRequest& request, TSimModem& modem, std::vector<TSimReply>& replies)
{
    if (request.value.size() != 2)
        return false;  // answered as any other value
    const uint16_t partner = static_cast<uint16_t>((static_cast<uint8_t>(request.value[0]) << 8) |
                                                   static_cast<uint8_t>(request.value[1]));
    // The link must exist between the answering modem and the partner. A modem at the partner's
    // address is not required.
    const auto link = links_.find({modem.address, partner});
    if (link == links_.end()) {
        Emit(request, modem, kWyxCmdError, 0, {}, kErrorNoRoute, modem.config.replyDelayMs, replies);
        return true;
    }
    // The reply comes under kIdRssi, not under the id that was set. For partner 0x0002 and a level
    // of -70 its value is 00 02 BA.
    Emit(request, modem, kWyxCmdValue, kIdRssi, SimUInt16(partner) + SimUInt8(static_cast<uint8_t>(link->second)), 0,
         modem.config.replyDelayMs, replies);
    return true;
}

// Address 0 means the modem on the serial line. Anycast goes to the chosen responder, or to the
// attached modem if none was chosen. The result is null when no such modem exists.
TSimModem* TSimNetwork::Addressee(uint16_t dAddr)
{
    if (dAddr == 0)
        return FindModem(attached_);
    if (dAddr == kWyxAnycastAddress)
        return FindModem(anycastResponder_.value_or(attached_));
    return FindModem(dAddr);
}

TSimModem* TSimNetwork::FindModem(uint16_t address)
{
    const auto it = modems_.find(address);
    return it == modems_.end() ? nullptr : &it->second;
}

// Creates the modem when it is new, so setters can be called in any order without AddModem. Use
// FindModem where a lookup must not add one.
TSimModem& TSimNetwork::ModemAt(uint16_t address)
{
    auto [it, added] = modems_.try_emplace(address);
    if (added) {
        it->second.address = address;
        if (allConfig_)
            it->second.config = *allConfig_;
    }
    return it->second;
}

// Can be called twice, as Vanish and the destructor do: a joined thread is no longer joinable.
// lock_ must be free, since the thread needs it to see the flag and to leave.
void TSimNetwork::StopThread()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    // The thread may be in a poll without a timeout and would not notice the flag by itself.
    Wake();
    if (thread_.joinable())
        thread_.join();
}

void TSimNetwork::Wake()
{
    if (wake_[1] >= 0) {
        const char c = 1;
        // A failed write to a full pipe does no harm: the bytes already in it will wake the
        // thread.
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
}

}  // namespace wyx::sim
