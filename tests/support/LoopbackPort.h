#pragma once
// A free TCP port on the loopback address, for tests that start servers side by side.

#include <cstdint>

namespace wyx::sim {

// Asks the kernel for a port that is free now; 0 when none could be had.
uint16_t FreeLoopbackPort();

}  // namespace wyx::sim
