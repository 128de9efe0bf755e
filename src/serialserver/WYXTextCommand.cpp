// The wyx text command of the command port: requests built from its words, sent one after the
// other under the holder lock, and each answer written to the client as a reply line.

#include <mutex>

#include "foundation/HexEscape.h"
#include "foundation/WellKnownIds.h"
#include "foundation/WYXIds.h"
#include "platform/Exception.h"
#include "platform/TcpServer.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXProtocol.h"
#include "serialserver/CommPortHolder.h"
#include "serialserver/CommPortMuxer.h"
#include "serialserver/SerialDevice.h"
#include "serialserver/ServerLog.h"
#include "serialserver/TextCommandParser.h"
#include "serialserver/WYXIdentifierLookups.h"

namespace wyx {

namespace {

// Gives an empty string past the last word, so callers can compare the result with a command name
// without checking the word count first.
std::string Word(const TTextCommandParser& parser, size_t index)
{
    return index < parser.Words.size() ? parser.Words[index] : std::string();
}

// Sets what the requests of one command share; the caller adds the command and the ID. The casts
// to 16 bits depend on BuildPackets having refused bad address switches beforehand.
std::unique_ptr<TWYXPacket> NewRequest(const TTextCommandParser& parser)
{
    auto packet = std::make_unique<TWYXPacket>();
    packet->SetReqID(NewTextRequestId());
    packet->SetDAddr(static_cast<uint16_t>(ParseAddressSwitch("-d", parser.Switches)));
    packet->SetSAddr(static_cast<uint16_t>(ParseAddressSwitch("-s", parser.Switches)));
    packet->FType = parser.HasSwitch("-w") ? 1 : 0;
    return packet;
}

}  // namespace

// Returns the error line for the client, or an empty string. Empty does not promise that there is
// something to send: with fewer than two words, or an info text that matches no definition, the
// list stays empty too, and ExecuteTextCommand reports that case itself.
std::string TCommPortMuxer::BuildPackets(std::vector<std::unique_ptr<TWYXPacket>>& requests,
                                         const TTextCommandParser& parser)
{
    requests.clear();
    if (parser.Words.size() < 2)
        return {};
    const std::string command = parser.Words[1];
    // Must come before the first NewRequest, whose cast to uint16_t would turn an address of 65536
    // into 0.
    const std::string badSwitch = FindBadAddressSwitch(parser.Switches);
    if (!badSwitch.empty())
        return "error Invalid address switch " + badSwitch + " (an address is a number from 0 to 65535)";
    try {
        if (command == "info") {
            if (parser.Words.size() < 3)
                return "error Wrong number of parameters for wyx command";
            // One text can match several definitions, so info queues a separate request for each
            // match.
            for (const _WyxParameterInfo& info : FindDefinitionsContaining(parser.Words[2])) {
                auto packet = NewRequest(parser);
                packet->SetCommand(kWyxCmdGetVal);
                packet->SetID(info.id);
                requests.push_back(std::move(packet));
            }
        } else if (command == "get" || command == "set") {
            auto packet = NewRequest(parser);
            if (parser.Words.size() < 3)
                return "error Wrong number of parameters for wyx command";
            const WyxId id = GetIDFromText(parser.Words[2]);
            if (id == kWyxNoId)
                return "error Invalid WYX ID or value name";
            packet->SetID(id);
            if (command == "set") {
                packet->SetCommand(kWyxCmdSetVal);
                packet->SetID(id);
                // Exactly four words: a value that the parser splits in two is refused here
                // instead of being sent cut short.
                if (parser.Words.size() != 4)
                    return "error Wrong number of parameters for wyx set command";
                // Never send the fallback bytes of a text that does not convert.
                TWYXParameter& parameter = *packet->GetParameter();
                // The packet has not joined the list yet, so a refused value leaves the list empty
                // and the packet is freed on return.
                if (!parameter.SetValue(parser.Words[3]))
                    return "error " + parameter.RefusalText(parser.Words[3]);
            } else {
                packet->SetCommand(kWyxCmdGetVal);
            }
            requests.push_back(std::move(packet));
        } else if (command == "getall" || command == "list") {
            // Both commands send the same request, a set of kIdAllValues. They differ only in the
            // lines that FormatResponse later writes for the answers.
            auto packet = NewRequest(parser);
            packet->SetCommand(kWyxCmdSetVal);
            packet->SetID(kIdAllValues);
            requests.push_back(std::move(packet));
        } else {
            return "error Unknown WYX command " + command;
        }
    } catch (const Exception& e) {
        // Some info requests may be queued already. The exception text becomes the reply line, and
        // even if it were empty, the cleared list would keep the caller from sending half a batch.
        requests.clear();
        return e.what();
    }
    return {};
}

// The line depends on the answer's command and also on the word the client typed, because one
// VALUE packet reads "value 12" for get but the ID followed by 12 for getall. An empty result
// means that Exchange writes no line.
std::string TCommPortMuxer::FormatResponse(TWYXPacket& answer, const TTextCommandParser& parser)
{
    const std::string w1 = Word(parser, 1);
    TWYXParameter* parameter = answer.GetParameter();
    switch (answer.Command) {
    case kWyxCmdValue: {
        const std::string idText = WyxIdToString(parameter->GetID());
        if (w1 == "getall")
            return idText + " " + parameter->GetValue();
        if (w1 == "list" || w1 == "info") {
            // The definition supplies only the access letters; the name, type and value come from
            // the answer itself. With neither flag set the letters stay empty and two spaces stand
            // before VALUE.
            const _WyxParameterInfo info = TWYXIdentifiers::GetDefinitionByID(parameter->GetID());
            std::string access;
            if (info.readable && info.writable)
                access = "RW";
            else if (info.readable)
                access = "R";
            else if (info.writable)
                access = "W";
            return idText + " \"" + parameter->GetName() + "\" \"" + parameter->GetValueTypeName() + "\" " + access +
                   " VALUE: \"" + parameter->GetValue() + "\" ";
        }
        return "value " + parameter->GetValue();
    }
    case kWyxCmdAck:
        if (parser.HasSwitch("-a"))
            return "ack " + answer.ToString();
        return {};
    case kWyxCmdError:
        // An info command may ask for many IDs, so one that answers with an error is left out of
        // the listing without a line.
        if (w1 == "info")
            return {};
        return "error Modem returned WYX Error: " + TWYXPacket::GetWyxErrorText(answer.GetErrorCode());
    default:
        return {};
    }
}

void TCommPortMuxer::ExecuteTextCommand(const std::string& text, bool /*showAck*/)
{
    // Held until the last answer is in, so that nobody else who takes this lock can put a request
    // between ours and its reply.
    const auto lock = holder_.Lock();
    try {
        TTextCommandParser parser(text);
        std::vector<std::unique_ptr<TWYXPacket>> requests;
        const std::string error = BuildPackets(requests, parser);
        if (!error.empty()) {
            connection_->WriteLn(error);
            return;
        }
        if (requests.empty()) {
            connection_->WriteLn("error No packets to send");
            return;
        }
        TSerialPort& port = *holder_->GetPort();
        if (!PortReady(port)) {
            connection_->WriteLnLater(NoDeviceLine());
            return;
        }
        port.Read(0);
        for (const auto& request : requests) {
            // Exchange returns false only for a lost device. After a timeout or an error answer it
            // returns true, so the remaining requests of an info command are still sent.
            if (!connection_->CanAnswer() || !Exchange(parser, *request))
                return;
        }
    } catch (...) {
        // The command ends without a reply line (the client left, or the port failed).
        ServerLogDetail(portName_ + " command ended: " + CurrentExceptionText());
    }
}

// Sends one request, then describes to AwaitAnswers through callbacks which answers belong to it,
// what to do with them and when to stop. The callbacks capture locals of this method by reference,
// so the rule must not be used after it returns.
bool TCommPortMuxer::Exchange(const TTextCommandParser& parser, const TWYXPacket& request)
{
    TSerialPort& port = *holder_->GetPort();
    const std::string w1 = Word(parser, 1);
    const bool stream = w1 == "getall" || w1 == "list";
    const int32_t timeoutMs = reassembler_->GetTimeout();

    bool lost = false;
    // Shared by a failed write and the rule's own loss callback, so the client reads the same line
    // in both cases. The flag carries a loss noticed inside AwaitAnswers out to the return value.
    const auto loseDevice = [&] {
        LoseDevice(port);
        connection_->WriteLnLater(NoDeviceLine());
        lost = true;
    };
    if (port.Write(request.GetData()) != kDevOk) {
        loseDevice();
        return false;
    }
    if (ServerLogDetailOn())
        ServerLogDetail(portName_ + " SENT WYX DATA: " + PacketBytesForLog(request, emAllBytes));
    ServerLog("Send WYX: " + request.ToString());

    TAnswerRule rule;
    // An answer carries the request's ID plus one. The cast keeps the sum within 16 bits, so a
    // request with ID 65535 expects its answer under 0.
    rule.answerId = static_cast<uint16_t>(request.GetReqID() + 1);
    rule.read = [&](size_t count, int result) {
        if (!ServerLogDetailOn())
            return;
        // Only the count: the bytes may carry an encryption key, and every packet they form is
        // logged with such values hidden.
        ServerLogDetail(portName_ + " GOT WYX DATA: " + std::to_string(count) + " bytes");
        // An incomplete packet is normal while bytes are still arriving, so it is not logged as an
        // error.
        if (result != WYX_SETDATA_OK && result != WYX_SETDATA_INCOMPLETE)
            ServerLogDetail("Error while adding packet to Serial Server buffer: " +
                            TWYXPacket::GetSetDataErrorText(result));
    };
    rule.deliver = [&](TWYXPacket& answer, bool) {
        // Held back until the exchange waits again or the session writes its prompt: the last
        // reply and the prompt then travel together.
        const std::string reply = FormatResponse(answer, parser);
        if (!reply.empty())
            connection_->WriteLnLater(reply);
        ServerLog(portName_ + " Got WYX Packet: " + answer.ToString());
        if (ServerLogDetailOn())
            ServerLogDetail(portName_ + " WYX Packet DATA: " + PacketBytesForLog(answer, emAllBytes));
        return true;
    };
    // A get, set or info request ends with its VALUE or ERROR; list and getall take VALUE lines up
    // to the list end or an ERROR. An ACK never ends an exchange.
    rule.ends = [&](const TWYXPacket& answer) {
        const bool isValue = answer.Command == kWyxCmdValue;
        if (isValue && !stream) {
            if (ServerLogDetailOn())
                ServerLogDetail(portName_ + "Not expecting more packets.");
            return true;
        }
        // A VALUE gets this far only for list and getall, since the branch above has already ended
        // the other commands.
        if (isValue && answer.GetParameter()->GetID() == kIdListEnd) {
            if (ServerLogDetailOn())
                ServerLogDetail(portName_ + " Received list end symbol " + WyxIdToString(kIdListEnd));
            return true;
        }
        return answer.Command == kWyxCmdError;
    };
    rule.other = [&](const TWYXPacket&, bool timedOut, int matched) {
        // The client gets this line only if the wait ran out with a match count of 0; in other
        // cases nothing is written here.
        if (timedOut && matched == 0) {
            ServerLogDetail("Modem timeout " + std::to_string(timeoutMs) + "ms exceed");
            connection_->WriteLn("error Modem timeout");
        }
    };
    rule.timedOut = [&](bool) {
        ServerLogDetail("Protocol timeout " + std::to_string(timeoutMs) + "ms exceed");
        connection_->WriteLn("error Timeout");
        return TTimeoutAction::HandleThenEnd;
    };
    rule.lost = loseDevice;
    AwaitAnswers(port, rule);
    return !lost;
}

}  // namespace wyx
