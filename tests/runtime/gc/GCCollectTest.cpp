#include "runtime/CollectorTestSupport.h"
#include "runtime/ReportCapture.h"

#include "runtime/gc/GCPolicy.h"
#include "runtime/gc/GCStats.h"
#include "runtime/code/VariableNames.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<TVObjectBase*>& Disposed() {
    static std::vector<TVObjectBase*> disposed;
    return disposed;
}

void RecordDispose(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) { Disposed().push_back(self); }

// Stores its object into the global object again.
void ReviveOnDispose(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    Disposed().push_back(self);
    g_GlobalObject->AddObject("revived", self, 0);
}

// Reads through the object's array into another struct, as a dispose method that releases what
// its object holds would.
double s_disposedSize = 0;
void ReadPartsOnDispose(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    Disposed().push_back(self);
    const RValue* parts = self->FindMember(Variable_Find("parts"));
    const RValue* part = parts->array->ItemAt(1);
    s_disposedSize = part->object->FindMember(Variable_Find("size"))->real;
}

// Both ways of freeing: on the main thread during the sweep, or on the collector thread.
class Collection : public CollectorTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(GetParam());
        Disposed().clear();
    }
};

INSTANTIATE_TEST_SUITE_P(Freeing, Collection, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnThread" : "OnMainThread"; });

TEST_P(Collection, FreesWhatTheRootsNoLongerReach) {
    TVObjectBase* kept = NewStruct();
    g_GlobalObject->AddObject("kept", kept, 0);
    TVObjectBase* child = NewStruct();
    kept->AddObject("child", child, 0);
    RefDynamicArrayOfRValue* keptArray = NewArray(2);
    SetArrayMember(kept, "list", keptArray);
    // A dead cycle through an array that holds a live array, a dead array and a string.
    TVObjectBase* dead = NewStruct();
    RefDynamicArrayOfRValue* deadArray = NewArray(4);
    RefDynamicArrayOfRValue* deadInner = NewArray(1);
    SetArrayMember(dead, "list", deadArray);
    SetItem(deadArray, 0, ObjectValue(dead));
    SetItem(deadArray, 1, ArrayValue(keptArray));
    SetItem(deadArray, 2, ArrayValue(deadInner));
    RValue text;
    Value_InitString(&text, "gone");
    SetItem(deadArray, 3, text);
    Value_Free(&text);
    dead->AddString("name", "dead", 0);
    ASSERT_EQ(keptArray->refCount, 2);

    CollectVerified(0);
    EXPECT_TRUE(IsLive(kept));
    EXPECT_TRUE(IsLive(child));
    EXPECT_TRUE(IsLive(keptArray));
    EXPECT_FALSE(IsLive(dead));
    EXPECT_FALSE(IsLive(deadArray));
    EXPECT_FALSE(IsLive(deadInner));
    EXPECT_EQ(keptArray->refCount, 1) << "the dead array's reference is released";
    EXPECT_EQ(GC_Generations()[0].freed, 3);

    // A swept struct comes back from its pool bare.
    TVObjectBase* reused = NewStruct();
    EXPECT_EQ(reused, dead);
    EXPECT_EQ(reused->members, nullptr);
    EXPECT_EQ(reused->prototype, nullptr);
    EXPECT_EQ(reused->className, nullptr);
    EXPECT_EQ(reused->flags, OBJECT_FLAG_EXTENSIBLE);
}

TEST_P(Collection, AWeakReferenceLivesWithItsTargetAndIsClearedWhenTheTargetGoes) {
    TVObjectBase* holder = NewStruct();
    g_GlobalObject->AddObject("holder", holder, 0);
    TVObjectBase* liveTarget = NewStruct();
    holder->AddObject("target", liveTarget, 0);
    TVObjectBase* deadTarget = NewStruct();
    CWeakRef* toLive = NewWeakRef(liveTarget);
    CWeakRef* toDead = NewWeakRef(deadTarget);
    holder->AddObject("toLive", toLive, 0);
    holder->AddObject("toDead", toDead, 0);
    // Held by nothing but its target's referrer list.
    CWeakRef* orphan = NewWeakRef(liveTarget);
    // Dies together with its target.
    TVObjectBase* deadPairTarget = NewStruct();
    CWeakRef* deadPair = NewWeakRef(deadPairTarget);
    deadPairTarget->AddObject("self", deadPair, 0);

    CollectVerified(0);
    EXPECT_EQ(toLive->target, liveTarget);
    EXPECT_EQ(toDead->target, nullptr);
    EXPECT_FALSE(IsLive(deadTarget));
    EXPECT_TRUE(IsLive(orphan));
    EXPECT_EQ(liveTarget->weakReferrerCount, 2u);
    EXPECT_FALSE(IsLive(deadPair));
    EXPECT_FALSE(IsLive(deadPairTarget));

    holder->AddReal("target", 0, 0);
    CollectVerified(1);
    EXPECT_EQ(toLive->target, nullptr);
    EXPECT_FALSE(IsLive(orphan));
}

TEST_P(Collection, ADisposingObjectIsFreedOneCollectionLater) {
    Variable_FindOrAdd("@@Dispose@@");
    TVObjectBase* object = NewStruct();
    object->AddObject("@@Dispose@@", NewNativeMethod(RecordDispose), 0);
    TVObjectBase* bystander = NewStruct();
    CWeakRef* watch = NewWeakRef(object);
    CWeakRef* watchBystander = NewWeakRef(bystander);
    g_GlobalObject->AddObject("watch", watch, 0);
    g_GlobalObject->AddObject("watchBystander", watchBystander, 0);

    CollectVerified(0);
    ASSERT_EQ(Disposed(), std::vector<TVObjectBase*>{object});
    // A collection that ran a dispose method frees nothing.
    EXPECT_EQ(watch->target, object);
    EXPECT_EQ(watchBystander->target, bystander);

    CollectVerified(0);
    EXPECT_EQ(watch->target, nullptr);
    EXPECT_EQ(watchBystander->target, nullptr);
    EXPECT_EQ(Disposed().size(), 1u);
}

// A restart collects everything once and then starts the generations over; what that collection
// left to its dispose methods is still collected afterwards.
TEST_P(Collection, ObjectsLeftByARestartsCollectionAreCollectedLater) {
    Variable_FindOrAdd("@@Dispose@@");
    TVObjectBase* disposing = NewStruct();
    disposing->AddObject("@@Dispose@@", NewNativeMethod(RecordDispose), 0);
    TVObjectBase* bystander = NewStruct();
    GC_CollectAll();
    ASSERT_EQ(Disposed().size(), 1u);
    GC_ResetGenerations();
    ASSERT_TRUE(IsLive(bystander));

    Collect(0);
    EXPECT_FALSE(IsLive(disposing));
    EXPECT_FALSE(IsLive(bystander));
}

TEST_P(Collection, ADisposeMethodThatRevivesItsObjectKeepsItUntilItIsLostAgain) {
    Variable_FindOrAdd("@@Dispose@@");
    TVObjectBase* object = NewStruct();
    object->AddObject("@@Dispose@@", NewNativeMethod(ReviveOnDispose), 0);

    CollectVerified(1);
    CollectVerified(1);
    EXPECT_TRUE(IsLive(object));
    EXPECT_EQ(Disposed().size(), 1u);

    // Reached in between, so its dispose method runs again once it is lost.
    g_GlobalObject->AddReal("revived", 0, 0);
    CollectVerified(1);
    EXPECT_EQ(Disposed().size(), 2u);
    EXPECT_TRUE(IsLive(object));
}

// A plain struct's "dispose" runs before the sweep, while everything it reads still exists, and no
// longer when the object is freed.
TEST_P(Collection, APlainStructsDisposeRunsBeforeAnythingIsFreed) {
    Variable_FindOrAdd("dispose");
    TVObjectBase* object = NewStruct();
    RefDynamicArrayOfRValue* parts = NewArray(2);
    SetArrayMember(object, "parts", parts);
    TVObjectBase* part = NewStruct();
    part->AddInt("size", 7, 0);
    SetItem(parts, 1, ObjectValue(part));
    object->AddObject("dispose", NewNativeMethod(ReadPartsOnDispose), 0);
    CWeakRef* watch = NewWeakRef(object);
    g_GlobalObject->AddObject("watch", watch, 0);
    s_disposedSize = 0;

    CollectVerified(0);
    ASSERT_EQ(Disposed(), std::vector<TVObjectBase*>{object});
    EXPECT_EQ(s_disposedSize, 7.0);
    EXPECT_TRUE(IsLive(part));
    EXPECT_EQ(watch->target, object);

    CollectVerified(0);
    EXPECT_EQ(watch->target, nullptr);
    EXPECT_FALSE(IsLive(part));
    EXPECT_EQ(Disposed().size(), 1u);

    // Freeing an object directly never calls it either.
    TVObjectBase* direct = NewStruct();
    direct->AddObject("dispose", NewNativeMethod(RecordDispose), 0);
    GC_FreeObject(direct, false);
    EXPECT_EQ(Disposed().size(), 1u);
}

TEST_P(Collection, GenerationsChangeOnlyInCollectionsOfGenerationTwoAndUp) {
    TVObjectBase* holder = NewStruct();
    g_GlobalObject->AddObject("holder", holder, 0);
    std::vector<TVObjectBase*> kept;
    for (int i = 0; i < 40; ++i) {
        TVObjectBase* object = NewStruct();
        if (i % 3 == 0) holder->AddObject(("kept" + std::to_string(i)).c_str(), object, 0);
        if (i % 3 == 0) kept.push_back(object);
    }
    CollectVerified(0);
    CollectVerified(1);
    for (TVObjectBase* object : kept) EXPECT_EQ(object->generation, 0);
    EXPECT_EQ(holder->generation, 0);

    CollectVerified(2);
    for (TVObjectBase* object : kept) EXPECT_EQ(object->generation, 1);
    // The objects that old objects point to are remembered one generation up as well.
    EXPECT_NE(GC_Generations()[1].rememberedSet->Find(holder), nullptr);
    EXPECT_EQ(GC_Generations()[0].rememberedSet->count, 0);
    // Survivors were moved down over the gaps of the dead.
    const GCGeneration* generations = GC_Generations();
    int32_t lowest = GCGeneration::kEmptyLowest;
    int32_t highest = GCGeneration::kEmptyHighest;
    for (int32_t g = 0; g <= 2; ++g) {
        lowest = std::min(lowest, generations[g].lowestSlot);
        highest = std::max(highest, generations[g].highestSlot);
    }
    for (int32_t slot = lowest; slot <= highest; ++slot) EXPECT_NE(g_GCSlotTable.entries[slot], nullptr) << slot;
    for (TVObjectBase* object : kept) EXPECT_EQ(g_GCSlotTable.entries[object->gcSlot], object);

    // Generation 1 only moves up in a collection of generation 3.
    CollectVerified(2);
    for (TVObjectBase* object : kept) EXPECT_EQ(object->generation, 1);
    CollectVerified(3);
    for (TVObjectBase* object : kept) EXPECT_EQ(object->generation, 2);
}

// Marking one work-list chunk per step: with no time to spend, a step stops at its first look at
// the clock, after 32 entries.
class IncrementalCollection : public CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(false);
        StepWithoutTime();
    }

    // A struct the global object holds, with an array of many structs, the last one holding tail.
    TVObjectBase* BuildLongList(TVObjectBase* tail) {
        TVObjectBase* holder = NewStruct();
        g_GlobalObject->AddObject("holder", holder, 0);
        RefDynamicArrayOfRValue* list = NewArray(200);
        SetArrayMember(holder, "list", list);
        for (int32_t i = 0; i < list->length; ++i) SetItem(list, i, ObjectValue(NewStruct()));
        list->ItemAt(list->length - 1)->object->AddObject("tail", tail, 0);
        return holder;
    }
};

TEST_F(IncrementalCollection, ObjectsMovedOrMadeDuringMarkingSurvive) {
    TVObjectBase* moved = NewStruct();
    TVObjectBase* holder = BuildLongList(moved);
    TVObjectBase* lastItem = holder->FindMember(Variable_Find("list"))->array->ItemAt(199)->object;

    CollectVerified();
    ASSERT_TRUE(g_GC.inProgress);
    // The holder has been marked; the object moves into it from a struct not yet reached.
    holder->AddObject("moved", moved, 0);
    lastItem->AddReal("tail", 0, 0);
    // Made during the collection and held by nothing: not this collection's to free.
    TVObjectBase* made = NewStruct();
    EXPECT_FALSE(GC_InCollectionRange(made->gcSlot));

    const int32_t frame = g_GC.frameCounter;
    while (g_GC.frameCounter == frame) CollectVerified();
    EXPECT_TRUE(IsLive(moved));
    EXPECT_TRUE(IsLive(made));
    Collect(0);
    EXPECT_FALSE(IsLive(made));
}

TEST_F(IncrementalCollection, ARequestedCollectionAbandonsTheOneInProgressAndCompletesAtOnce) {
    BuildLongList(NewStruct());
    CollectVerified();
    ASSERT_TRUE(g_GC.inProgress);
    ASSERT_EQ(g_GC.collectedGeneration, 0);

    GC_RequestCollection();
    const int32_t frame = g_GC.frameCounter;
    CollectVerified();
    EXPECT_FALSE(g_GC.inProgress);
    EXPECT_FALSE(g_GC.settings.collectRequested);
    EXPECT_EQ(g_GC.generationCollected, 3);
    EXPECT_EQ(g_GC.frameCounter, frame + 1);
    EXPECT_EQ(g_GC.workList.count, 0);
}

TEST_F(IncrementalCollection, AGameRestartAbandonsTheCollectionInProgress) {
    BuildLongList(NewStruct());
    CollectVerified();
    ASSERT_TRUE(g_GC.inProgress);
    const GCMarkEntry pending = g_GC.workList.entries[g_GC.workList.count - 1];
    ASSERT_TRUE(pending.object->flags & OBJECT_FLAG_QUEUED);

    GC_ResetGenerations();
    EXPECT_FALSE(g_GC.inProgress);
    EXPECT_EQ(g_GC.workList.count, 0);
    EXPECT_FALSE(pending.object->flags & OBJECT_FLAG_QUEUED);
    EXPECT_FALSE(GC_InCollectionRange(0));
}

// Structs that die and live side by side, each with an array that holds the struct itself, an
// array every one of them shares with a live holder, a dead inner array and a string, and each
// watched by a weak reference that the holder keeps.
struct MixedHeap {
    std::vector<TVObjectBase*> structs;
    std::vector<CWeakRef*> watches;
    RefDynamicArrayOfRValue* shared = nullptr;

    static constexpr int32_t kCount = 90;
    static bool Kept(int32_t i) { return i % 3 == 0; }
};

// What a collection of a MixedHeap left, by the heap's own numbering, so that runs compare.
struct MixedOutcome {
    std::vector<bool> live;
    std::vector<bool> watchCleared;
    int32_t sharedReferences = 0;
    int32_t freed = 0;
    bool operator==(const MixedOutcome&) const = default;
};

class SplitSweep : public IncrementalCollection {
protected:
    MixedHeap Build() {
        MixedHeap heap;
        TVObjectBase* holder = NewStruct();
        g_GlobalObject->AddObject("holder", holder, 0);
        heap.shared = NewArray(1);
        SetArrayMember(holder, "shared", heap.shared);
        for (int32_t i = 0; i < MixedHeap::kCount; ++i) {
            TVObjectBase* object = NewStruct();
            object->AddString("name", "part", 0);
            RefDynamicArrayOfRValue* list = NewArray(4);
            SetArrayMember(object, "list", list);
            SetItem(list, 0, ObjectValue(object));
            SetItem(list, 1, ArrayValue(heap.shared));
            SetItem(list, 2, ArrayValue(NewArray(1)));
            RValue text;
            Value_InitString(&text, "item");
            SetItem(list, 3, text);
            Value_Free(&text);
            CWeakRef* watch = NewWeakRef(object);
            const std::string name = std::to_string(i);
            holder->AddObject(("watch" + name).c_str(), watch, 0);
            if (MixedHeap::Kept(i)) holder->AddObject(("kept" + name).c_str(), object, 0);
            heap.structs.push_back(object);
            heap.watches.push_back(watch);
        }
        return heap;
    }

    static MixedOutcome Outcome(const MixedHeap& heap) {
        MixedOutcome outcome;
        for (int32_t i = 0; i < MixedHeap::kCount; ++i) {
            outcome.live.push_back(IsLive(heap.structs[size_t(i)]));
            outcome.watchCleared.push_back(heap.watches[size_t(i)]->target == nullptr);
        }
        outcome.sharedReferences = heap.shared->refCount;
        outcome.freed = GC_Generations()[g_GC.generationCollected].freed;
        return outcome;
    }

    // Dead structs come back from their pool first, each exactly once, and no live one among them;
    // the structs after them are others (an object freed twice would come back again).
    static void ExpectEachDeadStructPooledOnce(const MixedHeap& heap) {
        std::unordered_set<TVObjectBase*> dead;
        for (int32_t i = 0; i < MixedHeap::kCount; ++i) {
            if (!MixedHeap::Kept(i)) dead.insert(heap.structs[size_t(i)]);
        }
        std::unordered_set<TVObjectBase*> reused;
        for (size_t i = 0; i < dead.size(); ++i) reused.insert(NewStruct());
        EXPECT_EQ(reused, dead);
        for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(reused.insert(NewStruct()).second) << "a struct came back twice";
    }

    // Drops the heap and frees it all, so that the next run starts from the same pools and its
    // collection, of generation 0, has nothing else to free.
    static void Drop() {
        g_GlobalObject->AddReal("holder", 0, 0);
        GC_CollectAll();
        g_GC.nextGeneration = 0;
    }
};

TEST_F(SplitSweep, UnlinksEveryDeadObjectAtOnceAndFreesWhatAWholeSweepFrees) {
    MixedHeap whole = Build();
    Collect(0);
    const MixedOutcome expected = Outcome(whole);
    ASSERT_EQ(expected.freed, MixedHeap::kCount / 3 * 2 * 3) << "each dead struct with its two arrays";
    ExpectEachDeadStructPooledOnce(whole);

    // What the split sweep leaves is freed by the steps that follow, also when the next sweeps come
    // first, or at once by a complete collection.
    for (const char* next : {"steps", "sweep", "complete"}) {
        SCOPED_TRACE(next);
        Drop();
        MixedHeap split = Build();
        const int32_t frame = g_GC.frameCounter;
        while (g_GC.frameCounter == frame) CollectVerified();
        // The step that ends marking unlinks the dead: out of the slot table, no longer watched...
        const MixedOutcome atSweep = Outcome(split);
        EXPECT_EQ(atSweep.live, expected.live);
        EXPECT_EQ(atSweep.watchCleared, expected.watchCleared);
        EXPECT_EQ(atSweep.freed, expected.freed);
        // ...and leaves freeing them to later steps, which free a part each.
        auto unfreed = [&] {
            int32_t count = 0;
            for (int32_t i = 0; i < MixedHeap::kCount; ++i) count += !MixedHeap::Kept(i) && split.structs[size_t(i)]->members;
            return count;
        };
        EXPECT_EQ(unfreed(), MixedHeap::kCount / 3 * 2);
        CollectVerified();
        EXPECT_LT(unfreed(), MixedHeap::kCount / 3 * 2);
        EXPECT_GT(split.shared->refCount, expected.sharedReferences) << "the dead arrays are not all released yet";

        if (std::string(next) == "complete") {
            Collect(0);
        } else {
            // Marking everything in one step (and finishing in the next) makes the next sweeps
            // come before the steps are done.
            if (std::string(next) == "sweep") {
                g_GC.markBudget = 1e9;
                for (int32_t step = 0; step < 4 && g_GC.frameCounter < frame + 3; ++step) CollectVerified();
                ASSERT_EQ(g_GC.frameCounter, frame + 3);
                EXPECT_GT(split.shared->refCount, expected.sharedReferences) << "the dead arrays are not all released yet";
                g_GC.markBudget = 0;
            }
            for (int32_t step = 0; step < 200 && g_GC.frameCounter < frame + 6; ++step) CollectVerified();
            ASSERT_GE(g_GC.frameCounter, frame + 6);
        }
        EXPECT_EQ(unfreed(), 0);
        const MixedOutcome after = Outcome(split);
        EXPECT_EQ(after.live, expected.live);
        EXPECT_EQ(after.watchCleared, expected.watchCleared);
        EXPECT_EQ(after.sharedReferences, expected.sharedReferences) << "every dead array released the shared one";
        for (int32_t i = 0; i < MixedHeap::kCount; i += 3) {
            const RValue* name = split.structs[size_t(i)]->FindMember(Variable_Find("name"));
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name->str->text, "part");
        }
        ExpectEachDeadStructPooledOnce(split);
        g_GC.markBudget = 0;
    }
}

// The batch that steps are freeing still holds the shared array when the next sweep finds it dead:
// the array must outlive every release of it by that batch (the sanitized build reads a deleted
// array otherwise), and each object is still freed exactly once.
TEST_F(SplitSweep, AnArrayThatDiesInALaterSweepOutlivesTheBatchThatHoldsIt) {
    MixedHeap heap = Build();
    const int32_t frame = g_GC.frameCounter;
    while (g_GC.frameCounter == frame) CollectVerified();
    RefDynamicArrayOfRValue* shared = heap.shared;
    ASSERT_GT(shared->refCount, 1) << "the dead lists still hold it";

    // Now only the dead lists hold it.
    g_GlobalObject->FindMemberByName("holder")->object->AddReal("shared", 0, 0);
    RValue number;
    Value_InitReal(&number, 0);
    for (int32_t i = 0; i < MixedHeap::kCount; i += 3) SetItem(heap.structs[size_t(i)]->FindMemberByName("list")->array, 1, number);
    g_GC.markBudget = 1e9;
    for (int32_t step = 0; step < 2 && g_GC.frameCounter < frame + 2; ++step) CollectVerified();
    ASSERT_EQ(g_GC.frameCounter, frame + 2);
    EXPECT_FALSE(IsLive(shared));
    EXPECT_EQ(GC_Generations()[g_GC.generationCollected].freed, 1);
    g_GC.markBudget = 0;
    for (int32_t step = 0; step < 200 && g_GC.frameCounter < frame + 6; ++step) CollectVerified();
    ExpectEachDeadStructPooledOnce(heap);
}

// A step that finishes a collection frees nothing of what earlier sweeps left, unless the step
// before it finished one too: when every step finishes a collection, the garbage is still freed.
TEST_F(SplitSweep, StepsThatEachFinishACollectionStillFreeWhatTheSweepsLeave) {
    MixedHeap heap = Build();
    // Marking that ends within the step's time finishes in the same step.
    g_GC.settings.targetFrameTime = kUnlimited;
    const int32_t frame = g_GC.frameCounter;
    for (int32_t step = 1; step <= 100; ++step) {
        CollectVerified();
        ASSERT_EQ(g_GC.frameCounter, frame + step) << "each step finishes a collection";
    }
    ExpectEachDeadStructPooledOnce(heap);
}

// A collection of generation 2 or more moves every remembered set below it up one generation,
// whichever of two neighbouring sets is the larger.
TEST_F(CollectorTest, RememberedSetsMoveUpOneGenerationWhicheverIsLarger) {
    UseThread(false);
    for (const bool youngerLarger : {true, false}) {
        SCOPED_TRACE(youngerLarger ? "younger set larger" : "older set larger");
        TVObjectBase* holder = NewStruct();
        g_GlobalObject->AddObject("holder", holder, 0);
        std::vector<TVObjectBase*> sets[3];
        const size_t sizes[3] = {youngerLarger ? 5u : 1u, youngerLarger ? 1u : 5u, 2u};
        for (int32_t h = 0; h < 3; ++h) {
            for (size_t i = 0; i < sizes[h]; ++i) {
                TVObjectBase* object = NewStruct();
                holder->AddObject(("set" + std::to_string(h) + "_" + std::to_string(i)).c_str(), object, 0);
                GC_Generations()[h].Remember(object);
                sets[h].push_back(object);
            }
        }
        CollectVerified(3);
        auto remembered = [](int32_t h, TVObjectBase* object) {
            return GC_Generations()[h].rememberedSet->Find(object) != nullptr;
        };
        for (TVObjectBase* object : sets[0]) EXPECT_TRUE(remembered(1, object) && !remembered(0, object));
        for (TVObjectBase* object : sets[1]) EXPECT_TRUE(remembered(2, object) && !remembered(1, object));
        for (TVObjectBase* object : sets[2]) EXPECT_TRUE(remembered(2, object));
        EXPECT_EQ(GC_Generations()[0].rememberedSet->count, 0);
        g_GlobalObject->AddReal("holder", 0, 0);
        GC_CollectAll();
    }
}

TEST_F(CollectorTest, WithAutomaticCollectionOffOnlyARequestedCollectionRuns) {
    UseThread(false);
    g_GC.settings.automaticCollection = false;
    TVObjectBase* dead = NewStruct();
    const int32_t frame = g_GC.frameCounter;
    Collect();
    Collect(0);
    EXPECT_TRUE(IsLive(dead));
    EXPECT_EQ(g_GC.frameCounter, frame);

    GC_RequestCollection();
    Collect();
    EXPECT_FALSE(IsLive(dead));
}

TEST_F(CollectorTest, HeadlessRunsSkipTheFinalCollection) {
    UseThread(false);
    g_GC.settings.headless = true;
    TVObjectBase* dead = NewStruct();
    GC_CollectAll();
    EXPECT_TRUE(IsLive(dead));
    g_GC.settings.headless = false;
    g_GC.settings.automaticCollection = false;
    GC_CollectAll();
    EXPECT_FALSE(IsLive(dead));
    EXPECT_FALSE(g_GC.settings.automaticCollection);
}

TEST_F(CollectorTest, TurningThreadedFreeingOffWaitsForThePendingBatch) {
    UseThread(true);
    TVObjectBase* first = NewStruct();
    GC_Collect(0);
    g_GC.settings.threadedFreeing = false;
    EXPECT_TRUE(g_GC.freeOnThread);

    TVObjectBase* second = NewStruct();
    GC_Collect(0);
    // The pending batch was waited for and handed back; this sweep freed on the main thread, so
    // both structs are already back in their pool.
    EXPECT_TRUE(GC_ThreadIdle());
    EXPECT_FALSE(g_GC.freeOnThread);
    TVObjectBase* reused[] = {NewStruct(), NewStruct()};
    EXPECT_EQ(reused[0], second);
    EXPECT_EQ(reused[1], first);
}

// The thread's voluntary sleeps so far, by its task in this process.
int64_t VoluntarySwitches(const std::string& task) {
    std::ifstream status("/proc/self/task/" + task + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(24));
    return -1;
}

// Waits until the task has gone to sleep: a thread that has just finished its work may not yet.
void WaitUntilAsleep(const std::string& task) {
    for (int tries = 0; tries < 5000; ++tries) {
        std::ifstream stat("/proc/self/task/" + task + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the name, which is in parentheses.
        const size_t end = line.rfind(')');
        if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S') return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "task " << task << " never slept";
}

std::set<std::string> Tasks() {
    std::set<std::string> tasks;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        tasks.insert(entry.path().filename().string());
    return tasks;
}

// A game that frees nothing, as an idle menu, leaves the thread asleep: it wakes for a batch, and
// for nothing else.
TEST_F(CollectorTest, TheThreadSleepsUntilABatchIsAskedFor) {
    const std::set<std::string> before = Tasks();
    UseThread(true);
    std::set<std::string> started;
    for (const std::string& task : Tasks())
        if (!before.count(task)) started.insert(task);
    ASSERT_EQ(started.size(), 1u);
    const std::string thread = *started.begin();

    NewStruct();
    Collect(0);
    EXPECT_TRUE(GC_ThreadIdle());
    WaitUntilAsleep(thread);
    const int64_t asleep = VoluntarySwitches(thread);
    for (int frame = 0; frame < 20; ++frame) {
        GC_Collect(0);  // finds nothing to free: no batch
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(VoluntarySwitches(thread), asleep);

    NewStruct();
    Collect(0);
    EXPECT_TRUE(GC_ThreadIdle());
    WaitUntilAsleep(thread);
    EXPECT_GT(VoluntarySwitches(thread), asleep);
}

// The thread deletes a batch's arrays when it starts the next batch; when no next batch comes, the
// main thread deletes them, so their memory comes back.
TEST_F(CollectorTest, ArraysOfTheThreadsLastBatchAreDeleted) {
    const struct {
        const char* what;
        void (*endThreadedFreeing)();
    } cases[] = {
        {"thread stopped", [] { GC_StopThread(); }},
        {"threaded freeing switched off", [] {
             g_GC.settings.threadedFreeing = false;
             Collect(0);
         }},
    };
    for (const auto& c : cases) {
        UseThread(true);
        constexpr int64_t kItemBytes = 100000 * sizeof(RValue);
        const int64_t bytesBefore = MemoryManager_GetCounters().heapBytes;
        TVObjectBase* holder = NewStruct();
        SetArrayMember(holder, "items", NewArray(100000));
        EXPECT_GE(MemoryManager_GetCounters().heapBytes, bytesBefore + kItemBytes) << c.what;
        Collect(0);
        c.endThreadedFreeing();
        // The collector's own lists may have grown a little; the items must be gone.
        EXPECT_LT(MemoryManager_GetCounters().heapBytes, bytesBefore + kItemBytes / 2) << c.what;
        g_GC.settings.threadedFreeing = true;
    }
}

TEST_F(CollectorTest, AnEntryInTheWrongSlotIsReportedAndFreed) {
    UseThread(false);
    TVObjectBase* dead = NewStruct();
    const int32_t slot = dead->gcSlot;
    dead->gcSlot = slot + 1000;
    ReportCapture capture;
    Collect(0);
    EXPECT_EQ(g_GCSlotTable.entries[slot], nullptr);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines()[0], "Entry in wrong slot - entry = " + std::to_string(slot + 1000) +
                                      ", actual = " + std::to_string(slot) + "\n");
}

TEST_F(CollectorTest, StatisticsDescribeTheLastStep) {
    UseThread(false);
    TVObjectBase* holder = NewStruct();
    g_GlobalObject->AddObject("holder", holder, 0);
    NewStruct();
    NewStruct();
    Collect(1);
    GCStats stats = GC_GetStats();
    EXPECT_EQ(stats.generationCollected, 1);
    EXPECT_EQ(stats.gcFrame, g_GC.frameCounter);
    EXPECT_EQ(stats.objectsCollected, 2);
    EXPECT_EQ(stats.objectsTouched, GC_Generations()[1].visited);
    EXPECT_GT(stats.objectsTouched, 0);
    int32_t counted[GC_GENERATION_COUNT] = {};
    for (const TVObjectBase* object : LiveObjects()) ++counted[object->generation];
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) EXPECT_EQ(stats.objectsInGeneration[g], counted[g]) << g;

    // A step that finishes no collection reports none.
    for (int i = 0; i < 100; ++i) holder->AddObject(("item" + std::to_string(i)).c_str(), NewStruct(), 0);
    g_GC.settings.targetFrameTime = 0;
    Collect();
    ASSERT_TRUE(g_GC.inProgress);
    stats = GC_GetStats();
    EXPECT_EQ(stats.objectsTouched, 0);
    EXPECT_EQ(stats.objectsCollected, 0);
    EXPECT_EQ(stats.traversalTime, 0);
}

// The policy, from the record of the generation just collected.
class Policy : public ::testing::Test {
protected:
    void SetUp() override { GC_ResetGenerations(); }
    void TearDown() override { GC_ResetGenerations(); }
};

TEST_F(Policy, ChoosesTheNextGeneration) {
    struct Case {
        const char* name;
        int32_t generation;
        int32_t referenceVisited, referenceFreed, visited, freed;
        int64_t traversalTime, traversalTimeBelow;
        float freeRatio;
        int32_t next;
        float freeRatioAfter;
    };
    const Case cases[] = {
        {"never measured", 0, 0, 0, 5000, 0, 9000, 0, 0.5f, 0, 0.5f},
        {"cheap", 0, 1000, 500, 200, 0, 500, 0, 0.5f, 0, 0.5f},
        {"survivors grew", 0, 1000, 500, 3000, 1000, 900, 0, 0.5f, 1, 0.5f},
        {"few freed", 0, 1000, 0, 1000, 10, 900, 0, 0.5f, 1, 0.55f},
        {"many freed", 0, 1000, 0, 1000, 900, 900, 0, 0.5f, 0, 0.55f},
        {"ratio spent", 1, 1000, 0, 1000, 900, 900, 0, 0.0f, 2, 0.0f},
        {"slower than below", 1, 1000, 0, 1000, 900, 900, 100, 0.5f, 2, 0.55f},
        {"as slow as below", 2, 1000, 0, 1000, 900, 900, 450, 0.5f, 0, 0.55f},
        {"oldest automatic", 3, 1000, 500, 3000, 1000, 900, 0, 0.5f, 3, 0.5f},
        {"explicit oldest", 4, 1000, 500, 3000, 1000, 900, 0, 0.5f, 3, 0.5f},
        {"no survivors before", 0, 1000, 1000, 3000, 2000, 900, 0, 0.5f, 0, 0.55f},
    };
    for (const Case& c : cases) {
        GC_ResetGenerations();
        GCGeneration* generations = GC_Generations();
        GCGeneration& record = generations[c.generation];
        record.referenceVisited = c.referenceVisited;
        record.referenceFreed = c.referenceFreed;
        record.visited = c.visited;
        record.freed = c.freed;
        record.traversalTime = c.traversalTime;
        record.freeRatio = c.freeRatio;
        if (c.generation > 0) generations[c.generation - 1].traversalTime = c.traversalTimeBelow;
        EXPECT_EQ(GC_ChooseNextGeneration(c.generation), c.next) << c.name;
        EXPECT_FLOAT_EQ(record.freeRatio, c.freeRatioAfter) << c.name;
        if (c.next == 3) {
            EXPECT_EQ(generations[3].referenceVisited, generations[3].visited) << c.name;
        }
    }
}

}  // namespace
