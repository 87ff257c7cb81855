/*
 * Checks the script side of the garbage collector: the builtins that switch it, set its frame
 * time, request a collection and report its figures. The calls go through a shared collector
 * fixture, and the tests compare the answers with the collector's own state in g_GC and
 * GC_GetStats. Collect runs the collection whose effects are then examined.
 */
#include "functions/GCBuiltins.h"

#include "CollectorBuiltinCalls.h"

#include "runtime/gc/GCStats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GCBuiltins = CollectorBuiltinCalls<Function_GC_Init>;

TEST_F(GCBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {
        {"gc_collect", 0},    {"gc_enable", 1},       {"gc_is_enabled", 0},   {"gc_target_frame_time", 1},
        {"gc_get_target_frame_time", 1}, {"gc_get_stats", 0},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(GCBuiltins, SettingsReadBackAsSet) {
    Call("gc_enable", {Real(0)});
    EXPECT_FALSE(g_GC.settings.automaticCollection);
    // The switch reads back as the number 0 or 1, not as a truth value.
    const RValue* enabled = &Call("gc_is_enabled");
    EXPECT_EQ(Value_Kind(enabled), VALUE_REAL);
    EXPECT_EQ(enabled->real, 0.0);
    Call("gc_enable", {Real(1)});
    EXPECT_EQ(Call("gc_is_enabled").real, 1.0);

    // A time is set as a real but read back as a 64-bit integer: the fraction is cut, so 100.9
    // gives 100, and a negative time becomes 0.
    const struct {
        double set;
        int64_t read;
    } times[] = {{250, 250}, {-5, 0}, {0, 0}, {100.9, 100}};
    for (const auto& time : times) {
        Call("gc_target_frame_time", {Real(time.set)});
        const RValue& read = Call("gc_get_target_frame_time");
        EXPECT_EQ(Value_Kind(&read), VALUE_INT64) << time.set;
        EXPECT_EQ(read.v64, time.read) << time.set;
    }
}

TEST_F(GCBuiltins, GcCollectMakesTheNextStepACompleteCollectionOfGenerationThree) {
    g_GC.settings.automaticCollection = false;
    g_GC.settings.targetFrameTime = 0;
    TVObjectBase* dead = NewStruct();
    Call("gc_collect");
    // Read after gc_collect and before Collect, so the step of one belongs to the collection
    // itself and not to the request.
    const int32_t frame = g_GC.frameCounter;
    Collect();
    EXPECT_FALSE(IsLive(dead));
    EXPECT_EQ(g_GC.generationCollected, 3);
    EXPECT_EQ(g_GC.frameCounter, frame + 1);
}

TEST_F(GCBuiltins, StatsDescribeTheLastCollection) {
    // The pointer is dropped and nothing else refers to the struct, which makes it the one object
    // counted as collected below.
    NewStruct();
    Collect(2);
    // Copied before the builtin runs, because gc_get_stats builds an object and an array of its
    // own for the answer.
    const GCStats expected = GC_GetStats();
    const RValue& stats = Call("gc_get_stats");
    ASSERT_EQ(Value_Kind(&stats), VALUE_OBJECT);
    EXPECT_STREQ(stats.object->className, "Object");
    const struct {
        const char* name;
        int64_t value;
    } members[] = {
        {"objects_touched", expected.objectsTouched},   {"objects_collected", expected.objectsCollected},
        {"traversal_time", expected.traversalTime},     {"collection_time", expected.collectionTime},
        {"gc_frame", expected.gcFrame},                 {"generation_collected", 2},
        {"num_generations", GC_GENERATION_COUNT},
    };
    // The counters are integers inside the collector, yet scripts receive each one as a real.
    for (const auto& member : members) {
        const RValue* value = Member(stats, member.name);
        ASSERT_NE(value, nullptr) << member.name;
        EXPECT_EQ(Value_Kind(value), VALUE_REAL) << member.name;
        EXPECT_EQ(value->real, double(member.value)) << member.name;
    }
    EXPECT_EQ(expected.objectsCollected, 1);
    const RValue* counts = Member(stats, "num_objects_in_generation");
    ASSERT_EQ(Value_Kind(counts), VALUE_ARRAY);
    ASSERT_EQ(counts->array->length, GC_GENERATION_COUNT);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
        EXPECT_EQ(counts->array->ItemAt(g)->real, expected.objectsInGeneration[g]) << g;
}

}  // namespace
