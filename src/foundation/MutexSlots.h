#pragma once
// Process-wide table of 20 mutex slots shared by the trace library and the serial device layer.

#include <cstdint>
#include <string_view>

namespace wyx {

constexpr int kMutexSlotCount = 20;

// Creates a mutex in the first free slot; its index goes to slot (0 on failure). The name is
// kept for diagnostics only: mutexes are process-local here. False when every slot is taken.
bool MutexSlotCreate(std::string_view name, uint16_t& slot);
// Waits without time-out; recursive for the owning thread. False for an empty or bad slot.
bool MutexSlotLock(uint16_t slot);
bool MutexSlotUnlock(uint16_t slot);
// Frees the slot; true when it was empty or the close succeeded.
bool MutexSlotClose(uint16_t slot);

}  // namespace wyx
