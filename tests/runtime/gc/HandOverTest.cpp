// What the collector thread hands back is released by the steps that follow, a share each, also
// while the thread frees the next batch: a batch may be taken before the one before it is all
// released. Each handed-back value must still be released exactly once, the cells given back
// early must be free to reuse, and nothing may be left once everything is collected.
#include "runtime/CollectorTestSupport.h"
#include "platform/threads/Sleep.h"

#include <cstdint>
#include <vector>

namespace {

class HandOver : public CollectorTest {
protected:
    static constexpr int32_t kDeadPerBatch = 400;
    static constexpr int32_t kItemsPerList = 256;

    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(true);
        StepWithoutTime();
    }

    // Unreachable structs that each hold the shared array, the shared string and a list of their
    // own, which dies with them.
    static void MakeDead(RefDynamicArrayOfRValue* shared, const RValue& text) {
        for (int32_t i = 0; i < kDeadPerBatch; ++i) {
            TVObjectBase* object = NewStruct();
            SetArrayMember(object, "list", NewArray(kItemsPerList));
            SetArrayMember(object, "shared", shared);
            object->AddValue("text", &text, 0);
        }
    }

    static void SleepUntilThreadIdle() {
        while (!GC_ThreadIdle()) platform::Sleep_Microseconds(100);
    }

    // Steps until a collection finishes, which gives the thread the batch its sweep found. A step
    // that found the thread busy is followed by a wait, however slow the thread.
    static void FinishCollection() {
        const int32_t frame = g_GC.frameCounter;
        for (int32_t step = 0; step < 1000 && g_GC.frameCounter == frame; ++step) {
            GC_Collect(-1);
            if (g_GC.frameCounter == frame) SleepUntilThreadIdle();
        }
        ASSERT_NE(g_GC.frameCounter, frame);
    }
};

TEST_F(HandOver, OverlappingBatchesReleaseEachValueOnceAndLeaveNothing) {
    const int64_t bytesBefore = MemoryManager_GetCounters().heapBytes;
    TVObjectBase* holder = NewStruct();
    g_GlobalObject->AddObject("holder", holder, 0);
    RefDynamicArrayOfRValue* shared = NewArray(1);
    SetArrayMember(holder, "shared", shared);
    RValue text;
    Value_InitString(&text, "handed back");
    holder->AddValue("text", &text, 0);
    CountedString* string = text.str;
    Value_Free(&text);
    text = *holder->FindMemberByName("text");
    ASSERT_EQ(shared->refCount, 1);
    ASSERT_EQ(string->refs, 1);

    MakeDead(shared, text);
    ASSERT_NO_FATAL_FAILURE(FinishCollection());
    MakeDead(shared, text);
    ASSERT_NO_FATAL_FAILURE(FinishCollection());
    // The next step takes the second batch while the first is still being released.
    SleepUntilThreadIdle();
    GC_Collect(-1);
    EXPECT_GT(shared->refCount, 1 + kDeadPerBatch) << "both batches' values wait for release";

    // Objects made now take the cells that the freed structs held.
    std::vector<TVObjectBase*> fresh;
    for (int32_t i = 0; i < kDeadPerBatch; ++i) {
        fresh.push_back(NewStruct());
        fresh.back()->AddReal("n", i, 0);
        holder->AddObject(("fresh" + std::to_string(i)).c_str(), fresh.back(), 0);
    }
    // A third batch comes while the two are still being released.
    MakeDead(shared, text);
    ASSERT_NO_FATAL_FAILURE(FinishCollection());
    SleepUntilThreadIdle();
    for (int32_t step = 0; step < 4; ++step) GC_Collect(-1);
    EXPECT_GE(shared->refCount, 1);
    EXPECT_GE(string->refs, 1);

    GC_CollectAll();
    EXPECT_EQ(shared->refCount, 1) << "each dead struct's reference released once";
    EXPECT_EQ(string->refs, 1) << "each dead struct's reference released once";
    for (int32_t i = 0; i < kDeadPerBatch; ++i) {
        const RValue* n = fresh[size_t(i)]->FindMemberByName("n");
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(Value_Kind(n), VALUE_REAL);
        EXPECT_EQ(n->real, i);
    }

    // With the holder gone and the thread stopped, the lists of every batch are deleted.
    g_GlobalObject->AddReal("holder", 0, 0);
    GC_CollectAll();
    GC_StopThread();
    constexpr int64_t kListBytes = int64_t{kDeadPerBatch} * kItemsPerList * int64_t{sizeof(RValue)};
    EXPECT_LT(MemoryManager_GetCounters().heapBytes, bytesBefore + kListBytes / 2);
}

}  // namespace
