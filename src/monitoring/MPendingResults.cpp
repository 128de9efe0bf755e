/*
 * Collects results from several threads under one lock and hands them out in one swap, while
 * WaitForCount sleeps on added_, which Add signals.
 */
#include "monitoring/MPendingResults.h"

namespace wyx {

void TMPendingResults::Add(const TMMLogEntry& entry)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        pending_.push_back(entry);
    }
    // Signalled after the lock is released, so that a woken waiter can take it at once.
    added_.notify_all();
}

std::vector<TMMLogEntry> TMPendingResults::TakeAll()
{
    std::vector<TMMLogEntry> taken;
    std::lock_guard<std::mutex> guard(lock_);
    taken.swap(pending_);
    return taken;
}

size_t TMPendingResults::Count() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return pending_.size();
}

bool TMPendingResults::WaitForCount(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return added_.wait_for(guard, timeout, [&] { return pending_.size() >= count; });
}

}  // namespace wyx
