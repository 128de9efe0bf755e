#pragma once
// A WYX ID with a value text, and an ordered list of them (lists of IDs, read or edited values).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wyx {

class TWYXValue {
public:
    TWYXValue() = default;
    TWYXValue(uint16_t id, std::string text) : Value(std::move(text)), ID(id) {}

    bool operator==(const TWYXValue&) const = default;

    std::string Value;     // the value in its text form; empty when only the ID matters
    uint16_t ID = 0xFFFF;  // the WYX ID
};

// Appended in order; the same ID may occur more than once.
using TdWYXValues = std::vector<TWYXValue>;

}  // namespace wyx
