#include "runtime/CollectorTestSupport.h"

#include "runtime/code/VariableNames.h"
#include "runtime/gc/GCStats.h"

#include <string>
#include <vector>

namespace {

// The collection stamp each dispose method ran in.
std::vector<uint32_t>& DisposeStamps() {
    static std::vector<uint32_t> stamps;
    return stamps;
}

void RecordDisposeStamp(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { DisposeStamps().push_back(g_GC.stamp); }

// What a young collection left of the heap below, and what the statistics said right after it.
struct CollectionOutcome {
    std::vector<bool> live;
    std::vector<int32_t> generations;
    int32_t objectsCollected = 0;
    int32_t objectsTouched = 0;
    std::vector<int32_t> objectsInGeneration;
    bool operator==(const CollectionOutcome&) const = default;
};

struct FinishOutcome {
    std::vector<CollectionOutcome> collections;
    std::vector<uint32_t> disposeStamps;  // relative to the first collection's stamp
    std::vector<bool> liveLater;          // after two more complete young collections
};

// A collection whose marking ends past its step's deadline finishes in the next step. Meanwhile the
// game allocates and stores: the finishing step must free exactly what a collection that finished
// at once frees, run dispose methods in that same collection, and leave every generation as it
// would.
class FinishingStep : public CollectorTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(GetParam());
        Variable_FindOrAdd("@@Dispose@@");
        DisposeStamps().clear();
    }

    // A collection of generation 0, in one step or with its finishing left to the next step; what
    // the game does in between runs after it when it finishes at once.
    template <typename Between>
    static void CollectYoung(bool split, Between&& between) {
        g_GC.nextGeneration = 0;
        g_GC.settings.targetFrameTime = split ? 0 : kUnlimited;
        g_GC.markBudget = 1e9;
        const int32_t frame = g_GC.frameCounter;
        const size_t disposed = DisposeStamps().size();
        CollectVerified();
        EXPECT_EQ(g_GC.frameCounter, split ? frame : frame + 1);
        EXPECT_EQ(g_GC.inProgress, split);
        if (split) {
            EXPECT_EQ(DisposeStamps().size(), disposed) << "dispose methods run when the collection finishes";
        }
        between();
        if (split) {
            CollectVerified();
            EXPECT_EQ(g_GC.frameCounter, frame + 1);
            EXPECT_FALSE(g_GC.inProgress);
        }
    }

    static CollectionOutcome Record(const std::vector<TVObjectBase*>& tracked) {
        CollectionOutcome outcome;
        for (TVObjectBase* object : tracked) {
            outcome.live.push_back(IsLive(object));
            outcome.generations.push_back(IsLive(object) ? object->generation : -1);
        }
        const GCStats stats = GC_GetStats();
        outcome.objectsCollected = stats.objectsCollected;
        outcome.objectsTouched = stats.objectsTouched;
        outcome.objectsInGeneration.assign(stats.objectsInGeneration, stats.objectsInGeneration + GC_GENERATION_COUNT);
        return outcome;
    }

    FinishOutcome Run(bool split) {
        // An old struct, in generation 1, that young objects will be stored into.
        TVObjectBase* old = NewStruct();
        g_GlobalObject->AddObject("old", old, 0);
        Collect(2);
        EXPECT_EQ(old->generation, 1);

        TVObjectBase* holder = NewStruct();
        g_GlobalObject->AddObject("holder", holder, 0);
        std::vector<TVObjectBase*> tracked;
        // Enough kept that marking them is more than one clock interval's work.
        for (int32_t i = 0; i < 80; ++i) {
            TVObjectBase* object = NewStruct();
            RefDynamicArrayOfRValue* list = NewArray(2);
            SetArrayMember(object, "list", list);
            SetItem(list, 0, ObjectValue(object));
            if (i % 2 == 0) holder->AddObject(("kept" + std::to_string(i)).c_str(), object, 0);
            tracked.push_back(object);
            tracked.push_back(list);
        }
        TVObjectBase* disposing = NewStruct();
        disposing->AddObject("@@Dispose@@", NewNativeMethod(RecordDisposeStamp), 0);
        tracked.push_back(disposing);
        TVObjectBase* dropped = NewStruct();
        holder->AddObject("dropped", dropped, 0);
        tracked.push_back(dropped);
        TVObjectBase* made = nullptr;
        TVObjectBase* young = nullptr;
        const uint32_t stamp = g_GC.stamp + 1;

        FinishOutcome outcome;
        // The first collection only runs the dispose method. Meanwhile an object is made and
        // dropped, and a young one is stored into the old struct.
        CollectYoung(split, [&] {
            made = NewStruct();
            young = NewStruct();
            GCOwnerScope owner(old);
            old->AddObject("young", young, 0);
            tracked.push_back(made);
            tracked.push_back(young);
        });
        outcome.collections.push_back(Record(tracked));
        // The second frees. Meanwhile a marked struct is let go.
        CollectYoung(split, [&] { holder->AddReal("dropped", 0, 0); });
        outcome.collections.push_back(Record(tracked));
        for (uint32_t at : DisposeStamps()) outcome.disposeStamps.push_back(at - stamp);

        g_GC.settings.targetFrameTime = kUnlimited;
        g_GC.markBudget = 0;
        CollectVerified(0);
        CollectVerified(0);
        for (TVObjectBase* object : tracked) outcome.liveLater.push_back(IsLive(object));
        EXPECT_TRUE(IsLive(young)) << "the old struct still holds it";
        EXPECT_FALSE(IsLive(made));
        EXPECT_FALSE(IsLive(dropped));
        return outcome;
    }
};

INSTANTIATE_TEST_SUITE_P(Freeing, FinishingStep, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnThread" : "OnMainThread"; });

TEST_P(FinishingStep, FreesWhatACollectionFinishedAtOnceFrees) {
    // Both runs from the same start: what earlier tests of the process left goes with a restart.
    TearDown();
    SetUp();
    const FinishOutcome atOnce = Run(false);
    ASSERT_EQ(atOnce.disposeStamps, std::vector<uint32_t>{0});
    ASSERT_EQ(atOnce.collections[0].objectsCollected, 0) << "a collection that ran a dispose method frees nothing";
    ASSERT_GT(atOnce.collections[1].objectsCollected, 0);
    // From the same start.
    TearDown();
    SetUp();
    const FinishOutcome split = Run(true);
    EXPECT_EQ(split.disposeStamps, atOnce.disposeStamps);
    for (size_t i = 0; i < atOnce.collections.size(); ++i) {
        SCOPED_TRACE(i);
        const CollectionOutcome& expected = atOnce.collections[i];
        const CollectionOutcome& actual = split.collections[i];
        EXPECT_EQ(actual.live, expected.live);
        EXPECT_EQ(actual.generations, expected.generations);
        EXPECT_EQ(actual.objectsCollected, expected.objectsCollected);
        EXPECT_EQ(actual.objectsTouched, expected.objectsTouched);
        EXPECT_EQ(actual.objectsInGeneration, expected.objectsInGeneration);
    }
    EXPECT_EQ(split.liveLater, atOnce.liveLater);
}

}  // namespace
