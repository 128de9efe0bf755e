// The line of a monitoring result in the main log: nine TAB-separated fields (stamp, connection,
// network, address, modem, command, WYX ID, ID name, value), and reading it back.
#include <cstdio>

#include "foundation/DateStamp.h"
#include "foundation/Files.h"
#include "foundation/WellKnownIds.h"
#include "model/MLogEntry.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

namespace {

constexpr char kFieldSeparator = '\t';
constexpr int kValueField = 8;

std::string ReplaceLineBreaks(std::string line)
{
    size_t at = 0;
    while ((at = line.find("\r\n", at)) != std::string::npos)
        line.replace(at, 2, " ");
    return line;
}

// Everything after the index-th separator: the last field keeps the separators of its own.
std::string RestFrom(std::string_view text, char separator, int index)
{
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        at = text.find(separator, at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    return std::string(text.substr(at));
}

}  // namespace

std::string GetTextField(std::string_view text, char separator, int index)
{
    if (index < 0)
        return {};
    std::string_view field;
    for (int i = 0; i <= index; ++i) {
        const size_t at = text.find(separator);
        field = text.substr(0, at);
        text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    }
    return std::string(field);
}

std::string TMMLogEntry::ToLogLine() const
{
    char address[8];
    std::snprintf(address, sizeof address, "%hu", Target.Address);
    const std::string tab(1, kFieldSeparator);
    return ReplaceLineBreaks(FormatDateTimeStamp(Time) + tab + Connection + tab + Target.NetworkName + tab + address +
                             tab + Target.Name + tab +
                             TWYXIdentifiers::CommandToText(static_cast<char>(CommandType)) + tab +
                             WyxIdToString(WYXID) + tab + TWYXIdentifiers::GetName(WYXID) + tab + Value);
}

std::string TMMLogEntry::AppendToLogFile(const std::string& path) const
{
    const std::string line = ToLogLine();
    AppendLineToFile(path, line);
    return line;
}

bool TMMLogEntry::FromLogLine(std::string_view line)
{
    auto field = [line](int index) { return GetTextField(line, kFieldSeparator, index); };
    Time = ParseDateTimeStamp(field(0));
    if (Time == 0)
        return false;
    // Everything is read before anything is taken, so a damaged line changes nothing but Time.
    int32_t address = 0;
    if (!TryStrToInt(field(3), address) || address < 0 || address > 0xFFFF) {
        Time = 0;
        return false;
    }
    WyxId id = kWyxNoId;
    try {
        id = StringToWyxId(field(6));
    } catch (const EConvertError&) {
        Time = 0;
        return false;
    }
    Connection = field(1);
    Target.NetworkName = field(2);
    Target.Address = static_cast<uint16_t>(address);
    Target.Name = field(4);
    CommandType = TWYXIdentifiers::TextToCommand(field(5));
    WYXID = id;
    // A TAB inside the value is written as it is; the value runs to the end of the line.
    Value = RestFrom(line, kFieldSeparator, kValueField);

    if (WYXID == kIdRssi && CommandType == kWyxCmdValue) {
        const size_t from = LowerCase(Value).find("from");
        const size_t start = from == std::string::npos ? 3 : from + 4;
        const int32_t partner = start < Value.size() ? StrToIntDef(Value.substr(start), -1) : -1;
        if (partner != -1) {
            LinkAddress = std::to_string(partner);
            Partner.Address = static_cast<uint16_t>(partner);
        }
    }
    return true;
}

}  // namespace wyx
