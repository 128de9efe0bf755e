#pragma once
// Debug output turned on for one scope, as WYX_DEBUG=1 turns it on for a program, and then set
// back as it was: for tests that read the debug lines.

#include "foundation/DebugLog.h"

namespace wyx::test {

class TDebugOutputOn {
public:
    TDebugOutputOn() : wasOn_(TrafficDebugEnabled()) { SetTrafficDebug(true); }
    ~TDebugOutputOn() { SetTrafficDebug(wasOn_); }
    TDebugOutputOn(const TDebugOutputOn&) = delete;
    TDebugOutputOn& operator=(const TDebugOutputOn&) = delete;

private:
    bool wasOn_;
};

}  // namespace wyx::test
