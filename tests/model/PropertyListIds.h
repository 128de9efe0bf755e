#pragma once
// ID definitions for the tests of the property grid's rows and of the encryption keys: one or a
// few IDs per category and access class, numbered routes, and the three key IDs.

#include <memory>

#include "TestDefinitions.h"
#include "foundation/ZorvaWyxBase.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::test {

inline void InstallPropertyListIds()
{
    auto base = std::make_unique<TZorvaWyxBase>();
    auto add = [&](const char* idText, const char* name, int type, bool r, bool w) {
        return AddTestDefinition(*base, idText, name, type, r, w);
    };
    add("0.5", "Hardware revision", vtString, true, false);           // Identifiers
    add("1.16", "Odd counter", vtUInt16, true, false);                // no category: Calibration
    add("1.33", "Supply voltage", vtUInt16, true, false);             // Counters
    add("1.256", "Frequency", vtUInt32, true, true);                  // Radio Settings
    add("1.398", "Modem address", vtUInt16, true, true);              // Protocol & Network
    add("1.400", "Route count", vtUInt16, true, true);
    add("1.426", "Radio Encryption Key", vtMixedString, false, true)->EditorKind = ekCrypto;
    add("1.427", "Aux Encryption Key", vtMixedString, false, true)->EditorKind = ekCrypto;
    add("1.429", "Key Material Hash", vtMixedString, true, true)->EditorKind = ekCrypto;
    TZorvaWyxValue* port = add("1.512", "Port 1 function", vtUInt8, true, true);  // Port Settings
    port->EditorKind = ekStatic;
    port->AddStaticChoice("Data", "0");
    port->AddStaticChoice("Diagnostics", "1");
    add("1.769", "Modem name", vtString, true, true);                 // Diagnostics Settings
    add("1.2048", "Source Route 001", vtString, true, true);          // Routing Tables
    add("1.2051", "Source Route 004", vtString, true, true);
    add("1.2052", "Source Route 005", vtString, true, true);
    add("1.3090", "Reset", vtBoolean, false, true);                   // Commands
    add("2.5", "Reset modem", vtUInt8, false, true);                  // never listed
    add("5.261", "Maintenance level", vtUInt8, true, true);           // maintenance
    add("9.652", "Serial number", vtString, true, false);             // factory
    TWYXIdentifiers::UseDefinitions(std::move(base));
}

}  // namespace wyx::test
