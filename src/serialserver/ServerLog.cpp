/*
 * Passes log text to the one installed sink; each call loads the atomic pointer once, so the null
 * test and the call use the same object.
 */
#include "serialserver/ServerLog.h"

#include <atomic>

namespace wyx {

namespace {
std::atomic<IServerLog*> g_log{nullptr};
}

void SetServerLog(IServerLog* log)
{
    g_log.store(log);
}

void ServerLog(std::string_view text)
{
    if (IServerLog* log = g_log.load())
        log->Log(std::string(text));
}

bool ServerLogDetailOn()
{
    IServerLog* log = g_log.load();
    return log != nullptr && log->DetailOn();
}

void ServerLogDetail(std::string_view text)
{
    if (IServerLog* log = g_log.load())
        log->LogDetail(std::string(text));
}

}  // namespace wyx
