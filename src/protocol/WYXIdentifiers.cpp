// The identifier registry over the loaded ID definitions.

#include "protocol/WYXIdentifiers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "foundation/ZorvaWyxBase.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

struct CommandName {
    char command;
    const char* name;
};

constexpr CommandName kCommandNames[] = {
    {'"', "ACK"}, {'+', "ERROR"}, {':', "GETVAL"}, {'E', "SETVAL"}, {'M', "VALUE"}, {'N', "ANYCAST"},
};

struct UnitOfId {
    WyxId id;
    const char* unit;
};

constexpr UnitOfId kUnits[] = {
    {4128, "C"},   {4178, "C"},   {4179, "C"},   {4129, "V"},   {4176, "V"},  {4177, "V"},
    {4151, "dBm"}, {4207, "dBm"}, {4208, "dBm"}, {4233, "mW"},  {12282, "dB"},
};

_WyxParameterInfo MakeUnknownName()
{
    _WyxParameterInfo info;
    info.SetName(TWYXIdentifiers::kUnknownIdName);
    return info;
}

}  // namespace

void _WyxParameterInfo::SetName(std::string_view text)
{
    const size_t length = std::min(text.size(), sizeof name - 1);
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
}

// The lookups that need no definitions. The rest of the registry follows with the reader of the
// ID definition file.

const _WyxParameterInfo& TWYXIdentifiers::UnknownName()
{
    static const _WyxParameterInfo unknown = MakeUnknownName();
    return unknown;
}

_WyxParameterInfo TWYXIdentifiers::MakeDefinition(const TZorvaWyxValue* definition)
{
    _WyxParameterInfo info;
    if (!definition)
        return info;
    info.SetName(definition->Description);
    info.id = definition->GetID();
    info.readable = definition->Readable;
    info.writable = definition->Writable;
    info.valueType = definition->ValueType;
    info.kind = definition->EditorKind;
    return info;
}

std::string TWYXIdentifiers::GetUnit(WyxId id)
{
    for (const UnitOfId& entry : kUnits) {
        if (entry.id == id)
            return entry.unit;
    }
    return std::string();
}

std::string TWYXIdentifiers::CommandToText(char command)
{
    for (const CommandName& entry : kCommandNames) {
        if (entry.command == command)
            return entry.name;
    }
    return "UNKNOWN";
}

char TWYXIdentifiers::TextToCommand(std::string_view text)
{
    for (const CommandName& entry : kCommandNames) {
        if (text == entry.name)
            return entry.command;
    }
    return 0;
}

}  // namespace wyx
