#pragma once
// The server log as the core sees it: the window implements it, tests record it.

#include <string>
#include <string_view>

namespace wyx {

class IServerLog {
public:
    virtual ~IServerLog() = default;
    // Callable from every thread.
    virtual void Log(const std::string& text) = 0;
    // Only when detailed logs are on.
    virtual void LogDetail(const std::string& text) = 0;
    // Whether LogDetail keeps its lines now: a caller asks before building a detail line, so that
    // a line that nobody will read costs nothing. Callable from every thread.
    virtual bool DetailOn() const { return true; }
};

// Installs the process's server log (null: lines are dropped). Set it before sessions start and
// keep it alive until they have ended.
void SetServerLog(IServerLog* log);
void ServerLog(std::string_view text);
void ServerLogDetail(std::string_view text);
// True when a detail line would be kept: build the line only then.
bool ServerLogDetailOn();

}  // namespace wyx
