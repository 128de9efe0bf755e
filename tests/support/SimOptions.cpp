/*
 * Turns command-line options into a configured TSimNetwork, and request records into log text and
 * back. ApplySimOptions first reads every argument into local lists and only then calls the
 * network in a fixed order, so, the line speed apart, a bad argument leaves the network as it was
 * and the order of different options does not matter. The small parsers below it return false on
 * bad text and leave the message to their caller. DescribeRequest and SetValIdsInLog are a pair:
 * the second searches logged lines for the words and spacing that the first writes.
 */
#include "SimOptions.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "foundation/WYXIds.h"
#include "protocol/WYXPacket.h"
#include "platform/Convert.h"

namespace wyx::sim {

// Only text: the parsers do not read it. ApplySimOptions and ParseSimFaultRule compare the names
// and check the ranges themselves, so a new option or a changed limit has to be entered here as
// well.
const char* const kSimUsage =
    "Usage: wyxsim [options]\n"
    "Serves a simulated WYX modem network on a pseudo-terminal; the first line of output is its path.\n"
    "  --link PATH              symbolic link to the pseudo-terminal (replaced, removed at exit)\n"
    "  --modem ADDR             a modem with this address (repeatable; address 1 always exists)\n"
    "  --attached ADDR          the modem attached to the line (answers address 0; default 1)\n"
    "  --value ADDR:ID=KIND:DATA  a stored value; ID as 1.650 or decimal; KIND u8, u16, u32, str, hex,\n"
    "                           diag (combined diagnostics: RSSI,NOISE,VOLTAGE_TENTHS,TEMP,POWER_MW)\n"
    "  --radio-link A:B=DBM     a radio link between two modems with its received level\n"
    "  --anycast ADDR           the modem that answers the anycast address (default: the attached one)\n"
    "  --no-route-error         requests for missing modems get ERROR 3 instead of silence\n"
    "  --silent                 nothing is answered (requests are still received)\n"
    "  --silent-modem ADDR      this modem answers nothing\n"
    "  --ack never|wait|always  when modems send an ACK first (wait: requests with the wait flag)\n"
    "  --ack-kind N             ACK kind: 1 OK, 2 SENT, 3 ACK\n"
    "  --ack-delay MS           delay of the ACK\n"
    "  --delay MS               delay of every answer\n"
    "  --stream-gap MS          gap between the packets of the all-values stream\n"
    "  --damage-crc             every answer with a broken CRC\n"
    "  --garbage HEX            these bytes before every answer\n"
    "  --wrong-source ADDR      every answer claims this source address\n"
    "  --late MS[:COUNT]        the first COUNT answers (default 1) come MS later\n"
    "  --drop COUNT             the first COUNT answers are not sent\n"
    "  --profile NAME:ADDR[:SERIAL]  a modem of a family with its whole value set: m4q, m4q-prog\n"
    "                           (programming mode on), vq (newer firmware, serial at 9.652), vq-old\n"
    "                           (firmware 5.1.1.0, serial at 9.1960); serial default SN-ADDR\n"
    "  --fault KIND[=ARG][,addr=A][,id=ID][,cmd=get|set][,from=N][,times=N]\n"
    "                           a fault for the matching requests: noreply, after=N (answers at\n"
    "                           the Nth try), error=CODE, other-id=ID, wrong-source=ADDR,\n"
    "                           echo=KIND:DATA (altered echo), failsave (the NVM save fails);\n"
    "                           from: the first matching request it hits (1 = the first);\n"
    "                           times: how many it hits (default all)\n"
    "  --radio-ids ID[,ID...]   the radio settings: each modem keeps them active, pending and saved,\n"
    "                           hears the attached modem only while its active ones match, and resets\n"
    "                           itself when InitRadio is not followed by a save within 1.782 ms\n"
    "  --lose-broadcasts ADDR   this modem never gets a SETVAL to the broadcast address 65535\n"
    "                           (every other modem on the air takes it, InitRadio and the save\n"
    "                           included; a GETVAL to 65535 is answered by the first remote modem)\n"
    "  --line-speed BPS         the attached modem listens at this speed only: what arrives while\n"
    "                           the line runs at another speed is noise to it\n"
    "  --verbose                every request on standard error\n"
    "  --help                   this text\n";

namespace {

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& out)
{
    // The number is parsed straight into out before the range check, so after false out may hold a
    // number outside low to high. Callers use it only after true.
    return TryStrToInt64(text, out) && out >= low && out <= high;
}

// Writes address only on success, so a caller's earlier value survives bad text. The range check
// before the cast keeps 65536 from wrapping to 0.
bool ParseAddress(const std::string& text, uint16_t& address)
{
    int64_t v = 0;
    if (!ParseNumber(text, 0, 0xFFFF, v))
        return false;
    address = static_cast<uint16_t>(v);
    return true;
}

bool ParseHex(const std::string& text, std::string& bytes)
{
    // Two digits make one byte, so an odd count such as 0A1 is refused instead of guessing where a
    // zero belongs. Empty text passes and gives no bytes.
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int64_t v = 0;
        // The dollar sign makes TryStrToInt64 read the two digits as hexadecimal. On a bad pair
        // the bytes before it are already in the output, which the caller must then ignore.
        if (!TryStrToInt64("$" + text.substr(i, 2), v) || v < 0 || v > 255)
            return false;
        bytes += static_cast<char>(v);
    }
    return true;
}

// RSSI,NOISE,VOLTAGE_TENTHS,TEMP,POWER_MW
bool ParseDiagnostics(const std::string& text, std::string& bytes)
{
    int64_t n[5] = {};
    // Limits by field position: the two levels must fit int8_t and the other three uint16_t, so
    // the casts at the end lose nothing.
    const int64_t low[5] = {-128, -128, 0, 0, 0};
    const int64_t high[5] = {127, 127, 0xFFFF, 0xFFFF, 0xFFFF};
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t comma = text.find(',', start);
        // A comma has to follow each field but the fifth. Three fields fail at i = 2, where the
        // comma is missing, and six fail at i = 4, where there is one too many.
        if ((comma == std::string::npos) != (i == 4))
            return false;
        if (!ParseNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), low[i],
                         high[i], n[i]))
            return false;
        // After the fifth field comma is npos and start wraps to 0, which does no harm because the
        // loop ends there.
        start = comma + 1;
    }
    bytes = SimCombinedDiagnostics(static_cast<int8_t>(n[0]), static_cast<int8_t>(n[1]), static_cast<uint16_t>(n[2]),
                                   static_cast<uint16_t>(n[3]), static_cast<uint16_t>(n[4]));
    return true;
}

// A:B=DBM
bool ParseLink(const std::string& text, uint16_t& a, uint16_t& b, int8_t& rssi)
{
    const size_t colon = text.find(':');
    const size_t equals = text.find('=');
    int64_t v = 0;
    // Both marks are needed, the colon first, or the substr lengths below would wrap. With 1:5=-70
    // the colon is at 1 and the equals sign at 3, giving a = 1, b = 5 and rssi = -70.
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        return false;
    if (!ParseAddress(text.substr(0, colon), a) || !ParseAddress(text.substr(colon + 1, equals - colon - 1), b) ||
        !ParseNumber(text.substr(equals + 1), -128, 127, v))
        return false;
    rssi = static_cast<int8_t>(v);
    return true;
}

}  // namespace

// Reads one --fault text: the first comma-separated part names the kind, the others narrow which
// requests it hits. For example error=2,id=1.650,times=3 becomes Error with code 2 for that ID, at
// most three times. A qualifier given twice keeps its last value.
bool ParseSimFaultRule(const std::string& text, TSimFaultRule& rule)
{
    // Starting from the defaults keeps a reused rule from carrying over old filters or counts.
    // After false the rule may be half filled.
    rule = TSimFaultRule();
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Every comma separates, also inside an echo's data, so echo bytes that contain a comma
        // have to be written as hex. A trailing comma yields an empty part, which matches no key
        // and fails the whole text.
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    int64_t n = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t equals = parts[i].find('=');
        // Without an equals sign the position is npos and the key is the whole part. Only the
        // first equals sign splits, so echo=str:a=b keeps str:a=b as its argument.
        const std::string key = parts[i].substr(0, equals);
        const std::string arg = equals == std::string::npos ? std::string() : parts[i].substr(equals + 1);
        // Tells a plain noreply from noreply= with nothing behind it; the second is refused.
        const bool hasArg = equals != std::string::npos;
        if (i == 0) {
            if (key == "noreply" && !hasArg) {
                rule.kind = TSimFaultKind::NoReply;
            } else if (key == "after" && ParseNumber(arg, 1, 100000, n)) {
                rule.kind = TSimFaultKind::NoReply;
                // The Nth try is the first one answered, so N - 1 go unanswered: after=3 gives
                // times = 2, and after=1 gives 0. A later times= qualifier replaces this count.
                rule.times = static_cast<int>(n - 1);
            } else if (key == "error" && ParseNumber(arg, 0, 0xFFFF, n)) {
                rule.kind = TSimFaultKind::Error;
                rule.code = static_cast<uint16_t>(n);
            } else if (key == "other-id" && ParseSimId(arg, rule.otherId)) {
                rule.kind = TSimFaultKind::OtherId;
            } else if (key == "wrong-source" && ParseAddress(arg, rule.source)) {
                rule.kind = TSimFaultKind::WrongSource;
            } else if (key == "echo" && hasArg) {
                uint16_t unusedAddress = 0, unusedId = 0;
                // The made-up address and ID in front let ParseSimValue read the KIND:DATA form,
                // so an echo takes the same kinds as --value. Both are thrown away.
                if (!ParseSimValue("0:0=" + arg, unusedAddress, unusedId, rule.bytes))
                    return false;
                rule.kind = TSimFaultKind::AlteredEcho;
            } else if (key == "failsave" && !hasArg) {
                rule.kind = TSimFaultKind::FailedSave;
            } else {
                return false;
            }
            // The kind is done; without this the first part would also be tried as a qualifier and
            // refused.
            continue;
        }
        // A scratch variable, so the optional address and id of the rule are set only once their
        // text has parsed. Left unset, they do not narrow the match.
        uint16_t v16 = 0;
        if (key == "addr" && ParseAddress(arg, v16)) {
            rule.address = v16;
        } else if (key == "id" && ParseSimId(arg, v16)) {
            rule.id = v16;
        } else if (key == "cmd" && (arg == "get" || arg == "set")) {
            rule.command = arg == "get" ? kWyxCmdGetVal : kWyxCmdSetVal;
        } else if (key == "from" && ParseNumber(arg, 1, 1000000, n)) {
            rule.fromRequest = static_cast<int>(n);
        } else if (key == "times" && ParseNumber(arg, 0, 1000000, n)) {
            // Zero is accepted here, unlike in from, which counts requests starting at 1.
            rule.times = static_cast<int>(n);
        } else {
            return false;
        }
    }
    return true;
}

// Accepts an ID as group.number or as one decimal number. The presence of a dot decides, and
// dotted text that fails is not tried again as decimal.
bool ParseSimId(const std::string& text, uint16_t& id)
{
    if (text.find('.') != std::string::npos) {
        const size_t dot = text.find('.');
        int64_t group = 0, number = 0;
        // 16 groups of 4096 numbers make 65536 combinations, exactly what a 16-bit ID can hold.
        if (!ParseNumber(text.substr(0, dot), 0, 15, group) || !ParseNumber(text.substr(dot + 1), 0, 4095, number))
            return false;
        id = MakeWyxId(static_cast<int>(group), static_cast<int>(number));
        return true;
    }
    int64_t v = 0;
    if (!ParseNumber(text, 0, 0xFFFF, v))
        return false;
    id = static_cast<uint16_t>(v);
    return true;
}

// Reads ADDR:ID=KIND:DATA. In 1:1.650=str:a:b=c the first colon and the first equals sign end the
// address and the ID, and the next colon ends the kind, so the data is a:b=c and may hold both
// marks itself. The address and ID may already be written when false is returned.
bool ParseSimValue(const std::string& text, uint16_t& address, uint16_t& id, std::string& bytes)
{
    const size_t colon = text.find(':');
    const size_t equals = text.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        return false;
    if (!ParseAddress(text.substr(0, colon), address) || !ParseSimId(text.substr(colon + 1, equals - colon - 1), id))
        return false;
    const std::string rest = text.substr(equals + 1);
    const size_t kindEnd = rest.find(':');
    if (kindEnd == std::string::npos)
        return false;
    const std::string kind = rest.substr(0, kindEnd);
    const std::string data = rest.substr(kindEnd + 1);
    // An integer out of range fails its own branch and ends in the final else, so u8:256 is
    // refused, not cut to 0. u16:258 gives the bytes 01 02, high byte first.
    int64_t v = 0;
    if (kind == "diag")
        return ParseDiagnostics(data, bytes);
    if (kind == "str")
        bytes = data;
    else if (kind == "hex")
        return ParseHex(data, bytes);
    else if (kind == "u8" && ParseNumber(data, 0, 0xFF, v))
        bytes = SimUInt8(static_cast<uint8_t>(v));
    else if (kind == "u16" && ParseNumber(data, 0, 0xFFFF, v))
        bytes = SimUInt16(static_cast<uint16_t>(v));
    else if (kind == "u32" && ParseNumber(data, 0, 0xFFFFFFFFLL, v))
        bytes = SimUInt32(static_cast<uint32_t>(v));
    else
        return false;
    return bytes.size() <= 253;
}

// Applies the whole command line, or returns false with a message in error. The error string must
// be empty on entry, because several branches look at it to tell a missing value from an invalid
// one.
bool ApplySimOptions(const std::vector<std::string>& args, TSimNetwork& network, TSimProgramOptions& program,
                     std::string& error)
{
    // One configuration for all modems: the delay, ACK, CRC, garbage and wrong-source options all
    // write into it, and a repeated option replaces the earlier value.
    TSimModemConfig config;
    std::vector<uint16_t> modems, silentModems;
    std::vector<std::tuple<uint16_t, uint16_t, std::string>> values;
    std::optional<uint16_t> attached, anycast;
    std::vector<std::tuple<uint16_t, uint16_t, int8_t>> links;
    bool silent = false, noRoute = false;
    // One entry per answer packet, in command-line order: --drop 2 --late 500 gives two drops and
    // then one answer that is 500 ms late.
    std::vector<TSimFault> faults;
    std::vector<std::pair<uint16_t, TSimProfile>> profiles;
    std::vector<TSimFaultRule> rules;
    std::set<uint16_t> radioIds;
    std::vector<uint16_t> losingBroadcasts;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // The reference named option still points to the earlier argument, which is why the
        // messages name the right option. The value is taken even if it starts with two dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "Missing value for " + option;
                return false;
            }
            out = args[++i];
            return true;
        };
        // Returns false so that a branch can set the message and leave in one statement.
        auto bad = [&](const std::string& v) {
            error = "Invalid value for " + option + ": " + v;
            return false;
        };
        std::string v;
        int64_t n = 0;
        uint16_t address = 0;
        // Only sets a flag: later arguments are still checked and the network is still configured,
        // so acting on it is up to the caller.
        if (option == "--help") {
            program.help = true;
        } else if (option == "--verbose") {
            program.verbose = true;
        } else if (option == "--silent") {
            silent = true;
        } else if (option == "--no-route-error") {
            noRoute = true;
        } else if (option == "--damage-crc") {
            config.damageCrc = true;
        } else if (option == "--link") {
            if (!value(program.link) || program.link.empty())
                return bad(program.link);
        } else if (option == "--radio-link") {
            uint16_t b = 0;
            int8_t rssi = 0;
            // When the value is missing, the lambda has already set the message and it is kept.
            // Otherwise the text itself was bad and gets its own message. The branches below use
            // the same test.
            if (!value(v) || !ParseLink(v, address, b, rssi))
                return error.empty() ? bad(v) : false;
            links.emplace_back(address, b, rssi);
        } else if (option == "--modem" || option == "--attached" || option == "--silent-modem" ||
                   option == "--wrong-source" || option == "--anycast") {
            if (!value(v) || !ParseAddress(v, address))
                return error.empty() ? bad(v) : false;
            if (option == "--modem")
                modems.push_back(address);
            else if (option == "--attached")
                attached = address;
            else if (option == "--anycast")
                anycast = address;
            else if (option == "--silent-modem")
                silentModems.push_back(address);
            else
                config.sourceAddress = address;
        } else if (option == "--value") {
            uint16_t id = 0;
            std::string bytes;
            if (!value(v) || !ParseSimValue(v, address, id, bytes))
                return error.empty() ? bad(v) : false;
            values.emplace_back(address, id, bytes);
        } else if (option == "--ack") {
            if (!value(v))
                return false;
            if (v == "never")
                config.ack = TSimAckMode::Never;
            else if (v == "wait")
                config.ack = TSimAckMode::WaitOnly;
            else if (v == "always")
                config.ack = TSimAckMode::Always;
            else
                return bad(v);
        } else if (option == "--ack-kind") {
            if (!value(v) || !ParseNumber(v, 0, 255, n))
                return error.empty() ? bad(v) : false;
            config.ackKind = static_cast<uint8_t>(n);
        } else if (option == "--ack-delay" || option == "--delay" || option == "--stream-gap") {
            // The three times share one check, with a limit of 3600000 ms, one hour. The
            // conditional below selects the field itself, so the assignment goes straight into
            // config.
            if (!value(v) || !ParseNumber(v, 0, 3600000, n))
                return error.empty() ? bad(v) : false;
            (option == "--ack-delay" ? config.ackDelayMs
                                     : option == "--delay" ? config.replyDelayMs : config.streamGapMs) =
                static_cast<int>(n);
        } else if (option == "--garbage") {
            if (!value(v) || !ParseHex(v, config.garbage))
                return error.empty() ? bad(v) : false;
        } else if (option == "--late") {
            if (!value(v))
                return false;
            const size_t colon = v.find(':');
            int64_t count = 1;
            // Without a colon substr takes the whole text and count stays 1. 500:3 gives n = 500
            // and count = 3, so three late entries are added.
            if (!ParseNumber(v.substr(0, colon), 0, 3600000, n) ||
                (colon != std::string::npos && !ParseNumber(v.substr(colon + 1), 1, 100000, count)))
                return bad(v);
            TSimFault late;
            late.extraDelayMs = static_cast<int>(n);
            faults.insert(faults.end(), static_cast<size_t>(count), late);
        } else if (option == "--profile") {
            if (!value(v))
                return false;
            const size_t colon = v.find(':');
            // Only the first two colons separate, so a serial may contain more of them: m4q:5:A:B
            // gives address 5 and serial A:B.
            const size_t second = colon == std::string::npos ? std::string::npos : v.find(':', colon + 1);
            TSimProfile profile;
            if (colon == std::string::npos || !SimProfileByName(v.substr(0, colon), profile) ||
                !ParseAddress(v.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1),
                              address))
                return bad(v);
            if (second != std::string::npos)
                profile.serial = v.substr(second + 1);
            profiles.emplace_back(address, profile);
        } else if (option == "--fault") {
            TSimFaultRule rule;
            if (!value(v) || !ParseSimFaultRule(v, rule))
                return error.empty() ? bad(v) : false;
            rules.push_back(rule);
        } else if (option == "--radio-ids") {
            if (!value(v) || v.empty())
                return error.empty() ? bad(v) : false;
            size_t start = 0;
            while (start <= v.size()) {
                // The last entry has no comma, so the end of the text stands in for it. For
                // 1.782,1.783 (11 characters) start goes 0, 6, 12 and the loop stops. A trailing
                // comma still leads to one more, empty entry.
                const size_t comma = std::min(v.find(',', start), v.size());
                uint16_t id = 0;
                if (!ParseSimId(v.substr(start, comma - start), id))
                    return bad(v);
                radioIds.insert(id);
                start = comma + 1;
            }
        } else if (option == "--lose-broadcasts") {
            if (!value(v) || !ParseAddress(v, address))
                return error.empty() ? bad(v) : false;
            losingBroadcasts.push_back(address);
        } else if (option == "--line-speed") {
            if (!value(v) || !ParseNumber(v, 1, 4000000, n))
                return error.empty() ? bad(v) : false;
            // Goes to the network at once, not after the loop, so it stays set even if a later
            // argument is refused.
            network.SetLineSpeed(static_cast<uint32_t>(n));
        } else if (option == "--drop") {
            if (!value(v) || !ParseNumber(v, 1, 100000, n))
                return error.empty() ? bad(v) : false;
            TSimFault drop;
            drop.drop = true;
            faults.insert(faults.end(), static_cast<size_t>(n), drop);
        } else {
            error = "Unknown option " + option;
            return false;
        }
    }

    // Has to come before the per-modem changes: it covers the modems present and those added
    // later, and run after the silent modems it would overwrite their setting.
    network.ConfigureAll(config);
    for (uint16_t address : modems)
        network.AddModem(address);
    if (attached)
        network.SetAttached(*attached);
    if (anycast)
        network.SetAnycastResponder(*anycast);
    for (const auto& [a, b, rssi] : links)
        network.SetLink(a, b, rssi);
    for (uint16_t address : silentModems) {
        // Starts from the modem's present configuration so that only the silent flag differs and
        // the shared options stay in force.
        TSimModemConfig quiet = network.GetConfig(address);
        quiet.silent = true;
        network.Configure(address, quiet);
    }
    // Profiles come before single values, so a --value replaces what the profile stored for that
    // ID, whichever was written first on the command line.
    for (const auto& [address, profile] : profiles)
        network.ApplyProfile(address, profile);
    for (const auto& [address, id, bytes] : values)
        network.SetValue(address, id, bytes);
    // Keeps the command-line order, which matters because the first rule that applies decides.
    for (const auto& rule : rules)
        network.AddFaultRule(rule);
    // After the values: what the modems hold now is what they were delivered with.
    if (!radioIds.empty())
        network.SetRadioIds(radioIds);
    program.radio = !radioIds.empty();
    for (uint16_t address : losingBroadcasts)
        network.LoseBroadcasts(address, true);
    // Called even when the option was not given, so this and the next line also switch the
    // behaviour off on a network that had it on.
    network.SetSilent(silent);
    network.SetNoRouteError(noRoute);
    for (const auto& fault : faults)
        network.InjectFault(fault);
    return true;
}

// Formats one request as a single line without a line end. SetValIdsInLog depends on the command
// name coming first and on the ID having a space before its label and after its value, so a change
// of the format has to be made in both.
std::string DescribeRequest(const TSimRequest& r)
{
    const char* name = r.command == kWyxCmdGetVal ? "GETVAL" : r.command == kWyxCmdSetVal ? "SETVAL" : "OTHER";
    char line[160];
    std::snprintf(line, sizeof line, "%s ReqID:%04X DAddr:%04X SAddr:%04X FType:%s ID:%s value bytes:%zu", name,
                  r.reqId, r.dAddr, r.sAddr, r.ftype ? "WAIT" : "IMMEDIATE", WyxIdToString(r.id).c_str(),
                  r.value.size());
    return line;
}

// Collects the IDs of all SETVAL requests in a log, each once and sorted as text. A file that
// cannot be opened gives an empty set, the same as a log without SETVALs.
std::set<std::string> SetValIdsInLog(const std::string& logFile)
{
    std::set<std::string> ids;
    std::ifstream log(logFile);
    // The leading space matters: without it the search would stop at the ID: inside ReqID:, which
    // comes earlier in the line.
    const std::string marker = " ID:";
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find(marker);
        if (line.find("wyxsim: SETVAL ") != 0 || at == std::string::npos)
            continue;
        const size_t from = at + marker.size();
        // If no space follows, find returns npos and the length becomes huge, which substr cuts to
        // the rest of the line.
        ids.insert(line.substr(from, line.find(' ', from) - from));
    }
    return ids;
}

}  // namespace wyx::sim
