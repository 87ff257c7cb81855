#include "runtime/CollectorTestSupport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both ways of freeing: on the main thread during the sweep, or on the collector thread.
class SweepAndCompact : public CollectorTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(GetParam());
    }

    // Structs held by the holder under numbered names, so that any of them can be let go.
    static std::vector<TVObjectBase*> HeldStructs(TVObjectBase* holder, const std::string& prefix, int count) {
        std::vector<TVObjectBase*> structs;
        for (int i = 0; i < count; ++i) {
            structs.push_back(NewStruct());
            holder->AddObject((prefix + std::to_string(i)).c_str(), structs.back(), 0);
        }
        return structs;
    }

    static bool RememberedAnywhere(TVObjectBase* object) {
        for (int32_t h = 0; h < GC_GENERATION_COUNT; ++h) {
            if (GC_Generations()[h].rememberedSet->Find(object)) return true;
        }
        return false;
    }

    // After a collection of generation g, the slots of each generation up to g run exactly from
    // its first object to its last; older generations' ranges still cover theirs.
    static void ExpectRangesFitTheirObjects(int32_t g) {
        int32_t lowest[GC_GENERATION_COUNT];
        int32_t highest[GC_GENERATION_COUNT];
        std::fill(std::begin(lowest), std::end(lowest), GCGeneration::kEmptyLowest);
        std::fill(std::begin(highest), std::end(highest), GCGeneration::kEmptyHighest);
        for (int32_t slot = 0; slot < g_GCSlotTable.capacity; ++slot) {
            const TVObjectBase* object = g_GCSlotTable.entries[slot];
            if (!object) continue;
            ASSERT_EQ(object->gcSlot, slot);
            lowest[object->generation] = std::min(lowest[object->generation], slot);
            highest[object->generation] = std::max(highest[object->generation], slot);
        }
        for (int32_t h = 0; h < GC_GENERATION_COUNT; ++h) {
            SCOPED_TRACE(h);
            const GCGeneration& generation = GC_Generations()[h];
            if (h <= g) {
                EXPECT_EQ(generation.lowestSlot, lowest[h]);
                EXPECT_EQ(generation.highestSlot, highest[h]);
            } else {
                EXPECT_LE(generation.lowestSlot, lowest[h]);
                EXPECT_GE(generation.highestSlot, highest[h]);
            }
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Freeing, SweepAndCompact, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnThread" : "OnMainThread"; });

// Survivors of three ages, with the dead between them, moved down and promoted by collections of
// generations 2 and 3.
TEST_P(SweepAndCompact, EachCollectedGenerationSpansExactlyItsObjects) {
    TVObjectBase* holder = NewStruct();
    g_GlobalObject->AddObject("holder", holder, 0);
    for (int age = 0; age < 3; ++age) {
        const std::vector<TVObjectBase*> made = HeldStructs(holder, "age" + std::to_string(age) + "_", 60);
        for (size_t i = 0; i < made.size(); ++i) {
            if (i % 3 != 0) holder->AddReal(("age" + std::to_string(age) + "_" + std::to_string(i)).c_str(), 0, 0);
        }
        const int32_t g = age == 1 ? 3 : 2;
        CollectVerified(g);
        ExpectRangesFitTheirObjects(g);
    }
    EXPECT_EQ(holder->generation, 2);
}

// A collection that does not compact leaves the dead objects' slots free: the slot table still
// matches every live object, and the next objects made take exactly those slots.
TEST_P(SweepAndCompact, SweptSlotsGoToTheNextObjectsAndNoLiveOne) {
    TVObjectBase* holder = NewStruct();
    g_GlobalObject->AddObject("holder", holder, 0);
    const std::vector<TVObjectBase*> made = HeldStructs(holder, "s", 40);
    std::vector<int32_t> deadSlots;
    for (size_t i = 0; i < made.size(); i += 2) {
        deadSlots.push_back(made[i]->gcSlot);
        holder->AddReal(("s" + std::to_string(i)).c_str(), 0, 0);
    }
    CollectVerified(0);
    int32_t occupied = 0;
    for (int32_t slot = 0; slot < g_GCSlotTable.capacity; ++slot) {
        if (const TVObjectBase* object = g_GCSlotTable.entries[slot]) {
            ASSERT_EQ(object->gcSlot, slot);
            ++occupied;
        }
    }
    EXPECT_EQ(occupied, g_GCSlotTable.liveCount);
    std::vector<int32_t> reused;
    for (size_t i = 0; i < deadSlots.size(); ++i) reused.push_back(NewStruct()->gcSlot);
    std::sort(reused.begin(), reused.end());
    EXPECT_EQ(reused, deadSlots);
}

// Old objects that remembered sets hold, as objects that the oldest generation points to and as
// containers of young objects, die in a collection of an older generation: they leave every set,
// and the survivors stay in theirs.
TEST_P(SweepAndCompact, DeadObjectsLeaveEveryRememberedSet) {
    TVObjectBase* holder = NewStruct();
    g_GlobalObject->AddObject("holder", holder, 0);
    const std::vector<TVObjectBase*> held = HeldStructs(holder, "held", 48);
    CollectVerified(2);
    CollectVerified(3);
    std::vector<std::pair<TVObjectBase*, bool>> young;  // and whether it outlives the next collection
    for (size_t i = 0; i < held.size(); ++i) {
        ASSERT_EQ(held[i]->generation, 2);
        const std::string name = "held" + std::to_string(i);
        g_GlobalObject->AddObject(name.c_str(), held[i], 0);
        ASSERT_NE(GC_Generations()[2].rememberedSet->Find(held[i]), nullptr);
        if (i % 4 < 2) {
            young.emplace_back(NewStruct(), i % 2 == 0);
            held[i]->AddObject("young", young.back().first, 0);
            ASSERT_NE(GC_Generations()[1].rememberedSet->Find(held[i]), nullptr);
            ASSERT_NE(GC_Generations()[0].rememberedSet->Find(young.back().first), nullptr);
        }
        if (i % 2) {
            holder->AddReal(name.c_str(), 0, 0);
            g_GlobalObject->AddReal(name.c_str(), 0, 0);
        }
    }
    CollectVerified(3);
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        // Only the pointer is compared: a dead object is never read.
        EXPECT_EQ(RememberedAnywhere(held[i]), i % 2 == 0);
    }
    for (const auto& [object, lives] : young) EXPECT_EQ(RememberedAnywhere(object), lives);
}

}  // namespace
