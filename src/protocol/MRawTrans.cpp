/*
 * Turns each value request into one binary packet, sends it through the owning comm module and
 * takes the next packet that is no acknowledgement as the answer. The single get and set calls
 * share Exchange, which checks that the answer fits the request, while SendValue sends without
 * reading. GetAllValues starts a listing and then reads it to its end, or leaves that to repeated
 * GetNextValue calls. Request IDs, addresses and the connection belong to the owner; Prepare must
 * have put a serial-port server into raw mode before packets are exchanged.
 */
#include "protocol/MRawTrans.h"

#include "foundation/WellKnownIds.h"
#include "foundation/WYXIds.h"
#include "platform/Exception.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXResponseExceptions.h"

namespace wyx {

namespace {

bool IsValueOf(const TWYXPacket& p, uint16_t id)
{
    return p.GetCommand() == kWyxCmdValue && p.GetParameter() && p.GetParameter()->GetID() == id;
}

}  // namespace

std::unique_ptr<TWYXPacket> TMRawTrans::BuildPacket(uint8_t command, uint16_t address, uint16_t id,
                                                    const std::string& value)
{
    auto p = std::make_unique<TWYXPacket>();
    p->SetCommand(command);
    p->SetID(id);
    const bool addressed = owner_->ConnectionMode == cmThroughNetwork;
    p->SetDAddr(addressed ? address : 0);
    // With own address 1, a request to 5 carries destination 5 and source 1; a request to 0
    // carries 0 in both, as does every request outside network mode.
    p->SetSAddr(addressed && address != 0 ? owner_->OwnAddress : 0);
    // Request IDs advance by 2, which leaves the number between for the answer: request 100 is
    // answered with 101, and the next request is 102.
    p->SetReqID(owner_->NextRequestID());
    // A text that does not convert leaves fallback bytes that must never reach a modem.
    if (command == kWyxCmdSetVal && !p->GetParameter()->SetValue(value))
        throw Exception(p->GetParameter()->RefusalText(value));
    p->FType = owner_->Online ? 1 : 0;
    return p;
}

void TMRawTrans::Prepare()
{
    Log("Preparing RAW mode communication");
    // OpenPort answers "RAW" for a raw port, which the "opened" check below would reject.
    if (owner_->ConnectionStyle == csRawPort)
        return;
    const std::string answer = owner_->OpenPort();
    if (answer.compare(0, 6, "opened") == 0) {
        owner_->SendCommand("mode raw");
        const std::string line = owner_->ReadTextLine();
        if (line.compare(0, 3, "RAW") == 0)
            return;
        throw Exception(line);
    }
    Log("Open command failed:" + answer);
    throw Exception(answer);
}

TWYXSourcedValue TMRawTrans::Exchange(uint8_t command, uint16_t address, uint16_t id,
                                      const std::string& value, bool isSet)
{
    const std::unique_ptr<TWYXPacket> request = BuildPacket(command, address, id, value);
    std::unique_ptr<TWYXPacket> reply;
    if (isSet) {
        owner_->SendPacket(request.get());
        reply = owner_->ReceiveNonAckPacket();
    } else {
        // A get reports a failed send as a missing answer, so it ends in NoResponseException; a
        // set lets the send's own exception through.
        try {
            owner_->SendPacket(request.get());
            reply = owner_->ReceiveNonAckPacket();
        } catch (const std::exception&) {
            reply.reset();
        }
    }
    if (!reply)
        throw NoResponseException("Timeout");
    // A set of kIdSetAnswer is answered with a value of kIdRssi, not with its own ID.
    const uint16_t expected = isSet && id == kIdSetAnswer ? kIdRssi : id;
    // A mismatch is only logged, and the answer still counts if its value ID fits. The cast keeps
    // the sum in 16 bits, so 0xFFFF expects 0.
    if (isSet && reply->GetReqID() != static_cast<uint16_t>(request->GetReqID() + 1))
        Log("Warning request id of received value didn't conform with the request!");
    if (!IsValueOf(*reply, expected))
        throw Exception(kNotExpectedPacketText + reply->ToString());
    return {reply->GetSAddr(), reply->GetParameter()->GetValue()};
}

std::string TMRawTrans::SetValue(uint16_t address, uint16_t id, const std::string& value)
{
    return Exchange(kWyxCmdSetVal, address, id, value, true).second;
}

TWYXSourcedValue TMRawTrans::SetValueWithSource(uint16_t address, uint16_t id, const std::string& value)
{
    return Exchange(kWyxCmdSetVal, address, id, value, true);
}

std::string TMRawTrans::GetValue(uint16_t address, uint16_t id)
{
    return Exchange(kWyxCmdGetVal, address, id, {}, false).second;
}

TWYXSourcedValue TMRawTrans::GetValueWithSource(uint16_t address, uint16_t id)
{
    return Exchange(kWyxCmdGetVal, address, id, {}, false);
}

void TMRawTrans::SendValue(uint16_t address, uint16_t id, const std::string& value)
{
    // The answer stays unread; ReceiveNonAckPacket later recognises it by its request ID and drops
    // it.
    const std::unique_ptr<TWYXPacket> request = BuildPacket(kWyxCmdSetVal, address, id, value);
    owner_->SendPacket(request.get());
}

TdWYXValues TMRawTrans::GetAllValues(uint16_t address, bool startOnly)
{
    const std::unique_ptr<TWYXPacket> request = BuildPacket(kWyxCmdSetVal, address, kIdAllValues, "True");
    std::unique_ptr<TWYXPacket> reply;
    try {
        owner_->SendPacket(request.get());
        reply = owner_->ReceiveNonAckPacket();
    } catch (const std::exception&) {
        reply.reset();
    }
    TdWYXValues list;
    // The first answer has been consumed but is not checked here; the values that follow are left
    // for GetNextValue.
    if (startOnly)
        return list;
    if (!reply)
        throw NoResponseException("Timeout");
    if (reply->GetCommand() != kWyxCmdValue || !reply->GetParameter() ||
        reply->GetParameter()->GetValue() != "True")
        throw Exception(kNotExpectedPacketText + reply->ToString());
    for (;;) {
        const std::unique_ptr<TWYXPacket> p = owner_->ReceiveNonAckPacket();
        // A time-out ends the list like the end marker does, and the values received so far are
        // returned.
        if (!p)
            break;
        const TWYXParameter* param = p->GetParameter();
        const uint16_t pid = param ? param->GetID() : p->GetID();
        // The end marker is itself added to the list before the loop stops.
        list.emplace_back(pid, param ? p->GetParameter()->GetValue() : std::string());
        if (pid == kIdListEnd)
            break;
    }
    return list;
}

TWYXValue TMRawTrans::GetNextValue(bool& end)
{
    const std::unique_ptr<TWYXPacket> p = owner_->ReceiveNonAckPacket();
    TWYXValue value;
    if (p && p->GetCommand() == kWyxCmdValue && p->GetParameter())
        value = TWYXValue(p->GetParameter()->GetID(), p->GetParameter()->GetValue());
    const uint16_t pid = p ? (p->GetParameter() ? p->GetParameter()->GetID() : p->GetID()) : 0;
    // A packet that is no value yields a default TWYXValue without ending the listing, unless its
    // ID is kIdListEnd.
    end = !p || pid == kIdListEnd;
    return value;
}

}  // namespace wyx
