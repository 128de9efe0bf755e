#pragma once
// ID definitions built by hand, for tests that must not depend on the shipped ID file.

#include <memory>

#include "foundation/ZorvaWyxBase.h"

namespace wyx::test {

// Adds one definition to base and returns it, for choices or an editor kind to be added.
inline TZorvaWyxValue* AddTestDefinition(TZorvaWyxBase& base, const char* idText, const char* name, int type,
                                         bool readable, bool writable)
{
    auto value = std::make_unique<TZorvaWyxValue>(idText);
    value->SetDescription(name);
    value->SetValueType(type);
    value->Readable = readable;
    value->Writable = writable;
    base.Values.push_back(std::move(value));
    return base.Values.back().get();
}

}  // namespace wyx::test
