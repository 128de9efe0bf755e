// deps: wyx_protocol wyx_foundation wyx_platform
// Converts arbitrary texts to values of every value type. A text that converts cleanly must give
// a value whose text converts back to the same bytes; a failed one must leave an error code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/WellKnownIds.h"
#include "foundation/ZorvaWyxBase.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXParameter.h"

namespace {

// Picks past the last value type index this table. Install defines each of these IDs except
// 0x7777, so that one is converted without a definition of its own.
const uint16_t kSpecialIds[] = {wyx::kIdFrequency, wyx::kIdRssi, wyx::kIdVoltage, wyx::kIdAlarmBits,
                                0x1038, wyx::kIdRadioStatus, 0x11AA, 0x7777};

// Only the frequency ID gets static choices, which gives the converter one value with named texts,
// "Off" for "0" and "On" for "1".
void Define(wyx::TZorvaWyxBase& base, uint16_t id, int type)
{
    auto v = std::make_unique<wyx::TZorvaWyxValue>(wyx::WyxIdToString(id));
    v->SetValueType(type);
    v->SetDescription("Fuzz " + wyx::WyxIdToString(id));
    if (id == wyx::kIdFrequency) {
        v->AddStaticChoice("Off", "0");
        v->AddStaticChoice("On", "1");
    }
    base.Values.push_back(std::move(v));
}

bool Install()
{
    auto base = std::make_unique<wyx::TZorvaWyxBase>();
    // Each type gets an ID of its own: type 3 becomes 0x8000 + 100 + 3 = 0x8067. The fuzz entry
    // point repeats this sum, so both must change together.
    for (int type = 0; type < wyx::kWyxValueTypeCount; ++type)
        Define(*base, static_cast<uint16_t>(0x8000 + 100 + type), type);
    Define(*base, wyx::kIdFrequency, wyx::vtUInt8);
    Define(*base, wyx::kIdRssi, wyx::vtRssiRecordType2);
    Define(*base, wyx::kIdVoltage, wyx::vtUInt16);
    Define(*base, wyx::kIdAlarmBits, wyx::vtAlarmBits1);
    Define(*base, 0x1038, wyx::vtDiagnosticsMessage1);
    Define(*base, wyx::kIdRadioStatus, wyx::vtMixedString);
    Define(*base, 0x11AA, wyx::vtMixedString);
    wyx::TWYXIdentifiers::UseDefinitions(std::move(base));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Install returns a value only so that this static can run it once, on the first input; later
    // inputs share the definitions.
    static const bool installed = Install();
    (void)installed;
    if (size < 1)
        return 0;
    // The first byte chooses the ID and the rest is the text. A pick equal to kWyxValueTypeCount
    // gives kSpecialIds[0], the frequency. One byte reaches every entry only while types and
    // special IDs together number at most 256.
    const unsigned pick = data[0] % (wyx::kWyxValueTypeCount + sizeof kSpecialIds / sizeof kSpecialIds[0]);
    const uint16_t id = pick < wyx::kWyxValueTypeCount ? static_cast<uint16_t>(0x8000 + 100 + pick)
                                                      : kSpecialIds[pick - wyx::kWyxValueTypeCount];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    wyx::TWYXParameter p;
    p.SetID(id);
    const bool ok = p.SetValue(text);
    // The return value and the error code must agree in both directions.
    if (ok != (p.GetErrorCode() == wyx::WYX_PARAM_NO_ERROR))
        std::abort();
    // Checked before the early return below, so a refused text must keep to the length limit as
    // well.
    if (p.GetValueBytes().size() > wyx::TWYXParameter::kMaxValueLength ||
        p.GetValueLength() != p.GetValueBytes().size())
        std::abort();
    (void)p.ToString();
    (void)p.GetNumericValue();
    if (!ok)
        return 0;
    const std::string shown = p.GetValue();
    if (p.GetErrorCode() != wyx::WYX_PARAM_NO_ERROR)
        return 0;  // stored, but its layout has no text form (for instance a short filter header)
    wyx::TWYXParameter back;
    back.SetID(id);
    // Bytes are compared, not texts, so the shown form may be spelled differently from the input.
    if (!back.SetValue(shown) || back.GetValueBytes() != p.GetValueBytes())
        std::abort();
    return 0;
}
