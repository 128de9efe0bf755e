#pragma once
// A free TCP port on the loopback address, for tests that start servers side by side.

#include <cstdint>

namespace wyx::sim {

// Asks the kernel for a port that is free now; 0 when none could be had.
uint16_t FreeLoopbackPort();

// A port that is free now, picked at random below the kernel's ephemeral range (20000-32000):
// ports handed out by bind(0) can be handed out again to a test running in parallel before its
// server binds them, these only when two tests pick the same one. FreeLoopbackPort when a hundred
// picks were all taken.
uint16_t PortOutsideTheEphemeralRange();

}  // namespace wyx::sim
