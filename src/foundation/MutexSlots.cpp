// The mutex-slot table.

#include "foundation/MutexSlots.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace wyx {

namespace {

// Hands out recursive mutexes by index from one fixed table. A slot is free exactly while its
// mutex pointer is null: creating fills the first such slot, locking and unlocking look the
// pointer up, and closing empties the slot for reuse.
struct Slot {
    std::unique_ptr<std::recursive_mutex> mutex;
    std::string name;
};

// Guards the table itself; the slot mutexes are taken outside it.
std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::array<Slot, kMutexSlotCount>& Table()
{
    static std::array<Slot, kMutexSlotCount> table;
    return table;
}

std::recursive_mutex* SlotMutex(uint16_t slot)
{
    if (slot >= kMutexSlotCount)
        return nullptr;
    std::lock_guard<std::mutex> guard(TableLock());
    return Table()[slot].mutex.get();
}

}  // namespace

bool MutexSlotCreate(std::string_view name, uint16_t& slot)
{
    std::lock_guard<std::mutex> guard(TableLock());
    for (uint16_t i = 0; i < kMutexSlotCount; ++i) {
        Slot& s = Table()[i];
        if (s.mutex)
            continue;
        s.mutex = std::make_unique<std::recursive_mutex>();
        s.name = std::string(name);
        slot = i;
        return true;
    }
    // 0 is also a valid index, so callers must go by the result and not by slot.
    slot = 0;
    return false;
}

bool MutexSlotLock(uint16_t slot)
{
    std::recursive_mutex* m = SlotMutex(slot);
    if (!m)
        return false;
    // The table lock is already released here. Waiting with it held would block the owner's
    // MutexSlotUnlock, which needs the table to find the mutex.
    m->lock();
    return true;
}

bool MutexSlotUnlock(uint16_t slot)
{
    std::recursive_mutex* m = SlotMutex(slot);
    if (!m)
        return false;
    m->unlock();
    return true;
}

bool MutexSlotClose(uint16_t slot)
{
    if (slot >= kMutexSlotCount)
        return true;
    std::lock_guard<std::mutex> guard(TableLock());
    Table()[slot].mutex.reset();
    Table()[slot].name.clear();
    return true;
}

}  // namespace wyx
