#include "protocol/MTextTrans.h"

#include <chrono>
#include <thread>

#include "foundation/WellKnownIds.h"
#include "foundation/WYXIds.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXParameter.h"

namespace wyx {

namespace {

// The server reads one line per command and splits it into quoted words: a value must not end
// the line or close its quotes early.
void CheckValueText(const std::string& value)
{
    for (unsigned char c : value)
        if (c < 0x20 || c == '"' || c == 0x7F)
            throw Exception("The value cannot be sent as a text command: it holds a line break, a "
                            "control character or a double quote");
    // The server's word parser takes a word that begins with "-" and is no negative integer for a
    // switch, quoted or not: the set command would lose its value.
    if (!value.empty() && value[0] == '-' && StrToIntDef(value, 0) >= 0)
        throw Exception("A value that begins with \"-\" and is no negative number cannot be sent as a "
                        "text command: the server would take it for a switch");
}

// The server refuses a value whose text does not convert for the ID; so do we, before sending
// anything, with the same message.
void CheckConvertible(uint16_t id, const std::string& value)
{
    TWYXParameter parameter;
    parameter.SetID(id);
    if (!parameter.SetValue(value))
        throw Exception(parameter.RefusalText(value));
}

std::string ValueOf(const std::string& line)
{
    return line.size() > 6 ? line.substr(6) : std::string();
}

}  // namespace

bool TMTextTrans::IsValueLine(const std::string& line)
{
    return line.compare(0, 5, "value") == 0 && (line.size() == 5 || line[5] == ' ');
}

void TMTextTrans::ThrowForAnswer(const std::string& line)
{
    if (line.empty())
        throw NoResponseException(kNoResponseText);
    if (line.compare(0, 5, "error") == 0)
        throw ErrorResponseException(kErrorResponseText + line);
    throw UnexpectedResponseException(kUnexpectedResponseText + line);
}

std::string TMTextTrans::GetAddressSwitches(uint16_t address) const
{
    if (owner_->ConnectionMode != cmThroughNetwork)
        return " ";
    const unsigned source = address != 0 ? owner_->OwnAddress : 0;
    std::string s = " -d" + std::to_string(address) + " -s" + std::to_string(source) + " ";
    if (owner_->Online)
        s += "-w ";
    return s;
}

std::string TMTextTrans::GetCommand(uint16_t address, uint16_t id) const
{
    return "wyx get" + GetAddressSwitches(address) + WyxIdToString(id);
}

std::string TMTextTrans::SetCommand(uint16_t address, uint16_t id, const std::string& value, bool send) const
{
    CheckValueText(value);
    return std::string(send ? "wyx set " : "wyx set") + GetAddressSwitches(address) + WyxIdToString(id) +
           " \"" + value + "\"";
}

void TMTextTrans::Prepare()
{
    Log("Preparing TEXT mode communication");
    std::string answer = owner_->OpenPort();
    if (answer.compare(0, 6, "opened") == 0)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    answer = owner_->OpenPort();
    if (answer.compare(0, 6, "opened") == 0)
        return;
    // The first open's answer came after we had stopped waiting for it: the session has our port
    // open, and the late answer went with the prompt that the second command waited for.
    if (answer.compare(0, 6, "error3") == 0)
        return;
    throw Exception(answer);
}

std::string TMTextTrans::GetValue(uint16_t address, uint16_t id)
{
    owner_->SendCommand(GetCommand(address, id));
    const std::string line = owner_->ReadTextLine(IsCryptoKeyId(id));
    if (IsValueLine(line))
        return ValueOf(line);
    ThrowForAnswer(line);
}

void TMTextTrans::SendSetCommand(uint16_t address, uint16_t id, const std::string& value, bool send)
{
    const std::string command = SetCommand(address, id, value, send);
    CheckConvertible(id, value);
    const bool key = IsCryptoKeyId(id);
    owner_->SendCommand(command, key ? SetCommand(address, id, kMaskedValueText, send) : std::string());
}

std::string TMTextTrans::SetValue(uint16_t address, uint16_t id, const std::string& value)
{
    SendSetCommand(address, id, value, false);
    const bool key = IsCryptoKeyId(id);
    const std::string line = owner_->ReadTextLine(key);
    if (IsValueLine(line))
        return ValueOf(line);
    owner_->ReadTextLine(key);
    ThrowForAnswer(line);
}

void TMTextTrans::SendValue(uint16_t address, uint16_t id, const std::string& value)
{
    SendSetCommand(address, id, value, true);
    owner_->ReadTextLine(IsCryptoKeyId(id));
}

TWYXSourcedValue TMTextTrans::SetValueWithSource(uint16_t, uint16_t, const std::string&)
{
    throw Exception("Not possible in TextTrans");
}

TWYXSourcedValue TMTextTrans::GetValueWithSource(uint16_t, uint16_t)
{
    throw Exception("Not possible in TextTrans");
}

TdWYXValues TMTextTrans::GetAllValues(uint16_t address, bool startOnly)
{
    owner_->SendCommand("wyx getall -q" + GetAddressSwitches(address));
    bool end = false;
    GetNextValue(end);
    TdWYXValues list;
    if (startOnly)
        return list;
    while (!end)
        list.push_back(GetNextValue(end));
    return list;
}

TWYXValue TMTextTrans::GetNextValue(bool& end)
{
    const std::string line = owner_->ReadTextLine();
    if (line.empty()) {
        end = true;
        return TWYXValue(0xFFFF, std::string());
    }
    const size_t blank = line.find(' ');
    const std::string idText = blank == std::string::npos ? line : line.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    uint16_t id = 0;
    try {
        id = StringToWyxId(idText);
    } catch (const Exception&) {
        id = 0;
    }
    if (id == kIdListEnd)
        end = true;
    return TWYXValue(id, value);
}

}  // namespace wyx
