#pragma once
// A small ID definition set for the packet fuzz targets: two defined IDs; every other ID is
// unknown, which the codec must handle too.

#include <memory>
#include <utility>

#include "foundation/WYXIds.h"
#include "foundation/ZorvaWyxBase.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

inline bool InstallFuzzDefinitions()
{
    auto base = std::make_unique<TZorvaWyxBase>();
    const std::pair<const char*, int> ids[] = {{"1.256", vtUInt8}, {"1.257", vtString}};
    for (const auto& [text, type] : ids) {
        auto v = std::make_unique<TZorvaWyxValue>(text);
        v->SetValueType(type);
        v->SetDescription(text);
        base->Values.push_back(std::move(v));
    }
    TWYXIdentifiers::UseDefinitions(std::move(base));
    return true;
}

}  // namespace wyx
