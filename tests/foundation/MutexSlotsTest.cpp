// The mutex-slot table fills slots in order, refuses a 21st and locks recursively.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/MutexSlots.h"

using namespace wyx;

TEST(MutexSlots, FillInOrderAndRefuseWhenFull)
{
    std::vector<uint16_t> taken;
    // Starts at a value that the last check can tell from 0, so it is seen that the refused call
    // sets the slot to 0.
    uint16_t slot = 99;
    while (MutexSlotCreate("t", slot))
        taken.push_back(slot);
    EXPECT_EQ(slot, 0);
    ASSERT_FALSE(taken.empty());
    // Only rising numbers are required, not a start at 0, so slots already in use elsewhere in the
    // process do no harm.
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_GT(taken[i], taken[i - 1]);
    uint16_t last = taken.back();
    EXPECT_TRUE(MutexSlotLock(last));
    // The second lock comes from the same thread and must succeed at once. Each lock then needs
    // its own unlock.
    EXPECT_TRUE(MutexSlotLock(last));
    EXPECT_TRUE(MutexSlotUnlock(last));
    EXPECT_TRUE(MutexSlotUnlock(last));
    for (uint16_t s : taken)
        EXPECT_TRUE(MutexSlotClose(s));
    // A closed slot can no longer be locked, and neither can the first number past the table.
    EXPECT_FALSE(MutexSlotLock(last));
    EXPECT_FALSE(MutexSlotLock(kMutexSlotCount));
}
