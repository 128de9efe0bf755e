#pragma once
// ID definitions the protocol tests run against: one ID per value type (group 8, number 100 +
// the type) and the IDs whose conversions are special. They replace the registry's definitions
// once per test process, so these tests do not depend on the shipped ID file.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "foundation/ZorvaWyxBase.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::test {

constexpr uint16_t TypeId(int type)
{
    return static_cast<uint16_t>(0x8000 + 100 + type);
}

constexpr uint16_t kChoiceId = 0x1100;    // 1.256: UINT8 with Off = 0, On = 1
constexpr uint16_t kStringId = 0x1101;    // 1.257: STRING
constexpr uint16_t kDiagId = 0x1038;      // 1.56: DIAGNOSTICS MESSAGE 1
constexpr uint16_t kKeyId = 0x11AA;       // 1.426: MIXED STRING, encryption key
constexpr uint16_t kUndefinedId = 0x7777; // 7.1911: not defined

inline TZorvaWyxValue& AddDefinition(TZorvaWyxBase& base, uint16_t id, int type, const std::string& name)
{
    auto v = std::make_unique<TZorvaWyxValue>(WyxIdToString(id));
    v->SetValueType(type);
    v->SetDescription(name);
    v->Readable = 1;
    v->Writable = 1;
    base.Values.push_back(std::move(v));
    return *base.Values.back();
}

inline void InstallTestDefinitions()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto base = std::make_unique<TZorvaWyxBase>();
    for (int type = 0; type < kWyxValueTypeCount; ++type)
        AddDefinition(*base, TypeId(type), type, "Type " + ValueTypeName(type));
    TZorvaWyxValue& choice = AddDefinition(*base, kChoiceId, vtUInt8, "Radio Power Switch");
    choice.AddStaticChoice("Off", "0");
    choice.AddStaticChoice("On", "1");
    AddDefinition(*base, kStringId, vtString, "Modem Name");
    AddDefinition(*base, kDiagId, vtDiagnosticsMessage1, "Diagnostics Message");
    AddDefinition(*base, kIdRssi, vtRssiRecordType2, "Link RSSI");
    AddDefinition(*base, kIdVoltage, vtUInt16, "Supply Voltage");
    AddDefinition(*base, kIdAlarmBits, vtAlarmBits1, "Alarm Status");
    AddDefinition(*base, kIdRadioStatus, vtMixedString, "Combined Diagnostics");
    AddDefinition(*base, kKeyId, vtMixedString, "Radio Encryption Key").EditorKind = ekCrypto;
    TWYXIdentifiers::UseDefinitions(std::move(base));
}

}  // namespace wyx::test
