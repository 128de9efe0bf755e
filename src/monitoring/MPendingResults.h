#pragma once
// The results the polling threads hand over, kept under one lock until the program takes them
// all at once, in arrival order.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "model/MLogEntry.h"

namespace wyx {

class TMPendingResults {
public:
    void Add(const TMMLogEntry& entry);
    // Swaps the pending results out; the next ones start a new vector.
    std::vector<TMMLogEntry> TakeAll();
    size_t Count() const;
    // Waits until at least count results are pending or the time-out passes; true when they are.
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex lock_;  // guards pending_
    mutable std::condition_variable added_;
    std::vector<TMMLogEntry> pending_;
};

}  // namespace wyx
