#pragma once
// A small set of ID definitions for the model's tests, installed in the process-wide registry.

#include <memory>

#include "TestDefinitions.h"
#include "foundation/ZorvaWyxBase.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::test {

// 0.2 block count, 0.3 and 0.4 supported-ID blocks; 1.5 and 1.7 plain numbers; 1.55 RSSI-like
// value; 1.256 frequency; 1.398 modem address; 1.769 modem name; 1.800 power with static choices
// "Off" 0, "Low" 1, "Mid" 2, "High" 3; 2.5 a write-only command.
inline void InstallModelTestIds()
{
    auto base = std::make_unique<TZorvaWyxBase>();
    auto add = [&](const char* idText, const char* name, int type, bool r, bool w) {
        return AddTestDefinition(*base, idText, name, type, r, w);
    };
    add("0.2", "Supported ID block count", vtUInt8, true, false);
    add("0.3", "Supported ID block 1", vtString, true, false);
    add("0.4", "Supported ID block 2", vtString, true, false);
    add("1.5", "Test value five", vtUInt16, true, true);
    add("1.7", "Test value seven", vtUInt16, true, true);
    add("1.55", "Received level", vtInt8, true, false);
    add("1.256", "Frequency", vtUInt32, true, true);
    add("1.398", "Modem address", vtUInt16, true, true);
    add("1.769", "Modem name", vtString, true, true);
    TZorvaWyxValue* power = add("1.800", "Transmit power", vtUInt8, true, true);
    power->EditorKind = ekStatic;
    power->AddStaticChoice("Off", "0");
    power->AddStaticChoice("Low", "1");
    power->AddStaticChoice("Mid", "2");
    power->AddStaticChoice("High", "3");
    add("2.5", "Reset modem", vtUInt8, false, true);
    TWYXIdentifiers::UseDefinitions(std::move(base));
}

}  // namespace wyx::test
