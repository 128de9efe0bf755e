#pragma once
// The two ID lookups of the wyx text command: an ID from its text or definition name, and the
// definitions whose names contain a text.

#include <string_view>
#include <vector>

#include "protocol/WYXIdentifiers.h"

namespace wyx {

// "1.650" as an ID; a text that is no ID (or gives 0 or 0xFFFF) is looked up as a definition name
// without regard to case; 0xFFFF when it is neither. ID 0.0 cannot be given by number.
WyxId GetIDFromText(std::string_view text);

// Copies of the definitions whose lower-case name contains the lower-case text, in registry order.
// An empty text matches nothing.
std::vector<_WyxParameterInfo> FindDefinitionsContaining(std::string_view text);

}  // namespace wyx
