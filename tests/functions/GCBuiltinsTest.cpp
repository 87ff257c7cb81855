#include "functions/GCBuiltins.h"

#include "BuiltinCalls.h"
#include "runtime/CollectorTestSupport.h"
#include "runtime/ReportCapture.h"

#include "runtime/GCStats.h"
#include "runtime/VariableNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GCBuiltins : public CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(false);
        Function_GC_Init();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
        CollectorTest::TearDown();
    }

    // Calls the builtin as compiled code does; the answer stays valid until the next call.
    const RValue& Call(const char* name, std::vector<RValue> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (RValue& arg : args) pointers.push_back(&arg);
        return VM_CallBuiltin(nullptr, nullptr, result_, int(args.size()), id, pointers.data());
    }

    static RValue Real(double real) {
        RValue value;
        Value_InitReal(&value, real);
        return value;
    }

    static const RValue* Member(const RValue& object, const char* name) {
        return object.object->FindMember(Variable_Find(name));
    }

private:
    RValue result_;
};

TEST_F(GCBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {
        {"gc_collect", 0},    {"gc_enable", 1},       {"gc_is_enabled", 0},   {"gc_target_frame_time", 1},
        {"gc_get_target_frame_time", 0}, {"gc_get_stats", 0}, {"weak_ref_create", -1}, {"weak_ref_alive", -1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(GCBuiltins, SettingsReadBackAsSet) {
    Call("gc_enable", {Real(0)});
    EXPECT_FALSE(g_GC.settings.automaticCollection);
    const RValue* enabled = &Call("gc_is_enabled");
    EXPECT_EQ(Value_Kind(enabled), VALUE_BOOL);
    EXPECT_EQ(enabled->real, 0.0);
    Call("gc_enable", {Real(1)});
    EXPECT_EQ(Call("gc_is_enabled").real, 1.0);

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
    const int32_t frame = g_GC.frameCounter;
    Collect();
    EXPECT_FALSE(IsLive(dead));
    EXPECT_EQ(g_GC.generationCollected, 3);
    EXPECT_EQ(g_GC.frameCounter, frame + 1);
}

TEST_F(GCBuiltins, StatsDescribeTheLastCollection) {
    NewStruct();
    Collect(2);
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
    for (const auto& member : members) {
        const RValue* value = Member(stats, member.name);
        ASSERT_NE(value, nullptr) << member.name;
        const int64_t read = Value_Kind(value) == VALUE_INT64 ? value->v64 : int64_t(value->real);
        EXPECT_EQ(read, member.value) << member.name;
    }
    EXPECT_EQ(expected.objectsCollected, 1);
    const RValue* counts = Member(stats, "num_objects_in_generation");
    ASSERT_EQ(Value_Kind(counts), VALUE_ARRAY);
    ASSERT_EQ(counts->array->length, GC_GENERATION_COUNT);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
        EXPECT_EQ(counts->array->ItemAt(g)->real, expected.objectsInGeneration[g]) << g;
}

TEST_F(GCBuiltins, AWeakReferenceIsAliveWhileItsTargetLives) {
    TVObjectBase* target = NewStruct();
    g_GlobalObject->AddObject("target", target, 0);
    const RValue weak = Call("weak_ref_create", {ObjectValue(target)});
    ASSERT_EQ(Value_Kind(&weak), VALUE_OBJECT);
    ASSERT_EQ(weak.object->objectKind, OBJECT_KIND_WEAKREF);
    CWeakRef* reference = static_cast<CWeakRef*>(weak.object);
    EXPECT_EQ(reference->target, target);
    g_GlobalObject->AddObject("weak", reference, 0);
    EXPECT_EQ(Call("weak_ref_alive", {weak}).real, 1.0);

    g_GlobalObject->AddReal("target", 0, 0);
    Collect(1);
    const RValue& alive = Call("weak_ref_alive", {weak});
    EXPECT_EQ(Value_Kind(&alive), VALUE_BOOL);
    EXPECT_EQ(alive.real, 0.0);
    EXPECT_EQ(Value_Kind(&Call("weak_ref_alive", {ObjectValue(NewStruct())})), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&Call("weak_ref_alive", {Real(3)})), VALUE_UNDEFINED);
}

TEST_F(GCBuiltins, WeakReferenceBuiltinsRefuseBadArguments) {
    RValue null;
    null.object = nullptr;
    null.flags = 0;
    null.kind = VALUE_OBJECT;
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } cases[] = {
        {"weak_ref_create", {}, "incorrect number of arguments to weak_ref_create"},
        {"weak_ref_create", {Real(1), Real(2)}, "incorrect number of arguments to weak_ref_create"},
        {"weak_ref_create", {Real(1)}, "invalid argument passed to weak_ref_create"},
        {"weak_ref_create", {null}, "invalid argument passed to weak_ref_create"},
        {"weak_ref_alive", {}, "incorrect number of arguments to weak_ref_alive"},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        const RValue& answer = Call(c.name, c.args);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{std::string("ERROR!!! :: ") + c.report + "\n"});
        EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED) << c.report;
    }
}

}  // namespace
