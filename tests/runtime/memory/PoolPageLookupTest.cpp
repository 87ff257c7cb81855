// A free finds the pool of its element from the page that holds it, and each thread remembers the
// pages it found. Frees that hop between the pools (as freeing an object, its map, its items and
// its strings does) must still return every element to its own pool, on any thread.
#include "runtime/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <thread>
#include <vector>

namespace {

MemoryManagerPoolInfo PoolInfo(int index) {
    MemoryManagerPoolInfo info{};
    EXPECT_TRUE(MemoryManager_GetPoolInfo(index, &info));
    return info;
}

std::array<int32_t, kMemoryManagerPoolCount> InUseByPool() {
    std::array<int32_t, kMemoryManagerPoolCount> inUse{};
    for (int index = 0; index < kMemoryManagerPoolCount; ++index) inUse[index] = PoolInfo(index).elementsInUse;
    return inUse;
}

// Two pages' worth of each pool, taken in rounds so that every pool gets its new pages at about the
// same time: pages of different pools then lie side by side, sharing stretches of address space.
constexpr uint32_t kRounds = 32;
uint32_t PerRound(int index) {
    const MemoryManagerPoolInfo info = PoolInfo(index);
    return ((info.pageSize / info.elementSize - 1) * 2 + kRounds - 1) / kRounds;
}

// Elements of every pool in a shuffled order. The list's own storage is taken first, so that only
// the elements move the pools' counts from `before`.
void AllocateAcrossEveryPool(std::vector<void*>& elements, std::array<int32_t, kMemoryManagerPoolCount>& before) {
    uint32_t total = 0;
    for (int index = 0; index < kMemoryManagerPoolCount; ++index) total += PerRound(index) * kRounds;
    elements.reserve(total);
    before = InUseByPool();
    for (uint32_t round = 0; round < kRounds; ++round) {
        for (int index = 0; index < kMemoryManagerPoolCount; ++index) {
            const uint32_t size = PoolInfo(index).elementSize;
            for (uint32_t i = PerRound(index); i > 0; --i)
                elements.push_back(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
        }
    }
    std::shuffle(elements.begin(), elements.end(), std::mt19937(7));
}

TEST(PoolPageLookup, InterleavedFreesReturnEachElementToItsOwnPoolOnAnyThread) {
    MemoryManager_Init();
    for (const bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "freed by a thread that found no page yet" : "freed by the allocating thread");
        std::vector<void*> elements;
        std::array<int32_t, kMemoryManagerPoolCount> before{};
        AllocateAcrossEveryPool(elements, before);
        ASSERT_TRUE(std::none_of(elements.begin(), elements.end(), [](void* p) { return p == nullptr; }));
        auto freeAll = [&elements] {
            for (void* p : elements) MemoryManager_Free(p);
        };
        if (otherThread) {
            std::thread(freeAll).join();
        } else {
            freeAll();
        }
        EXPECT_EQ(InUseByPool(), before);
    }
}

}  // namespace
