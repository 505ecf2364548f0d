// Progress is written from contact callbacks (a coin) and level ends: in steady frames those
// writes must not touch the heap. The operators are counted by the tween allocation test's file.
#define FL_ALLOCATION_COUNTER_SHARED
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include "game/core/GameCoreFixture.h"
#include "game/core/StorageManager.h"

namespace {

using flow::test::GameCoreTest;
using fl::test::AllocationCounter;

using StorageAllocationTest = GameCoreTest;

TEST_F(StorageAllocationTest, SteadyReadsAndWritesOfProgressAllocateNothing) {
    if (!AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    StorageManager* storage = StorageManager::Instance();
    auto pickUpCoins = [&](int n) {
        for (int i = 0; i < n; ++i) {
            storage->SetPlayerMoney(storage->PlayerMoney() + 1.0f);
            storage->SetCurrentLevel(storage->CurrentLevel() + 1);
            storage->SetHapticsOn(!storage->HapticsOn());
            (void)storage->SoundOn();
        }
    };
    pickUpCoins(3);  // the first use opens the file
    AllocationCounter::Start();
    pickUpCoins(200);
    const long allocations = AllocationCounter::Stop();
    EXPECT_EQ(allocations, 0) << "heap allocations in 200 rounds of progress reads and writes";
    EXPECT_EQ(storage->PlayerMoney(), 203.0f);
    EXPECT_EQ(storage->HighScoreLevel(), 203);
}

}  // namespace
