#include "OldArrayHeap.h"

#include "runtime/values/Array.h"

#include <functional>
#include <vector>

namespace {

struct Outcome {
    std::vector<TVObjectBase*> live;
    std::vector<TVObjectBase*> dead;
};

class YoungItems : public OldArrayHeap<CollectorTest>, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        UseThread(GetParam());
        OldArrayHeap::SetUp();
    }

    void Restart() {
        TearDown();
        SetUp();
    }

    // A store through the runtime's element writer, which grows the array as needed.
    void StoreThroughWriter(RefDynamicArrayOfRValue* array, int32_t index, TVObjectBase* object) {
        RValue cell = ArrayValue(array);
        const RValue value = ObjectValue(object);
        GCOwnerScope owner(holder_);
        Array_SetValue(&cell, &value, holder_, index);
    }

    void ClearItem(RefDynamicArrayOfRValue* array, int32_t index) {
        RValue zero;
        Value_InitReal(&zero, 0);
        SetItem(array, index, zero);
    }

    // Steps of a collection of generation 1 until the old array has been marked.
    void MarkUntilTheArrayIsMarked() {
        StepWithoutTime();
        g_GC.nextGeneration = 1;
        do {
            CollectVerified();
        } while (g_GC.inProgress && array_->visitStamp != g_GC.stamp);
        ASSERT_TRUE(g_GC.inProgress);
        ASSERT_EQ(g_GC.collectedGeneration, 1);
    }

    void FinishCollection() {
        const int32_t frame = g_GC.frameCounter;
        while (g_GC.frameCounter == frame) CollectVerified();
        g_GC.settings.targetFrameTime = kUnlimited;
    }
};

INSTANTIATE_TEST_SUITE_P(Freeing, YoungItems, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnThread" : "OnMainThread"; });

// An old array that a young collection reaches only as a remembered root is scanned only where it
// may hold young objects: whatever happens to it, no young object it holds is lost, and none that
// it no longer holds is kept.
TEST_P(YoungItems, AYoungObjectInAnOldArrayLivesExactlyAsLongAsTheArrayHoldsIt) {
    const struct {
        const char* name;
        std::function<Outcome()> act;
    } cases[] = {
        {"stored far from every other young item",
         [&] { return Outcome{{StoreYoung(array_, kFar)}, {}}; }},
        {"stored into an item the array grows to",
         [&] {
             TVObjectBase* young = NewStruct();
             StoreThroughWriter(array_, kLength + 300, young);
             return Outcome{{young}, {}};
         }},
        {"dropped when the array shrinks, another stored after it grows back",
         [&] {
             TVObjectBase* dropped = StoreYoung(array_, kFar);
             array_->Resize(kFar - 100);
             array_->Resize(kLength);
             return Outcome{{StoreYoung(array_, kLength - 1)}, {dropped}};
         }},
        {"moved in while the array is being marked, after its items were queued",
         [&] {
             // Made before the collection starts, so that it is the collection's to free; a crowd
             // of young structs in the first item keeps the collection marking for many steps.
             TVObjectBase* young = NewStruct();
             holder_->AddObject("spare", young, 0);
             RefDynamicArrayOfRValue* crowd = NewArray(200);
             for (int32_t i = 0; i < crowd->length; ++i) SetItem(crowd, i, ObjectValue(NewStruct()));
             SetItem(array_, 0, ArrayValue(crowd));
             MarkUntilTheArrayIsMarked();
             SetItem(array_, kFar, ObjectValue(young));
             holder_->AddReal("spare", 0, 0);
             FinishCollection();
             return Outcome{{young}, {}};
         }},
        {"moved about without the barrier, so that the next collection marks every item",
         [&] {
             TVObjectBase* young = StoreYoung(array_, kFar);
             array_->ItemsMoved();
             return Outcome{{young}, {}};
         }},
        {"overwritten with a number",
         [&] {
             TVObjectBase* young = StoreYoung(array_, kFar);
             CollectYoung();
             ClearItem(array_, kFar);
             return Outcome{{}, {young}};
         }},
        {"left in a copy of the array, then stored into the copy once it is old",
         [&] {
             TVObjectBase* young = StoreYoung(array_, kFar);
             RefDynamicArrayOfRValue* copy = Array_CopyRange(array_, nullptr, 0, ARRAY_TO_END);
             SetArrayMember(holder_, "copy", copy);
             copy->DecRef();
             ClearItem(array_, kFar);
             CollectYoung();
             Collect(2);
             Collect(3);
             return Outcome{{young, StoreYoung(copy, kFar - 1)}, {}};
         }},
        {"moved up a generation with the array behind it, then another stored beside it",
         [&] {
             TVObjectBase* young = StoreYoung(array_, kFar);
             CollectVerified(2);
             EXPECT_EQ(young->generation, 1);
             CollectVerified(1);
             CollectVerified(3);
             return Outcome{{young, StoreYoung(array_, kFar + 1)}, {}};
         }},
        {"held by an array that dies while remembered",
         [&] {
             TVObjectBase* young = StoreYoung(array_, kFar);
             CollectYoung();
             holder_->AddReal("list", 0, 0);
             CollectVerified(2);
             return Outcome{{}, {young, array_}};
         }},
    };
    bool first = true;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        if (!first) Restart();
        first = false;
        // Each case on its own: a lost object in one leaves the others to run.
        EXPECT_NO_FATAL_FAILURE({
            const Outcome outcome = item.act();
            // The second pair finds the young items that the first may have noted afresh.
            CollectYoung();
            CollectYoung();
            for (TVObjectBase* object : outcome.live) EXPECT_TRUE(IsLive(object));
            for (TVObjectBase* object : outcome.dead) EXPECT_FALSE(IsLive(object));
        });
    }
}

}  // namespace
